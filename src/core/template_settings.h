#pragma once

#include "json_reader.h"

#include <QStringList>

#include <boost/json/object.hpp>

// Paging, the jobs feature, the texts printed on reports and who signs them, per template.
struct TemplateSettings
{
    static QString defaultIntro();

    int topicsPerPage = 0;
    bool jobsEnabled = false;
    bool includeUnansweredInExport = true;
    QString exportIssueInfo = QStringLiteral("Issue B date: 31/12/2018");
    QString exportRevision = QStringLiteral("Rev.02 dd 31.05.2023");
    QString exportIssueInfoFindings = QStringLiteral("Issue A date: 31/12/2018");
    QString exportRevisionFindings = QStringLiteral("Rev.03 dd 27.07.2026");
    QString exportAuthorizedBy = QStringLiteral("Authorized By: MD");
    QString exportIntro = defaultIntro();
    // Who signs the report, in order; JSON: absent when none.
    QStringList signOffRoles;

    static TemplateSettings fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    friend bool operator==(const TemplateSettings &, const TemplateSettings &) = default;
};
