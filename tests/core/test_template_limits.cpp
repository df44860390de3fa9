// The limits a template must keep to be imported or loaded: each limit at its bound and one
// past it, with the message the user reads.

#include "core/json_reader.h"
#include "core/template.h"
#include "core/template_limits.h"

#include <QFile>
#include <QTest>

// Lets a whole Template be stored as a column of the test table and fetched again by QFETCH.
Q_DECLARE_METATYPE(Template)

namespace {

using namespace templatelimits;

// Gives two options, so that the option rows can lengthen the second one and expect "Option 2" in
// the message.
TopicDef topic(const QString &id, const QString &code)
{
    TopicDef t;
    t.id = id;
    t.code = code;
    t.label = QStringLiteral("Is the hull dry?");
    t.options = {QStringLiteral("Yes"), QStringLiteral("No")};
    return t;
}

// Topic ids count from 0 and carry the section's id, while codes count from 1: section s1 with
// number 1 starts with id "s1-t0" and code "1.1". The prefix keeps topic ids distinct across
// sections with different ids.
SectionDef section(const QString &id, int number, const QString &title, int topics)
{
    SectionDef s;
    s.id = id;
    s.number = number;
    s.title = title;
    for (int i = 0; i < topics; ++i)
        s.topics.append(
            topic(QStringLiteral("%1-t%2").arg(id).arg(i), QStringLiteral("%1.%2").arg(number).arg(i + 1)));
    return s;
}

// One header field, one section "Hull" of one topic "1.1", a lookup list.
Template small()
{
    // Keeps within every limit, as the row "a small template" checks. Rows that alter it can
    // therefore expect their message to come from the altered part alone.
    Template t;
    t.id = QStringLiteral("6f1c2d3e-0000-4000-8000-000000000001");
    t.name = QStringLiteral("Hull survey");
    t.logoPhotoId = QStringLiteral("0b7e1f2a-1111-4111-8111-000000000002");
    t.initialFields = {topic(QStringLiteral("h1"), QString())};
    t.sections = {section(QStringLiteral("s1"), 1, QStringLiteral("Hull"), 1)};
    t.lookups.departments = {QStringLiteral("Deck")};
    return t;
}

// Applies the change to a freshly built small() and returns the result, so one row's change cannot
// reach another.
template<typename Change> Template changed(Change change)
{
    Template t = small();
    change(t);
    return t;
}

// Count and limit are passed as text because the messages group thousands, as in "2,001
// characters". The three-argument arg() fills all markers in one pass, so a percent sign within
// the subject is not taken for a marker.
QString over(const QString &subject, const QString &count, const QString &limit)
{
    return QStringLiteral("%1 has %2; at most %3 are allowed.").arg(subject, count, limit);
}

// Takes the identifier as the message shows it, which can differ from the stored one: it may be
// shortened or have characters replaced.
QString badId(const QString &shown, const QString &of)
{
    return QStringLiteral("The identifier \"%1\" of %2 is not a valid identifier.").arg(shown, of);
}

} // namespace

class TestTemplateLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limits_data();
    void limits();
};

void TestTemplateLimits::limits_data()
{
    QTest::addColumn<Template>("tmpl");
    // Kept apart from the template, so a size at the limit can be tested without building a file
    // that large.
    QTest::addColumn<qint64>("bytes"); // of the template's file
    QTest::addColumn<QString>("error"); // the first broken limit; empty when none is

    // Filled strings of exactly the limit and one more. The expected messages spell out 2,000 and
    // 2,001, so changing maxTextLength means changing those texts too.
    const QString long2000(maxTextLength, u'x');
    const QString long2001(maxTextLength + 1, u'x');
    // A topic is named in messages by its code and the title of its section.
    const QString topic11 = QStringLiteral("topic \"1.1\" in section \"Hull\"");

    QFile fixture(QStringLiteral(HULLMARK_TEST_DATA "/core/template_full.json"));
    // On failure QVERIFY returns from this function, so none of the rows below are added.
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QTest::newRow("the full fixture")
        << Template::fromJson(parseJsonObject(fixture.readAll())) << fixture.size() << QString();
    // The cast matches the qint64 column, as a plain int would be a different type. The value just
    // has to lie well below the file limit.
    QTest::newRow("a small template") << small() << qint64(1000) << QString();

    QTest::newRow("file at the limit") << small() << maxBytes << QString();
    // One byte past 16 MB is reported as 16.1 MB: the size is rounded up, so that the message
    // never reads as 16 MB against a limit of 16 MB.
    QTest::newRow("file over the limit")
        << small() << maxBytes + 1
        << QStringLiteral("The template file is 16.1 MB; at most 16 MB are allowed.");

    QTest::newRow("name at the limit")
        << changed([](Template &t) { t.name = QString(maxNameLength, u'n'); }) << qint64(1000) << QString();
    QTest::newRow("name over the limit")
        << changed([](Template &t) { t.name = QString(maxNameLength + 1, u'n'); }) << qint64(1000)
        << over(QStringLiteral("The template's name"), QStringLiteral("201 characters"),
                QStringLiteral("200"));

    // Capturing the local strings by reference works because changed() calls the lambda before it
    // returns.
    QTest::newRow("label at the limit")
        << changed([&](Template &t) { t.sections[0].topics[0].label = long2000; }) << qint64(1000)
        << QString();
    QTest::newRow("label over the limit")
        << changed([&](Template &t) { t.sections[0].topics[0].label = long2001; }) << qint64(1000)
        << over(QStringLiteral("The label of ") + topic11, QStringLiteral("2,001 characters"),
                QStringLiteral("2,000"));
    QTest::newRow("hint at the limit")
        << changed([&](Template &t) { t.initialFields[0].hint = long2000; }) << qint64(1000) << QString();
    // Header fields are named by position, counted from 1, so initialFields[0] appears as "header
    // field 1".
    QTest::newRow("hint over the limit")
        << changed([&](Template &t) { t.initialFields[0].hint = long2001; }) << qint64(1000)
        << over(QStringLiteral("The hint of header field 1"), QStringLiteral("2,001 characters"),
                QStringLiteral("2,000"));
    QTest::newRow("option at the limit")
        << changed([&](Template &t) { t.sections[0].topics[0].options[1] = long2000; }) << qint64(1000)
        << QString();
    QTest::newRow("option over the limit")
        << changed([&](Template &t) { t.sections[0].topics[0].options[1] = long2001; }) << qint64(1000)
        << over(QStringLiteral("Option 2 of ") + topic11, QStringLiteral("2,001 characters"),
                QStringLiteral("2,000"));
    // A long title is itself part of the message, so it is cut to its first 40 characters and an
    // ellipsis.
    QTest::newRow("section title over the limit")
        << changed([&](Template &t) { t.sections[0].title = long2001; }) << qint64(1000)
        << over(QStringLiteral("The title of section \"%1…\"").arg(QString(40, u'x')),
                QStringLiteral("2,001 characters"), QStringLiteral("2,000"));

    QTest::newRow("topics of a section at the limit") << changed([](Template &t) {
        t.sections[0] = section(QStringLiteral("s1"), 1, QStringLiteral("Hull"), maxSectionTopics);
    }) << qint64(1000) << QString();
    QTest::newRow("topics of a section over the limit")
        << changed([](Template &t) {
               // The new section is appended to the one from small(), making 2,002 topics in all.
               // That is far below the total limit, so only the limit per section is broken.
               t.sections.append(
                   section(QStringLiteral("s2"), 2, QStringLiteral("Hull"), maxSectionTopics + 1));
           })
        << qint64(1000)
        << over(QStringLiteral("The template"), QStringLiteral("2,001 topics in section \"Hull\""),
                QStringLiteral("2,000"));
    QTest::newRow("topics in all at the limit") << changed([](Template &t) {
        // The section of small() has to go first, as its one topic would push the total past the
        // limit. Then 20,000 / 2,000 gives 10 full sections, which is exactly the total allowed.
        t.sections.clear();
        for (int i = 0; i < maxTopics / maxSectionTopics; ++i)
            t.sections.append(section(QStringLiteral("s%1").arg(i), i + 1, QString(), maxSectionTopics));
    }) << qint64(1000) << QString();
    QTest::newRow("topics in all over the limit") << changed([](Template &t) {
        t.sections.clear();
        for (int i = 0; i < maxTopics / maxSectionTopics; ++i)
            t.sections.append(section(QStringLiteral("s%1").arg(i), i + 1, QString(), maxSectionTopics));
        // The extra topic gets a section of its own. Added to a full section, it would break the
        // limit per section as well.
        t.sections.append(section(QStringLiteral("last"), 99, QString(), 1));
    }) << qint64(1000)
                                                  << over(QStringLiteral("The template"),
                                                          QStringLiteral("20,001 topics"),
                                                          QStringLiteral("20,000"));
    QTest::newRow("header fields over the limit") << changed([](Template &t) {
        // Borrows section() just for its 2,001 topics with distinct ids; the section around them
        // is dropped. Header fields share the limit of a section's topics.
        t.initialFields = section(QStringLiteral("h"), 0, QString(), maxSectionTopics + 1).topics;
    }) << qint64(1000)
                                                  << over(QStringLiteral("The template"),
                                                          QStringLiteral("2,001 header fields"),
                                                          QStringLiteral("2,000"));

    // Builds n short, distinct entries, "0" to n - 1, so that only the length of the list can
    // break a limit.
    const auto options = [](int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out.append(QString::number(i));
        return out;
    };
    QTest::newRow("options at the limit")
        << changed([&](Template &t) { t.sections[0].topics[0].options = options(maxOptions); })
        << qint64(1000) << QString();
    QTest::newRow("options over the limit")
        << changed([&](Template &t) { t.sections[0].topics[0].options = options(maxOptions + 1); })
        << qint64(1000)
        << over(QStringLiteral("The ") + topic11, QStringLiteral("501 options"), QStringLiteral("500"));
    // Each subcategory list is stored under a category name, and a list of exactly 500 entries
    // must pass.
    QTest::newRow("lookup list at the limit") << changed([&](Template &t) {
        t.lookups.subcategories.insert(QStringLiteral("Hull"), options(maxOptions));
    }) << qint64(1000) << QString();
    QTest::newRow("lookup list over the limit")
        << changed([&](Template &t) { t.lookups.departments = options(maxOptions + 1); }) << qint64(1000)
        << over(QStringLiteral("The list of departments"), QStringLiteral("501 entries"),
                QStringLiteral("500"));
    // The list holds a single entry, so its length is fine and the text limit applies to the
    // entry, counted from 1 in the message.
    QTest::newRow("lookup entry over the limit")
        << changed([&](Template &t) { t.lookups.subcategories.insert(QStringLiteral("Hull"), {long2001}); })
        << qint64(1000)
        << over(QStringLiteral("Entry 1 of the subcategories of \"Hull\""),
                QStringLiteral("2,001 characters"), QStringLiteral("2,000"));

    QTest::newRow("identifier at its longest")
        << changed([](Template &t) { t.sections[0].id = QString(64, u'a'); }) << qint64(1000) << QString();
    // 64 characters pass and 65 do not. The message shows the first 40 with an ellipsis, as for
    // long titles.
    QTest::newRow("identifier too long")
        << changed([](Template &t) { t.sections[0].id = QString(65, u'a'); }) << qint64(1000)
        << badId(QString(40, u'a') + u'…', QStringLiteral("section \"Hull\""));
    // With 17 characters it is well within the length limit, so the characters are what rule it
    // out, and the message shows it whole.
    QTest::newRow("logo leaving the folder")
        << changed([](Template &t) { t.logoPhotoId = QStringLiteral("../../../../tmp/x"); }) << qint64(1000)
        << badId(QStringLiteral("../../../../tmp/x"), QStringLiteral("the template's logo photo"));
    QTest::newRow("template identifier with a backslash")
        << changed([](Template &t) { t.id = QStringLiteral("a\\b"); }) << qint64(1000)
        << badId(QStringLiteral("a\\b"), QStringLiteral("the template"));
    QTest::newRow("section identifier ..")
        << changed([](Template &t) { t.sections[0].id = QStringLiteral(".."); }) << qint64(1000)
        << badId(QStringLiteral(".."), QStringLiteral("section \"Hull\""));
    // The line break is shown as "?", which keeps the message on one line.
    QTest::newRow("topic identifier with a line break")
        << changed([](Template &t) { t.sections[0].topics[0].id = QStringLiteral("a\nb"); }) << qint64(1000)
        << badId(QStringLiteral("a?b"), topic11);
    QTest::newRow("header field identifier with a colon")
        << changed([](Template &t) { t.initialFields[0].id = QStringLiteral("c:x"); }) << qint64(1000)
        << badId(QStringLiteral("c:x"), QStringLiteral("header field 1"));
    // The code is cleared too, because a topic that has one is named by it. Without it the message
    // falls back to the position, "topic 1", and shows the empty identifier as empty quotes.
    QTest::newRow("empty identifier of a topic without code") << changed([](Template &t) {
        t.sections[0].topics[0].id.clear();
        t.sections[0].topics[0].code.clear();
    }) << qint64(1000) << badId(QString(), QStringLiteral("topic 1 in section \"Hull\""));
}

void TestTemplateLimits::limits()
{
    QFETCH(Template, tmpl);
    QFETCH(qint64, bytes);
    QFETCH(QString, error);
    // The file size is checked first, and the template is examined only if the size passes, so a
    // size message takes precedence.
    std::optional<QString> found = sizeBreach(bytes);
    if (!found)
        found = breach(tmpl);
    // No breach becomes an empty string, which equals the QString() that the passing rows expect.
    QCOMPARE(found.value_or(QString()), error);
}

// The limits need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestTemplateLimits)
#include "test_template_limits.moc"
