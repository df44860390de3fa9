/*
 * Converts the settings of a template to and from JSON. Reading starts from a default-constructed
 * object and passes its own values as fallbacks, so the defaults are kept in the struct alone.
 * Both directions use the same keys, and a new setting has to be added to each of them.
 */
#include "template_settings.h"

#include "json_writer.h"

#include <limits>

// The adjacent literals form one string whose only line breaks are the three "\n". It initializes
// exportIntro, so it also serves as the fallback when fromJson finds no intro.
QString TemplateSettings::defaultIntro()
{
    // Four lines; the user replaces this text in the template settings.
    return QStringLiteral(
        "This form follows the structure of the Ship Inspection and Assessment Report of the "
        "dry cargo vetting scheme and, where applicable, the Ship Inspection Report Programme (SIRE) "
        "and its Vessel Inspection Questionnaire; it is issued as form F.17.1 of the company's "
        "management system.\n"
        "The form is to be completed for every vessel at intervals not exceeding 6 months. Where time "
        "on board does not allow one superintendent to complete it, it may be completed by two "
        "different superintendents, each signing for the chapters inspected.\n"
        "The superintendent shall respond to all questions of each chapter. An item that could not be "
        "verified shall be stated as \"Not Seen\", and an item that does not apply to the vessel as "
        "\"Not Applicable\"; no question is to be left blank.\n"
        "A comment must be inserted for every \"No\" answer explaining the negative response. "
        "Observations shall be recorded in the Observations List, and the job order list (F.17.2) "
        "should accompany this form with the reference numbers of the jobs raised. Additional "
        "comments may be recorded in the Additional Comments section at the end of each chapter and "
        "are encouraged.");
}

TemplateSettings TemplateSettings::fromJson(const JsonReader &json)
{
    TemplateSettings s;
    const qint64 perPage = json.integer("topicsPerPage", 0);
    // Checked before the narrowing below, which would otherwise turn 4294967297 into 1 without
    // notice. The failure names the path of the key in the JSON.
    if (perPage < std::numeric_limits<int>::min() || perPage > std::numeric_limits<int>::max())
        JsonReader::fail(json.pathOf("topicsPerPage"), "integer out of range");
    s.topicsPerPage = int(perPage);
    // From here on s still holds the struct's defaults, and each is handed over as the fallback
    // for its own key.
    s.jobsEnabled = json.boolean("jobsEnabled", s.jobsEnabled);
    s.includeUnansweredInExport = json.boolean("includeUnansweredInExport", s.includeUnansweredInExport);
    s.exportIssueInfo = json.text("exportIssueInfo", s.exportIssueInfo);
    s.exportRevision = json.text("exportRevision", s.exportRevision);
    s.exportIssueInfoFindings = json.text("exportIssueInfoFindings", s.exportIssueInfoFindings);
    s.exportRevisionFindings = json.text("exportRevisionFindings", s.exportRevisionFindings);
    s.exportAuthorizedBy = json.text("exportAuthorizedBy", s.exportAuthorizedBy);
    s.exportIntro = json.text("exportIntro", s.exportIntro);
    s.signOffRoles = json.texts("signOffRoles");
    return s;
}

boost::json::object TemplateSettings::toJson() const
{
    boost::json::object o;
    o["topicsPerPage"] = topicsPerPage;
    o["jobsEnabled"] = jobsEnabled;
    o["includeUnansweredInExport"] = includeUnansweredInExport;
    o["exportIssueInfo"] = jsonText(exportIssueInfo);
    o["exportRevision"] = jsonText(exportRevision);
    o["exportIssueInfoFindings"] = jsonText(exportIssueInfoFindings);
    o["exportRevisionFindings"] = jsonText(exportRevisionFindings);
    o["exportAuthorizedBy"] = jsonText(exportAuthorizedBy);
    o["exportIntro"] = jsonText(exportIntro);
    // Left out when empty, unlike the other settings, which are written even when they equal their
    // defaults.
    if (!signOffRoles.isEmpty())
        o["signOffRoles"] = jsonTexts(signOffRoles);
    return o;
}
