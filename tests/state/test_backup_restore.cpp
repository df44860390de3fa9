// Backup and restore over real data folders: a backup restored with "Replace everything" into a
// fresh folder gives every file back byte for byte; "Add what is missing" keeps the newer of a
// record in both places and adds what is missing; an archive that is refused or a restore
// refused while an inspection is open changes nothing.

#include "state_fixture.h"

#include "state/backup_restore.h"
#include "state/inspection_saver.h"
#include "store/io_storage.h"
#include "store/storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace statefixture;

namespace {

const QString missingAsset = QStringLiteral("/nonexistent/hullmark-asset.txt");

// Every file under the folder by its path inside it, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

QByteArray jpegBytes(int seed)
{
    QByteArray bytes("\xFF\xD8\xFF\xE0", 4);
    for (int i = 4; i < 2000; ++i)
        bytes.append(char((i * 7 + seed * 13) % 251));
    return bytes;
}

// The value of the first topic's answer, where these tests tell versions apart.
QString firstTopicId(const Inspection &inspection)
{
    return inspection.tmpl.sections.first().topics.first().id;
}

void mark(Inspection &inspection, const QString &text)
{
    inspection.answerFor(firstTopicId(inspection)).value = text;
}

QString markOf(const Inspection &inspection)
{
    const Answer *answer = inspection.existingAnswer(firstTopicId(inspection));
    return answer ? answer->value : QString();
}

QStringList idsOf(const AppState &state)
{
    QStringList ids;
    for (const std::shared_ptr<InspectionEntry> &entry : state.inspections())
        ids.append(entry->id());
    ids.sort();
    return ids;
}

// A loaded state over the data folder "hullmark" in a temporary folder of its own.
struct Site
{
    QTemporaryDir dir;
    QString data = dir.filePath(QStringLiteral("hullmark"));
    IoStorage storage {data, dir.filePath(QStringLiteral("cache"))};
    Repository repository {storage};
    AppState state {repository};
    BackupRestore backups {state};

    Site()
    {
        state.setAssetFiles(missingAsset, missingAsset);
        await(state.load());
    }

    std::shared_ptr<Inspection> start()
    {
        return await(state.startInspection(state.templates().first(), {}));
    }

    QString file(const QString &path) const { return data + QLatin1Char('/') + path; }
};

} // namespace

class TestBackupRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaceEverythingGivesEveryFileBack();
    void addWhatIsMissingKeepsTheNewer();
    void refusedArchiveChangesNothing_data();
    void refusedArchiveChangesNothing();
    void refusedWhileAnInspectionIsOpen();
    void failedAddTakesBackWhatItAdded();
    void replaceEverythingThroughALink();
};

void TestBackupRestore::replaceEverythingGivesEveryFileBack()
{
    Site from;
    std::shared_ptr<Inspection> first = from.start();
    const QString photo = await(from.repository.savePhoto(jpegBytes(1)));
    first->answerFor(first->tmpl.sections.first().topics.first().id).photoIds.append(photo);
    await(from.repository.saveInspection(*first));
    from.start();
    QTemporaryDir out;
    const QString archive = out.filePath(backupFileName(QDateTime::currentDateTime()));
    QSignalSpy progress(&from.backups, &BackupRestore::progress);
    const BackupResult written = await(from.backups.backUp(archive));
    QVERIFY(!written.cancelled);
    QVERIFY(written.leftOut.isEmpty());
    QVERIFY(QFile::exists(archive));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), progress.last().at(1).toInt());
    QCOMPARE(progress.last().at(1).toInt(), written.manifest.files.size());

    Site to; // a fresh folder: the built-in content only
    const QMap<QString, QByteArray> before = filesUnder(to.data);
    QSignalSpy listed(&to.state, &AppState::inspectionsChanged);
    const RestoreOutcome outcome = await(to.backups.restore(archive, RestoreMode::replaceAll));
    QVERIFY(outcome.keptFolder.startsWith(QStringLiteral("hullmark-before-restore-")));
    QCOMPARE(outcome.added, written.manifest.files.size());

    QMap<QString, QByteArray> expected = filesUnder(from.data);
    QCOMPARE(filesUnder(to.data), expected);
    QCOMPARE(filesUnder(to.dir.filePath(outcome.keptFolder)), before);
    QCOMPARE(idsOf(to.state), idsOf(from.state));
    QVERIFY(!listed.isEmpty());
    QVERIFY(to.state.folderWatcher() != nullptr);
    QVERIFY2(!to.state.readOnly(), qPrintable(to.state.readOnlyReason()));
    // Nothing else beside the data folder but the cache and the folder kept.
    QCOMPARE(QDir(to.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList {QStringLiteral("cache"), QStringLiteral("hullmark"), outcome.keptFolder}));

    // The restored state takes changes and writes them into the restored folder.
    const std::shared_ptr<Inspection> restored
        = await(to.state.openInspection(to.state.inspections().first()));
    mark(*restored, QStringLiteral("After the restore"));
    await(to.repository.saveInspection(*restored));
    QVERIFY(filesUnder(to.data)
                .value(QStringLiteral("inspection__%1.json").arg(restored->id))
                .contains("After the restore"));
}

void TestBackupRestore::addWhatIsMissingKeepsTheNewer()
{
    Site site;
    // Copies: a record held on to counts as open, and the restore would be refused.
    Inspection ours = *site.start(); // newer here after the backup
    const Inspection theirs = *site.start(); // newer in the backup
    const Inspection missing = *site.start(); // gone here after the backup
    const QString photo = await(site.repository.savePhoto(jpegBytes(2)));
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("backup.zip"));
    await(site.backups.backUp(archive));
    const QString ourFile = QStringLiteral("inspection__%1.json").arg(ours.id);
    const QString theirFile = QStringLiteral("inspection__%1.json").arg(theirs.id);
    const QString missingFile = QStringLiteral("inspection__%1.json").arg(missing.id);
    const QMap<QString, QByteArray> backedUp = filesUnder(site.data);

    mark(ours, QStringLiteral("Changed after the backup"));
    await(site.repository.saveInspection(ours));
    // Changed here, but stamped older than the backup's version.
    Inspection older = theirs;
    mark(older, QStringLiteral("An older version"));
    older.updatedAt = theirs.updatedAt.addMicros(-3600LL * 1000 * 1000);
    QFile olderFile(site.file(theirFile));
    QVERIFY(olderFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    olderFile.write(Repository::inspectionBytes(older));
    olderFile.close();
    QVERIFY(QFile::remove(site.file(missingFile)));
    QVERIFY(QFile::remove(site.file(QStringLiteral("photos/photo__%1.jpg").arg(photo))));
    const QMap<QString, QByteArray> changed = filesUnder(site.data);

    const RestoreOutcome outcome = await(site.backups.restore(archive, RestoreMode::addMissing));
    QCOMPARE(outcome.added, 2);
    QCOMPARE(outcome.replaced, 1);
    QCOMPARE(outcome.keptAside, 2);
    QVERIFY(outcome.keptFolder.isEmpty());

    const QMap<QString, QByteArray> now = filesUnder(site.data);
    QCOMPARE(now.value(ourFile), changed.value(ourFile));
    QCOMPARE(now.value(QStringLiteral("conflicts/") + ourFile), backedUp.value(ourFile));
    QCOMPARE(now.value(theirFile), backedUp.value(theirFile));
    QCOMPARE(now.value(QStringLiteral("conflicts/") + theirFile), changed.value(theirFile));
    QCOMPARE(now.value(missingFile), backedUp.value(missingFile));
    QCOMPARE(now.value(QStringLiteral("photos/photo__%1.jpg").arg(photo)), jpegBytes(2));
    // Nothing else changed, and the unpacking left nothing beside.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        if (it.key() != theirFile)
            QCOMPARE(now.value(it.key()), it.value());
    }
    QCOMPARE(now.size(), changed.size() + 4);
    QCOMPARE(QDir(site.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList {QStringLiteral("cache"), QStringLiteral("hullmark")}));

    QCOMPARE(site.state.inspections().size(), 3);
    QStringList all {ours.id, theirs.id, missing.id};
    all.sort();
    QCOMPARE(idsOf(site.state), all);
    // The reload read the files anew: the open records of before are gone.
    const auto reloaded = std::find_if(site.state.inspections().cbegin(), site.state.inspections().cend(),
                                       [&](const auto &entry) { return entry->id() == theirs.id; });
    QVERIFY(!(*reloaded)->record());
    QCOMPARE(markOf(*await(site.state.openInspection(*reloaded))), markOf(theirs));
    QCOMPARE(markOf(theirs), QString());
}

void TestBackupRestore::refusedArchiveChangesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("mode");
    for (const int mode : {int(RestoreMode::addMissing), int(RestoreMode::replaceAll)}) {
        const char *name = mode == int(RestoreMode::addMissing) ? "add" : "replace";
        QTest::addRow("truncated, %s", name) << QStringLiteral("truncate") << mode;
        QTest::addRow("no zip, %s", name) << QStringLiteral("text") << mode;
        QTest::addRow("a byte changed, %s", name) << QStringLiteral("flip") << mode;
    }
}

void TestBackupRestore::refusedArchiveChangesNothing()
{
    QFETCH(QString, damage);
    QFETCH(int, mode);
    Site site;
    (void)site.start();
    await(site.repository.savePhoto(jpegBytes(3)));
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("backup.zip"));
    await(site.backups.backUp(archive));
    QFile file(archive);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    if (damage == QStringLiteral("truncate")) {
        bytes.truncate(bytes.size() / 2);
    } else if (damage == QStringLiteral("text")) {
        bytes = "not a backup at all";
    } else {
        // Inside the photo, which is stored as it is: its checksum no longer matches.
        const qsizetype at = bytes.indexOf(QByteArray("\xFF\xD8\xFF\xE0", 4));
        QVERIFY(at > 0);
        bytes[at + 100] = char(bytes[at + 100] ^ 0x55);
    }
    QVERIFY(file.resize(0));
    file.write(bytes);
    file.close();
    (void)site.start(); // a change after the backup
    const QMap<QString, QByteArray> before = filesUnder(site.data);
    const QStringList ids = idsOf(site.state);

    QVERIFY_THROWS_EXCEPTION(StoreError, await(site.backups.restore(archive, RestoreMode(mode))));
    QCOMPARE(filesUnder(site.data), before);
    QCOMPARE(QDir(site.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList {QStringLiteral("cache"), QStringLiteral("hullmark")}));
    QCOMPARE(idsOf(site.state), ids);
    QVERIFY(!site.state.loading());
}

void TestBackupRestore::refusedWhileAnInspectionIsOpen()
{
    Site site;
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("backup.zip"));
    await(site.backups.backUp(archive));
    // As a controller holds it: the saver, which holds the record.
    std::shared_ptr<InspectionSaver> saver = site.state.saverFor(site.start());
    const QMap<QString, QByteArray> before = filesUnder(site.data);
    try {
        await(site.backups.restore(archive, RestoreMode::replaceAll));
        QFAIL("restored with an inspection open");
    } catch (const StoreError &error) {
        QVERIFY(error.message().contains(QStringLiteral("Close the open inspection")));
    }
    QCOMPARE(filesUnder(site.data), before);
    QVERIFY(!site.state.loading());

    // Closed, its saver stays with the state, and the restore goes ahead.
    saver.reset();
    await(site.backups.restore(archive, RestoreMode::replaceAll));
    QVERIFY(site.state.inspections().isEmpty());
}

void TestBackupRestore::failedAddTakesBackWhatItAdded()
{
    Site site;
    const QString id = site.start()->id;
    const QString photo = await(site.repository.savePhoto(jpegBytes(4)));
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("backup.zip"));
    await(site.backups.backUp(archive));
    // The inspection is missing here (added first), the photo differs (set aside last), and
    // "conflicts" cannot be made: the photo fails after the inspection was added.
    QVERIFY(QFile::remove(site.file(QStringLiteral("inspection__%1.json").arg(id))));
    QFile ourPhoto(site.file(QStringLiteral("photos/photo__%1.jpg").arg(photo)));
    QVERIFY(ourPhoto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ourPhoto.write(jpegBytes(5));
    ourPhoto.close();
    QFile blocker(site.file(conflictsFolder));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QMap<QString, QByteArray> before = filesUnder(site.data);

    QVERIFY_THROWS_EXCEPTION(StoreError, await(site.backups.restore(archive, RestoreMode::addMissing)));
    QCOMPARE(filesUnder(site.data), before);
    QCOMPARE(QDir(site.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList {QStringLiteral("cache"), QStringLiteral("hullmark")}));
    QVERIFY(site.state.inspections().isEmpty());
}

// A data folder reached through a link (one moved to another disk): the folder it leads to is
// replaced beside itself, and the link stays.
void TestBackupRestore::replaceEverythingThroughALink()
{
    Site from;
    const QString id = from.start()->id;
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("backup.zip"));
    await(from.backups.backUp(archive));

    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("disk/hullmark"));
    QVERIFY(QDir().mkpath(real));
    const QString link = dir.filePath(QStringLiteral("hullmark"));
    QVERIFY(QFile::link(real, link));
    IoStorage storage(link, dir.filePath(QStringLiteral("cache")));
    Repository repository(storage);
    AppState state(repository);
    state.setAssetFiles(missingAsset, missingAsset);
    await(state.load());
    BackupRestore backups(state);
    const RestoreOutcome outcome = await(backups.restore(archive, RestoreMode::replaceAll));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(filesUnder(real), filesUnder(from.data));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("disk/") + outcome.keptFolder)).isDir());
    QCOMPARE(idsOf(state), QStringList {id});
}

QTEST_MAIN(TestBackupRestore)
#include "test_backup_restore.moc"
