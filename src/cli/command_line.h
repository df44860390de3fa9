#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the program was asked to do by its arguments: open the window, or run one command
// without it. Parsing reads the arguments only; nothing is opened or checked on disk.
struct Invocation
{
    enum class Command {
        window,
        version,
        help,
        list,
        exportReports,
        backup,
        restore,
        importInspection,
        check
    };
    enum class Selection { ids, all, completed };

    Command command = Command::window;
    bool commandHelp = false; // "--help" after a command: its own usage, nothing else
    QString dataDir; // empty: the default data folder
    QString openFile; // window: an inspection file ("*.hullmark") to take in once it shows

    bool json = false; // list
    Selection selection = Selection::ids; // export
    QStringList ids;
    QString format; // "pdf", "docx" or "xlsx"
    QString scope = QStringLiteral("full"); // "full", "sections" or "findings"
    QString outDir;
    QString file; // backup, restore, import-inspection
    bool replace = false; // restore: --replace rather than --add-missing
};

// A wrong use of the arguments: the one-line message naming the problem and the usage text of
// the command it concerns (the program's when none).
struct UsageError
{
    QString message;
    QString usage;
};

struct ParsedCommandLine
{
    std::optional<Invocation> invocation; // none on a usage error
    UsageError error;
};

// The arguments after the program's name.
ParsedCommandLine parseCommandLine(const QStringList &arguments);

// The program's usage text: every command and the common options.
QString programUsage();
// The usage text of one command; the program's for window, version and help.
QString commandUsage(Invocation::Command command);
