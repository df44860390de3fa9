/*
 * Runs backup, restore and inspection import for the command line. Each function checks its paths
 * first, then starts an asynchronous operation on the state and waits for it in a local event
 * loop. A bad path is thrown as a CommandError before that operation starts, and waitInLoop
 * rethrows a failure of the operation, so the closing line is printed only after it has succeeded.
 */
#include "cli/transfer_commands.h"

#include "cli/command_error.h"
#include "cli/wait_in_loop.h"
#include "state/app_state.h"
#include "state/backup_restore.h"
#include "state/inspection_transfer.h"

#include <QDir>
#include <QFileInfo>

namespace {

void requireReadableFile(const QString &file)
{
    const QFileInfo info(file);
    // Tested before the rest so that a mistyped path gets its own message; a folder fails the next
    // test.
    if (!info.exists())
        throw CommandError(QStringLiteral("the file %1 does not exist").arg(QDir::toNativeSeparators(file)));
    if (!info.isFile() || !info.isReadable())
        throw CommandError(QStringLiteral("cannot read the file %1").arg(QDir::toNativeSeparators(file)));
}

} // namespace

int backUpDataFolder(AppState &state, const QString &file, QTextStream &out, QTextStream &err)
{
    const QFileInfo target(file);
    // The path is made absolute first, so a bare file name is checked against the current
    // directory.
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        throw CommandError(
            QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder.filePath())));
    // Only a folder is refused here; a file that already exists under this name passes.
    if (target.isDir())
        throw CommandError(QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(file)));
    if (!folder.isWritable())
        throw CommandError(
            QStringLiteral("cannot write to the folder %1").arg(QDir::toNativeSeparators(folder.filePath())));
    BackupRestore backups(state);
    const BackupResult result = waitInLoop(backups.backUp(target.absoluteFilePath()));
    for (const BackupLeftOut &left : result.leftOut)
        err << "hullmark: left out " << left.path << ": " << left.reason << Qt::endl;
    out << "Backed up " << result.manifest.files.size() << " files to "
        << QDir::toNativeSeparators(target.absoluteFilePath()) << '\n';
    return result.leftOut.isEmpty() ? 0 : 1;
}

int restoreBackup(AppState &state, const QString &file, bool replace, QTextStream &out)
{
    requireReadableFile(file);
    BackupRestore backups(state);
    const RestoreOutcome outcome = waitInLoop(backups.restore(
        QFileInfo(file).absoluteFilePath(), replace ? RestoreMode::replaceAll : RestoreMode::addMissing));
    // Each mode reports its own part of the outcome: keptFolder is read only after a full
    // replacement, replaced and keptAside only after adding what is missing.
    if (replace) {
        out << "Restored " << outcome.added << " files; the previous data folder is kept beside it as "
            << outcome.keptFolder << '\n';
    } else {
        out << "Restored: " << outcome.added << " files added, " << outcome.replaced
            << " records replaced by newer, " << outcome.keptAside
            << " versions kept in the conflicts folder\n";
    }
    return 0;
}

int importInspection(AppState &state, const QString &file, QTextStream &out)
{
    requireReadableFile(file);
    // The file is read to its end before the state is touched; the contents are then moved on, so
    // received must not be used after the next statement.
    InspectionFileContents received = waitInLoop(readInspectionFileAsync(QFileInfo(file).absoluteFilePath()));
    const ReceivedInspection added
        = waitInLoop(addReceivedInspection(&state, std::move(received), ReceivedInspectionChoice::keepBoth));
    out << added.message() << '\n';
    return 0;
}
