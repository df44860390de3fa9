// The inspection shell and its sections overview: the tabs a template's settings give, the
// count badges, the rail and the bottom bar around pages that stay alive, a template without
// sections, a failed save shown, and an operation that outlives the closed shell.

#include "core/dates.h"
#include "core/ids.h"
#include "state/inspection_controller.h"
#include "ui/controls/item_tile.h"
#include "ui/controls/multi_line_field.h"
#include "ui/controls/navigation_bar.h"
#include "ui/controls/photo_strip.h"
#include "ui/controls/status_dot.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/section_topics_screen.h"
#include "ui/screens/inspection/sections_screen.h"
#include "ui/screens/inspection/topic_card.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace uifixture;

namespace {

// Builds an inspection around its own copy of the template. The findings get an id and a title but
// no topic here. The first `answered` topics of the first section are set to "Yes", so 1 leaves
// the second topic open. `answered` must not exceed that section's topic count, because the index
// is not checked.
Inspection inspectionOf(const Template &tmpl, int findings = 0, int answered = 0)
{
    Inspection inspection;
    inspection.id = newId();
    inspection.templateId = tmpl.id;
    inspection.tmpl = tmpl.copy();
    for (int i = 0; i < findings; ++i) {
        Finding finding;
        finding.id = newId();
        finding.title = QStringLiteral("Finding %1").arg(i + 1);
        inspection.findings.append(finding);
    }
    for (int i = 0; i < answered; ++i) {
        // The value is written through the returned reference, so it lands in the inspection
        // itself. With `answered` at 0 the loop never reaches `sections.first()`, which is what
        // lets a template without sections pass through here.
        Answer &answer = inspection.answerFor(tmpl.sections.first().topics[i].id);
        answer.value = QStringLiteral("Yes");
    }
    return inspection;
}

// Opens the first inspection in the state, so the caller must have put one there and opened the
// fixture. Each call pushes one more shell, and the result is read back from the top of the
// navigator: it is null if another kind of page is there.
InspectionShell *openShell(UiFixture &f)
{
    f.app().navigator().push(
        new InspectionShell(f.app(), await(f.state.openInspection(f.state.inspections().first()))));
    return qobject_cast<InspectionShell *>(f.top());
}

// Keeps the bar's order, so comparing the result with an expected list checks the position of the
// tabs as well as their presence.
QStringList destinationLabels(const NavigationBar *bar)
{
    QStringList labels;
    for (const NavDestination &destination : bar->destinations())
        labels.append(destination.label);
    return labels;
}

} // namespace

// Qt Test runs each private slot as a test, except the one ending in `_data`, which supplies rows
// to the slot it is named after. Each test builds its own fixture, so no stored inspection carries
// over.
class TestInspectionShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabsAndBadges_data();
    void tabsAndBadges();
    void railAndBottomBarKeepThePages();
    void overviewCounts();
    void templateWithoutSections();
    void failedSaveIsShown();
    void closedShellKeepsTheAddedPhoto();
    void completedInspectionIsReadOnly();
    void undoInTheSnackBar();
};

// The column names and types must match the QFETCH lines of the test. Findings stays at index 1 in
// both rows, while Export moves from 2 to 3 when jobs are on.
void TestInspectionShell::tabsAndBadges_data()
{
    QTest::addColumn<bool>("jobsEnabled");
    QTest::addColumn<int>("findings");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("jobs off, no findings")
        << false << 0
        << QStringList {QStringLiteral("Sections"), QStringLiteral("Findings"), QStringLiteral("Export")};
    QTest::newRow("jobs on, three findings")
        << true << 3
        << QStringList {QStringLiteral("Sections"), QStringLiteral("Findings"), QStringLiteral("Jobs"),
                        QStringLiteral("Export")};
}

void TestInspectionShell::tabsAndBadges()
{
    QFETCH(bool, jobsEnabled);
    QFETCH(int, findings);
    QFETCH(QStringList, labels);

    UiFixture f;
    const Template tmpl = smallTemplate(QStringLiteral("Form"), jobsEnabled);
    f.putTemplate(tmpl);
    f.putInspection(inspectionOf(tmpl, findings));
    f.open();
    InspectionShell *shell = openShell(f);
    QCOMPARE(destinationLabels(shell->rail()), labels);
    QCOMPARE(destinationLabels(shell->bottomBar()), labels);
    QCOMPARE(shell->rail()->destinations().at(1).badge, findings);

    // The tabs follow the inspection's own copy, not the template edited since.
    f.state.templates().first()->settings.jobsEnabled = !jobsEnabled;
    // A second shell on the same inspection is built after the setting was flipped, so labels read
    // from the live template would now differ from the row's list.
    InspectionShell *again = openShell(f);
    QCOMPARE(destinationLabels(again->rail()), labels);
    // Takes the second shell off again, leaving the first one on top for the badge check.
    f.app().navigator().pop(again);

    // A new finding shows in the badge.
    Finding added = shell->controller().newStandaloneFinding();
    // The finding counts once it is handed back to the controller. The second row's badge then
    // goes from 3 to 4, and the test waits for it since the rail may be refreshed later.
    shell->controller().updateFinding(added);
    QVERIFY(waitUntil([&] { return shell->rail()->destinations().at(1).badge == findings + 1; }));
}

void TestInspectionShell::railAndBottomBarKeepThePages()
{
    UiFixture f;
    const Template tmpl = smallTemplate(QStringLiteral("Form"));
    f.putTemplate(tmpl);
    f.putInspection(inspectionOf(tmpl));
    // Wide enough for the rail. The later resize to 600 makes the shell switch to the bottom bar.
    f.open(QSize(1100, 760));
    InspectionShell *shell = openShell(f);
    QVERIFY(shell->rail()->isVisible());
    QVERIFY(!shell->bottomBar()->isVisible());
    // The page pointers are taken before the resize, so that a page rebuilt by the switch of bars
    // would show as a different pointer afterwards.
    Page *sections = shell->tabPage(InspectionShell::Tab::sections);
    Page *exporting = shell->tabPage(InspectionShell::Tab::exporting);
    click(shell->rail()->button(2));
    QCOMPARE(shell->currentIndex(), 2);
    QVERIFY(exporting->isVisible());

    f.app().resize(600, 900);
    QVERIFY(waitUntil([&] { return shell->bottomBar()->isVisible(); }));
    QVERIFY(!shell->rail()->isVisible());
    // The same pages, the same tab.
    QCOMPARE(shell->currentIndex(), 2);
    QCOMPARE(shell->tabPage(InspectionShell::Tab::exporting), exporting);
    QVERIFY(exporting->isVisible());
    // The tab was chosen on the rail while the bottom bar was hidden, so the bar has to follow the
    // shell's index and not only its own clicks.
    QCOMPARE(shell->bottomBar()->currentIndex(), 2);
    click(shell->bottomBar()->button(0));
    QVERIFY(sections->isVisible());

    // The tab pages leave with the shell, through its back button.
    QVERIFY(sections->isShown());
    click(sections->appBar()->backButton());
    // Depth 1 means that only the page below the shell is left: the back button of a tab page
    // closes the whole shell, not just that tab.
    QVERIFY(waitUntil([&] { return f.app().navigator().depth() == 1; }));
}

void TestInspectionShell::overviewCounts()
{
    UiFixture f;
    Template tmpl = smallTemplate(QStringLiteral("Form"));
    f.putTemplate(tmpl);
    // One of the two topics is answered, which gives 1 / 2 and 50% both in the overview and on the
    // section's tile.
    f.putInspection(inspectionOf(tmpl, 0, 1));
    f.open();
    InspectionShell *shell = openShell(f);
    Page *sections = shell->tabPage(InspectionShell::Tab::sections);
    QVERIFY(hasLabel(sections, QStringLiteral("1 of 2 answered")));
    QVERIFY(hasLabel(sections, QStringLiteral("50%")));
    QVERIFY(hasLabel(sections, QStringLiteral("1 / 2")));
    QVERIFY(findButton(sections, QStringLiteral("Continue Inspection")) != nullptr);
    QVERIFY(findButton(sections, QStringLiteral("Unanswered topics (1)")) != nullptr);
    // The section's mark is read as what it means there, not as "Skipped".
    const auto markNames = [sections] {
        // The tiles are looked up afresh on each call, so the names are current even if the tiles
        // were replaced after a change. Every tile must hold a status dot, as the result of the
        // lookup is used without a null check.
        QStringList names;
        for (const QWidget *tile : sections->findChildren<QWidget *>(QStringLiteral("sectionTile")))
            names.append(tile->findChild<StatusDot *>()->accessibleName());
        return names;
    };
    QVERIFY2(markNames().contains(QStringLiteral("Partly answered")), qPrintable(markNames().join(u'|')));
    QVERIFY(!markNames().contains(QStringLiteral("Skipped")));

    const Inspection &inspection = shell->controller().inspection();
    // Answers the last open topic, making it 2 of 2. "No" counts as an answer just as "Yes" does.
    shell->controller().setValue(inspection.tmpl.sections.first().topics[1], QStringLiteral("No"));
    QVERIFY(waitUntil([&] { return findButton(sections, QStringLiteral("Review Inspection")) != nullptr; }));
    QVERIFY(findButton(sections, QStringLiteral("Unanswered topics (0)")) != nullptr);
    QVERIFY(hasLabel(sections, QStringLiteral("100%")));
    QVERIFY(!markNames().contains(QStringLiteral("Partly answered")));
}

void TestInspectionShell::templateWithoutSections()
{
    UiFixture f;
    Template tmpl = smallTemplate(QStringLiteral("Bare"));
    // Cleared before the template is stored and before the inspection copies it, so both are
    // without sections.
    tmpl.sections.clear();
    f.putTemplate(tmpl);
    f.putInspection(inspectionOf(tmpl));
    f.open();
    InspectionShell *shell = openShell(f);
    QVERIFY(shell != nullptr);
    Page *sections = shell->tabPage(InspectionShell::Tab::sections);
    QVERIFY(hasLabel(sections, QStringLiteral("0 of 0 answered")));
    // With no topics the share is 0 of 0, and the page must show 0% for it. Neither the continue
    // nor the review button is offered, but the one for unanswered topics stays.
    QVERIFY(hasLabel(sections, QStringLiteral("0%")));
    QVERIFY(findButton(sections, QStringLiteral("Continue Inspection")) == nullptr);
    QVERIFY(findButton(sections, QStringLiteral("Review Inspection")) == nullptr);
    QVERIFY(findButton(sections, QStringLiteral("Unanswered topics (0)")) != nullptr);
}

void TestInspectionShell::failedSaveIsShown()
{
    UiFixture f;
    const Template tmpl = smallTemplate(QStringLiteral("Form"));
    f.putTemplate(tmpl);
    f.putInspection(inspectionOf(tmpl));
    f.open();
    InspectionShell *shell = openShell(f);
    Page *sections = shell->tabPage(InspectionShell::Tab::sections);
    // Writes must fail before the change is made, since the change is what sets off the save.
    f.storage.failWrites(true);
    shell->controller().setCompleted(true);
    QVERIFY(waitUntil([&] {
        // Only the start is compared, because the storage's own error text follows it.
        return f.app().snackBar().message().startsWith(QStringLiteral("Could not save the inspection: "));
    }));
    QCOMPARE(sections->appBar()->mark(), QStringLiteral("Not saved"));
    f.storage.failWrites(false);
    // Another change brings about a new save, and its success is what clears the mark on the app
    // bar.
    shell->controller().setCompleted(false);
    QVERIFY(waitUntil([&] { return sections->appBar()->mark().isEmpty(); }));
}

void TestInspectionShell::closedShellKeepsTheAddedPhoto()
{
    // Declared before the fixture and so destroyed after it: the source photo stays on disk for as
    // long as the fixture lives.
    QTemporaryDir folder;
    UiFixture f;
    const Template tmpl = smallTemplate(QStringLiteral("Form"));
    f.putTemplate(tmpl);
    f.putInspection(inspectionOf(tmpl));
    f.open();
    // The picker's reply is queued in advance, one list with a single path, so that adding photos
    // needs no dialog.
    f.imagePicker->answers.append({writeTestPhoto(folder.path())});
    InspectionShell *shell = openShell(f);
    // Becomes null when the controller is destroyed, which lets the test see the controller's end
    // without owning it.
    QPointer<InspectionController> controller(&shell->controller());
    const TopicDef topic = controller->inspection().tmpl.sections.first().topics.first();
    // Shared ownership keeps the inspection readable after the controller is gone. The topic above
    // is copied for the same reason.
    const std::shared_ptr<Inspection> inspection = controller->sharedInspection();
    controller->addPhotosToTopic(topic);
    // The shell closes while the photo is read, reduced and stored.
    shell->leave();
    // The controller has to outlive the shell until the photo is in, then go away by itself. If it
    // went with the shell, the answer checked below would have no photo.
    QVERIFY(waitUntil([&] { return controller.isNull(); }, 10000));
    const Answer *answer = inspection->existingAnswer(topic.id);
    QVERIFY(answer != nullptr);
    QCOMPARE(answer->photoIds.size(), 1);
    // Pending inspection writes are finished first, as the stored file is read next. Both halves
    // must be there: the photo's id in the inspection and the photo under its own key.
    await(f.state.flushInspections());
    QVERIFY(f.storage.file(Repository::inspectionKey(inspection->id))
                .contains(answer->photoIds.first().toUtf8()));
    QVERIFY(f.storage.contains(Repository::photoKey(answer->photoIds.first())));
}

void TestInspectionShell::completedInspectionIsReadOnly()
{
    UiFixture f;
    const Template tmpl = smallTemplate(QStringLiteral("Form"));
    f.putTemplate(tmpl);
    Inspection inspection = inspectionOf(tmpl, 1, 1);
    // Ties the finding to the first topic, so that the topic's card shows a tile for it to be
    // opened below.
    inspection.findings[0].topicId = tmpl.sections[0].topics[0].id;
    inspection.answerFor(tmpl.sections[0].topics[0].id).remarks = QStringLiteral("Dent");
    inspection.completed = true;
    inspection.completedAt = DateTime::local(QDate(2026, 11, 30), 17, 5);
    f.putInspection(inspection);
    f.open();
    InspectionShell *shell = openShell(f);
    QVERIFY(shell->completedBanner()->isVisible());
    QVERIFY(hasLabel(shell->completedBanner(), QStringLiteral("Completed on 30 Nov 2026")));
    Page *sections = shell->tabPage(InspectionShell::Tab::sections);
    QVERIFY(findButton(sections, QStringLiteral("Edit inspection details / dates")) == nullptr);
    Page *findings = shell->tabPage(InspectionShell::Tab::findings);
    // `isHidden` is used because the findings tab is not the current one: `isVisible` would be
    // false there even for a button that is offered.
    QVERIFY(findings->floatingButton()->isHidden());

    // The answers are read, not changed: no control takes a change, no action is offered.
    click(findButton(sections, QStringLiteral("Continue Inspection")));
    auto *topics = qobject_cast<SectionTopicsScreen *>(f.top());
    QVERIFY(topics != nullptr);
    TopicCard *card = topics->cards().first();
    QVERIFY(!card->answerControl()->isEnabled());
    QVERIFY(card->remarksField()->isReadOnly());
    QVERIFY(findButton(card, QStringLiteral("Add photo")) == nullptr);
    for (const QString &action :
         {QStringLiteral("Add Finding"), QStringLiteral("Skip for now"), QStringLiteral("Answer now")})
        QVERIFY2(findButton(card, action) == nullptr, qPrintable(action));
    // A finding opens to be read: no save, no delete.
    ItemTile *tile = card->findingTiles().first();
    // A click needs a tile that is laid out, so the test waits until it has a size.
    QVERIFY(waitUntil([&] { return tile->isVisible() && !tile->rect().isEmpty(); }));
    click(tile);
    auto *editor = qobject_cast<FindingEditScreen *>(f.top());
    QVERIFY(editor != nullptr);
    QVERIFY(!editor->saveButton()->isVisible());
    QVERIFY(!editor->deleteButton()->isVisible());
    QVERIFY(findButton(editor->photoStrip(), QStringLiteral("Add photo")) == nullptr);
    f.app().navigator().pop(editor);
    f.app().navigator().pop(topics);

    // Reopened, everything takes changes again.
    click(findButton(shell->completedBanner(), QStringLiteral("Reopen as draft")));
    QVERIFY(!shell->controller().inspection().completed);
    QVERIFY(waitUntil([&] { return shell->completedBanner()->isHidden(); }));
    QVERIFY(
        waitUntil([&] { return findButton(sections, QStringLiteral("Edit inspection details / dates")); }));
    // The index is looked up and not written as a number, since the tabs depend on the template.
    // The tab must be current before its button can count as visible.
    shell->selectIndex(int(shell->tabs().indexOf(InspectionShell::Tab::findings)));
    QVERIFY(waitUntil([&] { return findings->floatingButton()->isVisible(); }));
    shell->selectIndex(0);
    click(findButton(sections, QStringLiteral("Continue Inspection")));
    topics = qobject_cast<SectionTopicsScreen *>(f.top());
    QVERIFY(topics != nullptr);
    // The earlier screen was popped, so the card is taken from the newly opened one and the old
    // pointer is not used again.
    card = topics->cards().first();
    QVERIFY(card->answerControl()->isEnabled());
    QVERIFY(findButton(card, QStringLiteral("Add Finding")) != nullptr);
}

void TestInspectionShell::undoInTheSnackBar()
{
    UiFixture f;
    const Template tmpl = smallTemplate(QStringLiteral("Form"));
    const TopicDef &topic = tmpl.sections[0].topics[0];
    f.putTemplate(tmpl);
    Inspection inspection = inspectionOf(tmpl, 0, 1);
    inspection.answerFor(topic.id).photoIds = {QStringLiteral("p1")};
    f.putInspection(inspection);
    // Any bytes will do, as the test only asks whether the key exists.
    f.storage.put(Repository::photoKey(QStringLiteral("p1")), "jpeg");
    f.open();
    InspectionShell *shell = openShell(f);
    click(findButton(shell->tabPage(InspectionShell::Tab::sections), QStringLiteral("Continue Inspection")));
    QVERIFY(qobject_cast<SectionTopicsScreen *>(f.top()) != nullptr);
    // Returns a copy of the answer as it is at each call, so a check after "Undo" sees the
    // restored state. The answer must exist, since the pointer is not checked.
    const auto answer = [&] { return *shell->controller().inspection().existingAnswer(topic.id); };

    // Offered from the page above the shell, taken back by "Undo".
    shell->controller().setValue(topic, QString());
    SnackBar &bar = f.app().snackBar();
    QCOMPARE(bar.message(), QStringLiteral("Answer cleared"));
    QCOMPARE(bar.actionButton()->text(), InspectionShell::undoText);
    click(bar.actionButton());
    QCOMPARE(answer().value, QStringLiteral("Yes"));
    QVERIFY(bar.message().isEmpty());

    // After "Undo" the keyboard is back on the topic's card, not on the app bar.
    const TopicDef &second = tmpl.sections[0].topics[1];
    TopicCard *card = qobject_cast<SectionTopicsScreen *>(f.top())->card(second.id);
    QVERIFY(card != nullptr && card->skipButton() != nullptr);
    // The focus is put inside the card first, so there is a place for it to come back to once the
    // snack bar's button has been clicked.
    card->skipButton()->setFocus();
    click(card->skipButton());
    QCOMPARE(bar.message(), QStringLiteral("Topic skipped"));
    click(bar.actionButton());
    QVERIFY(!shell->controller().inspection().existingAnswer(second.id)->skipped);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused == card || card->isAncestorOf(focused));

    // A removed photo's file goes when the message runs out.
    await(shell->controller().removePhotoFromTopic(topic, QStringLiteral("p1")));
    QCOMPARE(bar.message(), QStringLiteral("Photo deleted"));
    settle();
    // The photo is already off the answer, but its file must stay while "Undo" is offered, or
    // there would be nothing to restore.
    QVERIFY(f.storage.contains(Repository::photoKey(QStringLiteral("p1"))));
    // Fires the timer by hand, so the test need not sit through the message's display time.
    QVERIFY(fireTimer(bar.hideTimer()));
    QVERIFY(waitUntil([&] { return !f.storage.contains(Repository::photoKey(QStringLiteral("p1"))); }));
    QVERIFY(answer().photoIds.isEmpty());
}

// Supplies `main` with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestInspectionShell)
#include "test_inspection_shell.moc"
