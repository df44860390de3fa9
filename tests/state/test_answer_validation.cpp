// When a topic's rules apply, and the messages an answer produces.

#include "state_fixture.h"

#include "state/answer_validation.h"

#include <QTest>

using namespace statefixture;

namespace {

// What the inspection holds for the topic.
enum class Raised { nothing, finding, closedFinding, standaloneFinding, job };

// The texts are spelled out here and not taken from the code under test, so a change of wording
// makes the rows fail.
const QString mustAnswer = QStringLiteral("This topic must be answered.");
// The pattern has a single placeholder, and arg does not search the inserted text again. A value
// that itself contains "%1" therefore comes through unchanged.
QString remarksFor(const QString &v)
{
    return QStringLiteral("Remarks are required for the answer \"%1\".").arg(v);
}
QString findingFor(const QString &v)
{
    return QStringLiteral("A Finding is required for the answer \"%1\".").arg(v);
}
QString photoFor(const QString &v)
{
    return QStringLiteral("A photo is required for the answer \"%1\".").arg(v);
}

} // namespace

// QtTest needs the enum as a metatype before addColumn and QFETCH can use it. The macro has to
// stand at global scope, so it follows the unnamed namespace.
Q_DECLARE_METATYPE(Raised)

class TestAnswerValidation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validationErrors_data();
    void validationErrors();
    void noAnswerIsCreated();
    void appliesTo_data();
    void appliesTo();
    void remarksRequired_data();
    void remarksRequired();
};

// Each row describes one topic, the answer to it and what was raised, and then lists the messages
// expected in their exact order.
void TestAnswerValidation::validationErrors_data()
{
    QTest::addColumn<bool>("required");
    QTest::addColumn<QList<ValidationRule>>("rules");
    QTest::addColumn<bool>("answered"); // an answer exists
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<Raised>("raised");
    QTest::addColumn<QStringList>("expected");

    const QString no = QStringLiteral("No"), yes = QStringLiteral("Yes");
    const QList<ValidationRule> none;
    // After the value that the rule applies to, the three flags demand remarks, a Finding and a
    // photo, in that order. This rule asks for a Finding when the answer is "No".
    const QList<ValidationRule> findingOnNo {rule(no, false, true, false)};

    // There is no Answer entry at all here, while the next row has one that holds just blanks.
    // Both count as unanswered.
    QTest::newRow("required, no answer") << true << none << false << QString() << QString() << false << false
                                         << Raised::nothing << QStringList {mustAnswer};
    QTest::newRow("required, blank value") << true << none << true << QStringLiteral("  ") << QString()
                                           << false << false << Raised::nothing << QStringList {mustAnswer};
    // Skipping satisfies a required topic although the value is empty.
    QTest::newRow("required, skipped") << true << none << true << QString() << QString() << true << false
                                       << Raised::nothing << QStringList {};
    QTest::newRow("required, answered")
        << true << none << true << yes << QString() << false << false << Raised::nothing << QStringList {};
    // The rule would apply to any value and demands all three things, yet just the one message
    // comes: rules are not checked while there is no answer.
    QTest::newRow("required with a rule, no answer")
        << true << QList<ValidationRule> {rule(std::nullopt, true, true, true)} << false << QString()
        << QString() << false << false << Raised::nothing << QStringList {mustAnswer};

    QTest::newRow("finding rule, No") << false << findingOnNo << true << no << QString() << false << false
                                      << Raised::nothing << QStringList {findingFor(no)};
    QTest::newRow("finding rule, No, finding raised") << false << findingOnNo << true << no << QString()
                                                      << false << false << Raised::finding << QStringList {};
    // A closed finding still counts, since the rule asks whether one was raised for the topic and
    // not whether it is open.
    QTest::newRow("finding rule, No, closed finding")
        << false << findingOnNo << true << no << QString() << false << false << Raised::closedFinding
        << QStringList {};
    // This finding exists in the inspection but names no topic, so it does not meet the demand.
    QTest::newRow("finding rule, No, standalone finding")
        << false << findingOnNo << true << no << QString() << false << false << Raised::standaloneFinding
        << QStringList {findingFor(no)};
    QTest::newRow("finding rule, No, a job is no finding")
        << false << findingOnNo << true << no << QString() << false << false << Raised::job
        << QStringList {findingFor(no)};
    QTest::newRow("finding rule, Yes") << false << findingOnNo << true << yes << QString() << false << false
                                       << Raised::nothing << QStringList {};
    // The value is compared exactly. Neither "no" nor "No " in the next row is "No", so the rule
    // does not apply.
    QTest::newRow("finding rule, lower-case no")
        << false << findingOnNo << true << QStringLiteral("no") << QString() << false << false
        << Raised::nothing << QStringList {};
    QTest::newRow("finding rule, No and a blank")
        << false << findingOnNo << true << QStringLiteral("No ") << QString() << false << false
        << Raised::nothing << QStringList {};

    // A rule without a value applies to whatever was answered, here "Fair".
    const QList<ValidationRule> photoAlways {rule(std::nullopt, false, false, true)};
    QTest::newRow("photo rule for every answer")
        << false << photoAlways << true << QStringLiteral("Fair") << QString() << false << false
        << Raised::nothing << QStringList {photoFor(QStringLiteral("Fair"))};
    QTest::newRow("photo rule, with a photo")
        << false << photoAlways << true << QStringLiteral("Fair") << QString() << false << true
        << Raised::nothing << QStringList {};

    // Remarks made of nothing but a blank and a line break are as good as missing.
    const QList<ValidationRule> remarksOnNo {rule(no, true, false, false)};
    QTest::newRow("remarks rule, blank remarks")
        << false << remarksOnNo << true << no << QStringLiteral(" \n") << false << false << Raised::nothing
        << QStringList {remarksFor(no)};
    QTest::newRow("remarks rule, remarks given")
        << false << remarksOnNo << true << no << QStringLiteral("why") << false << false << Raised::nothing
        << QStringList {};

    // A single rule can produce several messages. They come as remarks, Finding, photo, whatever
    // order the user deals with them in.
    QTest::newRow("one rule, three demands")
        << false << QList<ValidationRule> {rule(no, true, true, true)} << true << no << QString() << false
        << false << Raised::nothing << QStringList {remarksFor(no), findingFor(no), photoFor(no)};
    // Both rules apply to "No", one by its value and one because it names none. Equal messages are
    // not merged, so the text appears twice.
    QTest::newRow("two rules, the same demand")
        << false
        << QList<ValidationRule> {rule(no, false, true, false), rule(std::nullopt, false, true, false)}
        << true << no << QString() << false << false << Raised::nothing
        << QStringList {findingFor(no), findingFor(no)};
    QTest::newRow("rule demanding nothing")
        << false << QList<ValidationRule> {rule(no, false, false, false)} << true << no << QString() << false
        << false << Raised::nothing << QStringList {};
    // One blank counts as unanswered, so the rules are passed over; the topic is not required, so
    // no other message takes their place.
    QTest::newRow("value of one blank checks no rule")
        << false << QList<ValidationRule> {rule(std::nullopt, true, true, true)} << true
        << QStringLiteral(" ") << QString() << false << false << Raised::nothing << QStringList {};
    // The leading blank must survive, and the "%1" inside the value must not be taken for a
    // placeholder. The expected text is written out in full so that it does not depend on
    // findingFor.
    QTest::newRow("value kept as stored in the message")
        << false << QList<ValidationRule> {rule(std::nullopt, false, true, false)} << true
        << QStringLiteral(" Poor %1") << QString() << false << false << Raised::nothing
        << QStringList {QStringLiteral("A Finding is required for the answer \" Poor %1\".")};
}

void TestAnswerValidation::validationErrors()
{
    QFETCH(bool, required);
    QFETCH(QList<ValidationRule>, rules);
    QFETCH(bool, answered);
    QFETCH(QString, value);
    QFETCH(QString, remarks);
    QFETCH(bool, skipped);
    QFETCH(bool, photo);
    QFETCH(Raised, raised);
    QFETCH(QStringList, expected);

    TopicDef t = topic(QStringLiteral("1.4"), QStringLiteral("Condition"), FieldType::choice, rules);
    // Set before the topic is copied into the template, so that the inspection's copy and the one
    // passed to the check agree.
    t.required = required;
    Inspection inspection;
    inspection.id = QStringLiteral("i");
    inspection.tmpl = templateWith(QStringLiteral("T"), {t});
    // answerFor adds an entry when there is none, so it may be called only in rows where an answer
    // exists. Otherwise the "no answer" rows would test an empty answer.
    if (answered) {
        Answer &answer = inspection.answerFor(t.id);
        answer.value = value;
        answer.remarks = remarks;
        answer.skipped = skipped;
        // One id is enough. No photo file stands behind it, so the check can go only by the list
        // of ids.
        if (photo)
            answer.photoIds = {QStringLiteral("p")};
    }
    Finding finding;
    finding.id = QStringLiteral("f");
    Job job;
    job.id = QStringLiteral("j");
    switch (raised) {
    case Raised::nothing:
        break;
    case Raised::closedFinding:
        // Falls through on purpose: a closed finding is tied to the topic just like an open one
        // and differs only in this flag.
        finding.closed = true;
        [[fallthrough]];
    case Raised::finding:
        finding.topicId = t.id;
        inspection.findings.append(finding);
        break;
    case Raised::standaloneFinding:
        // The topicId stays as it was constructed, which is what makes the finding standalone.
        inspection.findings.append(finding);
        break;
    case Raised::job:
        // The job is tied to the right topic, so the row can fail to satisfy the rule only because
        // a job is not a finding.
        job.topicId = t.id;
        inspection.jobs.append(job);
        break;
    }

    // Comparing whole lists checks the wording, the number and the order of the messages together.
    QCOMPARE(answervalidation::validationErrors(inspection, t), expected);
}

// Validation must only look. If it fetched the answer through answerFor, each check would leave an
// empty answer behind in the inspection.
void TestAnswerValidation::noAnswerIsCreated()
{
    TopicDef t = topic(QStringLiteral("1"), QStringLiteral("x"));
    t.required = true;
    Inspection inspection;
    inspection.tmpl = templateWith(QStringLiteral("T"), {t});
    QCOMPARE(answervalidation::validationErrors(inspection, t), QStringList {mustAnswer});
    QVERIFY(inspection.answers.isEmpty());
}

void TestAnswerValidation::appliesTo_data()
{
    // The optional keeps two cases apart: a rule that names no value and one that names the empty
    // string.
    QTest::addColumn<std::optional<QString>>("when");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("applies");

    QTest::newRow("no value named, any answer") << std::optional<QString>() << QStringLiteral("Fair") << true;
    // The rule itself does apply to an empty answer. Leaving unanswered topics alone is up to
    // validationErrors and remarksRequired.
    QTest::newRow("no value named, empty answer") << std::optional<QString>() << QString() << true;
    QTest::newRow("equal") << std::optional<QString>(QStringLiteral("No")) << QStringLiteral("No") << true;
    QTest::newRow("other case") << std::optional<QString>(QStringLiteral("No")) << QStringLiteral("no")
                                << false;
    QTest::newRow("trailing blank") << std::optional<QString>(QStringLiteral("No")) << QStringLiteral("No ")
                                    << false;
    // An empty string that is named gets compared like any other value, and here it equals the
    // empty answer.
    QTest::newRow("empty value named") << std::optional<QString>(QString()) << QString() << true;
}

void TestAnswerValidation::appliesTo()
{
    QFETCH(std::optional<QString>, when);
    QFETCH(QString, value);
    QFETCH(bool, applies);
    // The demand flags stay fixed, because the rows vary only the named value and the answer.
    QCOMPARE(rule(when, true, false, false).appliesTo(value), applies);
}

void TestAnswerValidation::remarksRequired_data()
{
    QTest::addColumn<QList<ValidationRule>>("rules");
    QTest::addColumn<QString>("value");
    // Here this means that remarks are required, not that the topic must be answered.
    QTest::addColumn<bool>("required");

    const QString no = QStringLiteral("No");
    QTest::newRow("remarks on No, answered No")
        << QList<ValidationRule> {rule(no, true, false, false)} << no << true;
    QTest::newRow("remarks on No, answered Yes")
        << QList<ValidationRule> {rule(no, true, false, false)} << QStringLiteral("Yes") << false;
    // The rule applies to every value, but an empty one asks for no remarks. A field that is still
    // blank is not flagged before the user has answered.
    QTest::newRow("remarks always, no answer")
        << QList<ValidationRule> {rule(std::nullopt, true, false, false)} << QString() << false;
    // Unlike the messages, a value of one blank is not empty here.
    QTest::newRow("remarks always, one blank")
        << QList<ValidationRule> {rule(std::nullopt, true, false, false)} << QStringLiteral(" ") << true;
    // The rule applies to "No" but demands only a Finding, so applying alone is not enough.
    QTest::newRow("finding only") << QList<ValidationRule> {rule(no, false, true, false)} << no << false;
    // The first rule names "N/A" and does not match. The search must go on to the second, which
    // does.
    QTest::newRow("second rule applies")
        << QList<ValidationRule> {rule(QStringLiteral("N/A"), true, false, false),
                                  rule(no, true, true, false)}
        << no << true;
}

void TestAnswerValidation::remarksRequired()
{
    QFETCH(QList<ValidationRule>, rules);
    QFETCH(QString, value);
    QFETCH(bool, required);
    const TopicDef t = topic(QStringLiteral("1"), QStringLiteral("x"), FieldType::choice, rules);
    // The value is passed in directly, so the question can be put without an inspection or a
    // stored answer.
    QCOMPARE(answervalidation::remarksRequired(t, value), required);
}

// The rows work on plain values in memory, with no storage and no window, so a main without a GUI
// will do.
QTEST_GUILESS_MAIN(TestAnswerValidation)
#include "test_answer_validation.moc"
