#include "core/inspection.h"

#include <QTest>

Q_DECLARE_METATYPE(TopicStatus)

namespace {
// Two sections: s1 with topics a, b, c; s2 with d. Header fields "Vessel" twice, then "Place".
Inspection makeInspection()
{
    Inspection i;
    i.id = QStringLiteral("i");
    auto topic = [](const char *id) {
        TopicDef t;
        t.id = QString::fromLatin1(id);
        return t;
    };
    i.tmpl.sections
        = {SectionDef {QStringLiteral("s1"), 1, QStringLiteral("One"), {topic("a"), topic("b"), topic("c")}},
           SectionDef {QStringLiteral("s2"), 2, QStringLiteral("Two"), {topic("d")}}};
    TopicDef v1 = topic("h1"), v2 = topic("h2"), place = topic("h3");
    v1.label = QStringLiteral("Vessel");
    v2.label = QStringLiteral("VESSEL");
    place.label = QStringLiteral("Place");
    i.tmpl.initialFields = {v1, v2, place};
    i.initialData.insert(QStringLiteral("h2"), QStringLiteral("Second"));
    i.initialData.insert(QStringLiteral("h1"), QStringLiteral("First"));
    return i;
}
} // namespace

class TestStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusRules_data();
    void statusRules();
    void progressAndUnanswered();
    void answerForAddsOnce();
    void photosAndLabels();
};

void TestStatus::statusRules_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<bool>("hasAnswer");
    QTest::addColumn<QString>("findingTopic"); // a finding raised from this topic id ("" standalone)
    QTest::addColumn<bool>("job");
    QTest::addColumn<TopicStatus>("status");

    const QString none;
    const QString a = QStringLiteral("a");
    QTest::newRow("no answer") << none << none << false << false << false << QStringLiteral("-") << false
                               << TopicStatus::notAnswered;
    QTest::newRow("answered") << QStringLiteral("Yes") << none << false << false << true
                              << QStringLiteral("-") << false << TopicStatus::answered;
    QTest::newRow("blank value") << QStringLiteral("   ") << none << false << false << true
                                 << QStringLiteral("-") << false << TopicStatus::notAnswered;
    QTest::newRow("empty answer") << none << none << false << false << true << QStringLiteral("-") << false
                                  << TopicStatus::notAnswered;
    QTest::newRow("only remarks") << none << QStringLiteral("note") << false << false << true
                                  << QStringLiteral("-") << false << TopicStatus::notAnswered;
    QTest::newRow("only photo") << none << none << false << true << true << QStringLiteral("-") << false
                                << TopicStatus::notAnswered;
    QTest::newRow("skipped") << none << QStringLiteral("kept") << true << true << true << QStringLiteral("-")
                             << false << TopicStatus::skipped;
    QTest::newRow("skipped with value") << QStringLiteral("No") << none << true << false << true
                                        << QStringLiteral("-") << false << TopicStatus::answered;
    QTest::newRow("finding, no answer")
        << none << none << false << false << false << a << false << TopicStatus::issue;
    QTest::newRow("finding over yes")
        << QStringLiteral("Yes") << none << false << false << true << a << false << TopicStatus::issue;
    QTest::newRow("finding over skip")
        << none << none << true << false << true << a << false << TopicStatus::issue;
    QTest::newRow("job") << none << none << false << false << false << QStringLiteral("-") << true
                         << TopicStatus::issue;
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
    if (hasAnswer) {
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
        j.completed = true;
        i.jobs.append(j);
    }
    QCOMPARE(i.statusOf(a), status);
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

    QCOMPARE(i.answeredCountIn(i.tmpl.sections[0]), 1);
    QCOMPARE(i.answeredCountIn(i.tmpl.sections[1]), 1);
    QCOMPARE(i.totalAnswered(), 2);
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
    QCOMPARE(i.answers.keys(), (QStringList {QStringLiteral("c"), QStringLiteral("a")}));
    QCOMPARE(i.existingAnswer(QStringLiteral("c"))->remarks, QStringLiteral("r"));
    QCOMPARE(i.statusOf(QStringLiteral("a")), TopicStatus::notAnswered);
}

void TestStatus::photosAndLabels()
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
    QCOMPARE(i.allPhotoIds(),
             (QStringList {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p1"),
                           QStringLiteral("p3"), QStringLiteral("p4"), QStringLiteral("p1")}));

    QCOMPARE(i.initialValueByLabel(QStringLiteral("vessel")), QStringLiteral("First"));
    QCOMPARE(i.vesselName(), QStringLiteral("First"));
    QCOMPARE(i.initialValueByLabel(QStringLiteral("Place")), QString());
    QCOMPARE(i.initialValueByLabel(QStringLiteral("Master")), QString());
}

QTEST_GUILESS_MAIN(TestStatus)
#include "test_status.moc"
