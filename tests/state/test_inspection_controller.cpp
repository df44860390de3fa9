// The inspection controller: its operations, and when and how often it writes.

#include "state_fixture.h"

#include "core/json_reader.h"
#include "state/app_state.h"
#include "state/image_picker.h"
#include "state/inspection_controller.h"
#include "state/inspection_saver.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace statefixture;

// Lets a test table hold this enum in a column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(InspectionController::PhotoPlace::Record)

namespace {

// A loaded state over a store in memory, one inspection of a small template, and its
// controller.
struct Fixture
{
    // The order of these members matters. Each of the first three is built on the one before, and
    // since members are destroyed in reverse, the controller goes first, while the state and
    // storage it writes through still exist.
    MemoryStorage storage;
    Repository repository {storage};
    AppState state {repository};
    // The state uses this same picker; the pointer is kept only so that tests can choose the files
    // it returns and read its calls.
    FakePicker *picker = nullptr;
    TopicDef yesNo;
    TopicDef text;
    std::shared_ptr<Template> tmpl;
    std::shared_ptr<Inspection> inspection;
    std::unique_ptr<InspectionController> controller;
    // Starting the inspection writes it too, so this holds the count at the end of the setup, and
    // writes() begins at 0 in each test.
    int startWrites = 0;

    Fixture()
    {
        picker = loadWithFakePicker(state);
        yesNo = topic(QStringLiteral("1.4"), QStringLiteral("Vessel is in satisfactory general condition"));
        text = topic(QStringLiteral("1.1"), QStringLiteral("Remarks on the hull"), FieldType::text);
        tmpl = std::make_shared<Template>(templateWith(QStringLiteral("Checks"), {yesNo, text}));
        TopicDef vesselField = topic(QString(), QStringLiteral("Vessel"), FieldType::dropdown);
        // Fixed ids, so the header values below and the tests can name these fields.
        vesselField.id = QStringLiteral("h-vessel");
        // The label is in lower case on purpose: a new finding has to find its department whatever
        // the case of the label.
        TopicDef department = topic(QString(), QStringLiteral("department"), FieldType::dropdown);
        department.id = QStringLiteral("h-department");
        tmpl->initialFields = {vesselField, department};
        await(state.saveTemplate(tmpl));
        OrderedMap<QString, QString> header;
        header.insert(QStringLiteral("h-vessel"), QStringLiteral("Silver Tern"));
        header.insert(QStringLiteral("h-department"), QStringLiteral("Marine"));
        inspection = await(state.startInspection(tmpl, header));
        controller = std::make_unique<InspectionController>(state, inspection, repository);
        // Must come after startInspection has finished, or the first write would be counted as one
        // of the test's own.
        startWrites = storage.writeCount(key());
    }

    QString key() const { return Repository::inspectionKey(inspection->id); }
    // Writes of the inspection since it was started.
    int writes() const { return storage.writeCount(key()) - startWrites; }
    // Parsed from the stored bytes, so it shows what a next start would read and not what is in
    // memory.
    Inspection stored() const { return Inspection::fromJson(parseJsonObject(storage.file(key()))); }
    // The topic must already have an answer: existingAnswer gives null for an untouched topic, and
    // this dereferences it. The result refers into the inspection and shows later changes, so
    // tests that compare before and after copy it.
    const Answer &answer(const TopicDef &t) const { return *inspection->existingAnswer(t.id); }
    // The timer belongs to the saver that the state keeps for the inspection, not to the
    // controller, so it can still be checked after the controller is gone.
    QTimer &delay() { return state.saverFor(inspection)->delayTimer(); }
};

// Each call writes the same file name, so a second call in one folder replaces the first picture.
QString imageFile(QTemporaryDir &dir, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("picked.png"));
    image.save(path, "PNG");
    return path;
}

// A small JPEG of one colour, as a stored photo is.
QByteArray jpegPhoto()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// Marks up as a user would: a white block in the middle of the photo, burned in.
struct FakeMarkUp
{
    // Tells the tests whether the editor was opened at all, and the size of the picture it was
    // given.
    int calls = 0;
    bool cancel = false;
    QSize shown;

    InspectionController::MarkUp editor()
    {
        // The function holds a pointer to this object, which therefore has to outlive the marking
        // up it is passed to.
        return [this](const QImage &photo) {
            ++calls;
            shown = photo.size();
            // An empty optional is how an editor reports that the user cancelled.
            if (cancel)
                return QtFuture::makeReadyFuture(std::optional<QImage>());
            QImage marked = photo.convertToFormat(QImage::Format_RGB32);
            // The block covers x 24 to 39 and y 16 to 31 of a 64 by 48 photo. The painter is a
            // temporary, so it has finished with the image before the image is returned on the
            // next line.
            QPainter(&marked).fillRect(QRect(24, 16, 16, 16), Qt::white);
            return QtFuture::makeReadyFuture(std::optional<QImage>(marked));
        };
    }
};

QStringList photoKeys(const MemoryStorage &storage)
{
    QStringList keys = storage.keys().filter(Repository::photoKey(QString()));
    // Sorted, so that two listings compare equal whatever order the storage gives its keys in.
    keys.sort();
    return keys;
}

} // namespace

// Each test builds its own Fixture, acts through the controller and compares the record in memory
// with the stored file. A change reaches the record at once, while the state's saver decides when
// to write it: right away for a choice, after a pause for typing. The first group drives that
// timing by holding, failing and releasing writes and by firing the timers; the second covers what
// each operation changes, what can be undone, and what completing or signing locks.
class TestInspectionController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When it writes.
    void typingIsWrittenOnceAfterTheLastKeystroke();
    void immediateChangeAbsorbsPendingTyping();
    void closingUnchangedWritesNothing();
    void closingWithinTheDelayStillWrites();
    void changeDuringRunningSaveIsWrittenAfterwards();
    void closingDuringRunningSaveWritesTheLastChange();
    void saveNowWaitsForAWriteWithEveryChange();
    void failedSaveIsAnnouncedAndRetried();
    void failedSaveIsRetriedWithoutAnotherEdit();
    void flushWritesPendingChangesOfClosedInspections();
    void deletedInspectionIsNotWrittenAgain();
    void savedInspectionComesFirst();

    // What it changes.
    void answers();
    void photos();
    void photoPickCancelledChangesNothing();
    void markUpPutsTheMarkedPhotoInPlace_data();
    void markUpPutsTheMarkedPhotoInPlace();
    void markUpThatEndsEarlyChangesNothing_data();
    void markUpThatEndsEarlyChangesNothing();
    void findingsAndJobs();
    void newRecordTitles_data();
    void newRecordTitles();
    void headerAndCompletion();
    void undoPutsBackWhatTheChangeTookAway_data();
    void undoPutsBackWhatTheChangeTookAway();
    void lockedInspectionRefusesChanges_data();
    void lockedInspectionRefusesChanges();
    void openItemsBeforeCompleting();
    void captionsAreOneLine_data();
    void captionsAreOneLine();
    void signingStoresATransparentPng();
    void changeAfterSigningAsksFirst_data();
    void changeAfterSigningAsksFirst();
    void changesWhileAskingAreAskedOnce();
};

void TestInspectionController::typingIsWrittenOnceAfterTheLastKeystroke()
{
    Fixture f;
    QTimer &delay = f.state.saverFor(f.inspection)->delayTimer();
    // The delay: 400 ms, one shot, never early.
    QCOMPARE(delay.intervalAsDuration(), std::chrono::milliseconds(400));
    QVERIFY(delay.isSingleShot());
    QCOMPARE(delay.timerType(), Qt::PreciseTimer);
    int starts = 0;
    // The notifier has to be kept in a variable, since its destructor ends the subscription. It
    // counts every notice at which the timer is active, so restarting a running timer counts as
    // well.
    const QPropertyNotifier countStarts = delay.bindableActive().addNotifier([&] {
        if (delay.isActive())
            ++starts;
    });

    // No event loop runs between the keystrokes, so the delay cannot come due among them
    // however busy the machine is; the test fires it.
    QSignalSpy changed(f.controller.get(), &InspectionController::changed);
    // Ten characters, so the loop expects ten signals and ten starts of the delay, but a single
    // write after them.
    const QString typed = QStringLiteral("corroded h");
    for (int n = 1; n <= typed.size(); ++n) {
        // The false marks the value as typed text: it waits for the delay, where the same call
        // without it writes at once. Each call passes the whole text so far, not the new
        // character.
        f.controller->setValue(f.text, typed.left(n), false);
        QCOMPARE(changed.size(), n); // every keystroke notifies at once
        QCOMPARE(starts, n); // and starts the delay anew
        QVERIFY(delay.isActive());
    }
    QCOMPARE(f.writes(), 0);
    QVERIFY(fireTimer(delay));
    QCOMPARE(f.writes(), 1);
    QVERIFY(!delay.isActive());
    QCOMPARE(f.stored().existingAnswer(f.text.id)->value, typed);
    settle();
    QCOMPARE(f.writes(), 1);
    // The write itself must not start the delay again, or a finished inspection would keep being
    // written.
    QCOMPARE(starts, typed.size());

    // Left alone, the delay comes due by itself.
    f.controller->setValue(f.text, typed + u'u', false);
    // Still the old count right after the keystroke. From here the test waits for the real timer,
    // as nothing fires it.
    QCOMPARE(f.writes(), 1);
    QTRY_COMPARE(f.writes(), 2);
    QCOMPARE(f.stored().existingAnswer(f.text.id)->value, typed + u'u');
}

void TestInspectionController::immediateChangeAbsorbsPendingTyping()
{
    Fixture f;
    // Remarks are treated as typed text without being told so, hence no write yet.
    f.controller->setRemarks(f.yesNo, QStringLiteral("Rust on the hatch"));
    QCOMPARE(f.writes(), 0);
    f.controller->setValue(f.yesNo, QStringLiteral("No"));
    // The choice is written at once and takes the waiting remarks along, as a write holds the
    // whole inspection.
    QTRY_COMPARE(f.writes(), 1);
    const Answer stored = *f.stored().existingAnswer(f.yesNo.id);
    QCOMPARE(stored.value, QStringLiteral("No"));
    QCOMPARE(stored.remarks, QStringLiteral("Rust on the hatch"));
    settle();
    // Had the delay been left running, it would write the same content a second time.
    QVERIFY(!f.delay().isActive());
    QCOMPARE(f.writes(), 1);
}

void TestInspectionController::closingUnchangedWritesNothing()
{
    // Looking at an inspection keeps its file, and its updated time, as they were.
    Fixture f;
    f.controller.reset();
    settle();
    QCOMPARE(f.writes(), 0);
}

void TestInspectionController::closingWithinTheDelayStillWrites()
{
    Fixture f;
    f.controller->setRemarks(f.yesNo, QStringLiteral("Noted"));
    f.controller.reset(); // the shell closes: disposed on destruction
    QTRY_COMPARE(f.writes(), 1);
    QCOMPARE(f.stored().existingAnswer(f.yesNo.id)->remarks, QStringLiteral("Noted"));
    settle();
    // Closing takes over the pending save, so the timer must not be left to fire for it.
    QVERIFY(!f.delay().isActive());
    QCOMPARE(f.writes(), 1);
}

void TestInspectionController::changeDuringRunningSaveIsWrittenAfterwards()
{
    Fixture f;
    // A held write is counted when it begins but does not finish until released. This lets the
    // test make changes while a write is under way.
    f.storage.holdWrites(true);
    f.controller->setValue(f.yesNo, QStringLiteral("Yes"));
    QCOMPARE(f.writes(), 1);
    f.controller->setValue(f.yesNo, QStringLiteral("No"));
    f.controller->setRemarks(f.yesNo, QStringLiteral("Written later"));
    QVERIFY(fireTimer(f.delay())); // the delayed save comes due while the first write runs
    settle();
    // The saver runs one write at a time per inspection. The due save only leaves a note that
    // another is needed; no second write is started beside the first.
    QCOMPARE(f.writes(), 1);
    QCOMPARE(f.storage.heldWrites(), 1);

    f.storage.releaseOne();
    QTRY_COMPARE(f.writes(), 2); // exactly one more write, not one per change
    QCOMPARE(f.storage.heldWrites(), 1);
    f.storage.releaseAll();
    settle();
    QVERIFY(!f.delay().isActive());
    QCOMPARE(f.writes(), 2);
    const Answer stored = *f.stored().existingAnswer(f.yesNo.id);
    QCOMPARE(stored.value, QStringLiteral("No"));
    QCOMPARE(stored.remarks, QStringLiteral("Written later"));
}

void TestInspectionController::closingDuringRunningSaveWritesTheLastChange()
{
    Fixture f;
    f.storage.holdWrites(true);
    f.controller->setValue(f.yesNo, QStringLiteral("Yes"));
    f.controller->setRemarks(f.yesNo, QStringLiteral("Last words"));
    // Disposed explicitly, then once more by the destructor. The second call must add nothing,
    // which the count of 1 below confirms.
    f.controller->dispose();
    f.controller.reset();
    QCOMPARE(f.writes(), 1);
    // Holding ends before the first write is released, so the write that follows it goes through
    // without being released too.
    f.storage.holdWrites(false);
    f.storage.releaseOne();
    QTRY_COMPARE(f.writes(), 2);
    QCOMPARE(f.stored().existingAnswer(f.yesNo.id)->remarks, QStringLiteral("Last words"));
}

void TestInspectionController::saveNowWaitsForAWriteWithEveryChange()
{
    Fixture f;
    f.storage.holdWrites(true);
    f.controller->setValue(f.yesNo, QStringLiteral("Yes"));
    f.controller->setRemarks(f.yesNo, QStringLiteral("Before export"));
    // Asked for while the first write is held. That write began before the remarks were set, so
    // its end must not complete this future; only the second write, which includes them, may.
    QFuture<void> saved = f.controller->saveNow();
    f.storage.releaseOne();
    QTRY_COMPARE(f.writes(), 2);
    settle();
    QVERIFY(!saved.isFinished()); // the first write did not hold the remarks
    f.storage.releaseOne();
    await(saved);
    QCOMPARE(f.stored().existingAnswer(f.yesNo.id)->remarks, QStringLiteral("Before export"));
}

void TestInspectionController::failedSaveIsAnnouncedAndRetried()
{
    Fixture f;
    QSignalSpy failed(f.controller.get(), &InspectionController::saveFailed);
    f.storage.failWrites(true);
    f.controller->setValue(f.yesNo, QStringLiteral("No"));
    QTRY_COMPARE(failed.size(), 1);
    // The storage's own message is passed on with the signal.
    QCOMPARE(failed.first().first().toString(), QStringLiteral("Disk full"));
    QCOMPARE(f.answer(f.yesNo).value, QStringLiteral("No")); // kept in memory

    // An awaited save reports to its caller instead.
    QVERIFY_THROWS_EXCEPTION(StoreError, await(f.controller->saveNow()));
    settle();
    // Still the one from the first failure. The awaited save has already thrown to its caller, and
    // announcing it too would report the same error twice.
    QCOMPARE(failed.size(), 1);

    f.storage.failWrites(false);
    // A change of another field is enough: the write holds the whole record, so the value that
    // failed before is stored with it.
    f.controller->setRemarks(f.yesNo, QStringLiteral("next change"));
    // The stored file has no answer for this topic until a write succeeds, so its presence is
    // awaited before the next line dereferences it.
    QTRY_COMPARE(f.stored().existingAnswer(f.yesNo.id) != nullptr, true);
    QCOMPARE(f.stored().existingAnswer(f.yesNo.id)->value, QStringLiteral("No"));
}

void TestInspectionController::failedSaveIsRetriedWithoutAnotherEdit()
{
    Fixture f;
    QSignalSpy failed(f.controller.get(), &InspectionController::saveFailed);
    QSignalSpy saved(f.controller.get(), &InspectionController::saved);
    f.storage.failWrites(true);
    f.controller->setValue(f.yesNo, QStringLiteral("No"));
    settle();
    QCOMPARE(failed.size(), 1);
    QTimer &retry = f.state.saverFor(f.inspection)->retryTimer();
    // Retries have a timer of their own, apart from the typing delay.
    QVERIFY(fireTimer(retry)); // still no space: fails again, quietly
    settle();
    QCOMPARE(failed.size(), 1);
    // After a failed retry the timer is running again, so the saver goes on trying while the user
    // hears of the failure only once.
    QVERIFY(retry.isActive());

    // Space is freed; the next write of any other record retries this one at once.
    f.storage.failWrites(false);
    const auto other = await(f.state.startInspection(f.tmpl, {}));
    InspectionController second(f.state, other, f.repository);
    second.setValue(f.yesNo, QStringLiteral("Yes"));
    // The signal reaches the first inspection's controller although the change was made in the
    // second.
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(f.stored().existingAnswer(f.yesNo.id)->value, QStringLiteral("No"));
    QVERIFY(!retry.isActive());
    QVERIFY(!f.state.saverFor(f.inspection)->hasUnsavedChanges());
}

void TestInspectionController::flushWritesPendingChangesOfClosedInspections()
{
    Fixture f;
    // A failed save of one inspection, a pending delayed save of another.
    f.storage.failWrites(true);
    f.controller->setValue(f.yesNo, QStringLiteral("No"));
    settle();
    // The controller goes while its change is still unwritten. The state keeps the saver, so the
    // flush below can still find the change.
    f.controller.reset();
    settle();
    f.storage.failWrites(false);
    const auto other = await(f.state.startInspection(f.tmpl, {}));
    auto second = std::make_unique<InspectionController>(f.state, other, f.repository);
    second->setRemarks(f.text, QStringLiteral("typed just before quitting"));
    // Counts the writes of every record, the start of the second inspection included, so the 2
    // below means one write for each inspection with changes.
    const int before = int(f.storage.writes().size());

    await(f.state.flushInspections());
    QCOMPARE(f.storage.writes().size(), before + 2);
    QCOMPARE(f.stored().existingAnswer(f.yesNo.id)->value, QStringLiteral("No"));
    const Inspection otherStored
        = Inspection::fromJson(parseJsonObject(f.storage.file(Repository::inspectionKey(other->id))));
    QCOMPARE(otherStored.existingAnswer(f.text.id)->remarks, QStringLiteral("typed just before quitting"));
    settle();
    QVERIFY(!f.state.saverFor(other)->delayTimer().isActive());
    QCOMPARE(f.storage.writes().size(), before + 2); // the delayed save was taken over
    await(f.state.flushInspections());
    QCOMPARE(f.storage.writes().size(), before + 2); // nothing left to write
}

void TestInspectionController::deletedInspectionIsNotWrittenAgain()
{
    Fixture f;
    f.storage.holdWrites(true);
    f.controller->setValue(f.yesNo, QStringLiteral("Yes"));
    f.controller->setValue(f.yesNo, QStringLiteral("No")); // asks for a second write
    f.controller.reset();
    // Asked for with one write held and a second already requested. The deletion has to wait for
    // the first and drop the second; a write after the removal would bring the file back.
    QFuture<void> deleted = f.state.deleteInspection(f.inspection);
    settle();
    f.storage.holdWrites(false);
    f.storage.releaseAll();
    await(deleted);
    settle();
    // Only the held write ever ran.
    QCOMPARE(f.writes(), 1);
    QVERIFY(!f.storage.contains(f.key()));
    QVERIFY(!records(f.state.inspections()).contains(f.inspection));
}

void TestInspectionController::savedInspectionComesFirst()
{
    Fixture f;
    const auto newer = await(f.state.startInspection(f.tmpl, {}));
    // A newly started inspection is put first, which leaves the fixture's own behind it.
    QCOMPARE(f.state.inspections().first()->record(), newer);
    QSignalSpy changed(&f.state, &AppState::inspectionsChanged);
    f.controller->setValue(f.yesNo, QStringLiteral("Yes"));
    QTRY_COMPARE(f.state.inspections().first()->record(), f.inspection);
    // The move to the front is announced once.
    QCOMPARE(changed.size(), 1);
}

void TestInspectionController::answers()
{
    Fixture f;
    QSignalSpy changed(f.controller.get(), &InspectionController::changed);
    f.controller->setRemarks(f.yesNo, QStringLiteral("kept"));
    // Set directly on the record, because no photo file is needed here. It bypasses the controller
    // and so sends no changed signal.
    f.inspection->answerFor(f.yesNo.id).photoIds = {QStringLiteral("p1")};
    f.controller->skipTopic(f.yesNo);
    QVERIFY(f.answer(f.yesNo).skipped);
    QCOMPARE(f.answer(f.yesNo).remarks, QStringLiteral("kept"));
    QCOMPARE(f.inspection->statusOf(f.yesNo.id), TopicStatus::skipped);

    const DateTime before = DateTime::now();
    // Answering a skipped topic takes the skip away; there is no need to unskip it first.
    f.controller->setValue(f.yesNo, QStringLiteral("Yes"));
    QVERIFY(!f.answer(f.yesNo).skipped);
    // Written as "not before", because both times may fall on the same tick of the clock.
    QVERIFY(!(*f.answer(f.yesNo).answeredAt < before));

    f.controller->clearTopic(f.yesNo);
    const Answer &cleared = f.answer(f.yesNo);
    QVERIFY(cleared.value.isEmpty() && cleared.remarks.isEmpty() && !cleared.skipped && !cleared.answeredAt);
    // Clearing empties the value, the remarks, the skip and the time, but leaves the photos, which
    // cannot be typed in again.
    QCOMPARE(cleared.photoIds, QStringList {QStringLiteral("p1")});
    QCOMPARE(f.inspection->statusOf(f.yesNo.id), TopicStatus::notAnswered);

    // A topic with a finding stays an issue when cleared.
    f.controller->updateFinding(f.controller->newFindingFor(f.yesNo));
    f.controller->clearTopic(f.yesNo);
    QCOMPARE(f.inspection->statusOf(f.yesNo.id), TopicStatus::issue);
    // One each for the remarks, the skip, the value, the two clears and the finding; the photo set
    // directly adds none.
    QCOMPARE(changed.size(), 6);
    QTRY_COMPARE(f.stored(), *f.inspection);
}

void TestInspectionController::photos()
{
    Fixture f;
    QTemporaryDir dir;
    f.picker->files = {imageFile(dir, 2400, 1200)};
    await(f.controller->addPhotosToTopic(f.yesNo));
    QCOMPARE(f.picker->lastPick, ImagePicker::Pick::several);
    const QStringList photoIds = f.answer(f.yesNo).photoIds;
    QCOMPARE(photoIds.size(), 1);
    const QByteArray stored = f.storage.file(Repository::photoKey(photoIds[0]));
    QImage reduced;
    QVERIFY(reduced.loadFromData(stored, "JPEG"));
    // The longer side is brought down to 1920, a factor of 0.8, which makes the height 960. The
    // PNG that was picked is stored as a JPEG.
    QCOMPARE(reduced.size(), QSize(1920, 960));
    QTRY_COMPARE(f.stored().existingAnswer(f.yesNo.id)->photoIds, photoIds);

    QSignalSpy offers(f.controller.get(), &InspectionController::undoOffered);
    await(f.controller->removePhotoFromTopic(f.yesNo, photoIds[0]));
    QVERIFY(f.answer(f.yesNo).photoIds.isEmpty());
    QTRY_VERIFY(f.stored().existingAnswer(f.yesNo.id)->photoIds.isEmpty());
    // The file stays while the removal can be undone, and goes when the offer ends.
    QCOMPARE(offers.size(), 1);
    settle();
    QVERIFY(f.storage.contains(Repository::photoKey(photoIds[0])));
    // The first argument of the signal is the offer's number, the handle for both undoing and
    // ending it.
    f.controller->endUndo(offers.at(0).at(0).toInt());
    QTRY_VERIFY(!f.storage.contains(Repository::photoKey(photoIds[0])));

    // A picked file that cannot be read fails the operation and attaches nothing.
    f.picker->files = {dir.filePath(QStringLiteral("gone.jpg"))};
    QVERIFY_THROWS_EXCEPTION(StoreError, await(f.controller->addPhotosToTopic(f.yesNo)));
    QVERIFY(f.answer(f.yesNo).photoIds.isEmpty());
}

void TestInspectionController::photoPickCancelledChangesNothing()
{
    Fixture f;
    QSignalSpy changed(f.controller.get(), &InspectionController::changed);
    // A picker that returns no files is how a cancelled pick looks.
    f.picker->files.clear();
    QVERIFY(await(f.controller->pickPhotoFiles()).isEmpty());
    await(f.controller->addPhotosToTopic(f.yesNo));
    QCOMPARE(f.picker->calls, 2);
    // Not even an empty answer may be created, or an untouched topic would appear in the file.
    QVERIFY(!f.inspection->existingAnswer(f.yesNo.id));
    QCOMPARE(changed.size(), 0);
    settle();
    QCOMPARE(f.writes(), 0);
}

void TestInspectionController::markUpPutsTheMarkedPhotoInPlace_data()
{
    using Record = InspectionController::PhotoPlace::Record;
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("alsoNamedBy"); // who else names the photo marked up
    QTest::newRow("topic answer") << Record::answer << QString();
    QTest::newRow("finding") << Record::finding << QString();
    QTest::newRow("job") << Record::job << QString();
    QTest::newRow("answer, photo also on another topic") << Record::answer << QStringLiteral("topic");
    QTest::newRow("finding, photo also in another inspection")
        << Record::finding << QStringLiteral("inspection");
}

void TestInspectionController::markUpPutsTheMarkedPhotoInPlace()
{
    using Record = InspectionController::PhotoPlace::Record;
    QFETCH(Record, record);
    QFETCH(QString, alsoNamedBy);
    Fixture f;
    const QStringList before {QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2")};
    for (const QString &id : before)
        f.storage.put(Repository::photoKey(id), jpegPhoto());
    // A finding and a job are made in every row, but only the record under test gets the photos.
    // The others show that having no photos is handled too.
    Finding finding = f.controller->newFindingFor(f.yesNo);
    Job job = f.controller->newJobFor(f.yesNo);
    // What identifies the place depends on the record: an answer goes by its topic's id, a finding
    // or job by its own.
    QString recordId = f.yesNo.id;
    if (record == Record::answer) {
        f.inspection->answerFor(f.yesNo.id).photoIds = before;
    } else if (record == Record::finding) {
        finding.photoIds = before;
        recordId = finding.id;
    } else {
        job.photoIds = before;
        recordId = job.id;
    }
    f.controller->updateFinding(finding);
    f.controller->updateJob(job);
    if (alsoNamedBy == QStringLiteral("topic"))
        f.inspection->answerFor(f.text.id).photoIds = {QStringLiteral("p1")};
    await(f.controller->saveNow());
    std::unique_ptr<InspectionController> other;
    if (alsoNamedBy == QStringLiteral("inspection")) {
        const std::shared_ptr<Inspection> copy = await(f.state.startInspection(f.tmpl, {}));
        other = std::make_unique<InspectionController>(f.state, copy, f.repository);
        copy->answerFor(f.yesNo.id).photoIds = {QStringLiteral("p1")};
        // The photo was added past the controller, so it has to be told that there is something to
        // write. The other inspection is then saved, which puts its mention of p1 into the store.
        other->touch(true);
        await(other->saveNow());
    }

    // Typed text and so not yet written when the marking up starts; it must reach the new photo
    // all the same.
    f.controller->setPhotoCaption(QStringLiteral("p1"), QStringLiteral("Crack at the weld"));

    FakeMarkUp markUp;
    const InspectionController::PhotoPlace place {record, recordId};
    const QString newId = await(f.controller->markUpPhoto(place, QStringLiteral("p1"), markUp.editor()));
    QCOMPARE(markUp.shown, QSize(64, 48)); // the stored photo at its full size
    // The marked picture gets a new id and the old file is not overwritten, because other records
    // may still show the unmarked one.
    QVERIFY(!newId.isEmpty() && !before.contains(newId));

    // The new id in the old one's place, in memory and in the file.
    const QStringList after {QStringLiteral("p0"), newId, QStringLiteral("p2")};
    // One lookup serves both the record in memory and the stored one. The first finding or job is
    // the right one, as each list holds just one.
    const auto photosIn = [&](const Inspection &inspection) {
        if (record == Record::answer)
            return inspection.existingAnswer(f.yesNo.id)->photoIds;
        if (record == Record::finding)
            return inspection.findings.value(0).photoIds;
        return inspection.jobs.value(0).photoIds;
    };
    QCOMPARE(photosIn(*f.inspection), after);
    QCOMPARE(photosIn(f.stored()), after);
    // The marks burned into a reduced JPEG of the photo's size.
    QImage stored;
    QVERIFY(stored.loadFromData(f.storage.file(Repository::photoKey(newId)), "JPEG"));
    QCOMPARE(stored.size(), QSize(64, 48));
    // The centre lies inside the white block, near 255 in grey. The corner keeps the dark cyan,
    // about 84. The wide limits leave room for what JPEG compression does to the colours.
    QVERIFY(qGray(stored.pixel(32, 24)) > 230);
    QVERIFY(qGray(stored.pixel(4, 4)) < 160);

    // The caption follows the picture; the old id keeps it while another place shows it.
    QCOMPARE(f.stored().photoCaptions.value(newId), QStringLiteral("Crack at the weld"));
    // Captions belong to one inspection, so only another topic of the same one keeps the old
    // entry. A second inspection naming the photo does not.
    QCOMPARE(f.stored().photoCaptions.contains(QStringLiteral("p1")), alsoNamedBy == QStringLiteral("topic"));

    // The old file goes only when nothing names it any more.
    settle();
    // The file, unlike the caption, is shared by all inspections and stays in both rows where
    // something else names it.
    QCOMPARE(f.storage.contains(Repository::photoKey(QStringLiteral("p1"))), !alsoNamedBy.isEmpty());
    QVERIFY(f.storage.contains(Repository::photoKey(QStringLiteral("p0"))));
}

void TestInspectionController::markUpThatEndsEarlyChangesNothing_data()
{
    QTest::addColumn<QByteArray>("file"); // the photo's stored bytes; none: missing
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("fails");
    QTest::newRow("file missing") << QByteArray() << false << true;
    QTest::newRow("file unreadable") << QByteArrayLiteral("not a picture") << false << true;
    QTest::newRow("editor cancelled") << jpegPhoto() << true << false;
}

void TestInspectionController::markUpThatEndsEarlyChangesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, cancel);
    QFETCH(bool, fails);
    Fixture f;
    if (!file.isEmpty())
        f.storage.put(Repository::photoKey(QStringLiteral("p1")), file);
    f.inspection->answerFor(f.yesNo.id).photoIds = {QStringLiteral("p1")};
    await(f.controller->saveNow());
    // Counted after the setup's save, so any further write is due to the marking up.
    const int writes = f.writes();
    const QStringList photosBefore = photoKeys(f.storage);

    FakeMarkUp markUp;
    markUp.cancel = cancel;
    const InspectionController::PhotoPlace place {InspectionController::PhotoPlace::Record::answer,
                                                  f.yesNo.id};
    QFuture<QString> marking = f.controller->markUpPhoto(place, QStringLiteral("p1"), markUp.editor());
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(StoreError, await(marking));
        // The photo is read and decoded before the editor is shown, so the user can't spend work
        // on a picture that will not load.
        QCOMPARE(markUp.calls, 0); // the editor never opened
    } else {
        // Cancelling is not an error: the future finishes with an empty id.
        QVERIFY(await(marking).isEmpty());
    }
    settle();
    QCOMPARE(f.answer(f.yesNo).photoIds, QStringList {QStringLiteral("p1")});
    // No half-finished picture may stay behind in the storage, where no record would name it.
    QCOMPARE(photoKeys(f.storage), photosBefore);
    QCOMPARE(f.writes(), writes);
}

void TestInspectionController::findingsAndJobs()
{
    Fixture f;
    Finding finding = f.controller->newFindingFor(f.yesNo);
    QVERIFY(f.inspection->findings.isEmpty()); // not added until saved
    QCOMPARE(finding.department, QStringLiteral("Marine")); // label found ignoring case
    QCOMPARE(finding.vessel, QStringLiteral("Silver Tern"));
    QCOMPARE(finding.topicId, f.yesNo.id);
    QCOMPARE(finding.topicCode, QStringLiteral("1.4"));
    QVERIFY(finding.findingDate);
    f.storage.put(Repository::photoKey(QStringLiteral("f1")), "jpeg");
    f.storage.put(Repository::photoKey(QStringLiteral("f2")), "jpeg");
    finding.photoIds = {QStringLiteral("f1"), QStringLiteral("f2")};
    f.controller->updateFinding(finding);
    finding.notes = QStringLiteral("edited");
    // The id decides: an unknown one is added, a known one replaces the finding in place, so the
    // second call leaves one finding with the new notes.
    f.controller->updateFinding(finding);
    QCOMPARE(f.inspection->findings.size(), 1);
    QCOMPARE(f.inspection->findings[0].notes, QStringLiteral("edited"));
    const Finding standalone = f.controller->newStandaloneFinding();
    QVERIFY(standalone.topicId.isEmpty() && standalone.title.isEmpty());
    f.controller->updateFinding(standalone);
    QCOMPARE(f.inspection->findings.size(), 2);

    await(f.controller->deleteFinding(finding));
    QCOMPARE(f.inspection->findings, QList<Finding> {standalone});
    // The files are gone as soon as the deletion has finished. This differs from removing a photo
    // from a topic, where the file waits for the undo offer to end.
    QVERIFY(!f.storage.contains(Repository::photoKey(QStringLiteral("f1"))));
    QVERIFY(!f.storage.contains(Repository::photoKey(QStringLiteral("f2"))));

    // The operations on jobs below work even though the feature is not enabled here.
    QVERIFY(!f.controller->jobsEnabled());
    Job job = f.controller->newJobFor(f.yesNo);
    QCOMPARE(job.department, QStringLiteral("Marine"));
    f.controller->updateJob(job);
    job.description = QStringLiteral("replace seal");
    f.controller->updateJob(job);
    QCOMPARE(f.inspection->jobs, QList<Job> {job});
    await(f.controller->deleteJob(job));
    QVERIFY(f.inspection->jobs.isEmpty());
    QTRY_COMPARE(f.stored(), *f.inspection);
}

// A finding's title joins the code and the label with a space and leaves out a blank part, so a
// blank label gives "2.1" without a trailing space. A job's title is the code as it stands plus
// one space, ready for typing on: two spaces as a code give three. An empty code gives an empty
// job title.
void TestInspectionController::newRecordTitles_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("findingTitle");
    QTest::addColumn<QString>("jobTitle");

    const QString label = QStringLiteral("Vessel is in satisfactory general condition");
    QTest::newRow("code and label") << QStringLiteral("1.4") << label << QStringLiteral("1.4 ") + label
                                    << QStringLiteral("1.4 ");
    QTest::newRow("empty code") << QString() << label << label << QString();
    QTest::newRow("blank code") << QStringLiteral("  ") << label << label << QStringLiteral("   ");
    QTest::newRow("blank label") << QStringLiteral("2.1") << QStringLiteral(" ") << QStringLiteral("2.1")
                                 << QStringLiteral("2.1 ");
}

void TestInspectionController::newRecordTitles()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, findingTitle);
    QFETCH(QString, jobTitle);
    Fixture f;
    const TopicDef t = topic(code, label);
    QCOMPARE(f.controller->newFindingFor(t).title, findingTitle);
    QCOMPARE(f.controller->newJobFor(t).title, jobTitle);
}

void TestInspectionController::headerAndCompletion()
{
    Fixture f;
    OrderedMap<QString, QString> values;
    values.insert(QStringLiteral("h-department"), QStringLiteral("Technical"));
    values.insert(QStringLiteral("h-vessel"), QStringLiteral("Cape Halcyon"));
    f.controller->updateInitialData(values);
    // The new values replace the whole header, order included: the inspection was started with the
    // vessel first, and now the department leads.
    QCOMPARE(f.inspection->initialData.keys(),
             (QList<QString> {QStringLiteral("h-department"), QStringLiteral("h-vessel")}));
    f.controller->setCompleted(true);
    QCOMPARE(records(f.state.finished()), QList<std::shared_ptr<Inspection>> {f.inspection});
    QTRY_COMPARE(f.stored(), *f.inspection);
    QVERIFY(f.stored().completed);
}

void TestInspectionController::undoPutsBackWhatTheChangeTookAway_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<InspectionController::UndoKind>("kind");
    QTest::newRow("chip tapped again")
        << QStringLiteral("clear") << InspectionController::UndoKind::answerCleared;
    QTest::newRow("skip for now") << QStringLiteral("skip") << InspectionController::UndoKind::topicSkipped;
    QTest::newRow("photo deleted") << QStringLiteral("photo") << InspectionController::UndoKind::photoRemoved;
}

void TestInspectionController::undoPutsBackWhatTheChangeTookAway()
{
    QFETCH(QString, change);
    QFETCH(InspectionController::UndoKind, kind);
    Fixture f;
    const QStringList photos {QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2")};
    for (const QString &id : photos)
        f.storage.put(Repository::photoKey(id), "jpeg");
    f.controller->setValue(f.yesNo, QStringLiteral("No"));
    f.controller->setRemarks(f.yesNo, QStringLiteral("Dent on the bow"));
    f.inspection->answerFor(f.yesNo.id).photoIds = photos;
    // A fixed time in the past, so that an undo which stamped the current time instead of putting
    // the old one back would show.
    f.inspection->answerFor(f.yesNo.id).answeredAt = DateTime::local(QDate(2026, 3, 2), 9, 15);
    // Photos and time were set directly on the record, so the controller has to be told to write
    // them.
    f.controller->touch(true);
    const Answer before = f.answer(f.yesNo);

    QSignalSpy offers(f.controller.get(), &InspectionController::undoOffered);
    // Choosing the chosen option again arrives as an empty value. It has to make the same kind of
    // offer as a clear, although it goes through setValue.
    if (change == QStringLiteral("clear"))
        f.controller->setValue(f.yesNo, QString());
    else if (change == QStringLiteral("skip"))
        f.controller->skipTopic(f.yesNo);
    else
        await(f.controller->removePhotoFromTopic(f.yesNo, QStringLiteral("p1")));
    QVERIFY(f.answer(f.yesNo) != before);
    QCOMPARE(offers.size(), 1);
    QCOMPARE(offers.at(0).at(1).value<InspectionController::UndoKind>(), kind);
    const int offer = offers.at(0).at(0).toInt();

    f.controller->undo(offer);
    const Answer &after = f.answer(f.yesNo);
    QCOMPARE(after.value, before.value);
    QCOMPARE(after.answeredAt, before.answeredAt);
    QCOMPARE(after.remarks, before.remarks);
    QCOMPARE(after.skipped, before.skipped);
    // The photo returns between p0 and p2 and not at the end.
    QCOMPARE(after.photoIds, photos); // a photo back at its place
    QTRY_COMPARE(f.stored().existingAnswer(f.yesNo.id)->value, before.value);
    // Taken back once: the offer has ended, and its photo file stays.
    f.controller->endUndo(offer);
    f.controller->setValue(f.yesNo, QStringLiteral("Yes"));
    f.controller->undo(offer);
    // A used offer does nothing, so it cannot overwrite the answer given since.
    QCOMPARE(f.answer(f.yesNo).value, QStringLiteral("Yes"));
    settle();
    // Ending an offer normally deletes the removed photo's file. Here the photo is back in use, so
    // it must be left.
    QVERIFY(f.storage.contains(Repository::photoKey(QStringLiteral("p1"))));
    // Typed text emptied key by key offers nothing.
    f.controller->setValue(f.text, QStringLiteral("a"), false);
    f.controller->setValue(f.text, QString(), false);
    // Still only the first offer: neither the new choice nor the emptied typing adds one.
    QCOMPARE(offers.size(), 1);
}

void TestInspectionController::lockedInspectionRefusesChanges_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("completed") << false;
    QTest::newRow("copy found in the folder") << true;
}

void TestInspectionController::lockedInspectionRefusesChanges()
{
    QFETCH(bool, copy);
    Fixture f;
    f.storage.put(Repository::photoKey(QStringLiteral("p1")), "jpeg");
    f.controller->setValue(f.yesNo, QStringLiteral("No"));
    f.controller->updateFinding(f.controller->newFindingFor(f.yesNo));
    f.inspection->answerFor(f.yesNo.id).photoIds = {QStringLiteral("p1")};
    if (copy) {
        // A second controller on the same record, this time for reading only. The old one is
        // destroyed by the assignment and may still have a change to write, so settle has to run
        // before the counts are taken.
        f.controller = std::make_unique<InspectionController>(f.state, f.inspection, f.repository, nullptr,
                                                              InspectionController::Access::readOnly);
    } else {
        const DateTime now = DateTime::now();
        f.controller->setCompleted(true);
        QVERIFY(f.inspection->completedAt && !(*f.inspection->completedAt < now));
    }
    QVERIFY(f.controller->locked());
    settle();
    const Inspection locked = *f.inspection;
    const int writes = f.writes();

    QSignalSpy offers(f.controller.get(), &InspectionController::undoOffered);
    // The plain setters ignore the call when locked, without a word. The operations that return a
    // future fail with a StoreError instead, so their callers can tell.
    f.controller->setValue(f.yesNo, QString());
    f.controller->setRemarks(f.yesNo, QStringLiteral("late remark"));
    f.controller->skipTopic(f.yesNo);
    f.controller->unskipTopic(f.yesNo);
    f.controller->clearTopic(f.yesNo);
    // Building a new finding is still possible, as it touches nothing; adding it is what gets
    // refused.
    f.controller->updateFinding(f.controller->newStandaloneFinding());
    f.controller->updateJob(f.controller->newJobFor(f.yesNo));
    f.controller->updateInitialData({});
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             await(f.controller->removePhotoFromTopic(f.yesNo, QStringLiteral("p1"))));
    QVERIFY_THROWS_EXCEPTION(StoreError, await(f.controller->deleteFinding(f.inspection->findings.first())));
    QVERIFY_THROWS_EXCEPTION(StoreError, await(f.controller->addPhotosToTopic(f.yesNo)));
    QVERIFY_THROWS_EXCEPTION(StoreError, await(f.controller->pickPhotoFiles()));
    // The refusal comes before the picker opens, so no one chooses files in vain.
    QCOMPARE(f.picker->calls, 0);
    QVERIFY(offers.isEmpty());
    settle();
    QCOMPARE(*f.inspection, locked);
    QCOMPARE(f.writes(), writes);
    QVERIFY(f.storage.contains(Repository::photoKey(QStringLiteral("p1"))));

    // Reopening is the one change a completed inspection takes; a copy takes none.
    f.controller->setCompleted(false);
    // Clearing the completed flag unlocks the first case only. The read-only access is a property
    // of the controller and does not depend on the record.
    QCOMPARE(f.controller->locked(), copy);
    if (copy)
        return;
    // The completion time goes with the flag, and the wait for the stored record below makes sure
    // the raw file is checked after that write.
    QVERIFY(!f.inspection->completedAt);
    f.controller->setValue(f.yesNo, QStringLiteral("Yes"));
    QCOMPARE(f.answer(f.yesNo).value, QStringLiteral("Yes"));
    QTRY_COMPARE(f.stored(), *f.inspection);
    // A draft's file has no completion time.
    QVERIFY(!f.storage.file(f.key()).contains("completedAt"));
}

void TestInspectionController::openItemsBeforeCompleting()
{
    Fixture f;
    // The inspection reads its own copy of the template.
    TopicDef &yesNo = f.inspection->tmpl.sections[0].topics[0];
    // References into the inspection's copy, so making the topics required affects this inspection
    // and not the template it was started from.
    TopicDef &text = f.inspection->tmpl.sections[0].topics[1];
    yesNo.required = true;
    text.required = true;
    ValidationRule rule;
    rule.whenValueEquals = QStringLiteral("No");
    rule.requireRemarks = true;
    rule.requirePhoto = true;
    yesNo.rules = {rule};
    QCOMPARE(f.controller->openItems().requiredUnanswered, 2);

    f.controller->setValue(yesNo, QStringLiteral("No"));
    QCOMPARE(f.controller->openItems().requiredUnanswered, 1);
    // The rule applies because the value equals "No", and it asks for two things, each a notice of
    // its own. The remaining unanswered topic is the text.
    QCOMPARE(f.controller->openItems().ruleNotices, 2); // remarks and photo
    f.controller->setRemarks(yesNo, QStringLiteral("Dent"));
    QCOMPARE(f.controller->openItems().ruleNotices, 1);

    // Emptied while a job keeps it done, a required topic still counts as unanswered; so
    // does a skipped one.
    f.controller->updateJob(f.controller->newJobFor(yesNo));
    f.controller->setValue(yesNo, QString());
    // The job alone gives the topic this status, so the status can't serve to count unanswered
    // topics; the value has to be looked at.
    QCOMPARE(f.inspection->statusOf(yesNo.id), TopicStatus::issue);
    f.controller->skipTopic(text);
    QCOMPARE(f.controller->openItems().requiredUnanswered, 2);
    // With the value emptied the rule no longer applies, so the photo that was still missing isn't
    // reported.
    QCOMPARE(f.controller->openItems().ruleNotices, 0);
}

void TestInspectionController::captionsAreOneLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << QStringLiteral("Corroded pipe") << QStringLiteral("Corroded pipe");
    // Each break becomes one space, and a carriage return with a line feed counts as one break,
    // not two. The Unicode line separator is included.
    QTest::newRow("line breaks") << QStringLiteral("Corroded\npipe\r\naft\rport\u2028side")
                                 << QStringLiteral("Corroded pipe aft port side");
    // The limit is 200 UTF-16 units. The emoji in the next row takes two of them after 199 others,
    // 201 in all; a cut at 200 would leave half a character, so all of it is dropped and 199
    // remain.
    QTest::newRow("too long") << QString(250, QLatin1Char('x')) << QString(200, QLatin1Char('x'));
    // A character outside the basic plane is never cut in half.
    QTest::newRow("cut before a pair")
        << QString(199, QLatin1Char('x')) + QStringLiteral("\U0001F6A2") << QString(199, QLatin1Char('x'));
    QTest::newRow("blank removes") << QStringLiteral(" \n ") << QString();
}

void TestInspectionController::captionsAreOneLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f;
    // An earlier caption, so that the blank row shows an entry being removed and not merely never
    // added.
    f.inspection->photoCaptions.insert(QStringLiteral("p1"), QStringLiteral("before"));
    f.controller->setPhotoCaption(QStringLiteral("p1"), typed);
    QCOMPARE(f.controller->photoCaption(QStringLiteral("p1")), stored);
    QCOMPARE(f.inspection->photoCaptions.contains(QStringLiteral("p1")), !stored.isEmpty());
    // Typed text: written after the pause.
    QVERIFY(fireTimer(f.delay()));
    QTRY_COMPARE(f.stored().photoCaptions.value(QStringLiteral("p1")), stored);
}

void TestInspectionController::signingStoresATransparentPng()
{
    Fixture f;
    f.controller->setCompleted(true);
    // Clear all over but for a line at height 20 from x 10 to 109. The checks further down read
    // one point off the line and one on it.
    QImage strokes(120, 40, QImage::Format_ARGB32);
    strokes.fill(Qt::transparent);
    for (int x = 10; x < 110; ++x)
        strokes.setPixelColor(x, 20, Qt::black);
    // A completed inspection is signed as it is.
    await(f.controller->sign(QStringLiteral("Master"), QStringLiteral(" A. Master "), strokes));
    QCOMPARE(f.inspection->signatures.size(), 1);
    // A copy on purpose: signing again replaces the entry in the list, and the old photo's id is
    // still needed after that.
    const Signature signature = f.inspection->signatures.first();
    QCOMPARE(signature.role, QStringLiteral("Master"));
    QCOMPARE(signature.name, QStringLiteral("A. Master"));
    QVERIFY(signature.signedAt && signature.signedAt->isValid());
    const QByteArray bytes = f.storage.file(Repository::photoKey(signature.photoId));
    // The opening bytes of any PNG file. A JPEG, as used for photos, could not keep the
    // transparent background.
    QVERIFY(bytes.startsWith("\x89PNG"));
    const QImage back = QImage::fromData(bytes, "PNG");
    QVERIFY(back.hasAlphaChannel());
    QCOMPARE(back.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(back.pixelColor(50, 20), QColor(Qt::black));
    QTRY_COMPARE(f.stored().signatures, f.inspection->signatures);

    // Signing the role again replaces the signature, and the old photo goes.
    await(f.controller->sign(QStringLiteral("Master"), QStringLiteral("B. Master"), strokes));
    QCOMPARE(f.inspection->signatures.size(), 1);
    QCOMPARE(f.inspection->signatures.first().name, QStringLiteral("B. Master"));
    QTRY_VERIFY(!f.storage.contains(Repository::photoKey(signature.photoId)));

    // An empty drawing is refused before anything is replaced, so the existing signature stays.
    QVERIFY_THROWS_EXCEPTION(StoreError, await(f.controller->sign(QStringLiteral("Master"), {}, QImage())));
    QCOMPARE(f.inspection->signatures.size(), 1);
}

using Change = std::function<void(Fixture &)>;
// Makes the function type usable as a table column, so that each row can carry the change it
// tests.
Q_DECLARE_METATYPE(Change)

void TestInspectionController::changeAfterSigningAsksFirst_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<bool>("changed");
    // The changes take the fixture as an argument because it does not exist yet when the rows are
    // built; the test makes one per row.
    const Change answer = [](Fixture &f) { f.controller->setValue(f.yesNo, QStringLiteral("No")); };
    const Change remarks = [](Fixture &f) { f.controller->setRemarks(f.yesNo, QStringLiteral("Rust")); };
    const Change caption
        = [](Fixture &f) { f.controller->setPhotoCaption(QStringLiteral("p1"), QStringLiteral("Aft")); };
    const Change finding
        = [](Fixture &f) { f.controller->updateFinding(f.controller->newFindingFor(f.yesNo)); };
    const Change reopen = [](Fixture &f) { f.controller->setCompleted(false); };
    QTest::newRow("answer, yes") << answer << true << true;
    QTest::newRow("answer, no") << answer << false << false;
    QTest::newRow("remarks, yes") << remarks << true << true;
    QTest::newRow("caption, no") << caption << false << false;
    QTest::newRow("caption, yes") << caption << true << true;
    QTest::newRow("finding, no") << finding << false << false;
    QTest::newRow("reopen as draft, no") << reopen << false << false;
    QTest::newRow("reopen as draft, yes") << reopen << true << true;
}

void TestInspectionController::changeAfterSigningAsksFirst()
{
    QFETCH(Change, change);
    QFETCH(bool, agree);
    QFETCH(bool, changed);
    Fixture f;
    auto asker = std::make_unique<FakeQuestionAsker>();
    // The state takes ownership of the asker below. This pointer remains usable for as long as the
    // state keeps it.
    FakeQuestionAsker *questions = asker.get();
    f.state.setQuestionAsker(std::move(asker));
    questions->answers = {agree};
    QImage strokes(20, 10, QImage::Format_ARGB32);
    strokes.fill(Qt::black);
    await(f.controller->sign(QStringLiteral("Superintendent"), QStringLiteral("J. Smith"), strokes));
    const QString photo = f.inspection->signatures.first().photoId;
    // Only a completed inspection can be reopened, so those rows complete it first. That step
    // comes after signing and must ask nothing, as exactly one question is expected in total.
    const bool reopening = QByteArray(QTest::currentDataTag()).startsWith("reopen");
    if (reopening)
        f.controller->setCompleted(true);
    QTRY_COMPARE(f.stored(), *f.inspection);
    // Copied only once the file has caught up with memory, so that everything seen afterwards
    // comes from the change under test.
    const Inspection before = *f.inspection;

    change(f);
    // Nothing changes before the answer.
    QCOMPARE(*f.inspection, before);
    QTRY_COMPARE(questions->asked.size(), 1);
    QCOMPARE(questions->asked.first(), InspectionController::unsignQuestion);
    settle();
    // Agreeing removes the signatures and applies the change; declining does neither. The two go
    // together, since a signature must not stand under content altered after it was given.
    QCOMPARE(f.inspection->signatures.isEmpty(), changed);
    QCOMPARE(!(*f.inspection == before), changed);
    QTRY_COMPARE(f.stored(), *f.inspection);
    // The signature's photo goes with it, and only then.
    QTRY_COMPARE(f.storage.contains(Repository::photoKey(photo)), !changed);
    if (reopening)
        QCOMPARE(f.inspection->completed, !changed);
}

void TestInspectionController::changesWhileAskingAreAskedOnce()
{
    Fixture f;
    auto asker = std::make_unique<FakeQuestionAsker>();
    FakeQuestionAsker *questions = asker.get();
    f.state.setQuestionAsker(std::move(asker));
    // A single answer is prepared for the three changes that follow.
    questions->answers = {true};
    QImage strokes(20, 10, QImage::Format_ARGB32);
    strokes.fill(Qt::black);
    await(f.controller->sign(QStringLiteral("Master"), QStringLiteral("A. Master"), strokes));

    // All three are made before the event loop runs, so the first one's question is still open
    // when the others arrive. They have to wait for the same answer and then all be applied, the
    // typed one included.
    f.controller->setValue(f.yesNo, QStringLiteral("Yes"));
    f.controller->setValue(f.text, QStringLiteral("Hull sound"), false);
    f.controller->setRemarks(f.yesNo, QStringLiteral("Checked"));
    QTRY_VERIFY(f.inspection->signatures.isEmpty());
    settle();
    QCOMPARE(questions->asked.size(), 1);
    QCOMPARE(f.answer(f.yesNo).value, QStringLiteral("Yes"));
    QCOMPARE(f.answer(f.yesNo).remarks, QStringLiteral("Checked"));
    QCOMPARE(f.answer(f.text).value, QStringLiteral("Hull sound"));
    // Unsigned again: the next change asks nothing.
    f.controller->setValue(f.yesNo, QStringLiteral("No"));
    // Checked straight after the call: with no signature left, the change is applied at once again
    // and not put off until an answer.
    QCOMPARE(f.answer(f.yesNo).value, QStringLiteral("No"));
    QCOMPARE(questions->asked.size(), 1);
}

QTEST_GUILESS_MAIN(TestInspectionController)
#include "test_inspection_controller.moc"
