// The export page: the summary of what is open, the file name and filter each scope and format
// suggest, a cancelled dialog, a written file with its "Open" action, a failed write, and
// marking the inspection completed.

#include "backup/inspection_file.h"
#include "core/ids.h"
#include "state/inspection_controller.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/export/export_screen.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace uifixture;

// The enum must be known to QVariant because suggestedNames keeps it as a column of its data table
// and reads it back with QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ExportScope)
Q_DECLARE_METATYPE(ExportFormat)

namespace {

// What openExport hands back. Both are plain pointers that own nothing, so they must not be used
// after the fixture they came from is gone. The page is null if the tab is not an ExportScreen.
struct Opened
{
    InspectionShell *shell;
    ExportScreen *page;
};

// openItems: the second topic is required (and unanswered), and the first one's answer "Yes"
// asks for remarks it does not have.
// signOffRoles: the template's, with a header field "Master" holding "P. Lindqvist".
Opened openExport(UiFixture &f, bool jobsEnabled = false, bool openItems = false,
                  QSize size = QSize(1100, 760), const QStringList &signOffRoles = {})
{
    // The template is finished here before anything is stored: the inspection takes its own copy
    // further down, so a change made to tmpl after that copy would not reach the inspection.
    Template tmpl = smallTemplate(QStringLiteral("Form"), jobsEnabled);
    tmpl.settings.signOffRoles = signOffRoles;
    // Gives completion() its two open items: a required topic without an answer, and a rule that
    // wants remarks on an answer that comes with none. Without this block the second topic is
    // still unanswered, but it does not hold up completion.
    if (openItems) {
        tmpl.sections[0].topics[1].required = true;
        ValidationRule rule;
        rule.requireRemarks = true;
        tmpl.sections[0].topics[0].rules = {rule};
    }
    TopicDef vessel;
    vessel.id = QStringLiteral("h-vessel");
    vessel.label = QStringLiteral("Vessel");
    vessel.type = FieldType::text;
    TopicDef date;
    date.id = QStringLiteral("h-date");
    date.label = QStringLiteral("Date");
    date.type = FieldType::dateRange;
    // This assignment replaces the header fields, so the master's field has to be appended after
    // it. The vessel and the date are what the suggested file names are made from.
    tmpl.initialFields = {vessel, date};
    if (!signOffRoles.isEmpty()) {
        TopicDef master;
        master.id = QStringLiteral("h-master");
        master.label = QStringLiteral("Master");
        master.type = FieldType::text;
        tmpl.initialFields.append(master);
    }
    f.putTemplate(tmpl);
    Inspection inspection;
    inspection.id = newId();
    inspection.templateId = tmpl.id;
    inspection.tmpl = tmpl.copy();
    inspection.initialData.insert(QStringLiteral("h-vessel"), QStringLiteral("MV Alpha"));
    // The value of a date range holds a bar after the start, and here nothing follows it. The
    // suggested names show just the day, 2026-03-05.
    inspection.initialData.insert(QStringLiteral("h-date"), QStringLiteral("2026-03-05T00:00:00.000|"));
    if (!signOffRoles.isEmpty())
        inspection.initialData.insert(QStringLiteral("h-master"), QStringLiteral("P. Lindqvist"));
    // One of the two topics is answered, which is where the page's "1 of 2" and "1 topic(s) still
    // unanswered." come from.
    inspection.answerFor(tmpl.sections.first().topics.first().id).value = QStringLiteral("Yes");
    f.putInspection(inspection);
    f.open(size);
    auto *shell = new InspectionShell(f.app(), await(f.state.openInspection(f.state.inspections().first())));
    f.app().navigator().push(shell);
    // Selects the last tab, which has to be the export one: the page fetched next builds its
    // buttons once it is shown, and the wait below looks for one of them.
    shell->selectIndex(int(shell->tabs().size()) - 1);
    auto *page = qobject_cast<ExportScreen *>(shell->tabPage(InspectionShell::Tab::exporting));
    // The page builds itself once shown.
    waitUntil([page] { return findButton(page, QStringLiteral("Export as PDF")) != nullptr; });
    return {shell, page};
}

} // namespace

// Each slot builds its own UiFixture, so the tests share no state and can run alone or in any
// order. A slot ending in _data fills the rows for the slot of the same name, which then runs once
// per row.
class TestExportScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void summary();
    void signOffRowsNeedAPad();
    void signingFromTheRows();
    void suggestedNames_data();
    void suggestedNames();
    void savedFileOpens();
    void failedWrite();
    void sendAsFile();
    void findingsAsSpreadsheet();
    void snackBarLeavesTheButtonsClear();
    void completion_data();
    void completion();
};

// Checks the summary with one topic open, then answers that topic through the controller and waits
// for the page to follow. No "Jobs" line may appear, since the template is made with jobs off.
void TestExportScreen::summary()
{
    UiFixture f;
    const Opened opened = openExport(f);
    QVERIFY(hasLabel(opened.page, QStringLiteral("1 topic(s) still unanswered.")));
    QVERIFY(hasLabel(opened.page, QStringLiteral("1 of 2")));
    QVERIFY(!hasLabel(opened.page, QStringLiteral("Jobs")));
    // The answer goes in through the controller and not through a widget, so the new text proves
    // that the page listens to changes made elsewhere. It arrives later, hence the wait.
    opened.shell->controller().setValue(
        opened.shell->controller().inspection().tmpl.sections.first().topics[1], QStringLiteral("No"));
    QVERIFY(
        waitUntil([&] { return hasLabel(opened.page, QStringLiteral("Inspection is ready to export.")); }));
}

// The filter column serves twice: as the label of the dialog's filter and, in lower case, as the
// extension, so "DOCX" also stands for "docx". The two rows differ in scope as well as format, and
// the scope changes the report number in the name.
void TestExportScreen::suggestedNames_data()
{
    QTest::addColumn<ExportScope>("scope");
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");

    QTest::newRow("full as PDF") << ExportScope::full << ExportFormat::pdf
                                 << "Hullmark Report 17.1 - MV Alpha - 2026-03-05.pdf"
                                 << "PDF";
    QTest::newRow("findings only as Word") << ExportScope::findingsOnly << ExportFormat::docx
                                           << "Hullmark Report 17.2 - MV Alpha - 2026-03-05.docx"
                                           << "DOCX";
}

void TestExportScreen::suggestedNames()
{
    QFETCH(ExportScope, scope);
    QFETCH(ExportFormat, format);
    QFETCH(QString, name);
    QFETCH(QString, filter);

    UiFixture f;
    const Opened opened = openExport(f);
    opened.page->setScope(scope);
    // The answer is queued before the export starts, because the fake platform takes it when the
    // page asks for a path. The empty optional stands for a dialog closed without a choice.
    f.platform.saveAnswers.append(std::nullopt); // cancelled
    // Calling exportAs directly gives the test the future, so it can look at the busy state before
    // the export ends. The two checks below must come before the await.
    QFuture<void> running = opened.page->exportAs(format);
    QVERIFY(opened.page->isExporting());
    QVERIFY(!findButton(opened.page, QStringLiteral("Export as PDF"))->isEnabled());
    await(running);
    // Exactly one dialog was asked for, and it was offered the name, label and extension of this
    // row.
    QCOMPARE(f.platform.calls.size(), 1);
    QCOMPARE(f.platform.calls.first().suggestedName, name);
    QCOMPARE(f.platform.calls.first().filterLabel, filter);
    QCOMPARE(f.platform.calls.first().extension, filter.toLower());
    QCOMPARE(f.app().snackBar().message(), QStringLiteral("Export cancelled"));
    // A cancelled export has to leave the page as it was: not exporting, both buttons usable again
    // and no progress text left behind.
    QVERIFY(!opened.page->isExporting());
    QVERIFY(findButton(opened.page, QStringLiteral("Export as PDF"))->isEnabled());
    QVERIFY(findButton(opened.page, QStringLiteral("Export as Word (.docx)"))->isEnabled());
    QVERIFY(opened.page->progressText().isEmpty());
}

void TestExportScreen::savedFileOpens()
{
    // Declared before the fixture, so it is destroyed after it: the folder and its files are still
    // there while the application is being taken down.
    QTemporaryDir folder;
    UiFixture f;
    const Opened opened = openExport(f);
    const QString path = folder.filePath(QStringLiteral("report.docx"));
    f.platform.saveAnswers.append(path);
    // This time the export starts from the button, so the click's own path to the export is
    // covered too. There is no future to await, and the message in the snack bar marks the end.
    click(findButton(opened.page, QStringLiteral("Export as Word (.docx)")));
    QVERIFY(
        waitUntil([&] { return f.app().snackBar().message() == QStringLiteral("Saved to ") + path; }, 20000));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A .docx file is a zip package, and such a file begins with the letters PK. This tells a real
    // document from an empty or half-made one without reading its contents.
    QCOMPARE(file.read(2), QByteArray("PK"));
    QPushButton *open = f.app().snackBar().actionButton();
    QVERIFY(open->isVisible());
    QCOMPARE(open->text(), QStringLiteral("Open"));
    click(open);
    // The fake platform records what it is asked to open, so the test can see that "Open" passes
    // on the very path that was saved, once.
    QCOMPARE(f.platform.opened, QStringList({path}));
}

void TestExportScreen::failedWrite()
{
    QTemporaryDir folder;
    UiFixture f;
    const Opened opened = openExport(f);
    // The subfolder "missing" is never created, so no file can be written there and the save has
    // to fail after the dialog has been answered.
    f.platform.saveAnswers.append(folder.filePath(QStringLiteral("missing/report.pdf")));
    await(opened.page->exportAs(ExportFormat::pdf), 30000);
    // The start of the message is compared and the rest left free. The whole text is printed if
    // the check fails.
    QVERIFY2(f.app().snackBar().message().startsWith(QStringLiteral("Export failed: Could not save ")),
             qPrintable(f.app().snackBar().message()));
    QVERIFY(!opened.page->isExporting());
}

// "Send as file..." saves the pending change first, suggests the vessel and the day as the name,
// and is off while it runs; a write that fails says so.
void TestExportScreen::sendAsFile()
{
    QTemporaryDir folder;
    UiFixture f;
    const Opened opened = openExport(f);
    InspectionController &controller = opened.shell->controller();
    // A copy of the topic, not a reference, so that it can still be used after the inspection has
    // changed.
    const TopicDef second = controller.inspection().tmpl.sections.first().topics[1];
    // The answer is set and not saved by the test. Finding it in the sent file below shows that
    // the sending saved the pending change before it wrote the file.
    controller.setValue(second, QStringLiteral("No"));
    const QString path = folder.filePath(QStringLiteral("sent.hullmark"));
    // The answers are used in order, one per dialog: the first send gets a path that can be
    // written, the second one in a folder that does not exist.
    f.platform.saveAnswers = {path, folder.filePath(QStringLiteral("missing/sent.hullmark"))};
    QAbstractButton *send = findButton(opened.page, QStringLiteral("Send as file..."));
    QVERIFY(send != nullptr);
    click(send);
    // Checked straight after the click, before the event loop runs again: the page must be busy at
    // once, so that a second click cannot start another send.
    QVERIFY(opened.page->isBusy());
    QVERIFY(!findButton(opened.page, QStringLiteral("Send as file..."))->isEnabled());
    QVERIFY(waitUntil([&] { return f.app().snackBar().message() == QStringLiteral("Saved to ") + path; }));
    QCOMPARE(f.platform.calls.last().suggestedName, QStringLiteral("MV Alpha 2026-03-05.hullmark"));
    // Reads the file back with the application's own reader. The answer and the inspection's id
    // must both have come through unchanged.
    const InspectionFileContents sent = readInspectionFile(path);
    QCOMPARE(sent.inspection.existingAnswer(second.id)->value, QStringLiteral("No"));
    QCOMPARE(sent.inspection.id, controller.inspection().id);

    // The button is looked up afresh for the second send. It must be enabled again by now, as the
    // first one has ended.
    send = findButton(opened.page, QStringLiteral("Send as file..."));
    QVERIFY(send->isEnabled());
    click(send);
    QVERIFY(waitUntil([&] {
        return f.app().snackBar().message().startsWith(QStringLiteral("Could not send the inspection: "));
    }));
}

void TestExportScreen::findingsAsSpreadsheet()
{
    QTemporaryDir folder;
    UiFixture f;
    const Opened opened = openExport(f);
    // Offered once there is a finding to list.
    QCOMPARE(findButton(opened.page, QStringLiteral("Findings as spreadsheet...")), nullptr);
    InspectionController &controller = opened.shell->controller();
    Finding finding = controller.newStandaloneFinding();
    // A title in the form of a spreadsheet formula, with quotes in it, so the export has to cope
    // with text that is more than plain words.
    finding.title = QStringLiteral("=HYPERLINK(\"x\")");
    controller.updateFinding(finding);
    // The finding is added through the controller, and the page offers the button some time after,
    // so the test waits for it to exist before it asks for the dialog.
    QVERIFY(waitUntil([&] { return findButton(opened.page, QStringLiteral("Findings as spreadsheet...")); }));

    const QString path = folder.filePath(QStringLiteral("findings.xlsx"));
    f.platform.saveAnswers = {path};
    click(findButton(opened.page, QStringLiteral("Findings as spreadsheet...")));
    QVERIFY(opened.page->isBusy());
    QVERIFY(waitUntil(
        [&] { return f.app().snackBar().message() == QStringLiteral("Findings saved as findings.xlsx"); }));
    // The dialog is offered a name built from the vessel and the day. The message above names the
    // file as the user saved it, "findings.xlsx", without its folder.
    QCOMPARE(f.platform.calls.last().suggestedName, QStringLiteral("MV Alpha 2026-03-05 findings.xlsx"));
    QCOMPARE(f.platform.calls.last().extension, QStringLiteral("xlsx"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.read(2) == "PK"); // a zip package, as every .xlsx is
    // The message can appear before the page has left its busy state, so the button's return is
    // waited for and not checked at once.
    QVERIFY(waitUntil(
        [&] { return findButton(opened.page, QStringLiteral("Findings as spreadsheet..."))->isEnabled(); }));
}

void TestExportScreen::snackBarLeavesTheButtonsClear()
{
    // The page at 1280 x 800 ends right at the window's foot, under where the message stood.
    QTemporaryDir folder;
    UiFixture f;
    // The window's size is part of the test: the overlap it guards against depends on the page
    // ending at the foot of the window.
    const Opened opened = openExport(f, false, false, QSize(1280, 800));
    f.platform.saveAnswers.append(folder.filePath(QStringLiteral("report.pdf")));
    await(opened.page->exportAs(ExportFormat::pdf), 30000);
    const SnackBar &bar = f.app().snackBar();
    QVERIFY(!bar.message().isEmpty());
    settle();
    // The bar and the buttons have different parents, so their rectangles can be compared only in
    // the coordinates of the window.
    const QRect message(bar.mapTo(f.app().window(), QPoint(0, 0)), bar.size());
    QWidget *complete = findButton(opened.page, QStringLiteral("Mark inspection as completed"));
    QVERIFY(complete != nullptr);
    for (QAbstractButton *button : opened.page->findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        // visibleRegion() is given in the button's own coordinates and leaves out what the scroll
        // area clips away. A button scrolled out of sight has an empty region, which meets nothing
        // and so passes.
        const QRegion shown
            = button->visibleRegion().translated(button->mapTo(f.app().window(), QPoint(0, 0)));
        QVERIFY2(!shown.intersects(message), qPrintable(button->text()));
    }
    // The message gone, the page has its room back.
    fireTimer(f.app().snackBar().hideTimer());
    QVERIFY(waitUntil([&] { return !complete->visibleRegion().isEmpty(); }));
}

void TestExportScreen::completion_data()
{
    QTest::addColumn<bool>("openItems");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("completed");
    // The answer is empty because no dialog is opened in this row, so nothing is chosen.
    QTest::newRow("nothing open: no question") << false << QString() << true;
    QTest::newRow("open items, cancelled") << true << QStringLiteral("Cancel") << false;
    QTest::newRow("open items, completed anyway") << true << QStringLiteral("Complete") << true;
}

void TestExportScreen::completion()
{
    QFETCH(bool, openItems);
    QFETCH(QString, answer);
    QFETCH(bool, completed);
    UiFixture f;
    const Opened opened = openExport(f, false, openItems);
    click(findButton(opened.page, QStringLiteral("Mark inspection as completed")));
    // The two counts come from openExport: the second topic is required and has no answer, and the
    // first has the answer "Yes" without the remarks its rule asks for.
    if (openItems) {
        ModalDialog *question = waitForDialog();
        QVERIFY(question != nullptr);
        QVERIFY(hasLabel(question,
                         QStringLiteral("1 required topic(s) unanswered, 1 rule notice(s) open. "
                                        "Complete anyway?")));
        QVERIFY(chooseInDialog(answer));
        QVERIFY(waitForNoDialog());
    }
    // When the question was cancelled there is no change to wait for, so pending work is let run
    // first. A completion that came late would then still be seen by the comparison.
    settle();
    QCOMPARE(opened.shell->controller().inspection().completed, completed);
    if (!completed) {
        QVERIFY(findButton(opened.page, QStringLiteral("Mark inspection as completed")) != nullptr);
        return;
    }
    QVERIFY(waitUntil([&] { return findButton(opened.page, QStringLiteral("Reopen as draft")) != nullptr; }));
    // Writes the inspection now, so that the stored file can be read on the next line without
    // waiting for a save to come by itself.
    await(opened.shell->controller().saveNow());
    // Looks for the flag in the raw text of the stored file. The match needs the compact form,
    // with no space after the colon.
    QVERIFY(f.storage.file(Repository::inspectionKey(opened.shell->controller().inspection().id))
                .contains("\"completed\":true"));
    // Nobody has signed this inspection, so it reopens without a question. signingFromTheRows
    // covers the case with a signature.
    click(findButton(opened.page, QStringLiteral("Reopen as draft")));
    QVERIFY(waitUntil([&] { return !opened.shell->controller().inspection().completed; }));
}

void TestExportScreen::signOffRowsNeedAPad()
{
    UiFixture f;
    const QString superintendent = QStringLiteral("Attending superintendent");
    const QString master = QStringLiteral("Master");
    // Two roles, of which one has a header field with the same label. The name of the other has
    // nowhere to come from, so its field starts empty.
    const Opened o = openExport(f, false, false, QSize(1100, 760), {superintendent, master});
    QVERIFY(o.page->signOffNameField(superintendent));
    QVERIFY(o.page->signOffNameField(superintendent)->text().isEmpty());
    // The master's name comes from the header field so labelled.
    QCOMPARE(o.page->signOffNameField(master)->text(), QStringLiteral("P. Lindqvist"));
    QCOMPARE(o.page->signedLabel(master)->text(), QStringLiteral("Not signed"));
    // Without a signature pad there is nothing to sign on.
    QVERIFY(!o.page->signButton(master)->isEnabled());

    // A template without roles shows no rows.
    UiFixture plain;
    const Opened none = openExport(plain);
    // For a role the page has no row for, the lookup gives null. The card around the rows must be
    // absent as well, not just empty.
    QVERIFY(!none.page->signButton(master));
    QVERIFY(!none.page->findChild<QWidget *>(QStringLiteral("signOffCard")));
}

void TestExportScreen::signingFromTheRows()
{
    UiFixture f;
    auto pad = std::make_unique<FakeSignatureAsker>();
    // The state takes over the asker with the move below, so this plain pointer is kept to set the
    // answers and read what was asked. It stays usable as long as the state keeps the asker.
    FakeSignatureAsker *signatures = pad.get();
    f.state.setSignatureAsker(std::move(pad));
    // A transparent image with a single black pixel is enough to count as a drawn signature. The
    // null image queued before it stands for a pad that was cancelled.
    QImage strokes(200, 60, QImage::Format_ARGB32);
    strokes.fill(Qt::transparent);
    strokes.setPixelColor(100, 30, Qt::black);
    signatures->answers = {QImage(), strokes}; // cancelled, then drawn
    const QString superintendent = QStringLiteral("Attending superintendent");
    const Opened o
        = openExport(f, false, false, QSize(1100, 760), {superintendent, QStringLiteral("Master")});
    InspectionController &controller = o.shell->controller();

    // This pointer is used for typing and then left alone. The page rebuilds its rows, so later
    // checks ask for the field by role again.
    QLineEdit *name = o.page->signOffNameField(superintendent);
    QTest::keyClicks(name, QStringLiteral("J. Smith"));
    QVERIFY(o.page->signButton(superintendent)->isEnabled());
    o.page->signButton(superintendent)->click();
    QTRY_COMPARE(signatures->asked.size(), 1);
    settle();
    QVERIFY(controller.inspection().signatures.isEmpty()); // cancelled: nothing signed
    // The typed name outlives the page's rebuilds.
    QCOMPARE(o.page->signOffNameField(superintendent)->text(), QStringLiteral("J. Smith"));

    o.page->signButton(superintendent)->click();
    QTRY_COMPARE(controller.inspection().signatures.size(), 1);
    // The pad is asked with the role and the name typed in the row, and the name has survived the
    // first, cancelled attempt.
    QCOMPARE(signatures->asked.last(), std::make_pair(superintendent, QStringLiteral("J. Smith")));
    // A reference into the inspection's list of signatures, read before anything below changes
    // that list.
    const Signature &signature = controller.inspection().signatures.first();
    QCOMPARE(signature.role, superintendent);
    QCOMPARE(signature.name, QStringLiteral("J. Smith"));
    // The label is compared with the page's own formatting of the moment stored in the signature,
    // so the test does not depend on the clock or on a date format.
    QTRY_COMPARE(o.page->signedLabel(superintendent)->text(), ExportScreen::signedText(*signature.signedAt));
    QCOMPARE(o.page->signedLabel(QStringLiteral("Master"))->text(), QStringLiteral("Not signed"));

    // Reopening asks first; "Cancel" keeps the signature.
    controller.setCompleted(true);
    QTRY_VERIFY(findButton(o.page, QStringLiteral("Reopen as draft")));
    findButton(o.page, QStringLiteral("Reopen as draft"))->click();
    ModalDialog *question = waitForDialog();
    QVERIFY(question);
    QVERIFY(findButton(question, InspectionController::unsignAnswer));
    findButton(question, QStringLiteral("Cancel"))->click();
    QVERIFY(waitForNoDialog());
    settle();
    // After "Cancel" both halves must be unchanged: still completed, and still signed.
    QVERIFY(controller.inspection().completed);
    QCOMPARE(controller.inspection().signatures.size(), 1);
    findButton(o.page, QStringLiteral("Reopen as draft"))->click();
    question = waitForDialog();
    QVERIFY(question);
    // The other answer does two things together: it makes the inspection a draft again and removes
    // the signature, after which the row reads "Not signed".
    findButton(question, InspectionController::unsignAnswer)->click();
    QTRY_VERIFY(!controller.inspection().completed);
    QVERIFY(controller.inspection().signatures.isEmpty());
    QTRY_COMPARE(o.page->signedLabel(superintendent)->text(), QStringLiteral("Not signed"));
}

// Makes the main function that runs the slots. The test class is declared in a .cpp file, so the
// generated .moc has to be included after it for Q_OBJECT to link.
QTEST_MAIN(TestExportScreen)
#include "test_export_screen.moc"
