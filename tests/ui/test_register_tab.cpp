// The home screen's findings register: filters down to one vessel's open findings, opens a
// finding in its inspection (read-only when completed) and comes back as it was left, exports
// the rows shown, and counts the inspections it could not read.

#include "core/ids.h"
#include "store/repository.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/record_row_model.h"
#include "ui/kit/navigator.h"
#include "ui/screens/home/findings_tab.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/register_chart.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui_fixture.h"

#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace uifixture;

namespace {

// Every finding gets its own id from newId, so two with equal text are still separate records.
// Leaving out the due date means the finding has none.
Finding finding(const QString &title, const QString &vessel, const QString &category, bool closed = false,
                std::optional<DateTime> due = {})
{
    Finding f;
    f.id = newId();
    f.title = title;
    f.vessel = vessel;
    f.category = category;
    f.closed = closed;
    f.dueDate = due;
    return f;
}

// Titles come in the model's row order, so a position in this list is also the row number that
// openRow takes.
QStringList shownTitles(const FindingsTab *tab)
{
    QStringList titles;
    for (const RecordRow &row : tab->model()->rows())
        titles.append(row.title);
    return titles;
}

} // namespace

// Each slot builds its own UiFixture and stores its records before it opens the app, so no test
// sees another's data.
class TestRegisterTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterOpenAndComeBack();
    void exportTheRowsShown();
    void unreadableInspectionsAreCounted();

private:
    // Findings in three inspections of two vessels; the second inspection completed.
    void putFleet(UiFixture &ui, int extra = 0);
    FindingsTab *showRegister(UiFixture &ui);
};

// Without extras this gives four findings: two in the first inspection, one closed, and one in
// each of the others. The findings are set on local objects, so each inspection needs its
// putInspection call after them.
void TestRegisterTab::putFleet(UiFixture &ui, int extra)
{
    const Template form = smallTemplate(QStringLiteral("Form"));
    Inspection first = ui.putNewInspection(form);
    first.findings
        = {finding(QStringLiteral("Rust on the rail"), QStringLiteral("Nordic Star"), QStringLiteral("Hull")),
           finding(QStringLiteral("Lifebuoy light"), QStringLiteral("Nordic Star"), QStringLiteral("Safety"),
                   true)};
    for (int i = 0; i < extra; ++i)
        first.findings.append(finding(QStringLiteral("Extra %1").arg(i), QStringLiteral("Nordic Star"),
                                      QStringLiteral("Hull")));
    ui.putInspection(first);
    Inspection second = ui.putNewInspection(form);
    // The due date is counted back from today, so this finding is overdue on whatever day the test
    // runs.
    second.findings
        = {finding(QStringLiteral("Pitting on deck"), QStringLiteral("Nordic Star"), QStringLiteral("Hull"),
                   false, DateTime::local(QDate::currentDate().addDays(-2)))};
    second.completed = true;
    ui.putInspection(second);
    Inspection third = ui.putNewInspection(form);
    third.findings = {finding(QStringLiteral("Winch brake worn"), QStringLiteral("Baltic Dawn"),
                              QStringLiteral("Machinery"))};
    ui.putInspection(third);
}

// Returns null instead of using QVERIFY, whose bare return does not fit a function with a result;
// the callers check the pointer. The wait ends on rows or on the empty panel, so an empty register
// does not hold it up.
FindingsTab *TestRegisterTab::showRegister(UiFixture &ui)
{
    auto *home = qobject_cast<HomeScreen *>(ui.top());
    if (!home)
        return nullptr;
    home->setCurrentTab(HomeScreen::findingsTab);
    FindingsTab *tab = home->findings();
    waitUntil([tab] { return tab->model()->rowCount() > 0 || tab->showsEmptyPanel(); });
    return tab;
}

void TestRegisterTab::filterOpenAndComeBack()
{
    UiFixture ui;
    putFleet(ui, 40);
    ui.open(QSize(900, 700));
    FindingsTab *tab = showRegister(ui);
    QVERIFY(tab);
    // 2 + 40 findings in the first inspection and one in each of the other two make 44.
    QCOMPARE(tab->model()->rowCount(), 44);
    QCOMPARE(tab->chipAt(RegisterShow::overdue)->text(), QStringLiteral("Overdue  1"));

    // One vessel's open findings, picked as the user picks them.
    QVERIFY(pickEntry(tab->findChild<LookupDropdown *>(QStringLiteral("registerVessel")),
                      QStringLiteral("Nordic Star")));
    click(tab->chipAt(RegisterShow::open));
    // Of the 43 Nordic Star findings only the lifebuoy light is closed, which leaves 42.
    QCOMPARE(tab->model()->rowCount(), 42);
    QVERIFY(!shownTitles(tab).contains(QStringLiteral("Lifebuoy light")));
    QVERIFY(!shownTitles(tab).contains(QStringLiteral("Winch brake worn")));
    // The chart's bar filters to its category; the same bar again shows every category.
    RegisterChart *chart = tab->chart();
    QVERIFY(chart->isVisible());
    // All 42 rows are Hull: the rail, the 40 extras and the pitted deck.
    QCOMPARE(chart->bars().first(), std::make_pair(QStringLiteral("Hull"), 42));
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRow(0).center());
    QCOMPARE(tab->filter().category, QStringLiteral("Hull"));
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRow(0).center());
    QVERIFY(tab->filter().category.isEmpty());

    // Scrolled down, the overdue finding of the completed inspection opens read-only.
    tab->setSort(RegisterColumn::dueDate, true);
    QListView *list = tab->list();
    QVERIFY(waitUntil([list] { return list->verticalScrollBar()->maximum() > 0; }));
    QTest::qWait(50); // the rows are laid out in batches
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    // The row under a point just inside the list's top left corner stands for the scroll position
    // and is compared again after coming back.
    const int topRow = list->indexAt(QPoint(4, 4)).row();
    QVERIFY(topRow > 0);
    // A copy taken before the finding opens, so the later comparison is with the earlier state and
    // not with the tab itself.
    const RegisterFilter filter = tab->filter();
    // Looked up by title because the sort decides the row; a missing title gives -1, which the
    // next check catches.
    const int row = int(shownTitles(tab).indexOf(QStringLiteral("Pitting on deck")));
    QVERIFY(row >= 0);
    await(tab->openRow(row));
    auto *editor = qobject_cast<FindingEditScreen *>(ui.top());
    QVERIFY(editor);
    QCOMPARE(editor->draft().title, QStringLiteral("Pitting on deck"));
    // Read-only may mean no save button or a hidden one; both pass.
    QVERIFY(!editor->saveButton() || !editor->saveButton()->isVisible());

    ui.app().navigator().back();
    QVERIFY(waitUntil([&ui] { return qobject_cast<HomeScreen *>(ui.top()) != nullptr; }));
    QCOMPARE(tab->filter(), filter);
    QCOMPARE(list->indexAt(QPoint(4, 4)).row(), topRow);
}

void TestRegisterTab::exportTheRowsShown()
{
    UiFixture ui;
    putFleet(ui);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("register.csv"));
    // The answer to the save dialog is set ahead, so the export can run without a user.
    ui.platform.saveAnswers = {path};
    ui.open();
    FindingsTab *tab = showRegister(ui);
    QVERIFY(tab);
    RegisterFilter filter;
    filter.vessel = QStringLiteral("Nordic Star");
    filter.show = RegisterShow::open;
    tab->setFilter(filter);
    // The rail and the pitted deck: the light is closed and the winch belongs to Baltic Dawn.
    QCOMPARE(tab->model()->rowCount(), 2);

    // The future is kept rather than awaited at once, so the disabled export button can be seen
    // while the export is still under way.
    const QFuture<void> exporting = tab->exportRows(SheetFormat::csv);
    QVERIFY(!tab->findChild<QPushButton *>(QStringLiteral("registerExport"))->isEnabled());
    await(exporting);
    QCOMPARE(ui.platform.calls.last().extension, QStringLiteral("csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Trimming drops the final line break, which would otherwise add an empty last entry and make
    // the count one too high.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 3); // the header and the two rows shown
    QVERIFY(lines.at(1).contains("Nordic Star"));
    QVERIFY(tab->findChild<QPushButton *>(QStringLiteral("registerExport"))->isEnabled());
}

void TestRegisterTab::unreadableInspectionsAreCounted()
{
    UiFixture ui;
    putFleet(ui);
    // Two ways to be unreadable: JSON that breaks off, and text that is not JSON. Both go straight
    // into storage under inspection keys, past the fixture's own writing of inspections.
    ui.storage.put(Repository::inspectionKey(QStringLiteral("broken-1")), "{\"id\": 3");
    ui.storage.put(Repository::inspectionKey(QStringLiteral("broken-2")), "not json");
    ui.open();
    FindingsTab *tab = showRegister(ui);
    QVERIFY(tab);
    // The four findings of the readable inspections are still listed beside the two broken
    // records.
    QCOMPARE(tab->model()->rowCount(), 4);
    QVERIFY(tab->footer()->isVisible());
    QCOMPARE(tab->footer()->text(), QStringLiteral("2 inspections could not be read"));
}

QTEST_MAIN(TestRegisterTab)
#include "test_register_tab.moc"
