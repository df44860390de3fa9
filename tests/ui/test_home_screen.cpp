// The home screen: its lists in every state, the inspection and template actions, importing
// and exporting template files, and the way into the admin area.

#include "ui_fixture.h"

#include "core/ids.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "state/admin_settings.h"
#include "state/inspection_controller.h"
#include "store/settings_store.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/admin/admin_screen.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/inspection_row_delegate.h"
#include "ui/screens/home/inspection_row_model.h"
#include "ui/screens/home/inspections_tab.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/sections_screen.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace uifixture;

namespace {

// A template with the header fields "Vessel" and "Date", and the given sections of two topics.
Template formWith(const QString &name, int sections, bool jobs = false)
{
    Template tmpl = smallTemplate(name, jobs);
    // The sections that smallTemplate() brings are dropped, so that 0 gives a template with no
    // section at all.
    tmpl.sections.clear();
    for (int s = 0; s < sections; ++s) {
        // Taken from a fresh smallTemplate() for each section instead of one copied over: answers
        // are kept by topic id, so sections with the same ids would share their answers.
        SectionDef section = smallTemplate(name).sections.first();
        section.number = s + 1;
        tmpl.sections.append(section);
    }
    // The order counts: inspectionOf() fills field 0 with the vessel and field 1 with the date.
    // That holds as long as smallTemplate() brings no header fields of its own, because these are
    // appended.
    for (const QString &label : {QStringLiteral("Vessel"), QStringLiteral("Date")}) {
        TopicDef field;
        field.id = newId();
        field.label = label;
        field.type = label == QStringLiteral("Date") ? FieldType::dateRange : FieldType::text;
        tmpl.initialFields.append(field);
    }
    return tmpl;
}

// Test rows fill this in by position, as {vessel, date, answered, findings, completed, sections},
// so a new field belongs at the end; those left out keep their defaults.
struct InspectionSpec
{
    QString vessel;
    QString date; // stored range text
    // Counted from the first topic on, across the sections; a number above the topic count simply
    // answers them all.
    int answered = 0;
    int findings = 0;
    bool completed = false;
    int sections = 1;
};

// Makes a complete record in memory only; a test stores it with putInspection(). The template is
// embedded in the record, so changing inspection.tmpl later touches no stored template.
Inspection inspectionOf(const InspectionSpec &spec)
{
    Inspection inspection;
    inspection.id = newId();
    inspection.tmpl = formWith(QStringLiteral("Hull survey"), spec.sections);
    inspection.templateId = inspection.tmpl.id;
    inspection.initialData.insert(inspection.tmpl.initialFields[0].id, spec.vessel);
    inspection.initialData.insert(inspection.tmpl.initialFields[1].id, spec.date);
    int answered = 0;
    for (const SectionDef &section : inspection.tmpl.sections) {
        for (const TopicDef &topic : section.topics) {
            // The counter moves on with every topic, answered or not, so the first spec.answered
            // topics in order get a value. With 3 and two sections of two topics, the second
            // section's last topic stays open.
            if (answered++ < spec.answered)
                inspection.answerFor(topic.id).value = QStringLiteral("Yes");
        }
    }
    for (int i = 0; i < spec.findings; ++i) {
        Finding finding;
        finding.id = newId();
        finding.title = QStringLiteral("Finding %1").arg(i + 1);
        inspection.findings.append(finding);
    }
    inspection.completed = spec.completed;
    return inspection;
}

// Null as soon as another page is on top, which the helpers below do not check: call them only
// while the home screen is showing.
HomeScreen *home(const UiFixture &f)
{
    return qobject_cast<HomeScreen *>(f.app().navigator().top());
}

// message() is empty for a hidden bar, so hiding the bar first makes a later wait see only a new
// message.
QString snack(const UiFixture &f)
{
    return f.app().snackBar().message();
}

bool waitForSnack(const UiFixture &f, const QString &text)
{
    return waitUntil([&] { return snack(f) == text; });
}

InspectionsTab *inspectionsTab(const UiFixture &f)
{
    return home(f)->inspections();
}

// The rows of the inspections list, as a screen reader reads them (each card's texts in
// reading order, a group by its label).
QStringList readings(const UiFixture &f)
{
    QStringList out;
    const InspectionRowModel *model = inspectionsTab(f)->model();
    for (int i = 0; i < model->rowCount(); ++i)
        out.append(model->index(i).data(Qt::AccessibleTextRole).toString());
    return out;
}

int rowCountOf(const UiFixture &f, InspectionRow::Kind kind)
{
    const QList<InspectionRow> &rows = inspectionsTab(f)->model()->rows();
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [kind](const InspectionRow &row) { return row.kind == kind; }));
}

// The first row of the kind, or -1.
int firstRowOf(const UiFixture &f, InspectionRow::Kind kind)
{
    const QList<InspectionRow> &rows = inspectionsTab(f)->model()->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == kind)
            return i;
    }
    return -1;
}

// Clicks a part of a row of the inspections list, as the mouse does.
void clickRowPart(const UiFixture &f, int row, InspectionRowDelegate::Part part)
{
    InspectionsTab *tab = inspectionsTab(f);
    QListView *list = tab->list();
    const QModelIndex index = tab->model()->index(row);
    // The row has to be scrolled into view first: visualRect() is in viewport coordinates, and a
    // click outside the viewport would miss the card.
    list->scrollTo(index);
    // The delegate paints the card, so its menu and buttons are no widgets that could be found by
    // name; it is asked for the part's rectangle instead.
    const QRect box = tab->delegate()->partRect(index, list->visualRect(index), part);
    // An empty box means that this row has no such part. A failed check in a helper only leaves
    // the helper: the test goes on, though it is marked as failed.
    QVERIFY(!box.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// Opens the menu of the first inspection's card, or of the first template card, and chooses
// the entry.
void chooseFromMenu(const UiFixture &f, const QString &button, const QString &entry)
{
    // "More" stands for the menu painted on the first inspection's card. The home screen has a
    // real button of that name too, which a test has to click by itself, as
    // sendAndOpenAnInspectionFile() does.
    if (button == QStringLiteral("More")) {
        clickRowPart(f, firstRowOf(f, InspectionRow::Kind::inspection), InspectionRowDelegate::Part::menu);
    } else {
        QAbstractButton *menuButton = findButton(f.top(), button);
        QVERIFY(menuButton != nullptr);
        click(menuButton);
    }
    QVERIFY(chooseMenuEntry(entry));
}

// Only clicks; it does not wait for the dialog to close, so a test that depends on that calls
// waitForNoDialog() afterwards.
void answerDialog(const QString &button)
{
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    QAbstractButton *b = findButton(dialog, button);
    QVERIFY2(b != nullptr, qPrintable(button));
    click(b);
}

void typeIntoDialog(const QString &text)
{
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    QLineEdit *field = dialog->findChild<QLineEdit *>();
    QVERIFY(field != nullptr);
    // The field may open with a suggestion, as for a copy or a new name; it is emptied so that the
    // typed text replaces it.
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
}

// A long press on the title block: held until its timer, run at once, has fired.
void longPressTitle(const UiFixture &f)
{
    QTimer &timer = home(f)->longPressTimer();
    // Checked before the interval is changed below, since this is the place that holds the real
    // duration to longPressMs.
    QCOMPARE(timer.interval(), HomeScreen::longPressMs);
    // Has to be set before the press, which starts the timer. With 0 the timer fires on the next
    // turn of the event loop, so it is still active right after the press.
    timer.setInterval(0);
    QWidget *title = f.top()->appBar()->titleWidget();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
    QVERIFY(timer.isActive());
    // The release must wait for the timer, because releasing the button earlier stops it and the
    // press would count as a short one.
    QVERIFY(waitUntil([&] { return !timer.isActive(); }));
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
    timer.setInterval(HomeScreen::longPressMs);
}

bool adminShown(const UiFixture &f)
{
    return qobject_cast<AdminScreen *>(f.top()) != nullptr;
}

} // namespace

// Stands outside the unnamed namespace, at global scope: the macro specialises a template of Qt's
// and does not compile inside another namespace.
Q_DECLARE_METATYPE(InspectionSpec)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestHomeScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first although its body comes last, as Qt Test goes by the order of declaration. The
    // order does not matter for the results, since each test builds its own UiFixture.
    void sendAndOpenAnInspectionFile();
    void inspectionsList_data();
    void inspectionsList();
    void inspectionCardProgress();
    void templatesList_data();
    void templatesList();
    void noTemplatesShowsOnlyImport();
    void deleteInspection_data();
    void deleteInspection();
    void deleteTemplate();
    void importTemplate();
    void importBadFile_data();
    void importBadFile();
    void importDroppedFile();
    void exportTemplate();
    void copyTemplate_data();
    void copyTemplate();
    void renameTemplate_data();
    void renameTemplate();
    void adminButton_data();
    void adminButton();
    void pinEntry_data();
    void pinEntry();
    void longPress_data();
    void longPress();
    void tabSurvivesRebuild();
    void longListShowsEveryCardInOrder();
    void cardOpensTheWholeInspection();
    void secondTapWhileOpeningOpensNothingMore();
    void keyboardOpensACardAndItsMenu_data();
    void keyboardOpensACardAndItsMenu();
    void inspectionCopy_data();
    void inspectionCopy();
    void templateCopy();
    void unreadableFilesAreListed();
    void readOnlyFolderOnlyReads();
};

void TestHomeScreen::inspectionsList_data()
{
    QTest::addColumn<QList<InspectionSpec>>("inspections");
    QTest::addColumn<QStringList>("rows"); // as read: a group by its label, a card by its texts

    QTest::newRow("none") << QList<InspectionSpec> {} << QStringList {};
    // A heading appears only above cards: with no draft there is no "In progress". The answered
    // count is 2 of 2 because the one section has two topics.
    QTest::newRow("only completed") << QList<InspectionSpec> {{QStringLiteral("NORDIC STAR"), {}, 2, 0, true}}
                                    << QStringList {QStringLiteral("Completed"),
                                                    QStringLiteral("NORDIC STAR, Completed, Hull survey, "
                                                                   "2 of 2 answered")};
    QTest::newRow("both groups") << QList<InspectionSpec> {{QStringLiteral("A"), {}, 0, 0, false},
                                                           {QStringLiteral("B"), {}, 0, 0, true}}
                                 << QStringList {
                                        QStringLiteral("In progress"),
                                        QStringLiteral("A, Draft, Hull survey, 0 of 2 answered"),
                                        QStringLiteral("Completed"),
                                        QStringLiteral("B, Completed, Hull survey, 0 of 2 answered")};
    // The template's name serves as the title and is still read as the subtitle, hence twice.
    QTest::newRow("no vessel: titled by template, no date: name alone")
        << QList<InspectionSpec> {{QString(), QString(), 0, 0, false}}
        << QStringList {QStringLiteral("In progress"),
                        QStringLiteral("Hull survey, Draft, Hull survey, 0 of 2 answered")};
    // The stored range is split at the bar and written out after the template's name; the findings
    // are mentioned only when there are some, as the other rows show.
    QTest::newRow("date range and findings")
        << QList<InspectionSpec> {{QStringLiteral("SEA WIND"), QStringLiteral("2026-03-02|2026-03-04"), 1, 2,
                                   false}}
        << QStringList {QStringLiteral("In progress"),
                        QStringLiteral("SEA WIND, Draft, Hull survey  -  02 Mar 2026 - 04 Mar 2026, "
                                       "1 of 2 answered, 2 finding(s)")};
    QTest::newRow("template without topics")
        << QList<InspectionSpec> {{QStringLiteral("EMPTY"), {}, 0, 0, false, 0}}
        << QStringList {QStringLiteral("In progress"),
                        QStringLiteral("EMPTY, Draft, Hull survey, 0 of 0 answered")};
}

void TestHomeScreen::inspectionsList()
{
    QFETCH(QList<InspectionSpec>, inspections);
    QFETCH(QStringList, rows);
    UiFixture f;
    for (const InspectionSpec &spec : inspections)
        f.putInspection(inspectionOf(spec));
    // Opened after the inspections were put into the storage, so the list shows what the program
    // reads at its start.
    f.open();
    QCOMPARE(readings(f), rows);
    // With no inspection, the empty panel instead of the list.
    QCOMPARE(inspectionsTab(f)->showsEmptyPanel(), rows.isEmpty());
    QCOMPARE(hasLabel(f.top(), QStringLiteral("No inspections yet")), rows.isEmpty());
    QCOMPARE(hasLabel(f.top(), QStringLiteral("Tap \"New Inspection\" to start one.")), rows.isEmpty());
    // A group's label is no stop of the keyboard.
    for (int i = 0; i < inspectionsTab(f)->model()->rowCount(); ++i) {
        const QModelIndex index = inspectionsTab(f)->model()->index(i);
        const bool group = inspectionsTab(f)->model()->row(i).kind == InspectionRow::Kind::group;
        // QListView's arrow keys pass over rows without ItemIsEnabled, which is how the keyboard
        // reaches the cards alone.
        QCOMPARE(index.flags().testFlag(Qt::ItemIsEnabled), !group);
    }
}

void TestHomeScreen::inspectionCardProgress()
{
    UiFixture f;
    f.putInspection(
        inspectionOf({QStringLiteral("SEA WIND"), QStringLiteral("2026-03-02|2026-03-04"), 1, 0, false}));
    f.putInspection(inspectionOf({QStringLiteral("EMPTY"), {}, 0, 0, false, 0}));
    f.open();
    QList<int> values;
    for (const InspectionRow &row : inspectionsTab(f)->model()->rows()) {
        if (row.kind == InspectionRow::Kind::inspection)
            values.append(row.progress);
    }
    // Sorted, so that the check does not depend on which card comes first.
    std::sort(values.begin(), values.end());
    // Progress counts in thousandths: 1 of 2 topics is 500. The inspection without topics gives 0,
    // where a plain division would be by zero.
    QCOMPARE(values, (QList<int> {0, 500}));
}

void TestHomeScreen::templatesList_data()
{
    QTest::addColumn<int>("sections");
    QTest::addColumn<bool>("jobs");
    QTest::addColumn<QString>("subtitle");
    // Two sections of two topics make 4; the two header fields of formWith() are not counted as
    // topics. The part about jobs is left out altogether when they are off.
    QTest::newRow("jobs on") << 2 << true << QStringLiteral("2 section(s)  -  4 topic(s)  -  Jobs on");
    QTest::newRow("jobs off") << 1 << false << QStringLiteral("1 section(s)  -  2 topic(s)");
    QTest::newRow("no sections") << 0 << false << QStringLiteral("0 section(s)  -  0 topic(s)");
}

void TestHomeScreen::templatesList()
{
    QFETCH(int, sections);
    QFETCH(bool, jobs);
    QFETCH(QString, subtitle);
    UiFixture f;
    f.putTemplate(formWith(QStringLiteral("Tank check"), sections, jobs));
    f.open();
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    QVERIFY(hasLabel(f.top(), QStringLiteral("Tank check")));
    QVERIFY2(hasLabel(f.top(), subtitle), qPrintable(labelTexts(f.top()).join(u'|')));
    QAbstractButton *manage = findButton(f.top(), QStringLiteral("Manage"));
    QVERIFY(manage != nullptr);
    QCOMPARE(manage->toolTip(), QStringLiteral("Rename, copy, export or delete"));
    click(manage);
    QCOMPARE(
        menuEntries(),
        (QStringList {QStringLiteral("Start inspection"), QStringLiteral("Rename"), QStringLiteral("Copy"),
                      QStringLiteral("Export as file"), QStringLiteral("Delete")}));
    // An open popup menu keeps taking the input, so it is closed before the fixture goes.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
}

void TestHomeScreen::noTemplatesShowsOnlyImport()
{
    UiFixture f;
    f.open();
    // Opening with an empty storage still gives one template, the one importBadFile() counts, so
    // it has to be deleted to reach a home screen without any.
    await(f.state.deleteTemplate(f.state.templates().first()));
    // The page follows the state a little later, so the old card is awaited to go before the tab
    // is looked at.
    QVERIFY(waitUntil([&] { return findButton(f.top(), QStringLiteral("Manage")) == nullptr; }));
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    QVERIFY(findButton(f.top(), QStringLiteral("Import a template file")) != nullptr);
    QVERIFY(hasLabel(f.top(),
                     QStringLiteral("Templates can be copied per vessel or vessel type, and moved to another "
                                    "device as a file. Editing a copy never touches the original.")));
}

void TestHomeScreen::deleteInspection_data()
{
    QTest::addColumn<QString>("answer"); // a button, or empty for Escape
    QTest::addColumn<bool>("deleted");
    QTest::newRow("cancel") << QStringLiteral("Cancel") << false;
    QTest::newRow("dismissed") << QString() << false;
    QTest::newRow("confirm") << QStringLiteral("Delete") << true;
}

void TestHomeScreen::deleteInspection()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    UiFixture f;
    const Inspection inspection = inspectionOf({QStringLiteral("NORDIC STAR"), {}, 0, 0, false});
    f.putInspection(inspection);
    f.open();
    chooseFromMenu(f, QStringLiteral("More"), QStringLiteral("Delete"));
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(hasLabel(dialog, QStringLiteral("Delete this inspection?")));
    QVERIFY(hasLabel(dialog,
                     QStringLiteral("The answers, findings and photos move to Deleted items in the admin "
                                    "area, where they can be restored for 30 days.")));
    // A row with no button name dismisses with Escape, which must count as a refusal just like
    // Cancel.
    if (answer.isEmpty())
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        answerDialog(answer);
    QVERIFY(waitForNoDialog());
    if (deleted) {
        QVERIFY(waitUntil([&] { return inspectionsTab(f)->showsEmptyPanel(); }));
        QVERIFY(!f.storage.contains(Repository::inspectionKey(inspection.id)));
    } else {
        // Nothing is expected to change, so there is nothing to wait for; settling gives a wrong
        // deletion time to happen before the checks.
        settle();
        QCOMPARE(f.state.inspections().size(), 1);
        QVERIFY(f.storage.contains(Repository::inspectionKey(inspection.id)));
    }
}

void TestHomeScreen::deleteTemplate()
{
    UiFixture f;
    const Template tmpl = formWith(QStringLiteral("Tank check"), 1);
    f.putTemplate(tmpl);
    f.open();
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    chooseFromMenu(f, QStringLiteral("Manage"), QStringLiteral("Delete"));
    QVERIFY(hasLabel(waitForDialog(),
                     QStringLiteral("Inspections already started from it are not affected - each "
                                    "one keeps its own copy. It can be restored from Deleted items "
                                    "in the admin area for 30 days.")));
    answerDialog(QStringLiteral("Delete"));
    // Waits for the card to go; the storage and the tab are checked after that, when the page has
    // been rebuilt.
    QVERIFY(waitUntil([&] { return !hasLabel(f.top(), QStringLiteral("Tank check")); }));
    QVERIFY(!f.storage.contains(Repository::templateKey(tmpl.id)));
    // The rebuild after the deletion must not throw the user back to the other tab.
    QCOMPARE(home(f)->currentTab(), int(HomeScreen::templatesTab));
}

void TestHomeScreen::importTemplate()
{
    UiFixture f;
    f.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tank.hmtemplate.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(writeJsonIndented(formWith(QStringLiteral("Imported form"), 1).toJson()));
    // Closed before the import, so that the bytes still in QFile's buffer are on the disk when the
    // program reads the file.
    file.close();
    // The fake platform takes the next answer from here in place of a file dialog. There is one,
    // so the second import below gets none, which counts as cancelled.
    f.platform.openAnswers = {path};
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    click(findButton(f.top(), QStringLiteral("Import a template file")));
    QVERIFY(waitForSnack(f, QStringLiteral("Imported \"Imported form\"")));
    QCOMPARE(f.platform.calls.first().filterLabel, QStringLiteral("Template"));
    QCOMPARE(f.platform.calls.first().extension, QStringLiteral("json"));
    QVERIFY(waitUntil([&] { return hasLabel(f.top(), QStringLiteral("Imported form")); }));
    QCOMPARE(f.state.templates().size(), 2);

    // A cancelled dialog shows nothing.
    f.app().snackBar().hide();
    click(findButton(f.top(), QStringLiteral("Import a template file")));
    settle();
    QCOMPARE(snack(f), QString());
    QCOMPARE(f.state.templates().size(), 2);
}

void TestHomeScreen::importBadFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("errorPart");
    // Every refusal of the file reading itself is in the template file's own test; one of them
    // shows here how it reaches the message.
    QTest::newRow("not JSON") << QStringLiteral("text") << QString();
    QTest::newRow("JSON, not a template") << QStringLiteral("list") << QString();
    QTest::newRow("200 MB") << QStringLiteral("huge") << QStringLiteral("larger than 16 MB");
    QTest::newRow("a logo outside the data folder")
        << QStringLiteral("logo")
        << QStringLiteral(
               "The identifier \"../../x\" of the template's logo photo is not a valid identifier.");
}

void TestHomeScreen::importBadFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, errorPart);
    UiFixture f;
    f.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The kinds fail for different reasons: no JSON at all, JSON that is a list instead of an
    // object, an object whose logo identifier climbs out of the folder, and a file refused for its
    // size.
    if (kind == QStringLiteral("text"))
        file.write("this is not json {");
    else if (kind == QStringLiteral("list"))
        file.write("[1, 2, 3]");
    else if (kind == QStringLiteral("logo"))
        file.write(R"({"id": "t1", "name": "Form", "logoPhotoId": "../../x"})");
    else
        QVERIFY(file.resize(200LL * 1024 * 1024)); // sparse: takes no disk space
    file.close();
    // Taken before the import and compared at the end: a refused file must not leave even a part
    // of itself in the storage.
    const QStringList keysBefore = f.storage.keys();
    f.platform.openAnswers = {path};
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    click(findButton(f.top(), QStringLiteral("Import a template file")));
    QVERIFY(waitUntil([&] { return snack(f).startsWith(QStringLiteral("That file could not be read: ")); }));
    QVERIFY2(snack(f).size() > QStringLiteral("That file could not be read: ").size(), qPrintable(snack(f)));
    QVERIFY2(snack(f).contains(errorPart), qPrintable(snack(f)));
    QCOMPARE(f.state.templates().size(), 1);
    QCOMPARE(f.storage.keys(), keysBefore);
}

void TestHomeScreen::importDroppedFile()
{
    UiFixture f;
    f.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dropped.hmtemplate.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(writeJsonIndented(formWith(QStringLiteral("Dropped form"), 1).toJson()));
    file.close();
    HomeScreen *screen = home(f);
    screen->setCurrentTab(HomeScreen::templatesTab);
    // Has to live as long as both events, which hold a pointer to it and do not own it.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // The events are made by hand and sent straight to the page. In a real drag a widget gets the
    // drop only if it accepted the enter event, which is why that is checked first.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen, &drop);
    QVERIFY(waitForSnack(f, QStringLiteral("Imported \"Dropped form\"")));
}

void TestHomeScreen::exportTemplate()
{
    UiFixture f;
    f.putTemplate(formWith(QStringLiteral("Tank/Hold check: rev. 2"), 1));
    f.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.json"));
    // The first export is given a path; the second gets nullopt, which is a cancelled dialog.
    f.platform.saveAnswers = {path, std::nullopt};
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    chooseFromMenu(f, QStringLiteral("Manage"), QStringLiteral("Export as file"));
    QVERIFY(waitForSnack(f, QStringLiteral("Saved to ") + path));
    const FakePlatform::Call call = f.platform.calls.first();
    // The slash, the colon and the dot are removed and not replaced, while the blanks stay:
    // "Tank/Hold check: rev. 2" becomes "TankHold check rev 2".
    QCOMPARE(call.suggestedName, QStringLiteral("TankHold check rev 2.hmtemplate.json"));
    QCOMPARE(call.filterLabel, QStringLiteral("JSON"));
    QCOMPARE(call.extension, QStringLiteral("json"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file must hold exactly the bytes of exportTemplateJson(), so the way through the menu
    // adds or loses nothing.
    QCOMPARE(written.readAll(), f.repository.exportTemplateJson(*f.state.templates().first()).toUtf8());

    // A cancelled export is reported, unlike a cancelled import, which says nothing.
    chooseFromMenu(f, QStringLiteral("Manage"), QStringLiteral("Export as file"));
    QVERIFY(waitForSnack(f, QStringLiteral("Export cancelled")));
}

void TestHomeScreen::copyTemplate_data()
{
    QTest::addColumn<std::optional<QString>>("typed"); // none: keep the suggestion
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("created");
    QTest::newRow("suggested name") << std::optional<QString>() << QStringLiteral("Copy")
                                    << QStringLiteral("Tank check (copy)");
    QTest::newRow("trimmed") << std::optional<QString>(QStringLiteral("  Tank B  ")) << QStringLiteral("Copy")
                             << QStringLiteral("Tank B");
    QTest::newRow("same name as the original") << std::optional<QString>(QStringLiteral("Tank check"))
                                               << QStringLiteral("Copy") << QStringLiteral("Tank check");
    // A name of blanks alone is empty after trimming, and no copy is made.
    QTest::newRow("blank") << std::optional<QString>(QStringLiteral("   ")) << QStringLiteral("Copy")
                           << QString();
    QTest::newRow("cancel") << std::optional<QString>() << QStringLiteral("Cancel") << QString();
}

void TestHomeScreen::copyTemplate()
{
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, button);
    QFETCH(QString, created);
    UiFixture f;
    f.putTemplate(formWith(QStringLiteral("Tank check"), 1));
    f.open();
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    chooseFromMenu(f, QStringLiteral("Manage"), QStringLiteral("Copy"));
    ModalDialog *dialog = waitForDialog();
    QVERIFY(hasLabel(dialog, QStringLiteral("Copy template")));
    QCOMPARE(textQuestionField(dialog)->text(), QStringLiteral("Tank check (copy)"));
    if (typed)
        typeIntoDialog(*typed);
    answerDialog(button);
    // Rows that expect no copy end here; the count of 1 after settling shows that none was made
    // late.
    if (created.isEmpty()) {
        settle();
        QCOMPARE(f.state.templates().size(), 1);
        return;
    }
    QVERIFY(waitForSnack(f, QStringLiteral("Created \"%1\"").arg(created)));
    QCOMPARE(f.state.templates().size(), 2);
    int named = 0;
    // When the copy is given the original's name both match and the count is 2, so the check below
    // allows more than one. That a copy was made at all is shown by the size of 2 above.
    for (const auto &t : f.state.templates())
        named += t->name == created ? 1 : 0;
    QVERIFY(named >= 1);
}

void TestHomeScreen::renameTemplate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("failWrite");
    QTest::newRow("new name") << QStringLiteral(" Hold check ") << QStringLiteral("Save")
                              << QStringLiteral("Hold check") << false;
    QTest::newRow("same name") << QStringLiteral("Tank check") << QStringLiteral("Save")
                               << QStringLiteral("Tank check") << false;
    QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("Save") << QStringLiteral("Tank check")
                           << false;
    QTest::newRow("cancel") << QStringLiteral("Other") << QStringLiteral("Cancel")
                            << QStringLiteral("Tank check") << false;
    // The name changes only with its write: a failed one leaves the old name, said so.
    QTest::newRow("write fails") << QStringLiteral("Hold check") << QStringLiteral("Save")
                                 << QStringLiteral("Tank check") << true;
}

void TestHomeScreen::renameTemplate()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(bool, failWrite);
    UiFixture f;
    const Template tmpl = formWith(QStringLiteral("Tank check"), 1);
    f.putTemplate(tmpl);
    f.open();
    // Read after open(), so that anything written during the start is part of the comparison.
    const QByteArray stored = f.storage.file(Repository::templateKey(tmpl.id));
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    chooseFromMenu(f, QStringLiteral("Manage"), QStringLiteral("Rename"));
    QCOMPARE(textQuestionField(waitForDialog())->text(), QStringLiteral("Tank check"));
    typeIntoDialog(typed);
    // Switched on only now: with failing writes at the start the folder would be taken as
    // read-only, as in readOnlyFolderOnlyReads(), and the test would take another path.
    f.storage.failWrites(failWrite);
    answerDialog(button);
    // The dialog closes even when the write is going to fail; the failure is told by the snack
    // bar, not in the dialog.
    QVERIFY(waitForNoDialog());
    if (failWrite) {
        QVERIFY(waitUntil([&] {
            return f.app().snackBar().message().startsWith(QStringLiteral("Could not save the template"));
        }));
        settle();
        QCOMPARE(f.storage.file(Repository::templateKey(tmpl.id)), stored);
        f.storage.failWrites(false);
    } else if (name == tmpl.name) {
        settle();
        // Same name, blank and cancel come here: the file must be the same byte for byte.
        QCOMPARE(f.storage.file(Repository::templateKey(tmpl.id)), stored);
    } else {
        QVERIFY(waitUntil([&] { return hasLabel(f.top(), name); }));
        QVERIFY(f.storage.file(Repository::templateKey(tmpl.id)).contains(name.toUtf8()));
    }
    // Holds for every row: after a failed write the state, too, must still have the old name.
    QCOMPARE(f.state.templates().first()->name, name);
}

// A hidden button without a PIN is left to longPress_data(), which has that case.
void TestHomeScreen::adminButton_data()
{
    QTest::addColumn<bool>("pin");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("gear") << false << false;
    QTest::newRow("padlock") << true << false;
    QTest::newRow("hidden") << true << true;
}

void TestHomeScreen::adminButton()
{
    QFETCH(bool, pin);
    QFETCH(bool, hidden);
    UiFixture f;
    // Stored as the text true or false, and before open(), so that it is already there when the
    // settings are read.
    f.putSetting(SettingsStore::adminHiddenKey, hidden ? QStringLiteral("true") : QStringLiteral("false"));
    f.open();
    // Set through the running program, unlike the setting above, so the page has to be given time
    // to follow it.
    if (pin)
        await(f.state.admin().setPin(QStringLiteral("1234")));
    settle();
    QAbstractButton *button = findButton(f.top(), QStringLiteral("Admin area"));
    QCOMPARE(button != nullptr, !hidden);
    if (hidden)
        return;
    click(button);
    if (pin) {
        QVERIFY(hasLabel(waitForDialog(), QStringLiteral("Admin PIN")));
        answerDialog(QStringLiteral("Cancel"));
        QVERIFY(waitForNoDialog());
        QVERIFY(!adminShown(f));
    } else {
        QVERIFY(waitUntil([&] { return adminShown(f); }));
    }
}

void TestHomeScreen::pinEntry_data()
{
    QTest::addColumn<QStringList>("tries"); // typed, then Enter; the last one decides
    QTest::addColumn<QString>("finish"); // "" (Enter), "Cancel", "escape", "escape while checking"
    QTest::addColumn<bool>("opened");
    QTest::newRow("right") << QStringList {QStringLiteral("2468")} << QString() << true;
    QTest::newRow("wrong, then right")
        << QStringList {QStringLiteral("1111"), QStringLiteral("2468")} << QString() << true;
    QTest::newRow("trailing blank") << QStringList {QStringLiteral("2468 ")} << QStringLiteral("Cancel")
                                    << false;
    QTest::newRow("dismissed") << QStringList {QStringLiteral("2468")} << QStringLiteral("escape") << false;
    // The dialog is gone when the check ends: the right PIN opens nothing.
    QTest::newRow("dismissed while checking")
        << QStringList {QStringLiteral("2468")} << QStringLiteral("escape while checking") << false;
}

void TestHomeScreen::pinEntry()
{
    QFETCH(QStringList, tries);
    QFETCH(QString, finish);
    QFETCH(bool, opened);
    UiFixture f;
    f.open();
    await(f.state.admin().setPin(QStringLiteral("2468")));
    // Setting the PIN may rebuild the page, so the button is waited for and looked up again for
    // the click instead of keeping a pointer to it.
    QVERIFY(waitUntil([&] { return findButton(f.top(), QStringLiteral("Admin area")) != nullptr; }));
    click(findButton(f.top(), QStringLiteral("Admin area")));
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("pinField"));
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QWidget *error = dialog->findChild<QWidget *>(QStringLiteral("pinError"));
    for (int i = 0; i < tries.size(); ++i) {
        // A wrong PIN leaves its text in the field, so the next try has to clear it.
        field->clear();
        QTest::keyClicks(field, tries[i]);
        // Return is pressed after each try but the last; after that one only when the row names no
        // other finish. For 1111 and then 2468: the first shows the error, the second opens the
        // admin area.
        if (i + 1 < tries.size() || finish.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Return);
        }
        if (i + 1 < tries.size()) {
            // isHidden() asks for the widget's own flag, so the result does not depend on whether
            // its window is on the screen.
            QVERIFY(waitUntil([&] { return !error->isHidden(); }));
            QCOMPARE(qobject_cast<QLabel *>(error)->text(), QStringLiteral("Wrong PIN"));
            QCOMPARE(field->text(), tries[i]); // the typed text stays
        }
    }
    if (finish == QStringLiteral("Cancel")) {
        // The trailing blank is compared as typed: wrong.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !error->isHidden(); }));
        answerDialog(QStringLiteral("Cancel"));
    } else if (finish == QStringLiteral("escape")) {
        // The right PIN is in the field but was never submitted, so nothing is checked and nothing
        // may open.
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else if (finish == QStringLiteral("escape while checking")) {
        QTest::keyClick(field, Qt::Key_Return);
        // Both keys are sent without waiting in between, so the dialog goes while the check of the
        // right PIN is still running.
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    QVERIFY(waitForNoDialog());
    if (opened) {
        QVERIFY(waitUntil([&] { return adminShown(f); }));
    } else {
        // Opening would follow a check of the PIN on the thread pool: wait for it to end.
        settle();
        QVERIFY(!adminShown(f));
    }
}

void TestHomeScreen::longPress_data()
{
    // The long press is the way in for a hidden button; it has no effect while the button can be
    // seen, and a set PIN is still asked for.
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("pin");
    QTest::newRow("button shown: nothing") << false << false;
    QTest::newRow("hidden, no PIN: opens") << true << false;
    QTest::newRow("hidden, PIN: asks") << true << true;
}

void TestHomeScreen::longPress()
{
    QFETCH(bool, hidden);
    QFETCH(bool, pin);
    UiFixture f;
    f.putSetting(SettingsStore::adminHiddenKey, hidden ? QStringLiteral("true") : QStringLiteral("false"));
    f.open();
    if (pin)
        await(f.state.admin().setPin(QStringLiteral("2468")));
    settle();
    // A press shorter than the long press opens nothing: its release stops the timer.
    QWidget *title = f.top()->appBar()->titleWidget();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
    // Shows that the press reached the title and began the count, so the stopped timer after the
    // release means something.
    QVERIFY(home(f)->longPressTimer().isActive());
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
    QVERIFY(!home(f)->longPressTimer().isActive());
    settle();
    QVERIFY(ModalDialog::current() == nullptr);
    QVERIFY(!adminShown(f));

    longPressTitle(f);
    // longPressTitle() has already shown that the timer ran out in this case too; with the button
    // shown, that must lead to nothing.
    if (!hidden) {
        settle();
        QVERIFY(ModalDialog::current() == nullptr);
        QVERIFY(!adminShown(f));
    } else if (!pin) {
        QVERIFY(waitUntil([&] { return adminShown(f); }));
    } else {
        ModalDialog *dialog = waitForDialog();
        QVERIFY(hasLabel(dialog, QStringLiteral("Admin PIN")));
        // A wrong PIN is typed on purpose: the dialog must stay and say so, just as when it was
        // opened by the button.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("pinField")), QStringLiteral("0000"));
        answerDialog(QStringLiteral("Open"));
        QVERIFY(waitUntil([&] { return hasLabel(dialog, QStringLiteral("Wrong PIN")); }));
        QVERIFY(!adminShown(f));
        answerDialog(QStringLiteral("Cancel"));
        QVERIFY(waitForNoDialog());
        QVERIFY(!adminShown(f));
    }
}

void TestHomeScreen::tabSurvivesRebuild()
{
    UiFixture f;
    f.open();
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    // A new template changes the list and makes the page rebuild; the wait below makes sure that
    // this has happened before the tab is checked.
    await(f.state.newBlankTemplate(QStringLiteral("Another")));
    QVERIFY(waitUntil([&] { return hasLabel(f.top(), QStringLiteral("Another")); }));
    QCOMPARE(home(f)->currentTab(), int(HomeScreen::templatesTab));
    QVERIFY(findButton(f.top(), QStringLiteral("Import a template file")) != nullptr);
}

void TestHomeScreen::longListShowsEveryCardInOrder()
{
    // Many cards, of two templates, and a file that is no inspection.
    UiFixture f;
    QStringList drafts;
    QStringList completed;
    for (int i = 0; i < 75; ++i) {
        const QString vessel = QStringLiteral("VESSEL %1").arg(i, 2, 10, QLatin1Char('0'));
        // The remainders mix the cards: 0 to 2 answers, 0 or 1 finding, one or two sections, and
        // every fifth inspection completed, which makes 15 completed and 60 drafts.
        Inspection inspection = inspectionOf({vessel, {}, i % 3, i % 2, i % 5 == 0, 1 + i % 2});
        if (i % 4 == 0)
            inspection.tmpl.name = QStringLiteral("Tank survey");
        // Each inspection is one minute older than the one before (60,000,000 microseconds).
        // Newest first is therefore the order of the loop, and the two lists of names can be
        // filled in it.
        inspection.updatedAt = DateTime::local(QDate(2026, 1, 1), 0).addMicros(-qint64(i) * 60'000'000);
        f.putInspection(inspection);
        (inspection.completed ? completed : drafts).append(vessel);
    }
    // Has the key of an inspection but cannot be parsed; it must not become a card or disturb the
    // others.
    f.storage.put(Repository::inspectionKey(QStringLiteral("unreadable")), "not JSON");
    f.open();

    QCOMPARE(rowCountOf(f, InspectionRow::Kind::inspection), 75);
    QStringList titles;
    int tanks = 0;
    for (const InspectionRow &row : inspectionsTab(f)->model()->rows()) {
        titles.append(row.title);
        tanks += row.subtitle == QStringLiteral("Tank survey") ? 1 : 0;
    }
    QCOMPARE(titles,
             QStringList {QStringLiteral("In progress")} + drafts + QStringList {QStringLiteral("Completed")}
                 + completed);
    // Every fourth index from 0 to 72: 72 / 4 + 1 = 19.
    QCOMPARE(tanks, 19);
    QCOMPARE(f.storage.file(Repository::inspectionKey(QStringLiteral("unreadable"))), QByteArray("not JSON"));

    // The last card can be scrolled to, clear of the floating button.
    QListView *list = inspectionsTab(f)->list();
    const QModelIndex last = inspectionsTab(f)->model()->index(inspectionsTab(f)->model()->rowCount() - 1);
    list->scrollTo(last);
    QVERIFY(waitUntil([&] { return list->verticalScrollBar()->value() > 0; }));
    // Goes to the very end, as scrollTo() may stop as soon as the card is in view, where the
    // button could still cover it.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    const QRect card = inspectionsTab(f)->delegate()->partRect(last, list->visualRect(last),
                                                               InspectionRowDelegate::Part::card);
    const QRect button = home(f)->floatingButton()->geometry();
    QVERIFY(list->viewport()->rect().contains(card));
    // The button's corner is in the page's coordinates and the card's in the viewport's, so the
    // corner is mapped before the two are compared.
    QVERIFY(card.bottom() < list->viewport()->mapFrom(home(f), button.topLeft()).y());
}

void TestHomeScreen::cardOpensTheWholeInspection()
{
    UiFixture f;
    // Three answers over two sections and two findings are more than the card's texts hold, so the
    // comparisons below would fail for a page opened from the card's data alone.
    const Inspection stored = inspectionOf({QStringLiteral("SEA WIND"), {}, 3, 2, false, 2});
    f.putInspection(stored);
    f.open();
    clickRowPart(f, firstRowOf(f, InspectionRow::Kind::inspection), InspectionRowDelegate::Part::card);
    QVERIFY(waitUntil([&] { return qobject_cast<InspectionShell *>(f.top()) != nullptr; }));
    const Inspection &shown = qobject_cast<InspectionShell *>(f.top())->controller().inspection();
    QCOMPARE(shown.answers, stored.answers);
    QCOMPARE(shown.findings, stored.findings);
    QCOMPARE(shown.tmpl, stored.tmpl);
}

void TestHomeScreen::secondTapWhileOpeningOpensNothingMore()
{
    UiFixture f;
    f.putInspection(inspectionOf({QStringLiteral("SEA WIND"), {}, 0, 0, false}));
    f.open();
    // The record is read before the inspection opens: a second tap meanwhile does nothing.
    const int row = firstRowOf(f, InspectionRow::Kind::inspection);
    clickRowPart(f, row, InspectionRowDelegate::Part::card);
    // Sent right after the first click, with no wait, so that it arrives while the record is still
    // being read.
    clickRowPart(f, row, InspectionRowDelegate::Part::card);
    QVERIFY(waitUntil([&] { return qobject_cast<InspectionShell *>(f.top()) != nullptr; }));
    settle();
    QCOMPARE(f.app().navigator().depth(), 2);
}

void TestHomeScreen::keyboardOpensACardAndItsMenu_data()
{
    QTest::addColumn<QString>("row"); // "inspection" or "copy"
    QTest::addColumn<QStringList>("menu");
    QTest::newRow("inspection") << QStringLiteral("inspection")
                                << QStringList {QStringLiteral("Send as file..."), QStringLiteral("Delete")};
    QTest::newRow("copy") << QStringLiteral("copy")
                          << QStringList {QStringLiteral("Keep as a separate inspection"),
                                          QStringLiteral("Remove the copy")};
}

// The list is one stop of Tab; the arrows step over the group labels, Enter and Space open
// the current card, the menu key opens its menu.
void TestHomeScreen::keyboardOpensACardAndItsMenu()
{
    QFETCH(QString, row);
    QFETCH(QStringList, menu);
    UiFixture f;
    const Inspection stored = inspectionOf({QStringLiteral("SEA WIND"), {}, 1, 0, false});
    f.putInspection(stored);
    // Text added after the id, as file managers do for a duplicate, makes the file count as a copy
    // of the inspection with the same contents.
    f.storage.put(QStringLiteral("inspection/%1 - Copy.json").arg(stored.id),
                  f.storage.file(Repository::inspectionKey(stored.id)));
    f.open();
    QListView *list = inspectionsTab(f)->list();
    QVERIFY(!list->accessibleName().isEmpty());
    list->setFocus();
    // From the first card, Down goes past the "Copies" label to the copy.
    list->setCurrentIndex(inspectionsTab(f)->model()->index(firstRowOf(f, InspectionRow::Kind::inspection)));
    // The rows are "In progress", the inspection, "Copies" and the copy, so Down has to go from
    // row 1 to row 3.
    if (row == QStringLiteral("copy"))
        QTest::keyClick(list, Qt::Key_Down);
    const int current = list->currentIndex().row();
    QCOMPARE(current,
             firstRowOf(f,
                        row == QStringLiteral("copy") ? InspectionRow::Kind::copy
                                                      : InspectionRow::Kind::inspection));

    // Sent as the menu key would: the reason is Keyboard and the position is empty, so the menu
    // has to go by the current row, not by a place under the mouse.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint()));
    QApplication::sendEvent(list, &key);
    QCOMPARE(menuEntries(), menu);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));

    // Opens and closes the card twice through the same list pointer, so the list widget has to
    // outlive each visit.
    for (const int open : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key(open));
        QVERIFY(waitUntil([&] { return qobject_cast<InspectionShell *>(f.top()) != nullptr; }));
        auto *shell = qobject_cast<InspectionShell *>(f.top());
        QCOMPARE(shell->controller().readOnly(), row == QStringLiteral("copy"));
        f.app().navigator().pop(shell);
        QVERIFY(waitUntil([&] { return qobject_cast<HomeScreen *>(f.top()) != nullptr; }));
        settle();
        QCOMPARE(list->currentIndex().row(), current);
    }
}

void TestHomeScreen::inspectionCopy_data()
{
    QTest::addColumn<QString>("action"); // "open", "keep", "remove", or "keep failing"
    QTest::newRow("opened read-only") << QStringLiteral("open");
    QTest::newRow("kept as a separate inspection") << QStringLiteral("keep");
    QTest::newRow("removed") << QStringLiteral("remove");
    QTest::newRow("keeping fails") << QStringLiteral("keep failing");
}

void TestHomeScreen::inspectionCopy()
{
    QFETCH(QString, action);
    UiFixture f;
    Inspection stored = inspectionOf({QStringLiteral("SEA WIND"), {}, 1, 1, false});
    const QString photo = newId();
    // The original and its copy refer to the same photo; keeping or removing the copy must not
    // take it from the original, which is checked at the end.
    stored.answerFor(stored.tmpl.sections[0].topics[0].id).photoIds = {photo};
    f.putInspection(stored);
    f.storage.put(Repository::photoKey(photo), "jpeg");
    // A second style of name, as sync programs write it, next to the " - Copy" of the other tests.
    const QString copyKey
        = QStringLiteral("inspection/%1 (Kapitan-PC conflicted copy 2026-12-01).json").arg(stored.id);
    // In the folder the slash of a key is written as two underscores; the card and the set-aside
    // files go by that name. A copy of the string is made because replace() changes it in place.
    const QString copyFile = QString(copyKey).replace(QLatin1Char('/'), QStringLiteral("__"));
    const QByteArray original = f.storage.file(Repository::inspectionKey(stored.id));
    f.storage.put(copyKey, original);
    f.open();

    // The original once, the copy apart under its group, marked and named by its file.
    QCOMPARE(readings(f),
             (QStringList {QStringLiteral("In progress"),
                           QStringLiteral("SEA WIND, Draft, Hull survey, 1 of 2 answered, 1 finding(s)"),
                           QStringLiteral("Copies"),
                           QStringLiteral("SEA WIND, Copy found in the data folder, ") + copyFile}));
    const int copy = firstRowOf(f, InspectionRow::Kind::copy);
    QCOMPARE(inspectionsTab(f)->model()->row(copy).keepText, QStringLiteral("Keep as a separate inspection"));

    if (action == QStringLiteral("open")) {
        clickRowPart(f, copy, InspectionRowDelegate::Part::card);
        QVERIFY(waitUntil([&] { return qobject_cast<InspectionShell *>(f.top()) != nullptr; }));
        auto *shell = qobject_cast<InspectionShell *>(f.top());
        QVERIFY(shell->controller().readOnly());
        // Only these two tabs are left for a copy, which can be read and exported.
        QCOMPARE(
            shell->tabs(),
            (QList<InspectionShell::Tab> {InspectionShell::Tab::sections, InspectionShell::Tab::exporting}));
        Page *overview = shell->tabPage(InspectionShell::Tab::sections);
        QCOMPARE(overview->appBar()->subtitle(), QStringLiteral("Copy found in the data folder"));
        // Nothing leads into editing: not the sections, not the details.
        click(overview->findChild<QWidget *>(QStringLiteral("sectionTile")));
        click(overview->findChild<QWidget *>(QStringLiteral("headerCard")));
        settle();
        QCOMPARE(f.top(), shell);
        QVERIFY(findButton(shell->tabPage(InspectionShell::Tab::exporting),
                           QStringLiteral("Mark inspection as completed"))
                == nullptr);
        f.app().navigator().pop(shell);
        QVERIFY(waitUntil([&] { return qobject_cast<HomeScreen *>(f.top()) != nullptr; }));
        settle();
        // Closing wrote nothing, neither under the copy's name nor over the original.
        QCOMPARE(f.storage.file(copyKey), original);
        QCOMPARE(f.storage.file(Repository::inspectionKey(stored.id)), original);
        return;
    }

    // Turned on after open(), since writes that fail at the start would make the whole folder
    // read-only.
    if (action == QStringLiteral("keep failing"))
        f.storage.failWrites(true);
    const bool keep = action.startsWith(QStringLiteral("keep"));
    clickRowPart(f, copy, keep ? InspectionRowDelegate::Part::keep : InspectionRowDelegate::Part::remove);
    if (action == QStringLiteral("keep failing")) {
        QVERIFY(waitForSnack(f, QStringLiteral("Could not keep the copy: Disk full")));
        // The copy stays, and can be tried again.
        QVERIFY(f.storage.contains(copyKey));
        QCOMPARE(rowCountOf(f, InspectionRow::Kind::copy), 1);
        // The second try must not fall into the first one, so the tab has to be free again.
        QVERIFY(waitUntil([&] { return !inspectionsTab(f)->isBusy(); }));
        // Hidden so that the next wait sees the message of the second try and not the one left
        // from the first.
        f.app().snackBar().hide();
        clickRowPart(f, firstRowOf(f, InspectionRow::Kind::copy), InspectionRowDelegate::Part::keep);
        QVERIFY(waitForSnack(f, QStringLiteral("Could not keep the copy: Disk full")));
        return;
    }
    QVERIFY(waitUntil([&] { return rowCountOf(f, InspectionRow::Kind::copy) == 0; }));
    QVERIFY(!f.storage.contains(copyKey));
    // Keeping and removing both move the copy's file aside with its contents unchanged; neither
    // deletes it.
    QCOMPARE(f.storage.setAsideFiles().keys(), QStringList {copyFile});
    QCOMPARE(f.storage.setAsideFiles().value(copyFile), original);
    // Keeping turns the copy into a second inspection; removing leaves just the original.
    QCOMPARE(rowCountOf(f, InspectionRow::Kind::inspection), keep ? 2 : 1);
    QCOMPARE(f.state.inspections().size(), keep ? 2 : 1);
    QVERIFY(f.storage.contains(Repository::photoKey(photo)));
    QVERIFY(!readings(f).contains(QStringLiteral("Copies")));
}

void TestHomeScreen::templateCopy()
{
    UiFixture f;
    const Template tmpl = formWith(QStringLiteral("Hull survey"), 1);
    f.putTemplate(tmpl);
    const QString copyKey = QStringLiteral("template/%1 - Copy.json").arg(tmpl.id);
    f.storage.put(copyKey, f.storage.file(Repository::templateKey(tmpl.id)));
    f.open();
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    // Templates are shown as real widgets and found by object name, unlike the painted rows of the
    // inspections. The copy is not counted among the ordinary cards.
    QCOMPARE(f.top()->findChildren<QWidget *>(QStringLiteral("templateCard")).size(), 1);
    QWidget *copy = f.top()->findChild<QWidget *>(QStringLiteral("copyCard"));
    QVERIFY(copy != nullptr);
    QVERIFY(hasLabel(copy, QStringLiteral("Copy found in the data folder")));
    QVERIFY(hasLabel(copy, QStringLiteral("template__%1 - Copy.json").arg(tmpl.id)));
    click(findButton(copy, QStringLiteral("Keep as a separate template")));
    QVERIFY(waitUntil([&] { return f.top()->findChild<QWidget *>(QStringLiteral("copyCard")) == nullptr; }));
    QCOMPARE(f.top()->findChildren<QWidget *>(QStringLiteral("templateCard")).size(), 2);
    QCOMPARE(f.storage.setAsideFiles().size(), 1);
    // The file named the same id as the original, so keeping it has to give it a new one, or the
    // two would share a key.
    QVERIFY(f.state.templates()[0]->id != f.state.templates()[1]->id);
}

void TestHomeScreen::unreadableFilesAreListed()
{
    UiFixture f;
    const Inspection good = f.putNewInspection(smallTemplate(QStringLiteral("Hull survey")));
    const QString broken = Repository::inspectionKey(QStringLiteral("broken"));
    f.storage.put(broken, "{");
    const QString locked = Repository::inspectionKey(QStringLiteral("locked"));
    f.storage.put(locked, writeJsonCompact(good.toJson()));
    // The contents are valid here and the reading itself fails, so the two files are unreadable
    // for different reasons: one cannot be parsed, the other not opened.
    f.storage.makeUnreadable(locked);
    f.open();

    QCOMPARE(inspectionsTab(f)->model()->rowCount(), 2); // the group and the good one
    auto *notice = f.top()->findChild<QWidget *>(QStringLiteral("dataFolderNotice"));
    QVERIFY(notice && notice->isVisible());
    QVERIFY(findLabel(notice, QStringLiteral("2 file(s) in the data folder could not be read")));

    click(findButton(notice, QStringLiteral("Details")));
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog);
    QVERIFY(findLabel(dialog, broken));
    QVERIFY(findLabel(dialog, locked));
    QVERIFY(findLabel(dialog, QStringLiteral("Permission denied")));
    dialog->reject();
    settle();

    click(findButton(notice, QStringLiteral("Show folder")));
    QCOMPARE(f.platform.opened, QStringList {QStringLiteral("memory")});
    // Left as they were.
    QCOMPARE(f.storage.file(broken), QByteArray("{"));
    QCOMPARE(f.storage.file(locked), writeJsonCompact(good.toJson()));

    // Mended while the program runs: the notice counts what is still unreadable, and goes
    // with the last of them.
    await(f.storage.remove(broken));
    // The notice changes with the folder being read again, so each removal is followed by a
    // refresh.
    await(f.state.refreshFromFolder());
    // The notice found before is used again: it is updated in place and not replaced by a new
    // widget.
    QVERIFY(findLabel(notice, QStringLiteral("1 file(s) in the data folder could not be read")));
    await(f.storage.remove(locked));
    await(f.state.refreshFromFolder());
    QVERIFY(!notice->isVisible());
}

void TestHomeScreen::readOnlyFolderOnlyReads()
{
    UiFixture f;
    const Inspection stored = f.putNewInspection(smallTemplate(QStringLiteral("Hull survey")));
    const QByteArray before = f.storage.file(Repository::inspectionKey(stored.id));
    // After putNewInspection(), which still has to write, and before open(), where the program
    // finds out that it cannot.
    f.storage.failWrites(true);
    f.open();

    QVERIFY(f.state.readOnly());
    auto *banner = f.app().findChild<QLabel *>(QStringLiteral("readOnlyBanner"));
    QVERIFY(banner && banner->isVisible());
    QVERIFY(banner->text().startsWith(QStringLiteral("The data folder cannot be written: ")));
    // The reason stands between the two fixed parts, so the start and the end are checked apart.
    QVERIFY(banner->text().endsWith(QStringLiteral(". You can read and export; changes are not saved.")));
    auto *notice = f.top()->findChild<QWidget *>(QStringLiteral("dataFolderNotice"));
    // The two must not be mixed up: the files could be read, so the notice about unreadable ones
    // stays hidden.
    QVERIFY(notice && !notice->isVisible());
    // Nothing that writes: no new inspection, no admin area, no import.
    QCOMPARE(findButton(f.top(), QStringLiteral("New Inspection")), nullptr);
    QCOMPARE(findButton(f.top(), QStringLiteral("Admin area")), nullptr);
    home(f)->setCurrentTab(HomeScreen::templatesTab);
    QAbstractButton *import = findButton(f.top(), QStringLiteral("Import a template file"));
    // Unlike the two buttons above, this one stays in its place but disabled.
    QVERIFY(import && !import->isEnabled());
    home(f)->setCurrentTab(HomeScreen::inspectionsTab);

    // An inspection opens to be read and exported only.
    clickRowPart(f, firstRowOf(f, InspectionRow::Kind::inspection), InspectionRowDelegate::Part::card);
    QVERIFY(waitUntil([&] { return qobject_cast<InspectionShell *>(f.top()) != nullptr; }));
    auto *shell = qobject_cast<InspectionShell *>(f.top());
    QVERIFY(shell->controller().readOnly());
    QVERIFY(shell->tabs().contains(InspectionShell::Tab::exporting));
    f.app().navigator().pop(shell);
    settle();
    // Opening and closing a read-only inspection must not write; the bytes from before the start
    // are unchanged.
    QCOMPARE(f.storage.file(Repository::inspectionKey(stored.id)), before);
}

// The card's menu sends the inspection with its photo through the save picker; the home menu
// opens the file again, and as the inspection is here already, asks whether to replace it or
// keep both; a dropped file goes the same way.
void TestHomeScreen::sendAndOpenAnInspectionFile()
{
    UiFixture f;
    Inspection stored
        = inspectionOf({QStringLiteral("SEA WIND/2"), QStringLiteral("2026-03-02|2026-03-04"), 1, 0, false});
    const QByteArray photo = QByteArray("\xFF\xD8\xFF\xE0", 4) + "a photo";
    f.storage.put(Repository::photoKey(QStringLiteral("photo-1")), photo);
    // begin() is valid because the spec above answers one topic; with no answer it could not be
    // dereferenced.
    stored.answers.begin()->second.photoIds = {QStringLiteral("photo-1")};
    f.putInspection(stored);
    f.open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sent.hullmark"));

    f.platform.saveAnswers = {path};
    chooseFromMenu(f, QStringLiteral("More"), QStringLiteral("Send as file..."));
    QVERIFY(waitForSnack(f, QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(path))));
    // The slash is dropped and the first day of the stored range added: "SEA WIND/2" with
    // 2026-03-02|2026-03-04 gives "SEA WIND2 2026-03-02".
    QCOMPARE(f.platform.calls.last().suggestedName, QStringLiteral("SEA WIND2 2026-03-02.hullmark"));
    QCOMPARE(f.platform.calls.last().extension, QStringLiteral("hullmark"));
    QVERIFY(QFile::exists(path));

    f.platform.openAnswers = {path};
    // The home screen's own menu button, not the one on the card that chooseFromMenu() opens for
    // this name.
    click(findButton(f.top(), QStringLiteral("More")));
    QVERIFY(chooseMenuEntry(QStringLiteral("Open an inspection file...")));
    ModalDialog *question = waitForDialog();
    QVERIFY(question != nullptr);
    QVERIFY(findButton(question, QStringLiteral("Replace")) != nullptr);
    QVERIFY(chooseInDialog(QStringLiteral("Keep both")));
    QVERIFY(waitForSnack(f, QStringLiteral("Added the inspection of SEA WIND/2 as a separate inspection.")));
    QCOMPARE(f.state.inspections().size(), 2);
    QCOMPARE(rowCountOf(f, InspectionRow::Kind::inspection), 2);

    // Dropped: the same question; "Replace" keeps the list at two, the replaced one set aside.
    QMimeData mime;
    // The same file again: the original is still in the list beside the one added above, so the
    // question comes up once more.
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(home(f), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(home(f), &drop);
    QVERIFY(chooseInDialog(QStringLiteral("Replace")));
    QVERIFY(waitUntil(
        [&] { return snack(f).startsWith(QStringLiteral("Replaced the inspection of SEA WIND/2")); }));
    QCOMPARE(f.state.inspections().size(), 2);
    QCOMPARE(f.storage.setAsideFiles().size(), 1);
    // The photo, which the file carried along, is the same as before under its old key.
    QCOMPARE(f.storage.file(Repository::photoKey(QStringLiteral("photo-1"))), photo);
}

QTEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
