// Saving at quit while the store takes no writes: each way through the question (try again,
// save a copy elsewhere, quit without saving) over a store in memory whose writes fail until
// the answer says the disk is back.

#include "state/state_fixture.h"

#include "app/quit_questions.h"
#include "app/start_up.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/inspection_saver.h"
#include "state/template_saver.h"
#include "store/repository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace statefixture;

namespace {

enum class Folder { none, good, bad };

// One answer to the question at quit: the choice, the folder picked for a copy, and whether
// the disk takes writes again by then.
struct QuitAnswer
{
    QuitChoice choice;
    Folder folder = Folder::none;
    bool diskBack = false;
};

// Answers from a script, noting each question.
class ScriptedQuestions : public QuitQuestions
{
public:
    // Keeps a reference to the storage, so the storage has to outlive the questions; answers()
    // declares it first.
    ScriptedQuestions(QList<QuitAnswer> answers, MemoryStorage &storage, QString good, QString bad)
        : m_answers(std::move(answers))
        , m_storage(storage)
        , m_good(std::move(good))
        , m_bad(std::move(bad))
    { }

    QStringList reasons;
    QList<bool> offers;

    QuitChoice ask(const QString &reason, bool offerCopy) override
    {
        reasons.append(reason);
        offers.append(offerCopy);
        // Quitting ends the run where another retry could go round again. answers() then fails,
        // since it compares the number of reasons noted with the number of answers scripted.
        if (m_answers.isEmpty())
            return QuitChoice::quitWithoutSaving; // asked more often than scripted
        // Kept in a member because pickFolder() is called after this returns and takes its folder
        // from the same answer.
        m_current = m_answers.takeFirst();
        // Writes are let through before the choice is returned, so the retry that follows already
        // finds the disk working.
        if (m_current.diskBack)
            m_storage.failWrites(false);
        return m_current.choice;
    }

    QString pickFolder() override
    {
        switch (m_current.folder) {
        case Folder::good:
            return m_good;
        case Folder::bad:
            return m_bad;
        case Folder::none:
            break;
        }
        // No folder stands for a picking that was cancelled, after which the question is expected
        // again.
        return {};
    }

private:
    QList<QuitAnswer> m_answers;
    // The choice here only fills the field: ask() replaces the whole answer before a folder is
    // picked.
    QuitAnswer m_current {QuitChoice::tryAgain};
    MemoryStorage &m_storage;
    QString m_good;
    QString m_bad;
};

} // namespace

// QFETCH and addColumn carry the script through QVariant, so the list's type has to be known to
// the meta-type system.
Q_DECLARE_METATYPE(QList<QuitAnswer>)

class TestQuitSaving : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<bool>("inspectionUnsaved");
        QTest::addColumn<bool>("templateUnsaved");
        QTest::addColumn<QList<QuitAnswer>>("answers");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stored"); // the store holds the changes
        QTest::addColumn<bool>("copied"); // the good folder holds the unsaved inspection

        const QuitAnswer tryAgain {QuitChoice::tryAgain};
        const QuitAnswer diskBackTryAgain {QuitChoice::tryAgain, Folder::none, true};
        const QuitAnswer quit {QuitChoice::quitWithoutSaving};
        const QuitAnswer copyGood {QuitChoice::saveCopy, Folder::good};
        const QuitAnswer copyBad {QuitChoice::saveCopy, Folder::bad};
        const QuitAnswer copyCancelled {QuitChoice::saveCopy, Folder::none};

        // The status is 0 when the changes ended up in the store or in a copy, and 1 when the user
        // quit without them.
        QTest::newRow("try again once the disk is back")
            << true << false << QList {diskBackTryAgain} << 0 << true << false;
        // The first answer leaves the storage failing, so the retry fails too and a second
        // question takes the quit: two reasons, status 1.
        QTest::newRow("try again on a full disk, then quit without saving")
            << true << false << QList {tryAgain, quit} << 1 << false << false;
        QTest::newRow("quit without saving") << true << false << QList {quit} << 1 << false << false;
        // A copy counts as saved, hence status 0, although the store still holds the older record.
        QTest::newRow("a copy elsewhere") << true << false << QList {copyGood} << 0 << false << true;
        QTest::newRow("no folder picked: asked again")
            << true << false << QList {copyCancelled, quit} << 1 << false << false;
        QTest::newRow("the copy fails: asked again with its reason, copied elsewhere")
            << true << false << QList {copyBad, copyGood} << 0 << false << true;
        // A single question covers both savers: one answer has to be enough for the inspection and
        // the template.
        QTest::newRow("a template unsaved too: trying again writes both")
            << true << true << QList {diskBackTryAgain} << 0 << true << false;
        QTest::newRow("only a template unsaved: no copy offered")
            << false << true << QList {quit} << 1 << false << false;
    }

    void answers()
    {
        QFETCH(bool, inspectionUnsaved);
        QFETCH(bool, templateUnsaved);
        QFETCH(QList<QuitAnswer>, answers);
        QFETCH(int, status);
        QFETCH(bool, stored);
        QFETCH(bool, copied);

        MemoryStorage storage;
        Repository repository(storage);
        AppState state(repository);
        loadWithFakePicker(state);
        const std::shared_ptr<Template> tmpl = state.templates().constFirst();
        const std::shared_ptr<Inspection> changed = await(state.startInspection(tmpl, {}));
        // Written before the disk fills: never part of a copy.
        await(state.startInspection(tmpl, {}));
        const QString key = Repository::inspectionKey(changed->id);
        const QString topicId = tmpl->sections.constFirst().topics.constFirst().id;

        // The inspection was stored before this point, so a failed write leaves its older version
        // in the store, not a missing file.
        storage.failWrites(true);
        if (inspectionUnsaved) {
            changed->answerFor(topicId).remarks = QStringLiteral("Typed before the disk filled");
            // Nothing waits for the write here: saveBeforeQuit() has to deal with it, whether it
            // is still pending or has failed.
            state.saverFor(changed)->request();
        }
        if (templateUnsaved) {
            tmpl->name = QStringLiteral("Renamed before the disk filled");
            state.templateSaverFor(tmpl)->request();
        }

        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("copies"));
        QVERIFY(QDir().mkpath(good));
        QFile blocker(dir.filePath(QStringLiteral("a file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // A path below a regular file cannot become a folder, whatever rights the test runs with,
        // so a copy to it fails reliably.
        const QString bad = blocker.fileName() + QStringLiteral("/copies");
        ScriptedQuestions questions(answers, storage, good, bad);

        QCOMPARE(saveBeforeQuit(state, questions), status);

        // Has to hold before the lines below, which index the reasons and offers by the answers.
        QCOMPARE(questions.reasons.size(), answers.size());
        QVERIFY2(questions.reasons.constFirst().contains(QStringLiteral("Disk full")),
                 qPrintable(questions.reasons.constFirst()));
        for (qsizetype i = 0; i < answers.size(); ++i) {
            // The copy is offered for an unsaved inspection in every question of the run, and not
            // at all when only the template is unsaved.
            QCOMPARE(questions.offers.at(i), inspectionUnsaved);
            // A failed copy is the next question's reason.
            if (i > 0 && answers.at(i - 1).folder == Folder::bad)
                QVERIFY2(questions.reasons.at(i).contains(bad), qPrintable(questions.reasons.at(i)));
        }

        // With no change to the inspection, the stored bytes match in any case. With one, they
        // match only if the row says it was stored: in the copy rows the store must still differ.
        QCOMPARE(storage.file(key) == Repository::inspectionBytes(*changed), stored || !inspectionUnsaved);
        if (templateUnsaved)
            QCOMPARE(
                storage.file(Repository::templateKey(tmpl->id)).contains("Renamed before the disk filled"),
                stored);

        // Hidden files are listed too, so a temporary file left behind by the copying would show.
        const QStringList copies = QDir(good).entryList(QDir::Files | QDir::Hidden);
        if (!copied) {
            QVERIFY(copies.isEmpty());
            return;
        }
        // The file the store was asked to write last, under its name in the store, and no other.
        QCOMPARE(copies, QStringList {QStringLiteral("inspection__%1.json").arg(changed->id)});
        QFile copy(QDir(good).filePath(copies.constFirst()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // Searched from the back for the latest write of this inspection. The list has to include
        // refused writes, since in the copy rows the disk does not come back and the typed remarks
        // are still looked for here.
        const auto lastWrite = std::find_if(storage.writes().crbegin(), storage.writes().crend(),
                                            [&](const MemoryStorage::Write &w) { return w.key == key; });
        QVERIFY(lastWrite != storage.writes().crend());
        QCOMPARE(copy.readAll(), lastWrite->bytes);
        QVERIFY(QString::fromUtf8(lastWrite->bytes).contains(QStringLiteral("Typed before the disk filled")));
    }
};

QTEST_MAIN(TestQuitSaving)
#include "test_quit_saving.moc"
