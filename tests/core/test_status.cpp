/*
 * Checks what an inspection derives from its stored answers, findings and jobs: the status of a
 * topic, progress counts, the list of photo ids and the header values. The table-driven tests come
 * in pairs, where a data slot adds rows and the test slot runs once per row, fetching the columns
 * by name. Each test builds its own Inspection, so no state passes between tests or rows. The
 * expectations also fix the order of the results, not just their content.
 */
#include "core/inspection.h"
#include "core/progress.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Makes the type known to Qt's meta-type system, through which the status column is stored and
// then fetched by QFETCH.
Q_DECLARE_METATYPE(TopicStatus)

namespace {
// Two sections: s1 with topics a, b, c; s2 with d.
Inspection makeInspection()
{
    Inspection i;
    i.id = QStringLiteral("i");
    auto topic = [](const char *id) {
        TopicDef t;
        t.id = QString::fromLatin1(id);
        return t;
    };
    // progressAndUnanswered() indexes these sections by position and expects totals of 3 and 4, so
    // adding, moving or removing a topic here changes its numbers.
    i.tmpl.sections
        = {SectionDef {QStringLiteral("s1"), 1, QStringLiteral("One"), {topic("a"), topic("b"), topic("c")}},
           SectionDef {QStringLiteral("s2"), 2, QStringLiteral("Two"), {topic("d")}}};
    return i;
}
} // namespace

// Qt Test pairs a slot with its table by the _data suffix, so both must be renamed together or
// QFETCH finds no columns.
class TestStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusRules_data();
    void statusRules();
    void progressAndUnanswered();
    void answerForAddsOnce();
    void photos();
    void headerValues_data();
    void headerValues();
    void progressShares_data();
    void progressShares();
};

// Values are streamed in the order of the addColumn calls and must match the column types.
void TestStatus::statusRules_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<bool>("hasAnswer");
    // A "-" means no finding at all, which keeps that case apart from the empty string of a
    // finding without a topic.
    QTest::addColumn<QString>("findingTopic"); // a finding raised from this topic id ("" standalone)
    QTest::addColumn<bool>("job");
    QTest::addColumn<TopicStatus>("status");

    const QString none;
    const QString a = QStringLiteral("a");
    QTest::newRow("no answer") << none << none << false << false << false << QStringLiteral("-") << false
                               << TopicStatus::notAnswered;
    QTest::newRow("answered") << QStringLiteral("Yes") << none << false << false << true
                              << QStringLiteral("-") << false << TopicStatus::answered;
    // Whitespace alone is not a value, although the answer exists.
    QTest::newRow("blank value") << QStringLiteral("   ") << none << false << false << true
                                 << QStringLiteral("-") << false << TopicStatus::notAnswered;
    // Differs from "no answer" in that an Answer is stored, with nothing in it. Both give
    // notAnswered, so the mere presence of an entry decides nothing.
    QTest::newRow("empty answer") << none << none << false << false << true << QStringLiteral("-") << false
                                  << TopicStatus::notAnswered;
    QTest::newRow("only remarks") << none << QStringLiteral("note") << false << false << true
                                  << QStringLiteral("-") << false << TopicStatus::notAnswered;
    QTest::newRow("only photo") << none << none << false << true << true << QStringLiteral("-") << false
                                << TopicStatus::notAnswered;
    // Remarks and a photo do not turn a skipped topic into anything else.
    QTest::newRow("skipped") << none << QStringLiteral("kept") << true << true << true << QStringLiteral("-")
                             << false << TopicStatus::skipped;
    // A value outranks the skipped flag, so "No" with skipped set counts as answered.
    QTest::newRow("skipped with value") << QStringLiteral("No") << none << true << false << true
                                        << QStringLiteral("-") << false << TopicStatus::answered;
    // A finding alone makes the topic an issue. The next two rows show that it also outranks a
    // value and the skipped flag.
    QTest::newRow("finding, no answer")
        << none << none << false << false << false << a << false << TopicStatus::issue;
    QTest::newRow("finding over yes")
        << QStringLiteral("Yes") << none << false << false << true << a << false << TopicStatus::issue;
    QTest::newRow("finding over skip")
        << none << none << true << false << true << a << false << TopicStatus::issue;
    QTest::newRow("job") << none << none << false << false << false << QStringLiteral("-") << true
                         << TopicStatus::issue;
    // The finding has an empty topicId, so it must not touch topic a.
    QTest::newRow("standalone finding")
        << none << none << false << false << false << QString() << false << TopicStatus::notAnswered;
}

void TestStatus::statusRules()
{
    QFETCH(QString, value);
    QFETCH(QString, remarks);
    QFETCH(bool, skipped);
    QFETCH(bool, photo);
    QFETCH(bool, hasAnswer);
    QFETCH(QString, findingTopic);
    QFETCH(bool, job);
    QFETCH(TopicStatus, status);

    Inspection i = makeInspection();
    const QString a = QStringLiteral("a");
    // answerFor() adds an entry when there is none, so it is called only for rows that want one.
    if (hasAnswer) {
        // Bound by reference so that the assignments below reach the answer held by the
        // inspection.
        Answer &answer = i.answerFor(a);
        answer.value = value;
        answer.remarks = remarks;
        answer.skipped = skipped;
        if (photo)
            answer.photoIds.append(QStringLiteral("p"));
    }
    if (findingTopic != QLatin1String("-")) {
        Finding f;
        f.id = QStringLiteral("f");
        f.topicId = findingTopic;
        f.closed = true; // closed findings still count
        i.findings.append(f);
    }
    if (job) {
        Job j;
        j.id = QStringLiteral("j");
        j.topicId = a;
        // A completed job still counts, as the "job" row expects an issue.
        j.completed = true;
        i.jobs.append(j);
    }
    QCOMPARE(i.statusOf(a), status);
    // Issue counts as done even without an answer; skipped does not.
    QCOMPARE(i.isTopicDone(a), status == TopicStatus::answered || status == TopicStatus::issue);
}

void TestStatus::progressAndUnanswered()
{
    Inspection i = makeInspection();
    i.answerFor(QStringLiteral("a")).value = QStringLiteral("Yes");
    i.answerFor(QStringLiteral("b")).skipped = true;
    Finding f;
    f.id = QStringLiteral("f");
    f.topicId = QStringLiteral("d");
    i.findings.append(f);

    // In s1 only a counts: b is skipped and c untouched, giving 1 of 3. In s2 the finding alone
    // makes d count, giving 1 of 1, so the total is 2 of 4.
    QCOMPARE(i.answeredCountIn(i.tmpl.sections[0]), 1);
    QCOMPARE(i.answeredCountIn(i.tmpl.sections[1]), 1);
    QCOMPARE(i.totalAnswered(), 2);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(Progress::of(i), (Progress {2, 4}));
    QCOMPARE(Progress::of(i, i.tmpl.sections[0]), (Progress {1, 3}));
    // The skipped b is still listed as unanswered, next to c, while d is left out because of its
    // finding. Entries pair a section with its topic, in template order.
    const auto open = i.unansweredTopics();
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[0].first.id, QStringLiteral("s1"));
    QCOMPARE(open[0].second.id, QStringLiteral("b"));
    QCOMPARE(open[1].second.id, QStringLiteral("c"));
    QCOMPARE(i.findingsForTopic(QStringLiteral("d")).size(), 1);
    QVERIFY(i.jobsForTopic(QStringLiteral("d")).isEmpty());
}

void TestStatus::answerForAddsOnce()
{
    Inspection i = makeInspection();
    QVERIFY(!i.existingAnswer(QStringLiteral("c")));
    i.answerFor(QStringLiteral("c"));
    i.answerFor(QStringLiteral("a"));
    i.answerFor(QStringLiteral("c")).remarks = QStringLiteral("r");
    // The second call for c reuses its entry, so the key appears once. Keys keep the order in
    // which they were added; sorted ones would give a before c.
    QCOMPARE(i.answers.keys(), (QStringList {QStringLiteral("c"), QStringLiteral("a")}));
    QCOMPARE(i.existingAnswer(QStringLiteral("c"))->remarks, QStringLiteral("r"));
    QCOMPARE(i.statusOf(QStringLiteral("a")), TopicStatus::notAnswered);
}

void TestStatus::photos()
{
    Inspection i = makeInspection();
    i.answerFor(QStringLiteral("b")).photoIds = {QStringLiteral("p1"), QStringLiteral("p2")};
    i.answerFor(QStringLiteral("a")).photoIds = {QStringLiteral("p1")};
    Finding f;
    f.photoIds = {QStringLiteral("p3")};
    Job j;
    j.photoIds = {QStringLiteral("p4"), QStringLiteral("p1")};
    i.findings.append(f);
    i.jobs.append(j);
    // Answers come first, in the order they were added (b, then a), followed by findings and jobs.
    // Duplicates stay: p1 is listed three times.
    QCOMPARE(i.allPhotoIds(),
             (QStringList {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p1"),
                           QStringLiteral("p3"), QStringLiteral("p4"), QStringLiteral("p1")}));
}

void TestStatus::headerValues_data()
{
    // Header fields as "label" or "label=vesselKey", with their values (empty: none stored).
    QTest::addColumn<QStringList>("fields");
    // Needs one entry per field, since headerValues() reads both lists with the same index.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("vessel");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("department");

    // Both "VESSEL" and "Vessel" match, and the earlier field wins.
    QTest::newRow("by label, first of two, case ignored")
        << QStringList {u"VESSEL"_s, u"Vessel"_s, u"date"_s, u"Department"_s}
        << QStringList {u"First"_s, u"Second"_s, u"2026-03-05T00:00:00.000"_s, u"Deck"_s} << "First"
        << "2026-03-05T00:00:00.000"
        << "Deck";
    // A field whose vesselKey is "name" beats one labelled "Vessel", even when it comes later.
    QTest::newRow("the vessel selector, whatever its label")
        << QStringList {u"Vessel"_s, u"Ship=name"_s} << QStringList {u"Typed"_s, u"MV Alpha"_s} << "MV Alpha"
        << ""
        << "";
    // The selector decides even without a value: the result is empty and does not fall back to
    // "Typed".
    QTest::newRow("an empty selector is the vessel")
        << QStringList {u"Ship=name"_s, u"Vessel"_s} << QStringList {u""_s, u"Typed"_s} << ""
        << ""
        << "";
    // Only the key "name" marks the selector; with "flag" the search goes on to the label.
    QTest::newRow("a linked field is not the vessel")
        << QStringList {u"Flag=flag"_s, u"Vessel"_s} << QStringList {u"Malta"_s, u"MV Beta"_s} << "MV Beta"
        << ""
        << "";
    QTest::newRow("no such fields") << QStringList {u"Place"_s, u"Master"_s}
                                    << QStringList {u"Gdansk"_s, u"Smith"_s} << ""
                                    << ""
                                    << "";
}

void TestStatus::headerValues()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(QString, vessel);
    QFETCH(QString, date);
    QFETCH(QString, department);

    Inspection i;
    for (qsizetype n = 0; n < fields.size(); ++n) {
        // "Ship=name" gives the label "Ship" and the vesselKey "name"; "Vessel" gives a single
        // part and leaves vesselKey unset.
        const QStringList parts = fields.at(n).split(QLatin1Char('='));
        TopicDef field;
        // Ids come from the position, so fields with equal labels still have separate entries in
        // initialData.
        field.id = QStringLiteral("h%1").arg(n);
        field.label = parts.first();
        if (parts.size() > 1)
            field.vesselKey = parts.at(1);
        i.tmpl.initialFields.append(field);
        if (!values.at(n).isEmpty())
            i.initialData.insert(field.id, values.at(n));
    }
    QCOMPARE(i.headerValue(HeaderValue::vessel), vessel);
    QCOMPARE(i.headerValue(HeaderValue::date), date);
    QCOMPARE(i.headerValue(HeaderValue::department), department);
}

void TestStatus::progressShares_data()
{
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("perMille");
    QTest::addColumn<int>("percent");

    // A total of 0 must give 0 and not divide by zero.
    QTest::newRow("no topics") << 0 << 0 << 0 << 0;
    QTest::newRow("none answered") << 0 << 8 << 0 << 0;
    // 1 of 8 is 12.5 percent, which becomes 13, while 125 per mille is exact.
    QTest::newRow("a half percent rounds away from zero") << 1 << 8 << 125 << 13;
    // 2 of 3 is 666.67 per mille, cut to 666, but 66.67 percent, rounded to 67.
    QTest::newRow("thousandths are cut") << 2 << 3 << 666 << 67;
    QTest::newRow("all") << 8 << 8 << 1000 << 100;
}

void TestStatus::progressShares()
{
    QFETCH(int, answered);
    QFETCH(int, total);
    QFETCH(int, perMille);
    QFETCH(int, percent);
    const Progress progress {answered, total};
    QCOMPARE(progress.perMille(), perMille);
    QCOMPARE(progress.percent(), percent);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStatus)
#include "test_status.moc"
