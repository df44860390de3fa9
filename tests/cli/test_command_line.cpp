// The program's command line, run as a process without a display over a copy of a small store
// (tests/data/cli/store: two inspections of one template, i1 completed with findings and
// photos, i2 a draft, and the photos both name): each command's output and exit status, the
// wrong uses, the data-folder lock, and that reading commands leave the folder as it was.

#include "app/single_instance.h"
#include "backup/inspection_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one finished process left behind. The status is its exit code, or -1 when the process
// crashed; exit codes here are 0, 1 and 2, so -1 fails a comparison with any of them.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// A file that cannot be opened gives an empty array, the same as an empty file. The tests that
// look for a format's leading bytes therefore fail on a missing file too, without a separate check
// that it exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies the tree below one folder into another, creating the target first. It returns void
// because QVERIFY leaves the function with a plain return on failure, so the copying stops at the
// first file that cannot be copied.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // Folders are listed along with files because QFile::copy creates no folders: photos/ has to
    // exist in the target before the first photo goes into it. Hidden entries are not asked for
    // and so are not copied.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The rest of the path keeps its leading slash: with from as "a/store",
        // "a/store/photos/photo__p1.jpg" leaves "/photos/photo__p1.jpg", which is then appended to
        // the target folder. Both folders must be passed without a trailing slash.
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QVERIFY(QFile::copy(path, target));
    }
}

// Every file under the folder with its size and change time, to tell that nothing was written.
QStringList snapshot(const QString &folder)
{
    QStringList files;
    // Hidden entries are included, so a dot file left by a command shows up as a difference.
    // Folders are listed as well: creating or removing an entry changes the time of its folder,
    // which can reveal a temporary file that is already gone.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The path is taken relative to the folder. The change time in milliseconds catches a file
        // rewritten with the same size, which name and size alone would miss.
        files.append(QStringLiteral("%1 %2 %3")
                         .arg(it.filePath().mid(folder.size()))
                         .arg(it.fileInfo().size())
                         .arg(it.fileInfo().lastModified().toMSecsSinceEpoch()));
    }
    // QDirIterator promises no order, so without sorting two snapshots of an unchanged folder
    // could differ.
    files.sort();
    return files;
}

} // namespace

// Each test starts the program as a child process and judges it by exit status, both output
// streams and the files on disk. init() replaces the store before each function and each data row,
// while everything else under m_home stays until the object is destroyed; tests therefore give
// their output files and folders names of their own.
class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // Holds the stores, the outputs and the child's home, runtime, cache and configuration
    // folders. It is removed together with the test object.
    QTemporaryDir m_home;
    QString m_store; // a fresh copy of the fixture for each test

    // One runtime folder for both sides: run() hands it to the child processes and lockedFolder()
    // to the SingleInstance it creates in the test process. The two have to agree for one to
    // notice the other.
    QString runtime() const { return m_home.filePath(QStringLiteral("runtime")); }

    // Runs the program to its end and collects its result. It makes no checks itself, so a caller
    // can expect failure as well as success; it adds no data folder either, which is the job of
    // runOnStore().
    Run run(const QStringList &arguments)
    {
        QProcess process;
        // The child gets the full environment of the test with a few changes, so settings such as
        // library paths still reach it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display, and a platform that would need one: the command line must not.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Points the child's home, runtime, cache and configuration folders into the temporary
        // folder, so that the user's own settings neither influence the results nor get changed by
        // them.
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        // The leak checker's list of suppressions used would follow the program's own messages.
        const QString lsan = env.value(QStringLiteral("LSAN_OPTIONS"));
        // LSAN_OPTIONS is a list separated by colons, so options already set are kept:
        // "suppressions=a.txt" becomes "suppressions=a.txt:print_suppressions=0". The extra lines
        // would otherwise break the tests that compare the error output exactly or count its
        // lines.
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   (lsan.isEmpty() ? QString() : lsan + u':') + QStringLiteral("print_suppressions=0"));
        // Has to come before start(): a process that is already running does not see a later
        // change.
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(HULLMARK_PROGRAM), arguments);
        // QProcess reads both output channels while it waits, so a child that prints a lot does
        // not block on a full pipe. The limit is two minutes.
        if (!process.waitForFinished(120000))
            qWarning() << "the program did not finish:" << arguments;
        // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Puts the option for the current store ahead of the command, so {"list"} becomes --data-dir,
    // the store's path, list. The caller passes just the command and its own arguments.
    Run runOnStore(QStringList arguments)
    {
        return run(QStringList {QStringLiteral("--data-dir"), m_store} + arguments);
    }

private Q_SLOTS:
    // Runs once, before the first init(). The runtime folder is made accessible to its owner
    // alone, as the XDG base directory rules demand; Qt prints a warning about other permissions
    // when it looks the folder up, and that could end up in the error output under test.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(runtime()));
        QVERIFY(QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Runs before each test function and, for functions with data, before each row. Damage or
    // imports from one test therefore do not reach the next.
    void init()
    {
        m_store = m_home.filePath(
            QStringLiteral("store-%1").arg(QString::fromLatin1(QTest::currentTestFunction())));
        // The tag is null for a function without data. Row tags contain spaces, so their hash
        // stands in for them and adds only digits to the folder name.
        const char *row = QTest::currentDataTag();
        if (row)
            m_store += QStringLiteral("-%1").arg(QString::number(qHash(QByteArray(row))));
        // The target must be empty because QFile::copy refuses to overwrite an existing file,
        // which would fail the copy if the same function or row ran again in this process.
        QDir(m_store).removeRecursively();
        copyFolder(QStringLiteral(HULLMARK_TEST_DATA "/cli/store"), m_store);
    }

    // An expected text that ends in a newline stands for the whole output; any other needs only to
    // occur in it. Of these rows just "version" is compared whole, so the help texts can grow
    // without changes here.
    void usageAndVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << QStringList {QStringLiteral("--version")}
                                 << QStringLiteral("hullmark 0.1\n");
        QTest::newRow("help") << QStringList {QStringLiteral("--help")}
                              << QStringLiteral("import-inspection FILE");
        QTest::newRow("list") << QStringList {QStringLiteral("list"), QStringLiteral("--help")}
                              << QStringLiteral("Usage: hullmark list [--json]");
        QTest::newRow("export") << QStringList {QStringLiteral("export"), QStringLiteral("--help")}
                                << QStringLiteral("Usage: hullmark export (ID... | --all | --completed)");
        QTest::newRow("backup") << QStringList {QStringLiteral("backup"), QStringLiteral("--help")}
                                << QStringLiteral("Usage: hullmark backup FILE");
        QTest::newRow("restore") << QStringList {QStringLiteral("restore"), QStringLiteral("--help")}
                                 << QStringLiteral("Usage: hullmark restore --add-missing|--replace FILE");
        QTest::newRow("import") << QStringList {QStringLiteral("import-inspection"), QStringLiteral("--help")}
                                << QStringLiteral("Usage: hullmark import-inspection FILE");
        QTest::newRow("check") << QStringList {QStringLiteral("check"), QStringLiteral("--help")}
                               << QStringLiteral("Usage: hullmark check");
        // The help of a command wins over what else is wrong with its arguments.
        QTest::newRow("help over errors") << QStringList {QStringLiteral("export"), QStringLiteral("--help"),
                                                          QStringLiteral("--format"), QStringLiteral("gif")}
                                          << QStringLiteral("Usage: hullmark export");
    }
    // Asking for help or the version counts as success and answers on standard output, in contrast
    // to the usage text that follows an error.
    void usageAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const Run result = run(arguments);
        QCOMPARE(result.status, 0);
        QVERIFY2(result.out.contains(expected), qPrintable(result.out));
        // Only a text with its final newline can be the complete output, so the newline selects
        // the stricter comparison.
        if (expected.endsWith(u'\n'))
            QCOMPARE(result.out, expected);
    }

    // Status 2 stands for a command line that is wrong in itself, status 1 for a well-formed one
    // that cannot be carried out. Each export row has a single fault, so its message cannot be
    // confused with that of another check: "export --all --out x" lacks the format and nothing
    // else.
    void wrongUse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Splits at each space, so "list --all" gives two arguments. An argument that itself
        // contains a space cannot be written this way.
        const auto args = [](const char *text) { return QString::fromLatin1(text).split(u' '); };
        QTest::newRow("unknown command") << args("frobnicate") << 2 << "unknown command \"frobnicate\"";
        QTest::newRow("unknown option") << args("--verbose") << 2 << "unknown option --verbose";
        QTest::newRow("option of another command")
            << args("list --all") << 2 << "unknown option --all for list";
        QTest::newRow("list argument") << args("list extra") << 2 << "list takes no argument \"extra\"";
        QTest::newRow("flag with a value") << args("list --json=yes") << 2 << "--json takes no value";
        QTest::newRow("data dir without folder")
            << args("list --data-dir") << 2 << "--data-dir needs a folder";
        QTest::newRow("export without choice")
            << args("export --format pdf --out x") << 2 << "export needs ids, --all or --completed";
        QTest::newRow("export ids and all") << args("export i1 --all --format pdf --out x") << 2
                                            << "export takes either ids or --all or --completed";
        QTest::newRow("export without format")
            << args("export --all --out x") << 2 << "export needs --format pdf, docx or xlsx";
        QTest::newRow("export unknown format")
            << args("export --all --format gif --out x") << 2 << "unknown format \"gif\": pdf, docx or xlsx";
        QTest::newRow("export unknown scope") << args("export --all --format pdf --scope some --out x") << 2
                                              << "unknown scope \"some\": full, sections or findings";
        QTest::newRow("export without out")
            << args("export --all --format pdf") << 2 << "export needs --out DIR";
        QTest::newRow("format without value")
            << args("export --all --out x --format") << 2 << "--format needs a value";
        QTest::newRow("restore without mode")
            << args("restore b.zip") << 2 << "restore needs --add-missing or --replace";
        QTest::newRow("restore both modes") << args("restore --add-missing --replace b.zip") << 2
                                            << "--add-missing and --replace exclude each other";
        QTest::newRow("backup without file") << args("backup") << 2 << "backup needs a FILE";
        QTest::newRow("backup two files")
            << args("backup a.zip b.zip") << 2 << "backup takes one FILE, not \"b.zip\"";
        QTest::newRow("import without file")
            << args("import-inspection") << 2 << "import-inspection needs a FILE";
        // These two rows are valid commands on a folder that does not exist, once for a reading
        // and once for a writing command. Both must report the folder, and the second must not
        // leave its archive behind.
        QTest::newRow("missing data folder") << args("--data-dir /nonexistent/hullmark list") << 1
                                             << "the data folder /nonexistent/hullmark does not exist";
        QTest::newRow("missing data folder, writing")
            << args("--data-dir /nonexistent/hullmark backup /tmp/never.zip") << 1
            << "the data folder /nonexistent/hullmark does not exist";
    }
    // Uses run() and not runOnStore(), because the rows about the data folder bring their own
    // --data-dir or leave out its value.
    void wrongUse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QStringList before = snapshot(m_store);
        const Run result = run(arguments);
        QCOMPARE(result.status, status);
        // Errors go to the error stream alone, so a script that reads standard output gets nothing
        // it could take for a result.
        QCOMPARE(result.out, QString());
        // The first line names the problem; wrong usage is followed by the usage text.
        QVERIFY2(result.err.contains(QStringLiteral("hullmark: ") + message + u'\n'), qPrintable(result.err));
        // Checks both directions: the usage text has to be there for status 2 and has to be absent
        // for status 1, where the command line was right and usage would not help.
        QCOMPARE(result.err.contains(QStringLiteral("Usage: hullmark")), status == 2);
        QCOMPARE(snapshot(m_store), before);
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/never.zip")));
        // The rows pass "x" as a relative output folder. The child inherits the working directory
        // of the test, so a folder made by mistake would appear here.
        QVERIFY(!QFile::exists(QStringLiteral("x")));
    }

    // The text form has one line per inspection with tabs between id, vessel, date, template,
    // status and answered/total. The fixture's names contain "Ö", "&" and "<", so the comparison
    // also shows that text comes out as UTF-8 and without escaping.
    void list()
    {
        const QStringList before = snapshot(m_store);
        const Run text = runOnStore({QStringLiteral("list")});
        QCOMPARE(text.status, 0);
        // Most recently changed first.
        QCOMPARE(text.out,
                 QStringLiteral("i2\tSecond\t2026-04-10\tHull & Deck <Form>\tdraft\t1/4\n"
                                "i1\tMV Ösel\t2026-03-05\tHull & Deck <Form>\tcompleted\t3/4\n"));

        const Run json = runOnStore({QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(json.status, 0);
        QJsonParseError error;
        // array() gives an empty array when the document is not one, so output of another shape
        // fails at the size check below.
        const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(rows.size(), 2);
        // The second row, since i2 was changed more recently: this is i1, the completed
        // inspection.
        const QJsonObject first = rows.at(1).toObject();
        // QJsonObject returns its keys sorted, so the expected names are in alphabetical order.
        // Comparing the whole list makes an added key fail as well as a missing one.
        QCOMPARE(first.keys(),
                 (QStringList {QStringLiteral("answered"), QStringLiteral("date"), QStringLiteral("id"),
                               QStringLiteral("status"), QStringLiteral("template"), QStringLiteral("total"),
                               QStringLiteral("vessel")}));
        QCOMPARE(first.value(QStringLiteral("id")).toString(), QStringLiteral("i1"));
        QCOMPARE(first.value(QStringLiteral("vessel")).toString(), QStringLiteral("MV Ösel"));
        QCOMPARE(first.value(QStringLiteral("status")).toString(), QStringLiteral("completed"));
        QCOMPARE(first.value(QStringLiteral("answered")).toInt(), 3);
        QCOMPARE(first.value(QStringLiteral("total")).toInt(), 4);
        QCOMPARE(snapshot(m_store), before);
    }

    // The arguments are what stands between "export" and "--out". File names must be listed in
    // name order, as the folder listing is sorted that way. The magic is how each file has to
    // begin: "%PDF" for PDF, "PK" for docx and xlsx, which are both ZIP archives.
    void exportReports_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QByteArray>("magic");
        const auto args = [](const char *text) { return QString::fromLatin1(text).split(u' '); };
        // Both inspections are exported, the draft included. The "Ö" of "MV Ösel" is dropped from
        // the file name, which gives "MV sel".
        QTest::newRow("all pdf")
            << args("--all --format pdf")
            << QStringList {QStringLiteral("Hullmark Report 17.1 - MV sel - 2026-03-05.pdf"),
                            QStringLiteral("Hullmark Report 17.1 - Second - 2026-04-10.pdf")}
            << QByteArray("%PDF");
        // --completed selects by status, so the draft i2 yields no file.
        QTest::newRow("completed docx")
            << args("--completed --format docx --scope sections")
            << QStringList {QStringLiteral("Hullmark Report 17.1 - MV sel - 2026-03-05.docx")}
            << QByteArray("PK");
        // Naming an id exports a draft too. The findings scope changes the number in the report's
        // name from 17.1 to 17.2.
        QTest::newRow("findings of one")
            << args("i2 --format pdf --scope findings")
            << QStringList {QStringLiteral("Hullmark Report 17.2 - Second - 2026-04-10.pdf")}
            << QByteArray("%PDF");
        // Spreadsheets follow another naming pattern: vessel and date, then "findings", without a
        // report number.
        QTest::newRow("spreadsheets") << args("i1 i2 --format xlsx")
                                      << QStringList {QStringLiteral("MV sel 2026-03-05 findings.xlsx"),
                                                      QStringLiteral("Second 2026-04-10 findings.xlsx")}
                                      << QByteArray("PK");
    }
    void exportReports()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QFETCH(QByteArray, magic);
        const QStringList before = snapshot(m_store);
        // A folder for each row, so the listing below holds the files of this run only. It is not
        // created here: the command has to do that.
        const QString out
            = m_home.filePath(QStringLiteral("out-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        const Run result = runOnStore(QStringList {QStringLiteral("export")} + arguments
                                      + QStringList {QStringLiteral("--out"), out});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QString());
        // Compares the complete listing, so a surplus file fails the test just as a missing one
        // does.
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), files);
        for (const QString &file : files) {
            QVERIFY(readAll(QDir(out).filePath(file)).startsWith(magic));
            // One line of progress per file.
            QVERIFY2(result.err.contains(QStringLiteral("] %1\n").arg(QDir(out).filePath(file))),
                     qPrintable(result.err));
        }
        // Two files must give exactly two line ends, so together with the check in the loop there
        // is no room for a warning or other extra line.
        QCOMPARE(result.err.count(u'\n'), files.size());
        QCOMPARE(snapshot(m_store), before);
    }

    // Reports of one name are all kept; an unknown id, or a folder that cannot be written,
    // stops the export before anything is written.
    void exportNamesAndRefusals()
    {
        const QString out = m_home.filePath(QStringLiteral("out-twice"));
        // The id comes first and --all last, with other options in between, so the conflict has to
        // be found whatever the order. It is wrong use, hence status 2.
        const Run twice
            = runOnStore({QStringLiteral("export"), QStringLiteral("i1"), QStringLiteral("--format"),
                          QStringLiteral("pdf"), QStringLiteral("--scope"), QStringLiteral("findings"),
                          QStringLiteral("--out"), out, QStringLiteral("--all")});
        QCOMPARE(twice.status, 2);
        QCOMPARE(runOnStore({QStringLiteral("export"), QStringLiteral("--all"), QStringLiteral("--format"),
                             QStringLiteral("xlsx"), QStringLiteral("--out"), out})
                     .status,
                 0);
        // The same export again into the same folder. Two runs of two spreadsheets must leave 2
        // files; numbered copies would make it 4.
        QCOMPARE(runOnStore({QStringLiteral("export"), QStringLiteral("--all"), QStringLiteral("--format"),
                             QStringLiteral("xlsx"), QStringLiteral("--out"), out})
                     .status,
                 0);
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2); // written again in place

        const QString refused = m_home.filePath(QStringLiteral("out-refused"));
        // i1 exists and "nope" does not. The ids have to be checked before the output folder is
        // created, since the folder must still be missing afterwards.
        const Run unknown = runOnStore({QStringLiteral("export"), QStringLiteral("i1"),
                                        QStringLiteral("nope"), QStringLiteral("--format"),
                                        QStringLiteral("pdf"), QStringLiteral("--out"), refused});
        QCOMPARE(unknown.status, 1);
        QCOMPARE(unknown.err,
                 QStringLiteral("hullmark: no inspection with the id nope in %1\n").arg(m_store));
        QVERIFY(!QFileInfo::exists(refused));

        const QString file = m_home.filePath(QStringLiteral("a-file"));
        // Leaves an empty file at the path: the temporary QFile closes it at the end of the
        // statement. The export then finds a file where it needs a folder.
        QFile(file).open(QIODevice::WriteOnly);
        const Run notFolder
            = runOnStore({QStringLiteral("export"), QStringLiteral("--all"), QStringLiteral("--format"),
                          QStringLiteral("pdf"), QStringLiteral("--out"), file});
        QCOMPARE(notFolder.status, 1);
        QCOMPARE(notFolder.err, QStringLiteral("hullmark: the output folder %1 is no folder\n").arg(file));

        // The owner may list and enter this folder but not create files in it.
        const QString readOnly = m_home.filePath(QStringLiteral("out-read-only"));
        QDir().mkpath(readOnly);
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        // Permission bits do not stop root, so the refusal cannot be provoked there. QSKIP leaves
        // the function, which is why this case stands last: checks placed after it would be
        // skipped as well.
        if (QFileInfo(readOnly).isWritable())
            QSKIP("running as a user who writes into any folder");
        const Run cannot
            = runOnStore({QStringLiteral("export"), QStringLiteral("--all"), QStringLiteral("--format"),
                          QStringLiteral("pdf"), QStringLiteral("--out"), readOnly});
        QCOMPARE(cannot.status, 1);
        QCOMPARE(cannot.err,
                 QStringLiteral("hullmark: cannot write to the output folder %1\n").arg(readOnly));
    }

    // The damage names what check() does to the store, empty meaning nothing. The line is how the
    // output must begin; the one for the unreadable file stops after the colon, leaving the reason
    // that follows open.
    void check_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("line");
        QTest::newRow("all well") << QString()
                                  << QStringLiteral("All is well: 2 inspections, 1 templates, 6 photos.\n");
        QTest::newRow("unreadable") << QStringLiteral("unreadable")
                                    << QStringLiteral("unreadable: inspection__broken.json: ");
        QTest::newRow("unnamed photo") << QStringLiteral("stray photo")
                                       << QStringLiteral("photo no record names: photos/photo__stray.jpg\n");
        QTest::newRow("missing photo")
            << QStringLiteral("missing photo")
            << QStringLiteral("photo missing: photos/photo__p5.jpg, named by inspection__i2.json\n");
        QTest::newRow("copy") << QStringLiteral("copy")
                              << QStringLiteral("copy found: inspection__i1 - Copy.json\n");
    }
    // Each kind of damage adds one problem to an otherwise sound store, so the report can be
    // checked for its first line and its count.
    void check()
    {
        QFETCH(QString, damage);
        QFETCH(QString, line);
        if (damage == QLatin1String("unreadable")) {
            QFile file(QDir(m_store).filePath(QStringLiteral("inspection__broken.json")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // JSON cut off after the first member: the file is there and has content but cannot be
            // parsed.
            file.write("{\"id\": \"broken\", ");
        } else if (damage == QLatin1String("stray photo")) {
            QVERIFY(QFile::copy(QDir(m_store).filePath(QStringLiteral("photos/photo__p1.jpg")),
                                QDir(m_store).filePath(QStringLiteral("photos/photo__stray.jpg"))));
        } else if (damage == QLatin1String("missing photo")) {
            QVERIFY(QFile::remove(QDir(m_store).filePath(QStringLiteral("photos/photo__p5.jpg"))));
        } else if (damage == QLatin1String("copy")) {
            QVERIFY(QFile::copy(QDir(m_store).filePath(QStringLiteral("inspection__i1.json")),
                                QDir(m_store).filePath(QStringLiteral("inspection__i1 - Copy.json"))));
        }
        // Taken after the damage, so that the comparison at the end covers only what the command
        // does: it reports problems and leaves them as they are.
        const QStringList before = snapshot(m_store);
        const Run result = runOnStore({QStringLiteral("check")});
        QCOMPARE(result.status, damage.isEmpty() ? 0 : 1);
        QVERIFY2(result.out.startsWith(line), qPrintable(result.out));
        // The count has to be one, so a single damage must not be reported a second time under
        // another heading.
        if (!damage.isEmpty())
            QVERIFY(result.out.endsWith(QStringLiteral("1 problem found.\n")));
        QCOMPARE(snapshot(m_store), before);
    }

    // A backup restored into an empty folder, added to and replacing; an inspection file taken
    // in beside the inspection of its id.
    void backupRestoreImport()
    {
        // The archive lies beside the store and not in it, so it does not become part of the data
        // folder.
        const QString archive = m_home.filePath(QStringLiteral("backup.zip"));
        const Run backup = runOnStore({QStringLiteral("backup"), archive});
        QCOMPARE(backup.status, 0);
        QVERIFY2(backup.out.startsWith(QStringLiteral("Backed up ")), qPrintable(backup.out));
        QVERIFY(readAll(archive).startsWith("PK"));

        const QString other = m_home.filePath(QStringLiteral("restored"));
        QDir(other).removeRecursively();
        QVERIFY(QDir().mkpath(other));
        // Gives the list output of any folder. Two stores with equal output agree in ids, vessels,
        // dates, templates, status, progress and order.
        const auto listOf = [&](const QString &folder) {
            return run({QStringLiteral("--data-dir"), folder, QStringLiteral("list")}).out;
        };
        // In an empty folder everything is missing, so adding what is missing has to bring back
        // the whole store.
        const Run added = run({QStringLiteral("--data-dir"), other, QStringLiteral("restore"),
                               QStringLiteral("--add-missing"), archive});
        QCOMPARE(added.status, 0);
        QVERIFY2(added.out.startsWith(QStringLiteral("Restored: ")), qPrintable(added.out));
        QCOMPARE(listOf(other), listOf(m_store));
        // The folder now holds the same inspections as the archive. Replacing must leave the list
        // as it was and not double the entries, and the output must mention
        // "hullmark-before-restore-".
        const Run replaced = run({QStringLiteral("--data-dir"), other, QStringLiteral("restore"),
                                  QStringLiteral("--replace"), archive});
        QCOMPARE(replaced.status, 0);
        QVERIFY2(replaced.out.contains(QStringLiteral("hullmark-before-restore-")), qPrintable(replaced.out));
        QCOMPARE(listOf(other), listOf(m_store));
        // The list says nothing about photos; check would report one that a record names but the
        // restore did not bring.
        QCOMPARE(run({QStringLiteral("--data-dir"), other, QStringLiteral("check")}).status, 0);

        // Run on m_store itself: if a restore with --replace emptied the folder before finding
        // that the archive is missing, the import below would no longer end with three
        // inspections.
        const Run notThere = runOnStore({QStringLiteral("restore"), QStringLiteral("--replace"),
                                         m_home.filePath(QStringLiteral("none.zip"))});
        QCOMPARE(notThere.status, 1);
        QVERIFY2(notThere.err.startsWith(QStringLiteral("hullmark: the file ")), qPrintable(notThere.err));

        const QString sent = m_home.filePath(QStringLiteral("sent.hullmark"));
        // The photos sent along with i1. p5 is left out because it belongs to i2, as the "missing
        // photo" row of check_data() shows.
        const QStringList photoIds {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3"),
                                    QStringLiteral("p4"),
                                    QStringLiteral("0b7e1f2a-1111-4111-8111-000000000002")};
        // A lambda cannot capture a member by value under its name, so a local copy is made for
        // the callback below.
        const QString store = m_store;
        writeInspectionFile(sent, readAll(QDir(m_store).filePath(QStringLiteral("inspection__i1.json"))),
                            photoIds, [store](const QString &id) -> std::optional<QByteArray> {
                                // The callback supplies the bytes for one id: "p1" is read from
                                // photos/photo__p1.jpg in the store.
                                return readAll(
                                    QDir(store).filePath(QStringLiteral("photos/photo__%1.jpg").arg(id)));
                            });
        // Imported into the store that already has i1, so the existing inspection must be kept and
        // the new one added beside it.
        const Run imported = runOnStore({QStringLiteral("import-inspection"), sent});
        QCOMPARE(imported.status, 0);
        QCOMPARE(imported.out, QStringLiteral("Added the inspection of MV Ösel as a separate inspection.\n"));
        // The output ends with a newline, and splitting would give an empty last piece; without it
        // the two original inspections and the added one make 3 lines.
        const QStringList lines = listOf(m_store).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // The tabs on both sides tie the match to a complete column, so a longer name that merely
        // contains this one does not count.
        QCOMPARE(lines.filter(QStringLiteral("\tMV Ösel\t")).size(), 2);
        // Also shows that the added inspection has its photos and is not reported as a stray copy
        // of i1.
        QCOMPARE(runOnStore({QStringLiteral("check")}).status, 0);
    }

    // While a window holds the data folder, the commands that write refuse and write nothing;
    // those that read go on.
    void lockedFolder()
    {
        // Stands in for an open window from within the test process. The object lives to the end
        // of the function, so the folder stays claimed while all the commands below run.
        SingleInstance window(m_store, runtime());
        QCOMPARE(window.claim(), SingleInstance::Claim::first);
        // Taken after the claim, so that anything the claim itself puts into the folder is in both
        // snapshots.
        const QStringList before = snapshot(m_store);
        const QString archive = m_home.filePath(QStringLiteral("locked.zip"));
        const Run backup = runOnStore({QStringLiteral("backup"), archive});
        QCOMPARE(backup.status, 1);
        QCOMPARE(backup.err,
                 QStringLiteral("hullmark: Hullmark is open with the data folder %1: close it first\n")
                     .arg(m_store));
        QVERIFY(!QFile::exists(archive));
        QCOMPARE(runOnStore({QStringLiteral("import-inspection"), archive}).status, 1);
        // Reading commands succeed although the folder is held by another process.
        QCOMPARE(runOnStore({QStringLiteral("list")}).status, 0);
        QCOMPARE(runOnStore({QStringLiteral("check")}).status, 0);
        QCOMPARE(snapshot(m_store), before);
    }
};

// Creates a QCoreApplication and no GUI application, so the test itself runs without a display as
// well. The .moc include after it is needed because a class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
