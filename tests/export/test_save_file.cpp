/*
 * Checks saveFileImpl against real files in temporary folders, with a picker that has its answer
 * ready. A test compares the outcome and path of the SaveResult, or the text of the StoreError,
 * with what then lies on disk: content, permission bits and the folder's list of names. Failures
 * that are hard to cause for real are injected through setSaveFaultHook. That hook stays set until
 * replaced, so a test that sets it must clear it before the next one runs.
 */
#include "export/save_file.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the picker was asked, and on which thread.
struct PickerCall
{
    QString suggestedName;
    QString filterLabel;
    QString extension;
    QThread *thread = nullptr;
};

// A picker that answers in advance with the given path (none: the user cancels) and records
// each question it gets.
SaveLocationPicker answering(std::optional<QString> answer, std::shared_ptr<QList<PickerCall>> calls)
{
    return [answer = std::move(answer), calls = std::move(calls)](
               const QString &suggestedName, const QString &filterLabel, const QString &extension) {
        calls->append({suggestedName, filterLabel, extension, QThread::currentThread()});
        return QtFuture::makeReadyFuture(answer);
    };
}

// Blocks without running an event loop, so a save that needed this thread's loop to go on would
// hang here. A failure stored in the future is rethrown to the caller, which saveError relies on.
SaveResult save(const QByteArray &bytes, const QString &suggestedName, std::optional<QString> answer)
{
    QFuture<SaveResult> future = saveFileImpl(
        bytes, suggestedName, answering(std::move(answer), std::make_shared<QList<PickerCall>>()));
    future.waitForFinished();
    return future.result();
}

// The error message of a save that must fail, or an empty text when it did not fail.
QString saveError(const QByteArray &bytes, const QString &path)
{
    try {
        save(bytes, QStringLiteral("Report.pdf"), path);
    } catch (const StoreError &e) {
        return e.message();
    }
    return {};
}

// A file that can't be opened gives the same empty bytes as an empty file, so callers compare with
// non-empty content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // The file is closed, and so flushed, when this goes out of scope; a test can read or chmod it
    // right after the call.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// umask can only be read by setting it, so it is set to 0 and put back at once. The mask belongs
// to the whole process: a file made by another thread in between would get unmasked permissions.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and System bring in dot files and broken links, so a leftover temporary file shows up
    // whatever it is named. Sorting by name lets the result be compared with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestSaveFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the part after the last dot counts: "a.b.pdf" gives pdf, and a name ending in
    // ".hmtemplate.json" gives json. A name without a dot is its own extension, so "noext" gives
    // noext and the label NOEXT.
    void offersOneFilterOfTheLastExtension_data()
    {
        QTest::addColumn<QString>("suggestedName");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("extension");
        QTest::newRow("docx") << QStringLiteral("Report.docx") << QStringLiteral("DOCX")
                              << QStringLiteral("docx");
        QTest::newRow("two dots") << QStringLiteral("a.b.pdf") << QStringLiteral("PDF")
                                  << QStringLiteral("pdf");
        QTest::newRow("template") << QStringLiteral("TankHold check rev 2.hmtemplate.json")
                                  << QStringLiteral("JSON") << QStringLiteral("json");
        QTest::newRow("no dot") << QStringLiteral("noext") << QStringLiteral("NOEXT")
                                << QStringLiteral("noext");
    }

    void offersOneFilterOfTheLastExtension()
    {
        QFETCH(QString, suggestedName);
        QFETCH(QString, label);
        QFETCH(QString, extension);
        QCOMPARE(fileExtension(suggestedName), extension);

        auto calls = std::make_shared<QList<PickerCall>>();
        QFuture<SaveResult> future = saveFileImpl("bytes", suggestedName, answering(std::nullopt, calls));
        QCOMPARE(calls->size(), 1); // asked at once, before the future completes
        QCOMPARE(calls->at(0).suggestedName, suggestedName);
        QCOMPARE(calls->at(0).filterLabel, label);
        QCOMPARE(calls->at(0).extension, extension);
        // The picker must run on the thread that asked for the save, not on a worker.
        QCOMPARE(calls->at(0).thread, QThread::currentThread());
        future.waitForFinished();
    }

    void cancellingWritesNothing()
    {
        // The working folder is where a relative name such as the suggested one would land.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        auto calls = std::make_shared<QList<PickerCall>>();
        QFuture<SaveResult> future = saveFileImpl("content", QStringLiteral("TankHold.hmtemplate.json"),
                                                  answering(std::nullopt, calls));
        future.waitForFinished();
        // The working folder belongs to the whole process, so it is put back before the checks: a
        // failed check returns from the test at once and would leave later tests in a folder that
        // is removed.
        QDir::setCurrent(previous);
        const SaveResult result = future.result();
        QCOMPARE(result.outcome, SaveOutcome::cancelled);
        QCOMPARE(result.path, std::nullopt);
        QCOMPARE(result.message(), QStringLiteral("Export cancelled"));
        QCOMPARE(entriesOf(dir.path()), QStringList());
    }

    void writesExactlyThePathChosen()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The chosen name lacks the extension: it is used as it is.
        const QString path = dir.filePath(QStringLiteral("Hold survey"));
        // The explicit length keeps the zero byte from ending the array: 17 bytes are spelled out
        // and the 18th is the literal's closing zero. Text handling on the way to disk could alter
        // or cut these bytes.
        const QByteArray bytes("%PDF-1.7\n\0binary\xFF", 18);
        const SaveResult result = save(bytes, QStringLiteral("Hold survey.pdf"), path);
        QCOMPARE(result.outcome, SaveOutcome::saved);
        QCOMPARE(result.path, path);
        QCOMPARE(result.message(), QStringLiteral("Saved to %1").arg(path));
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(entriesOf(dir.path()), QStringList({QStringLiteral("Hold survey")}));
    }

    void replacesALongerFileCompletely()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Report.docx"));
        writeAll(path, QByteArray(10000, 'x'));
        // 0640 differs from the 0644 that a new file gets under the common umask 022, so the mode
        // check below shows that the old file's permissions carry over to the replacement.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);

        QCOMPARE(save("short", QStringLiteral("Report.docx"), path).outcome, SaveOutcome::saved);
        // Five bytes replace 10000: writing in place without truncating would leave 9995 old ones
        // behind.
        QCOMPARE(readAll(path), QByteArray("short"));
        QCOMPARE(entriesOf(dir.path()), QStringList({QStringLiteral("Report.docx")}));
        struct stat info = {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0640));
    }

    void messages_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("saved") << int(SaveOutcome::saved)
                               << std::optional<QString>(QStringLiteral("/home/a/R.pdf"))
                               << QStringLiteral("Saved to /home/a/R.pdf");
        QTest::newRow("saved, no path")
            << int(SaveOutcome::saved) << std::optional<QString>() << QStringLiteral("Saved to your device");
        QTest::newRow("cancelled") << int(SaveOutcome::cancelled) << std::optional<QString>()
                                   << QStringLiteral("Export cancelled");
    }

    void messages()
    {
        QFETCH(int, outcome);
        QFETCH(std::optional<QString>, path);
        QFETCH(QString, message);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((SaveResult {SaveOutcome(outcome), path}.message()), message);
        QCOMPARE(SaveResult::cancelled().message(), QStringLiteral("Export cancelled"));
    }

    // The first two rows fail in the real file system; the others name the AtomicWriteStep at
    // which the hook reports a failure. The reason is the system's error text, expected as a part
    // of the message.
    void failureLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder")
            << QStringLiteral("missing folder") << QStringLiteral("No such file or directory");
        QTest::newRow("path is a folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
        // Injected, so that they fail for root as well.
        QTest::newRow("read-only folder")
            << QStringLiteral("createTemp") << QStringLiteral("Permission denied");
        QTest::newRow("disk full half-way")
            << QStringLiteral("writeTemp") << QStringLiteral("No space left on device");
        QTest::newRow("sync fails") << QStringLiteral("syncTemp") << QStringLiteral("Input/output error");
        QTest::newRow("rename refused") << QStringLiteral("rename") << QStringLiteral("Permission denied");
    }

    void failureLeavesTheOldFileWhole()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray old("the old report, whole");
        const QString oldFile = dir.filePath(QStringLiteral("Report.pdf"));
        writeAll(oldFile, old);

        const QHash<QString, AtomicWriteStep> steps {
            {QStringLiteral("createTemp"), AtomicWriteStep::createTemp},
            {QStringLiteral("writeTemp"), AtomicWriteStep::writeTemp},
            {QStringLiteral("syncTemp"), AtomicWriteStep::syncTemp},
            {QStringLiteral("rename"), AtomicWriteStep::rename}};
        QString target = oldFile;
        if (failure == QLatin1String("missing folder")) {
            target = dir.filePath(QStringLiteral("gone/Report.pdf"));
        } else if (failure == QLatin1String("folder")) {
            target = dir.filePath(QStringLiteral("Reports"));
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Reports")));
        } else {
            // Guards against a misspelt row: steps.value() would give a default step for an
            // unknown name, and the wrong failure would be injected.
            QVERIFY(steps.contains(failure));
            setSaveFaultHook([step = steps.value(failure)](AtomicWriteStep s) { return s == step; });
        }
        // Taken after the Reports folder is made, so that only what the save adds or removes can
        // make a difference.
        const QStringList before = entriesOf(dir.path());

        const QString message = saveError(QByteArray(100000, 'n'), target);
        // Cleared before the checks, because a failed check returns and would leave the fault
        // active for later tests.
        setSaveFaultHook({});
        QVERIFY2(message.contains(target), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(readAll(oldFile), old);
        QCOMPARE(entriesOf(dir.path()), before); // no temporary file behind

        // Saving works again once the fault is gone.
        QCOMPARE(save("new content", QStringLiteral("Report.pdf"), oldFile).outcome, SaveOutcome::saved);
        QCOMPARE(readAll(oldFile), QByteArray("new content"));
    }

    // Replacing a file by rename needs write permission on the folder, not on the file, so a
    // rename alone would go through here. The save has to refuse on account of the file's own
    // mode, and leave content, mode and folder as they were.
    void refusesAFileThatMayNotBeWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray old("a report someone made read-only");
        const QString path = dir.filePath(QStringLiteral("Report.pdf"));
        writeAll(path, old);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);

        const QString message = saveError("new content", path);
        QCOMPARE(message, QStringLiteral("Could not save %1: Permission denied").arg(path));
        QCOMPARE(readAll(path), old);
        QCOMPARE(entriesOf(dir.path()), QStringList({QStringLiteral("Report.pdf")}));
        struct stat info = {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0444));
    }

    // Latest.pdf, the chosen path, is a link in each row. The third row's link dangles: the
    // reports folder exists but the file doesn't, so the save has to create it where the link
    // points. In the last row the path runs from Latest.pdf through second.pdf to
    // reports/Report.pdf.
    void writesThroughALink_data()
    {
        QTest::addColumn<QString>("linkTarget"); // as written in the link
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("relative") << QStringLiteral("reports/Report.pdf") << true;
        QTest::newRow("absolute") << QStringLiteral("ABS/reports/Report.pdf") << true;
        QTest::newRow("to a file not yet made") << QStringLiteral("reports/Report.pdf") << false;
        QTest::newRow("through a second link") << QStringLiteral("second.pdf") << true;
    }

    void writesThroughALink()
    {
        QFETCH(QString, linkTarget);
        QFETCH(bool, targetExists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("reports")));
        const QString target = dir.filePath(QStringLiteral("reports/Report.pdf"));
        if (targetExists) {
            writeAll(target, QByteArray(5000, 'o'));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
        }
        // ABS stands for the temporary folder, whose path is not known when the rows are made.
        linkTarget.replace(QStringLiteral("ABS"), dir.path());
        if (linkTarget == QLatin1String("second.pdf"))
            QVERIFY(QFile::link(QStringLiteral("reports/Report.pdf"), dir.filePath(linkTarget)));
        const QString link = dir.filePath(QStringLiteral("Latest.pdf"));
        QVERIFY(::symlink(QFile::encodeName(linkTarget).constData(), QFile::encodeName(link).constData())
                == 0);

        const SaveResult result = save("new report", QStringLiteral("Report.pdf"), link);
        QCOMPARE(result.outcome, SaveOutcome::saved);
        QCOMPARE(result.path, link);
        // The link is still the same link; the file it leads to has the new bytes.
        QVERIFY(QFileInfo(link).isSymLink());
        char written[4096] = {};
        // readlink() adds no closing zero; the zeroed buffer and the byte held back from its size
        // supply it.
        QVERIFY(::readlink(QFile::encodeName(link).constData(), written, sizeof written - 1) > 0);
        QCOMPARE(QFile::decodeName(written), linkTarget);
        QCOMPARE(readAll(target), QByteArray("new report"));
        QVERIFY(!QFileInfo(target).isSymLink());
        struct stat info = {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &info) == 0);
        // An existing target keeps its 0640. A new one gets what an ordinary created file would:
        // with umask 022, 0666 & ~022 = 0644.
        QCOMPARE(info.st_mode & 0777, targetExists ? mode_t(0640) : mode_t(0666 & ~currentUmask()));
        QCOMPARE(entriesOf(dir.filePath(QStringLiteral("reports"))),
                 QStringList({QStringLiteral("Report.pdf")}));
    }

    void failedFolderSyncIsASave()
    {
        // After the rename the new file is in place: a failed folder sync does not undo that.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Report.pdf"));
        writeAll(path, "the old report");
        bool reached = false;
        setSaveFaultHook([&reached](AtomicWriteStep step) {
            // Without this flag the test would also pass if the save did not reach the folder
            // sync.
            reached = reached || step == AtomicWriteStep::syncFolder;
            return step == AtomicWriteStep::syncFolder;
        });
        // The hook holds a reference to reached. The guard is declared later, so it is destroyed
        // first and removes the hook while reached still exists, also when a check fails and
        // returns early.
        const auto noHook = qScopeGuard([] { setSaveFaultHook({}); });

        const SaveResult result = save("the new report", QStringLiteral("Report.pdf"), path);
        QVERIFY(reached);
        QCOMPARE(result.outcome, SaveOutcome::saved);
        QCOMPARE(result.path, path);
        QCOMPARE(readAll(path), QByteArray("the new report"));
        QCOMPARE(entriesOf(dir.path()), QStringList({QStringLiteral("Report.pdf")}));
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "test_save_file.moc"
