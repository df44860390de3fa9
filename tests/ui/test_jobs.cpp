// The jobs pages: the job editor's validation, raising a job from a topic card and opening it
// from the Jobs tab, and the card and shell without jobs when the template has them off.

#include "state/inspection_controller.h"
#include "ui/controls/item_tile.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/multi_line_field.h"
#include "ui/controls/navigation_bar.h"
#include "ui/controls/record_row_model.h"
#include "ui/controls/toggle_switch.h"
#include "ui/controls/validation_notice.h"
#include "ui/kit/navigator.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/topic_card.h"
#include "ui/screens/inspection/topic_screen.h"
#include "ui/screens/records/job_edit_screen.h"
#include "ui/screens/records/jobs_list_screen.h"
#include "ui_fixture.h"

#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace uifixture;

namespace {

Lookups jobLookups()
{
    Lookups lookups;
    lookups.jobTypes = {QStringLiteral("Repair"), QStringLiteral("Survey")};
    lookups.departments = {QStringLiteral("Deck"), QStringLiteral("Engine")};
    return lookups;
}

// The shell over a new inspection of a small template with the given lookups and jobs switch.
InspectionShell *openShell(UiFixture &f, const Lookups &lookups, bool jobsEnabled)
{
    Template tmpl = smallTemplate(QStringLiteral("Jobs form"), jobsEnabled);
    tmpl.lookups = lookups;
    f.putNewInspection(tmpl);
    f.open();
    f.app().navigator().push(
        new InspectionShell(f.app(), await(f.state.openInspection(f.state.inspections().first()))));
    QCoreApplication::processEvents();
    return qobject_cast<InspectionShell *>(f.top());
}

TopicScreen *openFirstTopic(UiFixture &f, InspectionShell *shell)
{
    const SectionDef &section = shell->controller().inspection().tmpl.sections.first();
    f.app().navigator().push(
        new TopicScreen(f.app(), &shell->controller(), section.id, section.topics.first().id));
    auto *page = qobject_cast<TopicScreen *>(f.top());
    waitUntil([page] { return page->isVisible(); });
    return page;
}

// Replaces the text of a field as the user does: select all, delete, type.
void retype(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

class TestJobs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editorShowsTheValidatorsMessages();
    void raiseFromACardAndOpenFromTheList();
    void nothingOfJobsWhenSwitchedOff();
};

void TestJobs::editorShowsTheValidatorsMessages()
{
    // Each rule has its row in the validator's own table; here the editor shows the messages,
    // keeps the job out of the inspection until they are met, then stores it as typed.
    UiFixture f;
    InspectionShell *shell = openShell(f, jobLookups(), true);
    InspectionController &controller = shell->controller();
    const TopicDef topic = controller.inspection().tmpl.sections.first().topics.first();
    f.app().navigator().push(new JobEditScreen(f.app(), &controller, controller.newJobFor(topic), true));
    auto *editor = qobject_cast<JobEditScreen *>(f.top());
    QVERIFY(waitUntil([editor] { return editor->isVisible(); }));
    QVERIFY(editor->completedSwitch() == nullptr && editor->deleteButton() == nullptr);
    QVERIFY(editor->notice()->messages().isEmpty()); // nothing shown before the first press
    QVERIFY(pickEntry(editor->jobTypeField(), QStringLiteral("Repair")));
    // A new job's title starts with its topic's code.
    QCOMPARE(editor->titleField()->text(), editor->draft().topicCode + QLatin1Char(' '));
    retype(editor->titleField(), QStringLiteral("   "));
    retype(editor->descriptionField(), QStringLiteral(" as typed "));
    click(editor->saveButton());
    QCoreApplication::processEvents();

    const QList<Job> &stored = controller.inspection().jobs;
    QCOMPARE(editor->notice()->messages(),
             QStringList({QStringLiteral("Department is required."), QStringLiteral("Title is required.")}));
    // Each field named is marked with its message; the first takes the focus and is in view.
    QVERIFY(waitUntil([&] { return editor->departmentField()->hasFocus(); }));
    QVERIFY(wholeInView(editor->departmentField()));
    QCOMPARE(labelTexts(editor).count(QStringLiteral("Title is required.")), 2); // notice and field
    QCOMPARE(f.top(), editor);
    QVERIFY(stored.isEmpty());

    QVERIFY(pickEntry(editor->departmentField(), QStringLiteral("Engine")));
    retype(editor->titleField(), QStringLiteral("  Chip and paint "));
    click(editor->saveButton());
    QVERIFY(waitUntil([&] { return f.top() == shell; }));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().title, QStringLiteral("Chip and paint"));
    QCOMPARE(stored.first().description, QStringLiteral(" as typed "));
    QCOMPARE(stored.first().jobType, QStringLiteral("Repair"));
    QCOMPARE(stored.first().department, QStringLiteral("Engine"));
}

void TestJobs::raiseFromACardAndOpenFromTheList()
{
    UiFixture f;
    InspectionShell *shell = openShell(f, Lookups(), true);
    QVERIFY(shell->tabs().contains(InspectionShell::Tab::jobs));
    auto *list = qobject_cast<JobsListScreen *>(shell->tabPage(InspectionShell::Tab::jobs));
    QVERIFY(list != nullptr);
    QVERIFY(list->showsEmptyPanel());

    TopicScreen *page = openFirstTopic(f, shell);
    QVERIFY(page->card()->createJobButton() != nullptr);
    QVERIFY(waitUntil([&] { return page->card()->createJobButton()->isVisible(); }));
    click(page->card()->createJobButton());
    auto *editor = qobject_cast<JobEditScreen *>(f.top());
    QVERIFY(editor != nullptr);
    const QString code = editor->draft().topicCode;
    QVERIFY(hasLabel(editor, QStringLiteral("Raised on topic %1").arg(code)));
    retype(editor->titleField(), QStringLiteral("Renew gasket"));
    click(editor->saveButton());
    QVERIFY(waitUntil([&] { return f.top() == page; }));
    QVERIFY(waitUntil([&] { return page->card()->jobTiles().size() == 1; }));
    QCOMPARE(page->card()->jobTiles().first()->title(), QStringLiteral("Renew gasket"));

    f.app().navigator().back();
    QVERIFY(waitUntil([&] { return f.top() == shell; }));
    const int jobsTab = int(shell->tabs().indexOf(InspectionShell::Tab::jobs));
    QVERIFY(waitUntil([&] { return shell->rail()->destinations().at(jobsTab).badge == 1; }));
    shell->selectIndex(jobsTab);
    QVERIFY(waitUntil([&] { return !list->showsEmptyPanel(); }));
    QCOMPARE(list->model()->rows().first().lines.first().text, code);

    // From the list: the editor of the stored job, with the switch; completing moves the job.
    list->listView()->setCurrentIndex(list->model()->index(0));
    QTest::keyClick(list->listView(), Qt::Key_Return);
    editor = qobject_cast<JobEditScreen *>(f.top());
    QVERIFY(editor != nullptr);
    QVERIFY(editor->completedSwitch() != nullptr);
    click(editor->completedSwitch());
    QVERIFY(editor->draft().completed);
    click(editor->saveButton());
    QVERIFY(waitUntil([&] { return f.top() == shell; }));
    QVERIFY(waitUntil([&] {
        return list->chip(JobsListScreen::Filter::completed)->text() == QStringLiteral("Completed  1");
    }));
    QCOMPARE(list->chip(JobsListScreen::Filter::open)->text(), QStringLiteral("Open  0"));
}

void TestJobs::nothingOfJobsWhenSwitchedOff()
{
    UiFixture f;
    InspectionShell *shell = openShell(f, Lookups(), false);
    // A job stored earlier stays in the inspection but shows nowhere.
    InspectionController &controller = shell->controller();
    Job job = controller.newJobFor(controller.inspection().tmpl.sections.first().topics.first());
    job.title = QStringLiteral("Earlier");
    controller.updateJob(job);
    QVERIFY(!shell->tabs().contains(InspectionShell::Tab::jobs));
    TopicScreen *page = openFirstTopic(f, shell);
    QVERIFY(page->card()->createJobButton() == nullptr);
    QVERIFY(page->card()->jobTiles().isEmpty());
    QVERIFY(findButton(page, QStringLiteral("Create Job")) == nullptr);
}

QTEST_MAIN(TestJobs)
#include "test_jobs.moc"
