/*
 * Checks a template against limits on counts, text lengths and identifiers, and reports the first
 * breach as one English sentence. breach() leads a Checker through the template; once the Checker
 * holds a message its further checks change nothing, so the order of the calls decides which
 * breach is reported. The subject of a message comes from a callable that runs only when the
 * message is built. sizeBreach() stands apart: it needs only a byte count and no template.
 */
#include "template_limits.h"

#include "ids.h"

#include <QLocale>

#include <cmath>

namespace templatelimits {

namespace {

// Numbers in messages are written with thousands separators: "2,345".
const QLocale english(QLocale::English, QLocale::UnitedStates);

QString number(qsizetype n)
{
    return english.toString(qint64(n));
}

// A text of the template named in a message: quoted, cut short, control characters shown as
// "?" so that the message stays one readable line.
QString quoted(const QString &text)
{
    // A text of 40 UTF-16 units is shown whole; one of 41 is shown as its first 40 and an
    // ellipsis.
    constexpr qsizetype shown = 40;
    QString out = text.size() > shown ? text.left(shown) + QChar(u'…') : text;
    for (QChar &c : out) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return u'"' + out + u'"';
}

QString sectionName(const SectionDef &section)
{
    // An untitled section is named by its number, so that the message still points at it.
    return section.title.isEmpty() ? QStringLiteral("section %1").arg(section.number)
                                   : QStringLiteral("section %1").arg(quoted(section.title));
}

QString topicName(const TopicDef &topic, qsizetype index, const SectionDef &section)
{
    // Without a code the topic is named by its position counted from 1, so index 2 reads "topic
    // 3".
    const QString topicPart = topic.code.isEmpty() ? QStringLiteral("topic %1").arg(index + 1)
                                                   : QStringLiteral("topic %1").arg(quoted(topic.code));
    return QStringLiteral("%1 in %2").arg(topicPart, sectionName(section));
}

// Walks the template in reading order and keeps the first broken limit. Where a limit is
// broken is named only then: the names are built by the callables passed in.
class Checker
{
public:
    // Set by the first check that fails and tested by the later ones, which then leave it alone.
    std::optional<QString> breach;

    // "{subject} has {n} {things}; at most {limit} are allowed."
    template<typename Subject>
    void count(qsizetype n, qsizetype limit, const QString &things, Subject subject)
    {
        // The limit itself is allowed: with a limit of 50, 50 passes and 51 is a breach. subject()
        // is called only inside the branch, so no subject is built for a count within its limit.
        if (!breach && n > limit)
            breach = QStringLiteral("%1 has %2 %3; at most %4 are allowed.")
                         .arg(subject(), number(n), things, number(limit));
    }
    template<typename Subject> void text(const QString &text, qsizetype limit, Subject subject)
    {
        // QString::size() counts UTF-16 units, so a character outside the basic plane, such as an
        // emoji, counts as two.
        count(text.size(), limit, QStringLiteral("characters"), subject);
    }
    // A lookup list; subject() names it after "the".
    template<typename Subject> void list(const QStringList &entries, Subject subject)
    {
        // The number of entries is checked before their texts, and the loop tests breach, so a
        // list that is too long is not walked.
        count(entries.size(), maxOptions, QStringLiteral("entries"),
              [&] { return QStringLiteral("The list of %1").arg(subject()); });
        for (qsizetype i = 0; i < entries.size() && !breach; ++i)
            text(entries.at(i), maxTextLength,
                 [&] { return QStringLiteral("Entry %1 of the %2").arg(i + 1).arg(subject()); });
    }
    template<typename Subject> void id(const QString &id, Subject subject)
    {
        // The rejected text goes through quoted() because it may be long or hold control
        // characters.
        if (!breach && !isValidId(id))
            breach = QStringLiteral("The identifier %1 of %2 is not a valid identifier.")
                         .arg(quoted(id), subject());
    }

    // A topic of a section or a header field; name() names it after "the".
    template<typename Name> void topic(const TopicDef &topic, Name name)
    {
        // name is handed on without being called; the lambdas below wrap it in a longer phrase and
        // reach it only when a limit is broken.
        id(topic.id, name);
        text(topic.code, maxTextLength, [&] { return QStringLiteral("The code of %1").arg(name()); });
        text(topic.label, maxTextLength, [&] { return QStringLiteral("The label of %1").arg(name()); });
        if (topic.hint)
            text(*topic.hint, maxTextLength, [&] { return QStringLiteral("The hint of %1").arg(name()); });
        count(topic.options.size(), maxOptions, QStringLiteral("options"),
              [&] { return QStringLiteral("The %1").arg(name()); });
        for (qsizetype i = 0; i < topic.options.size() && !breach; ++i)
            text(topic.options.at(i), maxTextLength,
                 [&] { return QStringLiteral("Option %1 of %2").arg(i + 1).arg(name()); });
        count(topic.rules.size(), maxOptions, QStringLiteral("rules"),
              [&] { return QStringLiteral("The %1").arg(name()); });
        // This loop needs no test of breach, because count(), which text() ends in, ignores
        // whatever follows the first one.
        for (const ValidationRule &rule : topic.rules) {
            if (rule.whenValueEquals)
                text(*rule.whenValueEquals, maxTextLength,
                     [&] { return QStringLiteral("A rule of %1").arg(name()); });
        }
    }
};

} // namespace

std::optional<QString> sizeBreach(qint64 bytes)
{
    if (bytes <= maxBytes)
        return std::nullopt;
    // Rounded up to a tenth, so that a file just over the limit does not read as at it.
    const double megabytes = std::ceil(double(bytes) * 10 / (1024 * 1024)) / 10;
    return QStringLiteral("The template file is %1 MB; at most %2 MB are allowed.")
        .arg(english.toString(megabytes, 'f', 1))
        .arg(maxBytes / (1024 * 1024));
}

// Returns nullopt when none of the checks below fails. Each list has its size checked before its
// contents, so an oversized list is reported as such and not by a fault in one of its entries.
std::optional<QString> breach(const Template &tmpl)
{
    Checker check;
    const auto theTemplate = [] { return QStringLiteral("the template"); };
    check.id(tmpl.id, theTemplate);
    check.text(tmpl.name, maxNameLength, [] { return QStringLiteral("The template's name"); });
    check.text(tmpl.formCode, maxTextLength, [] { return QStringLiteral("The template's form code"); });
    if (tmpl.logoPhotoId)
        check.id(*tmpl.logoPhotoId, [] { return QStringLiteral("the template's logo photo"); });

    // Header fields, sections and the topics of one section share the bound maxSectionTopics; the
    // topics of all sections together have maxTopics.
    check.count(tmpl.initialFields.size(), maxSectionTopics, QStringLiteral("header fields"),
                [] { return QStringLiteral("The template"); });
    for (qsizetype i = 0; i < tmpl.initialFields.size() && !check.breach; ++i)
        check.topic(tmpl.initialFields.at(i), [i] { return QStringLiteral("header field %1").arg(i + 1); });

    check.count(tmpl.sections.size(), maxSectionTopics, QStringLiteral("sections"),
                [] { return QStringLiteral("The template"); });
    // Comes before the sections are entered, so a template that breaks both the total and the
    // limit of one section is reported for its total.
    check.count(tmpl.topicCount(), maxTopics, QStringLiteral("topics"),
                [] { return QStringLiteral("The template"); });
    for (const SectionDef &section : tmpl.sections) {
        if (check.breach)
            break;
        check.id(section.id, [&] { return sectionName(section); });
        check.text(section.title, maxTextLength,
                   [&] { return QStringLiteral("The title of %1").arg(sectionName(section)); });
        // The section is named in the things counted, so the message reads: The template has so
        // many topics in section "Deck". Unlike a subject, this text is built for each section
        // reached, even when the count is within the limit.
        check.count(section.topics.size(), maxSectionTopics,
                    QStringLiteral("topics in %1").arg(sectionName(section)),
                    [] { return QStringLiteral("The template"); });
        for (qsizetype i = 0; i < section.topics.size() && !check.breach; ++i)
            check.topic(section.topics.at(i), [&] { return topicName(section.topics.at(i), i, section); });
    }

    const Lookups &lookups = tmpl.lookups;
    check.list(lookups.findingTypes, [] { return QStringLiteral("finding types"); });
    check.list(lookups.categories, [] { return QStringLiteral("categories"); });
    // Bounds how many categories carry a list; the length of each list is checked separately in
    // the loop.
    check.count(lookups.subcategories.size(), maxOptions, QStringLiteral("categories with subcategories"),
                [] { return QStringLiteral("The template"); });
    for (const auto &entry : lookups.subcategories) {
        const QString &category = entry.first;
        check.text(category, maxTextLength, [&] {
            return QStringLiteral("The category %1 of the subcategories").arg(quoted(category));
        });
        check.list(entry.second, [&] { return QStringLiteral("subcategories of %1").arg(quoted(category)); });
    }
    check.list(lookups.departments, [] { return QStringLiteral("departments"); });
    check.list(lookups.jobTypes, [] { return QStringLiteral("job types"); });
    check.list(lookups.vessels, [] { return QStringLiteral("vessels"); });
    // The roles come from the settings but follow the same rules as a lookup list.
    check.list(tmpl.settings.signOffRoles, [] { return QStringLiteral("sign-off roles"); });
    return check.breach;
}

} // namespace templatelimits
