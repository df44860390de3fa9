// The template saver: when it writes, that overlapping requests end with the latest content,
// failures and their retry, the flush at quit, deletion.

#include "state_fixture.h"

#include "core/json_reader.h"
#include "state/app_state.h"
#include "state/template_saver.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <QSignalSpy>
#include <QTest>

using namespace statefixture;

namespace {

// Stands for both asset files, so loading the state doesn't depend on files of the machine that
// runs the tests.
const QString missingFile = QStringLiteral("/nonexistent/hullmark-asset.txt");

// A loaded state over a store in memory holding one small template, and that template's saver.
struct Fixture
{
    // The order of these members matters: each of the first three is built from the one above it,
    // and destruction runs the other way round.
    MemoryStorage storage;
    Repository repository {storage};
    AppState state {repository};
    std::shared_ptr<Template> tmpl;
    std::shared_ptr<TemplateSaver> saver;

    // Saving the new template already writes to the storage, so tests take the count of writes
    // after this as their starting point.
    Fixture()
    {
        state.setAssetFiles(missingFile, missingFile);
        await(state.load());
        tmpl = std::make_shared<Template>(
            templateWith(QStringLiteral("Checks"), {topic(QStringLiteral("1.1"), QStringLiteral("Hull"))}));
        await(state.saveTemplate(tmpl));
        saver = state.templateSaverFor(tmpl);
    }

    QString key() const { return Repository::templateKey(tmpl->id); }
    int writes() const { return storage.writeCount(key()); }
    // Parsed afresh from the storage, so a comparison sees what was written and not the shared
    // object the test has just changed.
    Template stored() const { return Template::fromJson(parseJsonObject(storage.file(key()))); }
};

} // namespace

// Each test changes the shared template in place, tells its saver by request() or
// requestAfterPause(), and then compares the write count and the stored JSON. The storage can hold
// writes back or make them fail, which lets a test stop in the middle of a save.
class TestTemplateSaver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneSaverPerTemplate();
    void typingIsWrittenAfterThePause();
    void overlappingRequestsEndWithTheLatestContent();
    void failedWriteIsAnnouncedAndTriedAgain();
    void flushAtQuitWritesWhatIsPending();
    void deletedTemplateIsNotWrittenAgain();
};

void TestTemplateSaver::oneSaverPerTemplate()
{
    Fixture f;
    // Shared pointers compare by address, so this asks for the very same saver, not an equal one.
    QCOMPARE(f.state.templateSaverFor(f.tmpl), f.saver);
    QCOMPARE(f.saver->tmpl(), f.tmpl);
    QCOMPARE(f.saver->delayTimer().intervalAsDuration(), std::chrono::milliseconds(400));
    QVERIFY(f.saver->delayTimer().isSingleShot());
}

void TestTemplateSaver::typingIsWrittenAfterThePause()
{
    Fixture f;
    const int before = f.writes();
    const QString typed = QStringLiteral("Issue C");
    // Seven requests, for "I", "Is" and so on up to "Issue C", must lead to a single write. The
    // timer can't fire inside the loop, however slow the machine, because no events are processed
    // there.
    for (int n = 1; n <= typed.size(); ++n) {
        f.tmpl->settings.exportIssueInfo = typed.left(n);
        f.saver->requestAfterPause();
        QVERIFY(f.saver->hasUnsavedChanges());
    }
    QCOMPARE(f.writes(), before);
    QVERIFY(fireTimer(f.saver->delayTimer()));
    QCOMPARE(f.writes(), before + 1);
    QCOMPARE(f.stored().settings.exportIssueInfo, typed);
    // The write is counted at once, but the saver learns of its end only later, hence the wait.
    QTRY_VERIFY(!f.saver->hasUnsavedChanges());

    // Left alone, the pause comes due by itself.
    f.tmpl->settings.exportIssueInfo = QString();
    f.saver->requestAfterPause();
    // Waits up to five seconds by default, well beyond the 400 ms pause.
    QTRY_COMPARE(f.writes(), before + 2);
    QCOMPARE(f.stored().settings.exportIssueInfo, QString());
}

// Traces two writes: the one with 3 is held, 4 to 7 arrive meanwhile, and releasing the first
// starts a second that carries 7. The values 4, 5 and 6 never reach the storage.
void TestTemplateSaver::overlappingRequestsEndWithTheLatestContent()
{
    Fixture f;
    const int before = f.writes();
    f.storage.holdWrites(true);
    QSignalSpy notified(&f.state, &AppState::templatesChanged);
    f.tmpl->settings.topicsPerPage = 3;
    f.saver->request();
    QVERIFY(f.saver->isSaving());
    // Changes while the first write is in flight: one more write, with the last of them.
    for (int n = 4; n <= 7; ++n) {
        f.tmpl->settings.topicsPerPage = n;
        f.saver->request();
    }
    // Still only the first write: requests made during a save don't start another beside it.
    QCOMPARE(f.storage.heldWrites(), 1);
    const QFuture<void> flushed = f.saver->flush();
    // The flush has to outlast the write in flight and the one that follows it.
    QVERIFY(!flushed.isFinished());
    f.storage.releaseOne();
    QTRY_COMPARE(f.storage.heldWrites(), 1);
    // The first write kept the content it started with, although the template already says 7.
    QCOMPARE(f.stored().settings.topicsPerPage, 3);
    f.storage.releaseOne();
    await(flushed);
    QCOMPARE(f.writes(), before + 2);
    QCOMPARE(f.stored().settings.topicsPerPage, 7);
    QVERIFY(notified.size() >= 1); // the admin area follows
    QVERIFY(!f.saver->isSaving());
}

void TestTemplateSaver::failedWriteIsAnnouncedAndTriedAgain()
{
    Fixture f;
    QSignalSpy failed(&f.state, &AppState::templateSaveFailed);
    f.storage.failWrites(true);
    f.tmpl->settings.jobsEnabled = true;
    f.saver->request();
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    // After a failure the change still counts as unsaved, which is what lets a later request pick
    // it up.
    QVERIFY(f.saver->hasUnsavedChanges());
    QVERIFY(!f.stored().settings.jobsEnabled);

    // The next change writes it, with everything before.
    f.storage.failWrites(false);
    f.tmpl->settings.exportRevision = QStringLiteral("Rev.04");
    f.saver->requestAfterPause();
    QVERIFY(fireTimer(f.saver->delayTimer()));
    QTRY_VERIFY(!f.saver->hasUnsavedChanges());
    // Only the revision was changed since the failure, so finding this flag stored shows that a
    // write takes the whole template.
    QVERIFY(f.stored().settings.jobsEnabled);
    QCOMPARE(f.stored().settings.exportRevision, QStringLiteral("Rev.04"));
    // Still the one announcement from before: the successful retry adds none.
    QCOMPARE(failed.size(), 1);
}

void TestTemplateSaver::flushAtQuitWritesWhatIsPending()
{
    Fixture f;
    // A failed write of one template, a pending pause of another.
    f.storage.failWrites(true);
    f.tmpl->settings.jobsEnabled = true;
    f.saver->request();
    // The write must have failed before failures are switched off, or it might still go through.
    QTRY_VERIFY(!f.saver->isSaving());
    f.storage.failWrites(false);
    auto other = std::make_shared<Template>(templateWith(QStringLiteral("Other"), {}));
    // Saved once while writes work, so that only the text typed next is pending for this template.
    await(f.state.saveTemplate(other));
    other->settings.exportIntro = QStringLiteral("typed just before quitting");
    f.state.templateSaverFor(other)->requestAfterPause();

    // A failing flush fails with the error.
    f.storage.failWrites(true);
    // The failed flush must not lose anything: the next one is expected to write both templates.
    QVERIFY_THROWS_EXCEPTION(StoreError, await(f.state.flushTemplates()));
    f.storage.failWrites(false);

    await(f.state.flushTemplates());
    QVERIFY(f.stored().settings.jobsEnabled);
    const Template otherStored
        = Template::fromJson(parseJsonObject(f.storage.file(Repository::templateKey(other->id))));
    QCOMPARE(otherStored.settings.exportIntro, QStringLiteral("typed just before quitting"));
    const int writes = int(f.storage.writes().size());
    settle();
    // The flush also ended the pause, so the timer can't bring a second write of the same text.
    QVERIFY(!f.state.templateSaverFor(other)->delayTimer().isActive());
    await(f.state.flushTemplates());
    QCOMPARE(f.storage.writes().size(), writes); // nothing left to write
}

// A pause is still running when the template is deleted. A late write would bring the file back,
// so its absence is checked right after the deletion and again after a flush.
void TestTemplateSaver::deletedTemplateIsNotWrittenAgain()
{
    Fixture f;
    f.tmpl->settings.exportIntro = QStringLiteral("half typed");
    f.saver->requestAfterPause();
    await(f.state.deleteTemplate(f.tmpl));
    QVERIFY(!f.storage.contains(f.key()));
    settle();
    QVERIFY(!f.saver->delayTimer().isActive());
    // The fixture still holds the template and its saver, yet a flush of all templates must pass
    // over them.
    await(f.state.flushTemplates());
    QVERIFY(!f.storage.contains(f.key()));
}

QTEST_GUILESS_MAIN(TestTemplateSaver)
#include "test_template_saver.moc"
