/*
 * Carries out a parsed command line up to its exit status. Usage errors, help and version are
 * answered first and need neither an application object nor the data folder. The other commands
 * run with a QGuiApplication and split in two: the writing ones take the folder's lock and load
 * the application state, the reading ones open the folder through the store without the lock.
 * Failures thrown on either side become a message and status 1 in runCommandLine.
 */
#include "cli/command_runner.h"

#include "app/single_instance.h"
#include "app_version.h"
#include "cli/command_error.h"
#include "cli/command_line.h"
#include "cli/data_folder.h"
#include "cli/export_command.h"
#include "cli/folder_check.h"
#include "cli/list_command.h"
#include "cli/transfer_commands.h"
#include "cli/wait_in_loop.h"
#include "state/app_state.h"
#include "state/error_text.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

using Command = Invocation::Command;

// backup counts as well, though its result goes to a file of its own: backUpDataFolder works on
// the loaded AppState, which runWriting sets up under the lock.
bool writes(Command command)
{
    return command == Command::backup || command == Command::restore || command == Command::importInspection;
}

// The commands that change the data folder hold its lock, as the window does, and load the
// state the window's pages work on.
int runWriting(const Invocation &invocation, const QString &dataFolder, QTextStream &out, QTextStream &err)
{
    DataFolder::requireExisting(dataFolder);
    SingleInstance instance(dataFolder);
    if (!instance.holdWithoutWindow())
        throw CommandError(QStringLiteral("Hullmark is open with the data folder %1: close it first")
                               .arg(QDir::toNativeSeparators(dataFolder)));
    // The repository is built on the storage and the state on the repository; destruction runs in
    // reverse, with the lock object last.
    IoStorage storage(dataFolder);
    Repository repository(storage);
    AppState state(repository);
    // The load has to finish first: readOnly() is asked on the loaded state, before a command
    // works on it.
    waitInLoop(state.load());
    if (state.readOnly())
        throw CommandError(QStringLiteral("the data folder %1 takes no changes: %2")
                               .arg(QDir::toNativeSeparators(dataFolder), state.readOnlyReason()));
    int status = 1;
    switch (invocation.command) {
    case Command::backup:
        status = backUpDataFolder(state, invocation.file, out, err);
        break;
    case Command::restore:
        status = restoreBackup(state, invocation.file, invocation.replace, out);
        break;
    case Command::importInspection:
        status = importInspection(state, invocation.file, out);
        break;
    default:
        break;
    }
    // Whatever the state still writes reaches the disk before the lock goes.
    waitInLoop(state.flushTemplates());
    waitInLoop(state.flushInspections());
    return status;
}

// Does not ask for the lock, so an open window does not stop these commands. DataFolder itself
// throws when the folder is missing.
int runReading(const Invocation &invocation, const QString &dataFolder, QTextStream &out, QTextStream &err)
{
    DataFolder folder(dataFolder);
    switch (invocation.command) {
    case Command::list:
        return listInspections(folder, invocation.json, out);
    case Command::exportReports:
        return exportReports(folder, invocation, err);
    case Command::check: {
        const FolderCheck check = FolderCheck::run(folder.repository());
        check.print(out, folder.storage());
        return check.allWell() ? 0 : 1;
    }
    default:
        return 1;
    }
}

} // namespace

int runCommandLine(int &argc, char **argv, const ParsedCommandLine &parsed)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parsed.invocation) {
        err << "hullmark: " << parsed.error.message << "\n\n" << parsed.error.usage;
        return 2;
    }
    const Invocation &invocation = *parsed.invocation;
    if (invocation.command == Command::help) {
        out << programUsage();
        return 0;
    }
    if (invocation.commandHelp) {
        out << commandUsage(invocation.command);
        return 0;
    }
    if (invocation.command == Command::version) {
        out << "hullmark " << appversion::version << '\n';
        return 0;
    }

    // No display is needed: the reports' fonts and pictures only need the platform's font
    // database, which the offscreen platform has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes after qputenv, as the constructor reads the variable to choose the platform. It also
    // keeps a reference to argc, which is why runCommandLine takes argc by reference.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Hullmark"));
    QGuiApplication::setApplicationVersion(appversion::version);
    try {
        const QString dataFolder = DataFolder::pathOf(invocation.dataDir);
        const int status = writes(invocation.command) ? runWriting(invocation, dataFolder, out, err)
                                                      : runReading(invocation, dataFolder, out, err);
        out.flush();
        return status;
    } catch (const CommandError &error) {
        // out is buffered, so it is emptied first; otherwise the message could appear ahead of
        // results printed before it.
        out.flush();
        err << "hullmark: " << error.message() << Qt::endl;
    } catch (...) {
        out.flush();
        err << "hullmark: " << errorText(std::current_exception()) << Qt::endl;
    }
    return 1;
}
