/*
 * Builds an inspection template from two line-based texts. One pass over the form text opens a
 * section at each "#" heading and adds the topics below it, their answer kind chosen by code,
 * heading number and label. The lookups come from the category text or a built-in list. The
 * identifier is derived from both texts and comes last with those of the parts, which are built on
 * it.
 */
#include "store/f171_form.h"

#include "core/dates.h"
#include "store/seed_data.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Trimmed, non-empty lines; a line ends at "\n", "\r\n" or a lone "\r".
QStringList assetLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString &line : text.split(lineBreak)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// Topics filled from the chosen vessel, by code.
std::optional<QString> vesselKeyOfCode(const QString &code)
{
    // Built on the first call and then shared. Codes are compared as whole strings, so "1.1" does
    // not match "1.15".
    static const OrderedMap<QString, QString> keys = [] {
        OrderedMap<QString, QString> map;
        map.insert(QStringLiteral("1.1"), QStringLiteral("flag"));
        map.insert(QStringLiteral("1.2"), QStringLiteral("dwtSummer"));
        map.insert(QStringLiteral("1.3"), QStringLiteral("draftSummer"));
        map.insert(QStringLiteral("1.4"), QStringLiteral("grt"));
        map.insert(QStringLiteral("1.8"), QStringLiteral("subtype"));
        map.insert(QStringLiteral("1.15"), QStringLiteral("class"));
        return map;
    }();
    if (const QString *key = keys.find(code))
        return *key;
    return std::nullopt;
}

// The answer kind of one topic line; the first rule that holds decides.
TopicDef f171Topic(int headingNumber, const QString &code, const QString &label)
{
    // The code decides before the label is looked at, so a vessel topic is a text field whatever
    // its label says.
    if (const std::optional<QString> vesselKey = vesselKeyOfCode(code)) {
        TopicDef topic = makeTopic(code, label, FieldType::text, false);
        topic.vesselKey = vesselKey;
        return topic;
    }
    // A question mark at the end rules out the three kinds below: "Date of last drill?" falls
    // through to yes/no.
    const bool question = label.endsWith(QLatin1Char('?'));
    if (!question && (headingNumber == 12 || headingNumber == 13))
        return makeTopic(code, label, FieldType::dropdown, true,
                         {QStringLiteral("Good"), QStringLiteral("Fair"), QStringLiteral("Poor")});
    // Tested before the colon, or "Expiry date:" would become plain text; under headings 12 and 13
    // the rating above has already won.
    if (!question && label.toLower().contains(QLatin1String("date")))
        return makeTopic(code, label, wantsTimeOfDay(label) ? FieldType::dateTime : FieldType::date, false);
    if (!question && label.endsWith(QLatin1Char(':')))
        return makeTopic(code, label, FieldType::text, false);
    return makeYesNoTopic(code, label);
}

// The sort key of a category or subcategory: its leading "n" or "n.m" as n + m / 1000;
// unnumbered texts come last.
double codeKey(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 9999;
    const double major = match.captured(1).toDouble();
    const double minor = match.hasCaptured(2) ? match.captured(2).toDouble() : 0;
    // The minor part is a count, not a decimal fraction: "2.9" gives 2.009 and "2.10" gives 2.01,
    // so 2.9 sorts first, and a bare "2" before both. This holds for minors below 1000.
    return major + minor / 1000;
}

void sortByCode(QStringList &list)
{
    // Stable, so texts with equal keys, among them the unnumbered ones at 9999, keep their file
    // order.
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return codeKey(a) < codeKey(b); });
}

TopicDef headerField(const QString &label, FieldType type, const QStringList &options = {})
{
    return makeTopic(QString(), label, type, false, options);
}

QList<TopicDef> f171InitialFields()
{
    TopicDef vessel = headerField(QStringLiteral("Vessel"), FieldType::dropdown);
    vessel.required = true;
    vessel.vesselKey = QStringLiteral("name");
    TopicDef date = headerField(QStringLiteral("Date"), FieldType::dateRange);
    date.required = true;
    // The order counts: identifyPartsByPlace numbers the fields from it, Vessel as "-h1" to
    // Department as "-h6", so a field put in between shifts the identifiers after it.
    return {
        vessel,
        date,
        headerField(QStringLiteral("Place"), FieldType::text),
        headerField(QStringLiteral("Superintendent(s)"), FieldType::text),
        headerField(QStringLiteral("Master"), FieldType::text),
        headerField(QStringLiteral("Department"), FieldType::dropdown, builtInDepartments()),
    };
}

Lookups f171Lookups(const std::optional<QString> &categoryText)
{
    Lookups lookups;
    lookups.findingTypes = builtInFindingTypes();
    std::optional<FindingCategories> parsed;
    if (categoryText && !isBlank(*categoryText)) {
        parsed = parseFindingCategories(*categoryText);
        // Text without a "#" heading yields no category; it is then treated like a missing text
        // and the built-in list applies.
        if (parsed->categories.isEmpty())
            parsed.reset();
    }
    if (parsed) {
        lookups.categories = parsed->categories;
        lookups.subcategories = parsed->subcategories;
    } else {
        lookups.categories = {
            QStringLiteral("Certification and Documentation"),
            QStringLiteral("Crew Management"),
            QStringLiteral("Navigation and Communications"),
            QStringLiteral("Safety Management"),
            QStringLiteral("Pollution Prevention"),
            QStringLiteral("Maritime Security"),
            QStringLiteral("Cargo and Ballast Systems"),
            QStringLiteral("Mooring and Anchoring"),
            QStringLiteral("Machinery Spaces"),
        };
    }
    lookups.departments = builtInDepartments();
    lookups.jobTypes = builtInJobTypes();
    return lookups;
}

// The form code and a digest of the texts it is built from.
QString builtInFormId(const QString &formCode, const QString &formText,
                      const std::optional<QString> &categoryText)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(formText.toUtf8());
    // The zero byte marks where the form text ends; without it, characters moved from the end of
    // one text to the start of the other would give the same digest.
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(categoryText.value_or(QString()).toUtf8());
    return formCode + QLatin1Char('-') + QString::fromLatin1(digest.result().toHex().left(12));
}

// Identifiers by place under the form's own: "-h1" for the first header field, "-s2" for the
// second section, "-s2-t3" for its third topic.
void identifyPartsByPlace(Template &tmpl)
{
    for (qsizetype i = 0; i < tmpl.initialFields.size(); ++i)
        tmpl.initialFields[i].id = QStringLiteral("%1-h%2").arg(tmpl.id).arg(i + 1);
    for (qsizetype s = 0; s < tmpl.sections.size(); ++s) {
        SectionDef &section = tmpl.sections[s];
        section.id = QStringLiteral("%1-s%2").arg(tmpl.id).arg(s + 1);
        for (qsizetype t = 0; t < section.topics.size(); ++t)
            section.topics[t].id = QStringLiteral("%1-t%2").arg(section.id).arg(t + 1);
    }
}

} // namespace

Template buildF171Template(const QString &formText, const std::optional<QString> &categoryText)
{
    Template tmpl;
    tmpl.name = QStringLiteral("Hullmark Report (F.17.1)");
    tmpl.formCode = QStringLiteral("F.17.1");
    tmpl.initialFields = f171InitialFields();

    // A heading without topics gives no section but still counts: the heading number decides
    // the answer kind of chapters 12 and 13.
    int headingNumber = 0;
    std::optional<SectionDef> current;
    // Runs at each heading and once after the loop, or the last section would be lost. The number
    // counts kept sections: if only the fifth heading has no topics, the sixth becomes section 5
    // while headingNumber is 6.
    auto closeSection = [&] {
        if (current && !current->topics.isEmpty()) {
            current->number = int(tmpl.sections.size()) + 1;
            tmpl.sections.append(std::move(*current));
        }
        current.reset();
    };
    for (const QString &line : assetLines(formText)) {
        if (line.startsWith(QLatin1Char('#'))) {
            closeSection();
            ++headingNumber;
            const QString rest = line.mid(1);
            const QStringList pieces = rest.split(QLatin1Char('|'));
            current = SectionDef();
            // "#3|Navigation" gives the pieces "3" and "Navigation", the second being the title;
            // without a bar the whole rest is the title. The written number is not read, as
            // headingNumber counts by place.
            current->title = pieces.size() >= 2 ? pieces[1] : rest;
            continue;
        }
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        // Skips a line without a bar (-1), with an empty code (0) or before the first heading. The
        // split is at the first bar, so a label may hold further ones.
        if (bar <= 0 || !current)
            continue;
        const QString code = line.left(bar).trimmed();
        const QString label = line.mid(bar + 1).trimmed();
        if (label.isEmpty())
            continue;
        current->topics.append(f171Topic(headingNumber, code, label));
    }
    closeSection();

    tmpl.lookups = f171Lookups(categoryText);
    tmpl.id = builtInFormId(tmpl.formCode, formText, categoryText);
    // Needs tmpl.id from the line above and the finished list of sections, whose places it
    // numbers.
    identifyPartsByPlace(tmpl);
    // Dated by its edition, not by the start that seeded it: two computers seeding apart write
    // the same file byte for byte, and a sync tool sees no conflict.
    tmpl.createdAt = tmpl.updatedAt = DateTime::utc(QDate(2026, 1, 1));
    return tmpl;
}

FindingCategories parseFindingCategories(const QString &text)
{
    FindingCategories result;
    // Empty until the first "#" line; text before that belongs to no category and is dropped.
    std::optional<QString> current;
    for (const QString &line : assetLines(text)) {
        if (line.startsWith(QLatin1Char('#'))) {
            current = line.mid(1).trimmed();
            result.categories.append(*current);
            result.subcategories.insert(*current, {}); // a repeated name starts over
        } else if (current) {
            result.subcategories[*current].append(line);
        }
    }
    // Sorts by number, not as text: "10 Engine", "2 Crew" becomes "2 Crew", "10 Engine". The map's
    // own order is left as it is.
    sortByCode(result.categories);
    for (auto &entry : result.subcategories)
        sortByCode(entry.second);
    return result;
}
