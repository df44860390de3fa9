// The fleet list and the vessel page: the row texts, the name rules of saving (blank, new,
// replacing an existing vessel after a question, renaming onto another vessel refused), a
// failed fleet write, deleting, and the leave guard on every way out.

#include "ui/controls/row_button.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/admin/fleet_editor_screen.h"
#include "ui/screens/admin/vessel_edit_screen.h"
#include "ui_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace uifixture;

namespace {

// Two vessels in name order with different gaps: NORDIC STAR has an imo and a flag but no subtype,
// SEA WIND a flag and a subtype but no imo. The row texts, the flag "Panama" of an untouched SEA
// WIND and the expected name lists below all depend on these values.
const QByteArray fleetJson = QByteArrayLiteral(
    "[{\"name\":\"NORDIC STAR\",\"particulars\":{\"imo\":\"9321483\",\"flag\":\"Malta\"}},"
    "{\"name\":\"SEA WIND\",\"particulars\":{\"flag\":\"Panama\",\"subtype\":\"Bulk carrier\"}}]");

// Keeps the order in which the state holds the vessels, so comparing the result checks the order
// as well as the names.
QStringList fleetNames(const AppState &state)
{
    QStringList names;
    for (const Vessel &vessel : state.fleet())
        names.append(vessel.name);
    return names;
}

// Pushes the page straight onto the navigator without going through the fleet list. An empty name
// leaves the optional unset, which opens the page for adding a vessel.
VesselEditScreen *openVessel(UiFixture &f, const QString &name)
{
    std::optional<Vessel> vessel;
    if (!name.isEmpty())
        vessel = f.state.vesselByName(name);
    f.app().navigator().push(new VesselEditScreen(f.app(), vessel));
    return qobject_cast<VesselEditScreen *>(f.top());
}

// Qt gives keyboard focus only to widgets of the active window, so a test that waits for focus has
// to call this first.
void activate(UiFixture &f)
{
    f.app().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.app()));
}

} // namespace

// Each test, and each row of saveRules, builds its own fixture and stores the fleet before opening
// the app, so changes made by one never reach another.
class TestFleetEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listRows();
    void saveRules_data();
    void saveRules();
    void failedWriteKeepsTheFleet();
    void deleteAsksFirst();
    void leaveGuard();
};

void TestFleetEditor::listRows()
{
    UiFixture f;
    f.storage.put(Repository::fleetKey, fleetJson);
    f.open();
    f.app().navigator().push(new FleetEditorScreen(f.app()));
    Page *page = f.top();
    QVERIFY(hasLabel(page, QStringLiteral("IMO 9321483  -  Malta")));
    // SEA WIND has no imo, so its row starts with the flag: a missing particular takes its
    // separator with it.
    QVERIFY(hasLabel(page, QStringLiteral("Panama  -  Bulk carrier")));
    click(findButton(page, QStringLiteral("SEA WIND")));
    auto *vessel = qobject_cast<VesselEditScreen *>(f.top());
    QVERIFY(vessel != nullptr);
    QCOMPARE(vessel->particularField(QStringLiteral("subtype"))->text(), QStringLiteral("Bulk carrier"));
    QVERIFY(hasLabel(vessel->appBar(), QStringLiteral("Edit vessel")));

    // Empties the fleet through the state while the vessel page still covers the list. The list
    // must show its empty text once it is back on top, though it was built with two rows.
    await(f.state.deleteVessel(*f.state.vesselByName(QStringLiteral("NORDIC STAR"))));
    await(f.state.deleteVessel(*f.state.vesselByName(QStringLiteral("SEA WIND"))));
    f.app().navigator().pop(vessel);
    QVERIFY(waitUntil([&] { return hasLabel(page, QStringLiteral("No vessels yet. Tap + to add one.")); }));
}

void TestFleetEditor::saveRules_data()
{
    QTest::addColumn<QString>("editing"); // the vessel the page opens for; empty adds one
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("answer"); // the button of the replace question, if one is asked
    QTest::addColumn<QStringList>("fleet");
    // The flag stored afterwards under the trimmed typed name, which tells a replaced vessel from
    // one left alone: the page always enters Chile, while SEA WIND starts with Panama.
    QTest::addColumn<QString>("flagOfTyped");
    QTest::addColumn<QString>("message");
    // Whether the page closes after the save; when false it must still be on top.
    QTest::addColumn<bool>("leaves");

    const QString nordic = QStringLiteral("NORDIC STAR");
    const QString sea = QStringLiteral("SEA WIND");
    QTest::newRow("blank name") << ""
                                << "   "
                                << "" << QStringList {nordic, sea} << ""
                                << "Vessel name is required." << false;
    // ATLAS is added last but expected first, so the fleet is kept in name order and not in order
    // of adding.
    QTest::newRow("new vessel, trimmed")
        << ""
        << "  ATLAS  "
        << "" << QStringList {QStringLiteral("ATLAS"), nordic, sea} << "Chile"
        << "" << true;
    QTest::newRow("new under an existing name: keep")
        << "" << sea << "Cancel" << QStringList {nordic, sea} << "Panama"
        << "" << false;
    // Still two entries, with the flag of SEA WIND going from Panama to Chile: the old entry is
    // overwritten, not doubled.
    QTest::newRow("new under an existing name: replace")
        << "" << sea << "Replace" << QStringList {nordic, sea} << "Chile"
        << "" << true;
    // Unlike adding under a taken name, renaming onto one asks nothing. The answer is therefore
    // empty, and the refusal shows only in the message.
    QTest::newRow("rename onto another vessel")
        << nordic << sea << "" << QStringList {nordic, sea} << "Panama"
        << "A vessel named SEA WIND already exists." << false;
    // ALPHA takes the place of NORDIC STAR; a save that only added the new name would leave three
    // vessels.
    QTest::newRow("rename keeps one entry") << nordic << "ALPHA"
                                            << "" << QStringList {QStringLiteral("ALPHA"), sea} << "Chile"
                                            << "" << true;
}

void TestFleetEditor::saveRules()
{
    QFETCH(QString, editing);
    QFETCH(QString, typedName);
    QFETCH(QString, answer);
    QFETCH(QStringList, fleet);
    QFETCH(QString, flagOfTyped);
    QFETCH(QString, message);
    QFETCH(bool, leaves);

    UiFixture f;
    f.storage.put(Repository::fleetKey, fleetJson);
    f.open();
    VesselEditScreen *page = openVessel(f, editing);
    page->nameField()->setText(typedName);
    page->particularField(QStringLiteral("flag"))->setText(QStringLiteral(" Chile "));
    // In the rename row this overwrites the stored 9321483 with blanks, and the check at the end
    // expects the key to be gone rather than kept with an empty value.
    page->particularField(QStringLiteral("imo"))->setText(QStringLiteral("   "));
    click(page->saveButton());
    if (!answer.isEmpty()) {
        QVERIFY(hasLabel(
            waitForDialog(),
            QStringLiteral("A vessel named %1 already exists. Replace it?").arg(typedName.trimmed())));
        QVERIFY(chooseInDialog(answer));
    }
    // Once the page has left it may be destroyed, so in that case its pointer is only compared,
    // never followed. The save button is read only in rows where the page stays.
    QVERIFY(waitUntil([&] { return leaves ? f.top() != page : page->saveButton()->isEnabled(); }));
    settle();
    QCOMPARE(f.top() == page, !leaves);
    QCOMPARE(fleetNames(f.state), fleet);
    // Rows with an empty message skip this check; they do not claim that the snack bar stayed
    // silent.
    if (!message.isEmpty())
        QCOMPARE(f.app().snackBar().message(), message);
    if (const std::optional<Vessel> typed = f.state.vesselByName(typedName.trimmed())) {
        QCOMPARE(typed->value(QStringLiteral("flag")), flagOfTyped);
        if (leaves)
            QVERIFY(!typed->particulars.contains(QStringLiteral("imo")));
    }
}

void TestFleetEditor::failedWriteKeepsTheFleet()
{
    UiFixture f;
    f.storage.put(Repository::fleetKey, fleetJson);
    f.open();
    VesselEditScreen *page = openVessel(f, QStringLiteral("NORDIC STAR"));
    page->nameField()->setText(QStringLiteral("RENAMED"));
    // Switched on only after the fleet is loaded and the page is open, so the save is the write
    // that fails.
    f.storage.failWrites(true);
    click(page->saveButton());
    // Only the start of the text is compared, as the rest carries the reason for the failure.
    QVERIFY(waitUntil([&] {
        return f.app().snackBar().message().startsWith(QStringLiteral("Could not save the fleet: "));
    }));
    QCOMPARE(f.top(), page);
    QVERIFY(page->saveButton()->isEnabled());
    // Neither the fleet in memory nor the stored file may take the new name, and the page stays
    // open so that the save can be tried again.
    QCOMPARE(fleetNames(f.state), QStringList({QStringLiteral("NORDIC STAR"), QStringLiteral("SEA WIND")}));
    QVERIFY(f.storage.file(Repository::fleetKey).contains("NORDIC STAR"));
}

void TestFleetEditor::deleteAsksFirst()
{
    UiFixture f;
    f.storage.put(Repository::fleetKey, fleetJson);
    f.open();
    VesselEditScreen *page = openVessel(f, QStringLiteral("SEA WIND"));
    QAbstractButton *bin = findButton(page->appBar(), QStringLiteral("Delete vessel"));
    QVERIFY(bin != nullptr);
    click(bin);
    ModalDialog *dialog = waitForDialog();
    QVERIFY(hasLabel(dialog, QStringLiteral("Delete this vessel?")));
    QVERIFY(hasLabel(dialog,
                     QStringLiteral("SEA WIND will be removed from the fleet. Inspections already started "
                                    "are not affected.")));
    QVERIFY(chooseInDialog(QStringLiteral("Cancel")));
    QVERIFY(waitForNoDialog());
    QCOMPARE(f.top(), page);
    QCOMPARE(f.state.fleet().size(), 2);

    // The same button is pressed again, which also shows that a cancelled question can be asked
    // anew.
    click(bin);
    QVERIFY(chooseInDialog(QStringLiteral("Delete")));
    QVERIFY(waitUntil([&] { return f.top() != page; }));
    QCOMPARE(fleetNames(f.state), QStringList({QStringLiteral("NORDIC STAR")}));
    // Adding shows no bin.
    page = openVessel(f, QString());
    QVERIFY(findButton(page->appBar(), QStringLiteral("Delete vessel")) == nullptr);
}

void TestFleetEditor::leaveGuard()
{
    UiFixture f;
    f.storage.put(Repository::fleetKey, fleetJson);
    f.open();
    activate(f);
    // The name field has the focus from the start; without edits, Esc leaves at once.
    VesselEditScreen *page = openVessel(f, QStringLiteral("SEA WIND"));
    // No setFocus here: the wait itself proves that the page focuses the name field on its own.
    QVERIFY(waitUntil([&] { return page->nameField()->hasFocus(); }));
    QTest::keyClick(page->nameField(), Qt::Key_Escape);
    // The vessel page was pushed directly onto the first page, so a depth of 1 means that it has
    // gone.
    QVERIFY(waitUntil([&] { return f.app().navigator().depth() == 1; }));
    QVERIFY(ModalDialog::current() == nullptr);

    page = openVessel(f, QStringLiteral("SEA WIND"));
    page->nameField()->setFocus();
    // Real key presses make the edit, and the text compared below shows that they were added at
    // the end of the name.
    QTest::keyClicks(page->nameField(), QStringLiteral(" II"));
    QTest::keyClick(page->nameField(), Qt::Key_Escape);
    QVERIFY(hasLabel(waitForDialog(), QStringLiteral("Discard changes?")));
    QVERIFY(chooseInDialog(QStringLiteral("Keep editing")));
    QVERIFY(waitForNoDialog());
    QCOMPARE(f.top(), page);
    QCOMPARE(page->nameField()->text(), QStringLiteral("SEA WIND II"));

    // Closing the window asks as well; keeping the edits keeps the window.
    f.app().close();
    QVERIFY(chooseInDialog(QStringLiteral("Keep editing")));
    QVERIFY(waitForNoDialog());
    QVERIFY(f.app().isVisible());

    // Both earlier questions were answered with Keep editing, so the edit is still pending and the
    // back button has to ask too.
    click(page->appBar()->backButton());
    QVERIFY(chooseInDialog(QStringLiteral("Discard")));
    QVERIFY(waitUntil([&] { return f.app().navigator().depth() == 1; }));
    // The discarded name SEA WIND II must not have reached the fleet.
    QCOMPARE(fleetNames(f.state), QStringList({QStringLiteral("NORDIC STAR"), QStringLiteral("SEA WIND")}));
}

QTEST_MAIN(TestFleetEditor)
#include "test_fleet_editor.moc"
