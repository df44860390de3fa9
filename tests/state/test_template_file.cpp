// Template files: reading one for import within the size limit, with the messages the user
// sees, and the file name an export offers.

#include "core/template_limits.h"
#include "state/template_file.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Exercises reading a template file, both directly and in a thread pool, and building the file
// name for an export. Qt Test pairs a slot with the one of the same name plus "_data" and runs it
// again for each row of that table. Rows share nothing, as a run that needs a file makes its own
// temporary folder.
class TestTemplateFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void readInPoolGivesTheSameFailure();
    void exportFileName_data();
    void exportFileName();
};

void TestTemplateFile::read_data()
{
    QTest::addColumn<QString>("kind"); // "text", "sized", "folder", "missing"
    QTest::addColumn<qint64>("size"); // of a sized file (sparse: takes no disk space)
    // The message, none when the file is read; one ending in "(" is followed by the system's
    // reason.
    QTest::addColumn<QString>("error");

    // The row sizes follow this constant, but the expected messages spell out 16 MB, so a change
    // of the limit needs both.
    const qint64 limit = templatelimits::maxBytes;
    QTest::newRow("text") << QStringLiteral("text") << qint64(0) << QString();
    QTest::newRow("empty") << QStringLiteral("sized") << qint64(0) << QString();
    // The limit itself still passes; the next row, one byte more, is the smallest that fails.
    QTest::newRow("at the limit") << QStringLiteral("sized") << limit << QString();
    QTest::newRow("one byte over") << QStringLiteral(
        "sized") << limit + 1 << QStringLiteral("t.json is larger than 16 MB, too large for a template.");
    // The LL makes the product, 209715200, a qint64, as the type of a cell must match its column.
    QTest::newRow("200 MB") << QStringLiteral("sized") << 200 * 1024 * 1024LL
                            << QStringLiteral("t.json is larger than 16 MB, too large for a template.");
    QTest::newRow("a folder") << QStringLiteral("folder") << qint64(0)
                              << QStringLiteral("t.json is a folder, not a file.");
    QTest::newRow("missing") << QStringLiteral("missing") << qint64(0) << QStringLiteral("t.json (");
}

void TestTemplateFile::read()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.json"));
    // The ü is one character but two bytes in UTF-8: 25 characters, 26 bytes. A read that decoded
    // wrongly would show in the size as well as in the text.
    const QString text = QStringLiteral("{\"name\":\"Schiffsprüfung\"}");
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("t.json")));
    } else if (kind != QStringLiteral("missing")) {
        // Closed at the end of this block, so the content is on disk before the read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QStringLiteral("text"))
            file.write(text.toUtf8());
        else
            QVERIFY(file.resize(size));
    }

    if (error.isEmpty()) {
        const QString read = templatefile::read(path);
        // A sized file holds only zero bytes, each decoding to one character, so bytes and
        // characters agree.
        QCOMPARE(read.size(), kind == QStringLiteral("text") ? text.size() : size);
        if (kind == QStringLiteral("text"))
            QCOMPARE(read, text);
        return;
    }
    try {
        templatefile::read(path);
        QFAIL("read without a failure");
    } catch (const StoreError &failure) {
        const QString message = failure.message();
        // Something must stand between the brackets: "t.json ()" has 9 characters, and 9 > 8 + 1
        // is false.
        if (error.endsWith(u'(')) {
            QVERIFY2(message.startsWith(error) && message.endsWith(u')') && message.size() > error.size() + 1,
                     qPrintable(message));
        } else {
            QCOMPARE(message, error);
        }
    }
}

void TestTemplateFile::readInPoolGivesTheSameFailure()
{
    QTemporaryDir dir;
    QFuture<QString> reading = templatefile::readInPool(dir.filePath(QStringLiteral("gone.json")));
    // Waiting on the future rethrows here what was thrown in the pool.
    QVERIFY_THROWS_EXCEPTION(StoreError, reading.waitForFinished());
}

void TestTemplateFile::exportFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("punctuation") << QStringLiteral("Tank/Hold check: rev. 2")
                                 << QStringLiteral("TankHold check rev 2.hmtemplate.json");
    QTest::newRow("only punctuation") << QStringLiteral("/:.?*") << QStringLiteral(".hmtemplate.json");
    // Without its slashes and dots the name can't lead to another folder.
    QTest::newRow("path") << QStringLiteral("../../etc/passwd")
                          << QStringLiteral("etcpasswd.hmtemplate.json");
    QTest::newRow("kept") << QStringLiteral(" A_b-1 ") << QStringLiteral("A_b-1.hmtemplate.json");
    QTest::newRow("tabs and line breaks trimmed")
        << QStringLiteral("\tTank\ncheck\r\n") << QStringLiteral("Tank\ncheck.hmtemplate.json");
    // The ü is left out, not turned into u: 14 letters become 13.
    QTest::newRow("non-ASCII letters dropped")
        << QStringLiteral("Schiffsprüfung") << QStringLiteral("Schiffsprfung.hmtemplate.json");
}

void TestTemplateFile::exportFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(templatefile::exportFileName(name), file);
}

QTEST_GUILESS_MAIN(TestTemplateFile)
#include "test_template_file.moc"
