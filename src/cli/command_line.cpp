/*
 * Turns the program's arguments into an Invocation, or into a one-line message with the fitting
 * usage text. A reader first splits the arguments into items, then parseCommandLine walks them
 * once: what comes before the command's name is judged as the program's own, what follows it as
 * that command's options and positional arguments. Rules that need the whole line, such as a
 * required option or the number of files, are checked after the walk. The table of command names
 * serves both the lookup of a typed word and the wording of messages.
 */
#include "cli/command_line.h"

#include <QHash>

namespace {

using Command = Invocation::Command;

struct CommandName
{
    Command command;
    QString name;
};

const QList<CommandName> &commandNames()
{
    // Built on the first call and kept from then on, so the iterators parseCommandLine takes from
    // separate calls belong to one list. A command without an entry here cannot be typed.
    static const QList<CommandName> names = {
        {Command::list, QStringLiteral("list")},
        {Command::exportReports, QStringLiteral("export")},
        {Command::backup, QStringLiteral("backup")},
        {Command::restore, QStringLiteral("restore")},
        {Command::importInspection, QStringLiteral("import-inspection")},
        {Command::check, QStringLiteral("check")},
    };
    return names;
}

QString nameOf(Command command)
{
    for (const CommandName &entry : commandNames()) {
        if (entry.command == command)
            return entry.name;
    }
    return {};
}

const QString commonOptions
    = QStringLiteral("Options for every command:\n"
                     "  --data-dir DIR   use DIR as the data folder instead of ~/Documents/hullmark\n"
                     "  --help           show the usage of the command\n");

// Reads the arguments one after another; "--name=value" counts as "--name value".
class Reader
{
public:
    explicit Reader(const QStringList &arguments)
    {
        for (const QString &argument : arguments) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            // Cuts at the first "=", so a value may hold more of them: for "--out=a=b" equals is
            // 5, giving "--out" and "a=b". The test for more than 2 leaves "--=x" whole, as there
            // is no name between the dashes and the sign. Single-dash arguments are not split
            // either.
            if (argument.startsWith(QLatin1String("--")) && equals > 2) {
                m_items.append({argument.left(equals), false});
                m_items.append({argument.mid(equals + 1), true});
            } else {
                m_items.append({argument, false});
            }
        }
    }

    bool atEnd() const { return m_next >= m_items.size(); }
    // The next argument; isValue tells that it came after "=" and is never an option.
    QString take(bool *isValue = nullptr)
    {
        const Item &item = m_items.at(m_next++);
        if (isValue)
            *isValue = item.value;
        return item.text;
    }
    // The value of the option just taken; none when the arguments end.
    std::optional<QString> value()
    {
        // Takes the next item whichever way it was written, so "--format pdf" and "--format=pdf"
        // read alike. "--format=" gives an empty string rather than none, which the callers refuse
        // as well.
        if (atEnd())
            return std::nullopt;
        return take();
    }

private:
    struct Item
    {
        QString text;
        // Set for the part after "="; the parser uses it to spot a value given to an option that
        // takes none.
        bool value = false;
    };
    QList<Item> m_items;
    qsizetype m_next = 0;
};

// Leaves the invocation empty, which is how the caller tells a usage error. Command::help as the
// command brings the program's usage, for errors met before a command is known.
ParsedCommandLine failure(const QString &message, Command command)
{
    return {std::nullopt, {message, commandUsage(command)}};
}

// The comparison is case-sensitive: "PDF" does not pass for "pdf".
bool isOneOf(const QString &value, const QStringList &allowed)
{
    return allowed.contains(value);
}

} // namespace

QString programUsage()
{
    return QStringLiteral("Usage: hullmark [--data-dir DIR] [COMMAND [OPTIONS] | FILE.hullmark]\n"
                          "\n"
                          "Without a command, Hullmark opens its window, and takes in the inspection\n"
                          "file FILE.hullmark when one is given.\n"
                          "\n"
                          "Commands:\n"
                          "  list [--json]\n"
                          "      the inspections: id, vessel, date, template, status, answered/total\n"
                          "  export (ID... | --all | --completed) --format pdf|docx|xlsx\n"
                          "         [--scope full|sections|findings] --out DIR\n"
                          "      the reports of the inspections, named as the window names them\n"
                          "  backup FILE\n"
                          "      a backup of the whole data folder in one file\n"
                          "  restore --add-missing|--replace FILE\n"
                          "      brings a backup back into the data folder\n"
                          "  import-inspection FILE\n"
                          "      adds the inspection of a .hullmark file\n"
                          "  check\n"
                          "      reads the whole data folder and reports what is wrong\n"
                          "\n")
        + commonOptions
        + QStringLiteral("  --version        show the version\n"
                         "\n"
                         "Exit status: 0 done, 1 failed, 2 wrong usage.\n");
}

QString commandUsage(Command command)
{
    QString text;
    switch (command) {
    case Command::window:
    case Command::version:
    case Command::help:
        // Returned at once because the program's usage already holds the common options, which the
        // end of this function adds to the other texts.
        return programUsage();
    case Command::list:
        text = QStringLiteral("Usage: hullmark list [--json]\n\n"
                              "Lists the inspections, most recently changed first: id, vessel, date,\n"
                              "template, status and answered/total topics, one a line separated by tabs.\n"
                              "  --json   one JSON array instead\n");
        break;
    case Command::exportReports:
        text = QStringLiteral(
            "Usage: hullmark export (ID... | --all | --completed) --format pdf|docx|xlsx\n"
            "                       [--scope full|sections|findings] --out DIR\n\n"
            "Writes the report of each inspection into DIR under the name the window gives it,\n"
            "one line on stderr per file. xlsx writes the findings spreadsheet.\n"
            "  --all         every inspection\n"
            "  --completed   the completed inspections\n"
            "  --format      pdf, docx or xlsx\n"
            "  --scope       full (the default), sections or findings; for pdf and docx\n"
            "  --out DIR     the folder to write the files to, made when missing\n");
        break;
    case Command::backup:
        text = QStringLiteral("Usage: hullmark backup FILE\n\n"
                              "Writes a backup of the whole data folder to FILE.\n");
        break;
    case Command::restore:
        text = QStringLiteral(
            "Usage: hullmark restore --add-missing|--replace FILE\n\n"
            "Brings the backup in FILE back into the data folder.\n"
            "  --add-missing   adds what the folder lacks; of a record in both the newer stays,\n"
            "                  the other goes into \"conflicts\"\n"
            "  --replace       the data folder moves aside whole and the backup takes its place\n");
        break;
    case Command::importInspection:
        text = QStringLiteral("Usage: hullmark import-inspection FILE\n\n"
                              "Adds the inspection of a .hullmark file with its photos. When the data\n"
                              "folder holds an inspection of the same id, both are kept.\n");
        break;
    case Command::check:
        text = QStringLiteral("Usage: hullmark check\n\n"
                              "Reads the whole data folder and reports unreadable files, photos that no\n"
                              "record names, photos that a record names but are missing, and copies of\n"
                              "records. Exit status 0 when all is well, 1 otherwise.\n");
        break;
    }
    return text + QLatin1Char('\n') + commonOptions;
}

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    Invocation invocation;
    std::optional<Command> command;
    bool programHelp = false;
    bool version = false;
    bool optionsEnded = false; // after "--" every argument is a positional one
    // Three states: neither option seen, --add-missing (false) or --replace (true). It lets the
    // check after the walk tell a missing choice from a made one, which Invocation::replace
    // cannot.
    std::optional<bool> restoreReplace;
    QStringList positional;
    QString lastOption; // the option a value after "=" belongs to
    Reader reader(arguments);
    while (!reader.atEnd()) {
        bool isValue = false;
        const QString argument = reader.take(&isValue);
        const Command current = command.value_or(Command::help);
        // An option that takes a value consumes it through reader.value(), so that value does not
        // turn up here. "--json=1" sets json first, then fails on "1" with "--json takes no
        // value".
        if (isValue)
            return failure(QStringLiteral("%1 takes no value").arg(lastOption), current);
        // A lone "-" is positional, and after "--" a leading dash no longer makes an option: with
        // "backup -- -old" the file is "-old".
        const bool option = !optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1;
        if (!option) {
            // Once a command is set, even a word that names a command is positional: "backup list"
            // writes to a file named list.
            if (command) {
                positional.append(argument);
                continue;
            }
            // The menu entry passes an inspection file opened from the file manager.
            if (argument.endsWith(QStringLiteral(".hullmark"), Qt::CaseInsensitive)
                && invocation.openFile.isEmpty()) {
                // Only the first such file is taken; with openFile filled, a second one goes on to
                // the command lookup and fails there as an unknown command.
                invocation.openFile = argument;
                continue;
            }
            const auto found = std::find_if(commandNames().cbegin(), commandNames().cend(),
                                            [&](const CommandName &entry) { return entry.name == argument; });
            if (found == commandNames().cend())
                return failure(QStringLiteral("unknown command \"%1\"").arg(argument), Command::help);
            command = found->command;
            continue;
        }
        // Kept before any branch can continue, since a value after "=" is the next item and its
        // message needs this name.
        lastOption = argument;
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Handled ahead of the test for a command, so --data-dir is accepted on both sides of the
        // command's name; the last one given wins.
        if (argument == QLatin1String("--data-dir")) {
            const std::optional<QString> folder = reader.value();
            if (!folder || folder->isEmpty())
                return failure(QStringLiteral("--data-dir needs a folder"), current);
            invocation.dataDir = *folder;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            if (command)
                invocation.commandHelp = true;
            else
                programHelp = true;
            continue;
        }
        // A command's own options have to follow its name: "--json list" ends here as an unknown
        // option.
        if (!command) {
            if (argument == QLatin1String("--version")) {
                version = true;
                continue;
            }
            return failure(QStringLiteral("unknown option %1").arg(argument), Command::help);
        }
        // Stores the option's value in target, or returns the usage error to hand on; an empty
        // value counts as missing, and target then keeps what it had. A repeated option
        // overwrites: "--format pdf --format docx" leaves docx.
        const auto valueOf = [&](QString &target) -> std::optional<ParsedCommandLine> {
            const std::optional<QString> value = reader.value();
            if (!value || value->isEmpty())
                return failure(QStringLiteral("%1 needs a value").arg(argument), *command);
            target = *value;
            return std::nullopt;
        };
        std::optional<ParsedCommandLine> problem;
        // Each option is tied to its command, so "list --all" reaches the last branch and is
        // refused. Of --all and --completed the later one wins.
        if (*command == Command::list && argument == QLatin1String("--json")) {
            invocation.json = true;
        } else if (*command == Command::exportReports && argument == QLatin1String("--all")) {
            invocation.selection = Invocation::Selection::all;
        } else if (*command == Command::exportReports && argument == QLatin1String("--completed")) {
            invocation.selection = Invocation::Selection::completed;
        } else if (*command == Command::exportReports && argument == QLatin1String("--format")) {
            problem = valueOf(invocation.format);
        } else if (*command == Command::exportReports && argument == QLatin1String("--scope")) {
            problem = valueOf(invocation.scope);
        } else if (*command == Command::exportReports && argument == QLatin1String("--out")) {
            problem = valueOf(invocation.outDir);
        } else if (*command == Command::restore
                   && (argument == QLatin1String("--add-missing")
                       || argument == QLatin1String("--replace"))) {
            const bool replace = argument == QLatin1String("--replace");
            if (restoreReplace && *restoreReplace != replace)
                return failure(QStringLiteral("--add-missing and --replace exclude each other"), *command);
            restoreReplace = replace;
        } else {
            // Both texts go in with one arg() call, which fills the places in a single pass, so a
            // "%2" inside the user's argument is left as it is.
            return failure(QStringLiteral("unknown option %1 for %2").arg(argument, nameOf(*command)),
                           *command);
        }
        if (problem)
            return *problem;
    }

    // With no command, --help wins over --version, and with neither of them the window is meant.
    if (!command) {
        invocation.command = programHelp ? Command::help : version ? Command::version : Command::window;
        return {invocation, {}};
    }
    invocation.command = *command;
    // Comes before the checks below, so "export --help" works without ids, format or folder.
    // Errors met during the walk have already returned by now.
    if (invocation.commandHelp)
        return {invocation, {}};

    const QString name = nameOf(*command);
    const auto tooMany = [&] {
        return failure(QStringLiteral("%1 takes no argument \"%2\"").arg(name, positional.first()), *command);
    };
    switch (*command) {
    case Command::list:
    case Command::check:
        if (!positional.isEmpty())
            return tooMany();
        break;
    case Command::exportReports:
        if (invocation.selection != Invocation::Selection::ids && !positional.isEmpty())
            return failure(QStringLiteral("export takes either ids or --all or --completed"), *command);
        if (invocation.selection == Invocation::Selection::ids && positional.isEmpty())
            return failure(QStringLiteral("export needs ids, --all or --completed"), *command);
        invocation.ids = positional;
        // The first of equal ids keeps its place: 7, 3, 7 becomes 7, 3.
        invocation.ids.removeDuplicates(); // one report each
        if (invocation.format.isEmpty())
            return failure(QStringLiteral("export needs --format pdf, docx or xlsx"), *command);
        if (!isOneOf(invocation.format,
                     {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("xlsx")}))
            return failure(QStringLiteral("unknown format \"%1\": pdf, docx or xlsx").arg(invocation.format),
                           *command);
        // No test for an empty scope is needed: it starts as "full" and valueOf refuses an empty
        // one. It is checked for xlsx too.
        if (!isOneOf(invocation.scope,
                     {QStringLiteral("full"), QStringLiteral("sections"), QStringLiteral("findings")}))
            return failure(
                QStringLiteral("unknown scope \"%1\": full, sections or findings").arg(invocation.scope),
                *command);
        if (invocation.outDir.isEmpty())
            return failure(QStringLiteral("export needs --out DIR"), *command);
        break;
    case Command::restore:
        if (!restoreReplace)
            return failure(QStringLiteral("restore needs --add-missing or --replace"), *command);
        invocation.replace = *restoreReplace;
        [[fallthrough]];
    case Command::backup:
    case Command::importInspection:
        // Shared by the three commands that take exactly one FILE; restore falls in here after its
        // own check.
        if (positional.isEmpty())
            return failure(QStringLiteral("%1 needs a FILE").arg(name), *command);
        if (positional.size() > 1)
            return failure(QStringLiteral("%1 takes one FILE, not \"%2\"").arg(name, positional.at(1)),
                           *command);
        invocation.file = positional.first();
        break;
    case Command::window:
    case Command::version:
    case Command::help:
        break;
    }
    return {invocation, {}};
}
