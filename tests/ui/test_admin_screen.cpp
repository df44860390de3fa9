// The admin area: the PIN and the hidden admin button, the fleet and template entries, new
// blank templates, the revision and the data location, and what a failed write shows.

#include "ui_fixture.h"

#include "state/admin_settings.h"
#include "store/settings_store.h"
#include "ui/controls/group_label.h"
#include "ui/controls/record_row_delegate.h"
#include "ui/controls/record_row_model.h"
#include "ui/controls/toggle_switch.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/admin/admin_screen.h"
#include "ui/screens/admin/deleted_items_screen.h"
#include "ui/screens/admin/fleet_editor_screen.h"
#include "ui/screens/admin/template_settings_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace uifixture;

namespace {

constexpr int pinTimeoutMs = 30000; // hashing a PIN is slow on purpose, more so under sanitizers

// Pushes the page straight onto the navigator, so no PIN is asked for, even in tests that have set
// one. The result of the wait is not checked here; a page that failed to appear shows in the
// caller's own checks.
AdminScreen *openAdmin(UiFixture &f)
{
    auto *page = new AdminScreen(f.app());
    f.app().navigator().push(page);
    waitUntil([&] { return f.top() == page && page->isVisible(); });
    return page;
}

QString snackText(UiFixture &f)
{
    return f.app().snackBar().message();
}

// Call this again after every change of the state instead of keeping the pointer: the page is
// rebuilt then and the old switch is replaced. A button that is not found stays null through the
// cast.
ToggleSwitch *hideSwitch(const AdminScreen *page)
{
    return static_cast<ToggleSwitch *>(findButton(page, QStringLiteral("Hide the admin button")));
}

// The widgets of the list between the group label and the next one (or the end).
QList<QWidget *> groupEntries(const AdminScreen *page, const QString &group)
{
    // The headings are shown in capitals, so "Templates" is looked up as "TEMPLATES". A missing
    // heading, or a plain label with that text, gives an empty list.
    const QLabel *heading = findLabel(page, group.toUpper());
    if (heading == nullptr || qobject_cast<const GroupLabel *>(heading) == nullptr)
        return {};
    QLayout *layout = heading->parentWidget()->layout();
    QList<QWidget *> entries;
    bool inGroup = false;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        // Layout items such as spacers hold no widget.
        if (widget == nullptr)
            continue;
        // For "Templates" the walk passes SECURITY and FLEET with inGroup false, turns it on at
        // TEMPLATES, collects what follows and stops at ABOUT.
        if (qobject_cast<GroupLabel *>(widget) != nullptr) {
            if (inGroup)
                break;
            inGroup = widget == heading;
            continue;
        }
        if (inGroup)
            entries.append(widget);
    }
    return entries;
}

// Tests pick cards from this list by position, so its order must be that of the cards on the page.
QList<QAbstractButton *> templateHeaders(const AdminScreen *page)
{
    QList<QAbstractButton *> headers;
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>(QStringLiteral("templateHeader"))) {
        if (button->isVisibleTo(page))
            headers.append(button);
    }
    return headers;
}

// Types into the text question shown now and presses the button.
void answerText(const QString &text, const QString &button)
{
    // A failed QVERIFY here leaves only this helper; the calling test carries on with the failure
    // recorded.
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    QLineEdit *field = textQuestionField(dialog);
    QVERIFY(field != nullptr);
    // The keys are typed into whatever the field holds, so the expected text comes out only in a
    // field that starts empty.
    QTest::keyClicks(field, text);
    QAbstractButton *press = findButton(dialog, button);
    QVERIFY(press != nullptr);
    click(press);
    // Once the question is gone, the caller can look at the page behind it.
    QVERIFY(waitForNoDialog());
}

bool checkPin(UiFixture &f, const QString &pin)
{
    // Checking hashes the PIN as well, hence the long timeout.
    return await(f.state.admin().checkPin(pin), pinTimeoutMs);
}

} // namespace

// Each test builds its own UiFixture, so nothing stored by one test or data row reaches the next.
// Whatever the app is to find at its start has to be put into the fixture before open; later
// changes go through the state or the page.
class TestAdminScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageShowsGroupsInOrder()
    {
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);
        QCOMPARE(page->appBar()->title(), QStringLiteral("Admin area"));
        QVERIFY(page->appBar()->backButton()->isVisible());

        QStringList groups;
        // Takes the texts of all labels in page order and keeps those whose label is a GroupLabel.
        for (const QString &text : labelTexts(page)) {
            if (qobject_cast<GroupLabel *>(findLabel(page, text)) != nullptr)
                groups.append(text);
        }
        // The whole list is compared, so a group that is added, missing or moved fails the test.
        QCOMPARE(
            groups,
            (QStringList {QStringLiteral("SECURITY"), QStringLiteral("FLEET"), QStringLiteral("TEMPLATES"),
                          QStringLiteral("ABOUT"), QStringLiteral("STORAGE")}));
        QVERIFY(hasLabel(page, QStringLiteral("App revision")));
        // copyRevision expects the same text; the two have to change together.
        QVERIFY(hasLabel(page, QStringLiteral("HMR_20260730")));
        QVERIFY(hasLabel(page,
                         QStringLiteral("All data stays on this device. There is no login, no server and "
                                        "nothing is uploaded. Keep a backup somewhere else, such as a "
                                        "USB stick.")));
        QVERIFY(findButton(page, QStringLiteral("Back up everything...")) != nullptr);
        QVERIFY(findButton(page, QStringLiteral("Restore from a backup...")) != nullptr);

        // The list is one column of at most 820 in a wide window.
        f.app().resize(1300, 760);
        QVERIFY(waitUntil(
            [&] { return findLabel(page, QStringLiteral("SECURITY"))->parentWidget()->width() == 820; }));

        // Back returns home.
        click(page->appBar()->backButton());
        // A depth of 1 means that only the home page is left.
        QVERIFY(waitUntil([&] { return f.app().navigator().depth() == 1; }));
    }

    void securityCardWithoutPin()
    {
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);
        QVERIFY(hasLabel(page, QStringLiteral("Set an admin PIN")));
        QVERIFY(hasLabel(page, QStringLiteral("Protect the admin area so only you can open it.")));
        QVERIFY(findButton(page, QStringLiteral("Set PIN")) != nullptr);
        // Without a PIN there is nothing to change or remove, so these buttons must not be found
        // at all.
        QVERIFY(findButton(page, QStringLiteral("Change")) == nullptr);
        QVERIFY(findButton(page, QStringLiteral("Remove PIN")) == nullptr);
        QVERIFY(!hasLabel(page, QStringLiteral("Admin PIN is set")));
        QVERIFY(hasLabel(page, QStringLiteral("Hide the admin button")));
        QVERIFY(
            hasLabel(page,
                     QStringLiteral("Removes the gear icon. Open admin by long-pressing the \"Vazirovid\" "
                                    "title on the home screen.")));
        ToggleSwitch *toggle = hideSwitch(page);
        QVERIFY(toggle != nullptr);
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Hide the admin button"));
        QVERIFY(toggle->isCheckable());
        // Nothing is stored for the switch, so it starts off.
        QVERIFY(!toggle->isChecked());
    }

    void setPin_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stored"); // empty: no PIN stored

        // Each row gives the text typed, the button pressed and the PIN that must then be
        // accepted.
        QTest::newRow("digits") << QStringLiteral("4321") << QStringLiteral("Save") << QStringLiteral("4321");
        // Only the outer blanks go: "  98 76 " is stored as "98 76", with the inner one kept.
        QTest::newRow("surrounding blanks trimmed")
            << QStringLiteral("  98 76 ") << QStringLiteral("Save") << QStringLiteral("98 76");
        // Trimming leaves nothing, so Save must act like Cancel instead of storing an empty PIN.
        QTest::newRow("blanks only") << QStringLiteral("    ") << QStringLiteral("Save") << QString();
        QTest::newRow("cancelled") << QStringLiteral("4321") << QStringLiteral("Cancel") << QString();
    }

    void setPin()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, stored);
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);

        click(findButton(page, QStringLiteral("Set PIN")));
        ModalDialog *dialog = waitForDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Set admin PIN"));
        QVERIFY(hasLabel(dialog, QStringLiteral("New PIN (digits)")));
        // The PIN must not be readable while it is typed.
        QCOMPARE(textQuestionField(dialog)->echoMode(), QLineEdit::Password);
        QVERIFY(textQuestionField(dialog)->text().isEmpty());
        answerText(typed, button);

        if (stored.isEmpty()) {
            // A PIN would be written after its hash, which takes longer than a glance: wait
            // for every operation started to end.
            settle();
            QVERIFY(!f.state.admin().locked());
            // No record may exist at all, not even an empty one.
            QVERIFY(!f.storage.contains(SettingsStore::adminPinKey));
            QVERIFY(hasLabel(page, QStringLiteral("Set an admin PIN")));
            QVERIFY(snackText(f).isEmpty());
            return;
        }
        // The card changes on the page that is open.
        QVERIFY(waitUntil([&] { return hasLabel(page, QStringLiteral("Admin PIN is set")); }, pinTimeoutMs));
        QVERIFY(hasLabel(page, QStringLiteral("The admin area asks for this PIN before opening.")));
        QVERIFY(findButton(page, QStringLiteral("Change")) != nullptr);
        QVERIFY(findButton(page, QStringLiteral("Set PIN")) == nullptr);
        QVERIFY(findButton(page, QStringLiteral("Remove PIN")) != nullptr);
        QCOMPARE(snackText(f), QStringLiteral("Admin PIN set"));

        // Stored as a hash, never as typed.
        const QByteArray record = f.storage.file(SettingsStore::adminPinKey);
        // An empty record would pass the next check without proving anything.
        QVERIFY(!record.isEmpty());
        QVERIFY(!record.contains(stored.toUtf8()));
        // The record does not hold the PIN in clear, so asking for a check is the way to show that
        // the right one was stored.
        QVERIFY(checkPin(f, stored));
        // Matters for the row with outer blanks: the check takes its text as given, so "  98 76 "
        // is refused where "98 76" is accepted.
        if (typed != stored)
            QVERIFY(!checkPin(f, typed));
    }

    void changePinOpensTheSameDialog()
    {
        UiFixture f;
        f.open();
        // Set before the page is opened, so the card starts in its state with a PIN and offers
        // Change.
        await(f.state.admin().setPin(QStringLiteral("1111")), pinTimeoutMs);
        AdminScreen *page = openAdmin(f);
        click(findButton(page, QStringLiteral("Change")));
        ModalDialog *dialog = waitForDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Set admin PIN"));
        answerText(QStringLiteral("2222"), QStringLiteral("Save"));
        // Waits for the message, because the card says that a PIN is set both before and after the
        // change and could not show when the new one is stored.
        QVERIFY(waitUntil([&] { return snackText(f) == QStringLiteral("Admin PIN set"); }, pinTimeoutMs));
        QVERIFY(checkPin(f, QStringLiteral("2222")));
        // The new PIN has to replace the old one, not join it.
        QVERIFY(!checkPin(f, QStringLiteral("1111")));
    }

    void removePin()
    {
        UiFixture f;
        f.open();
        await(f.state.admin().setPin(QStringLiteral("1111")), pinTimeoutMs);
        AdminScreen *page = openAdmin(f);
        QAbstractButton *remove = findButton(page, QStringLiteral("Remove PIN"));
        QVERIFY(remove != nullptr);
        click(remove);
        // At once, without a question.
        QVERIFY(ModalDialog::current() == nullptr);
        // The default timeout will do here, since removing a PIN needs no hash.
        QVERIFY(waitUntil([&] { return hasLabel(page, QStringLiteral("Set an admin PIN")); }));
        QVERIFY(!f.state.admin().locked());
        // The key itself must be gone; a PIN stored as empty would not do.
        QVERIFY(!f.storage.contains(SettingsStore::adminPinKey));
        QVERIFY(findButton(page, QStringLiteral("Remove PIN")) == nullptr);
        QCOMPARE(snackText(f), QStringLiteral("Admin PIN removed"));
    }

    void hideWithoutPin_data()
    {
        QTest::addColumn<QString>("answer"); // a button of the question, or empty to press Escape
        QTest::addColumn<bool>("hidden");

        QTest::newRow("cancel") << QStringLiteral("Cancel") << false;
        // Escape must count as a no, exactly like the Cancel button.
        QTest::newRow("dismissed") << QString() << false;
        QTest::newRow("hide anyway") << QStringLiteral("Hide anyway") << true;
    }

    void hideWithoutPin()
    {
        QFETCH(QString, answer);
        QFETCH(bool, hidden);
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);

        // With no PIN set, the click must lead to a question before anything is stored.
        click(hideSwitch(page));
        ModalDialog *dialog = waitForDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Hide without a PIN?"));
        QVERIFY(hasLabel(dialog,
                         QStringLiteral("Anyone who long-presses the home title can still open the admin "
                                        "area. Set a PIN as well for real protection.")));
        // Nothing changes while the question is open.
        QVERIFY(!hideSwitch(page)->isChecked());
        if (answer.isEmpty())
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            click(findButton(dialog, answer));
        QVERIFY(waitForNoDialog());

        if (hidden) {
            // Waits for the stored text first and then for the switch, which the page rebuilds
            // from the state.
            QVERIFY(waitUntil([&] { return f.storage.file(SettingsStore::adminHiddenKey) == "true"; }));
            QVERIFY(waitUntil([&] { return hideSwitch(page)->isChecked(); }));
            QVERIFY(f.state.admin().hideButton());
        } else {
            // Lets every started operation end; otherwise a write that came late would slip past
            // the checks below.
            settle();
            QVERIFY(!f.storage.contains(SettingsStore::adminHiddenKey));
            QVERIFY(!f.state.admin().hideButton());
            QVERIFY(!hideSwitch(page)->isChecked());
        }
    }

    void hideWithPinNeedsNoQuestion()
    {
        UiFixture f;
        f.open();
        // The PIN is the only difference from hideWithoutPin, so it is what makes the question
        // unnecessary.
        await(f.state.admin().setPin(QStringLiteral("1111")), pinTimeoutMs);
        AdminScreen *page = openAdmin(f);

        click(hideSwitch(page));
        QVERIFY(waitUntil([&] { return f.storage.file(SettingsStore::adminHiddenKey) == "true"; }));
        // Checked after the write has arrived, when a question would have had its chance to
        // appear.
        QVERIFY(ModalDialog::current() == nullptr);
        QVERIFY(waitUntil([&] { return hideSwitch(page)->isChecked(); }));

        // Turning it off asks nothing either, PIN or not.
        await(f.state.admin().setPin(std::nullopt));
        // The card's new text shows that the page has been rebuilt, so the switch clicked below is
        // the current one.
        QVERIFY(waitUntil([&] { return hasLabel(page, QStringLiteral("Set an admin PIN")); }));
        // Removing the PIN does not bring the admin button back.
        QVERIFY(hideSwitch(page)->isChecked());
        click(hideSwitch(page));
        // Turning the switch off stores "false"; the key is not removed.
        QVERIFY(waitUntil([&] { return f.storage.file(SettingsStore::adminHiddenKey) == "false"; }));
        QVERIFY(ModalDialog::current() == nullptr);
        QVERIFY(waitUntil([&] { return !hideSwitch(page)->isChecked(); }));
    }

    void switchFollowsTheState()
    {
        UiFixture f;
        // Put in before open, so the app reads the setting at its start.
        f.putSetting(SettingsStore::adminHiddenKey, QStringLiteral("true"));
        f.open();
        AdminScreen *page = openAdmin(f);
        QVERIFY(hideSwitch(page)->isChecked());
        // Changed through the state and not by a click, so the open page has to notice it by
        // itself.
        await(f.state.admin().setHideButton(false));
        QVERIFY(waitUntil([&] { return !hideSwitch(page)->isChecked(); }));
    }

    void fleetCount()
    {
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);
        QVERIFY(hasLabel(page, QStringLiteral("Vessels & particulars")));
        // The fixture comes with one vessel.
        QVERIFY(hasLabel(page, QStringLiteral("1 vessel(s)  -  preload on selection")));

        // Deleted while the page is open: the count must drop to 0 without the page being opened
        // again.
        await(f.state.deleteVessel(f.state.fleet().first()));
        QVERIFY(waitUntil(
            [&] { return hasLabel(page, QStringLiteral("0 vessel(s)  -  preload on selection")); }));
    }

    void fleetCardOpensTheFleet()
    {
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);
        // Found by its object name, since the card is looked up as a plain widget and not by a
        // button's text.
        auto *fleet = page->findChild<QWidget *>(QStringLiteral("fleetCard"));
        QVERIFY(fleet != nullptr);
        QVERIFY(fleet->isEnabled());
        click(fleet);
        QVERIFY(waitUntil([&] { return qobject_cast<FleetEditorScreen *>(f.top()) != nullptr; }));
    }

    // The structure and lists actions of a template card open their editors on that template
    // (the second card, so that the first template is not taken by mistake).
    void templateActionsOpenTheirEditors_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        // The title ends in the template's name, so an editor opened on "Another form" would fail
        // the test.
        QTest::newRow("structure") << QStringLiteral("Sections, topics & validation rules")
                                   << QStringLiteral("Structure - Small form");
        QTest::newRow("lists") << QStringLiteral("Dropdown lists")
                               << QStringLiteral("Dropdowns - Small form");
    }

    void templateActionsOpenTheirEditors()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        UiFixture f;
        // The order counts: "Another form" is expected as the first card and "Small form" as the
        // second.
        f.putTemplate(smallTemplate(QStringLiteral("Another form")));
        f.putTemplate(smallTemplate(QStringLiteral("Small form")));
        f.open();
        AdminScreen *page = openAdmin(f);
        const int depth = f.app().navigator().depth();
        // With fewer than two cards value gives null, which fails the next check; indexing would
        // go out of range.
        QAbstractButton *second = templateHeaders(page).value(1);
        QVERIFY(second != nullptr);
        // Cards start collapsed, so the action can be found only after this click. The other card
        // stays closed, which leaves one row with that text.
        click(second);
        QAbstractButton *row = nullptr;
        QVERIFY(waitUntil([&] {
            // The lambda keeps the button it found for use after the wait.
            row = findButton(page, action);
            return row != nullptr;
        }));
        QVERIFY(row->isEnabled());
        click(row);
        // Exactly one page must open on top of the admin page.
        QVERIFY(waitUntil([&] { return f.app().navigator().depth() == depth + 1; }));
        QVERIFY(hasLabel(f.top()->appBar(), title));
    }

    void settingsActionOpensTheTemplatesSettings()
    {
        UiFixture f;
        f.putTemplate(smallTemplate(QStringLiteral("Another form")));
        f.putTemplate(smallTemplate(QStringLiteral("Small form")));
        f.open();
        AdminScreen *page = openAdmin(f);
        QAbstractButton *second = templateHeaders(page).value(1);
        QVERIFY(second != nullptr);
        // Makes sure that the second card is the intended one before its settings are opened.
        QCOMPARE(second->text(), QStringLiteral("Small form"));
        click(second);
        QAbstractButton *settings = nullptr;
        QVERIFY(waitUntil([&] {
            settings = findButton(page, QStringLiteral("Settings, logo & Jobs switch"));
            return settings != nullptr;
        }));
        QVERIFY(settings->isEnabled());
        click(settings);
        // The page's type is checked here and its template by the title below; either alone could
        // match the wrong page.
        QVERIFY(waitUntil([&] { return qobject_cast<TemplateSettingsScreen *>(f.top()) != nullptr; }));
        QVERIFY(hasLabel(f.top()->appBar(), QStringLiteral("Settings - Small form")));
    }

    void templateCards()
    {
        UiFixture f;
        Template big = smallTemplate(QStringLiteral("Big form"));
        // Doubles the only section. With two topics in each copy, the card must read 2 sections
        // and 4 topics.
        big.sections.append(big.sections.first());
        // The copy needs a section id of its own; its topics keep theirs.
        big.sections.last().id += QStringLiteral("-2");
        f.putTemplate(big);
        Template empty = smallTemplate(QStringLiteral("Empty form"));
        // A template without sections must still get a card, with both counts at 0.
        empty.sections.clear();
        f.putTemplate(empty);
        f.open();
        AdminScreen *page = openAdmin(f);

        QStringList titles;
        for (QAbstractButton *header : templateHeaders(page))
            titles.append(header->text());
        QCOMPARE(titles, (QStringList {QStringLiteral("Big form"), QStringLiteral("Empty form")}));
        QVERIFY(hasLabel(page, QStringLiteral("2 section(s)  -  4 topic(s)")));
        QVERIFY(hasLabel(page, QStringLiteral("0 section(s)  -  0 topic(s)")));
        // Collapsed at first.
        QVERIFY(findButton(page, QStringLiteral("Dropdown lists")) == nullptr);
    }

    void templateCardKeepsItsStateAcrossRebuilds()
    {
        UiFixture f;
        f.putTemplate(smallTemplate(QStringLiteral("Another form")));
        f.putTemplate(smallTemplate(QStringLiteral("Small form")));
        // The window is small so that the page is taller than its view and can be scrolled.
        f.open(QSize(700, 420));
        AdminScreen *page = openAdmin(f);

        QAbstractButton *first = templateHeaders(page).first();
        QCOMPARE(first->text(), QStringLiteral("Another form"));
        click(first);
        QVERIFY(waitUntil([&] { return findButton(page, QStringLiteral("Dropdown lists")) != nullptr; }));
        // Counts the visible action rows, one for each expanded card. findButton could tell only
        // that there is one, not that a second card has opened by mistake.
        const auto actionsShown = [&] {
            QList<QAbstractButton *> shown;
            for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
                if (button->text() == QStringLiteral("Dropdown lists") && button->isVisibleTo(page))
                    shown.append(button);
            }
            return shown.size();
        };
        QCOMPARE(actionsShown(), 1);

        QScrollBar *bar = page->findChild<QScrollArea *>()->verticalScrollBar();
        // The range is known only after the layout. Above 100, the middle lies clearly away from
        // both ends, so a jump to the top or bottom would show.
        QVERIFY(waitUntil([&] { return bar->maximum() > 100; }));
        bar->setValue(bar->maximum() / 2);
        const int position = bar->value();

        // Any change of the state rebuilds the page.
        QAbstractButton *oldSwitch = hideSwitch(page);
        await(f.state.admin().setHideButton(true));
        QVERIFY(waitUntil([&] { return hideSwitch(page) != oldSwitch && hideSwitch(page)->isChecked(); }));
        // The position is compared only when nothing is left to run, so a late change of the
        // layout cannot go unnoticed.
        settle();
        QCOMPARE(actionsShown(), 1);
        // A header's checked state tells whether its card is open: the first must stay open and
        // the last closed.
        QCOMPARE(templateHeaders(page).first()->isChecked(), true);
        QCOMPARE(templateHeaders(page).last()->isChecked(), false);
        QCOMPARE(bar->value(), position);

        // Closed again, it stays closed.
        click(templateHeaders(page).first());
        QCOMPARE(actionsShown(), 0);
        // Starts a second rebuild, this time with every card closed.
        await(f.state.admin().setHideButton(false));
        QVERIFY(waitUntil([&] { return !hideSwitch(page)->isChecked(); }));
        QCOMPARE(actionsShown(), 0);
    }

    void noTemplatesLeavesOnlyTheButton()
    {
        UiFixture f;
        f.open();
        // Deletes the fixture's only template before the page is built.
        await(f.state.deleteTemplate(f.state.templates().first()));
        AdminScreen *page = openAdmin(f);
        const QList<QWidget *> entries = groupEntries(page, QStringLiteral("Templates"));
        // Exactly one entry: no card remains, and no placeholder takes its place.
        QCOMPARE(entries.size(), 1);
        QAbstractButton *button = findButton(entries.first(), QStringLiteral("New blank template"));
        QVERIFY(button != nullptr);
        QVERIFY(templateHeaders(page).isEmpty());
    }

    void newBlankTemplate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("created"); // empty: nothing created

        QTest::newRow("name") << QStringLiteral("Tank check") << QStringLiteral("Create")
                              << QStringLiteral("Tank check");
        QTest::newRow("trimmed") << QStringLiteral("  Tank check ") << QStringLiteral("Create")
                                 << QStringLiteral("Tank check");
        // Names need not be unique: the fixture's own template is already called "Small form".
        QTest::newRow("same name as another")
            << QStringLiteral("Small form") << QStringLiteral("Create") << QStringLiteral("Small form");
        // A name of blanks trims to nothing, and Create then creates nothing.
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("Create") << QString();
        QTest::newRow("cancelled") << QStringLiteral("Tank check") << QStringLiteral("Cancel") << QString();
    }

    void newBlankTemplate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, created);
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);
        // Remembered to show at the end that no page was opened.
        const int depth = f.app().navigator().depth();

        click(findButton(page, QStringLiteral("New blank template")));
        ModalDialog *dialog = waitForDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New template"));
        QVERIFY(hasLabel(dialog, QStringLiteral("Template name")));
        QVERIFY(textQuestionField(dialog)->text().isEmpty());
        answerText(typed, button);

        if (created.isEmpty()) {
            // There is no event to wait for when nothing should happen, so the test waits for
            // everything started to end.
            settle();
            QCOMPARE(f.state.templates().size(), 1);
            QCOMPARE(templateHeaders(page).size(), 1);
            return;
        }
        QVERIFY(waitUntil([&] { return templateHeaders(page).size() == 2; }));
        QStringList names;
        for (const auto &tmpl : f.state.templates())
            names.append(tmpl->name);
        // "Small form" must now occur twice, once from the fixture and once new; "Tank check" only
        // once.
        QCOMPARE(names.count(created), created == QStringLiteral("Small form") ? 2 : 1);
        // The ids must differ even when the names are equal, or the new template would be confused
        // with the old one.
        QVERIFY(f.state.templates().first()->id != f.state.templates().last()->id);
        // Two keys in the storage show that the new template was written beside the old one and
        // not over it.
        QCOMPARE(f.storage.keys().filter(QStringLiteral("template")).size(), 2);
        // No editor opens and nothing is said.
        QCOMPARE(f.app().navigator().depth(), depth);
        QVERIFY(snackText(f).isEmpty());
    }

    void copyRevision()
    {
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);
        // Puts in other text first, so that a revision left on the clipboard from before cannot
        // pass the test.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        QAbstractButton *copy = findButton(page, QStringLiteral("Copy"));
        QVERIFY(copy != nullptr);
        click(copy);
        // Read without waiting: the copy has to be made within the click.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("HMR_20260730"));
        QCOMPARE(snackText(f), QStringLiteral("Version copied"));
    }

    void dataLocation()
    {
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);
        QVERIFY(hasLabel(page, QStringLiteral("Data location")));
        // The expected text comes from the storage itself, so the page must show the location of
        // the store in use.
        QLabel *path = findLabel(page, f.storage.describeLocation());
        QVERIFY(path != nullptr);
        // The user must be able to select the path with the mouse.
        QVERIFY(path->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    }

    void deletedItemsPageRestores_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("restored");
        QTest::newRow("restores") << false << true;
        QTest::newRow("read-only: Restore is off") << true << false;
    }

    void deletedItemsPageRestores()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, restored);
        UiFixture f;
        Inspection stored = f.putNewInspection(smallTemplate(QStringLiteral("Hull survey")));
        // Ties the photo to the inspection, so that deleting and restoring have to take it along.
        stored.answerFor(stored.tmpl.sections[0].topics[0].id).photoIds = {QStringLiteral("p1")};
        // Stored again because the answer was changed only in this copy.
        f.putInspection(stored);
        f.storage.put(Repository::photoKey(QStringLiteral("p1")), "jpeg");
        // The bytes are taken before the deletion, for comparison with what comes back.
        const QByteArray record = f.storage.file(Repository::inspectionKey(stored.id));
        await(f.repository.deleteInspection(stored));
        // Must follow the deletion, which is a write itself, and come before open, so that the app
        // starts on a store it cannot write to.
        if (readOnly)
            f.storage.failWrites(true);
        f.open();
        QVERIFY(f.state.inspections().isEmpty());

        AdminScreen *admin = openAdmin(f);
        auto *card = admin->findChild<QWidget *>(QStringLiteral("deletedCard"));
        QVERIFY(card != nullptr);
        click(card);
        // Taken without a wait, so the page must be on top as soon as the click returns.
        auto *page = qobject_cast<DeletedItemsScreen *>(f.top());
        QVERIFY(page != nullptr);
        // The list is filled after the page opens.
        QVERIFY(waitUntil([&] { return page->model()->rowCount() == 1; }));
        QVERIFY(!page->showsEmptyPanel());
        QCOMPARE(page->model()->rows().first().title, QStringLiteral("Hull survey"));
        // Only the beginning is compared, since the time of the deletion follows it.
        QVERIFY(page->model()->rows().first().lines.first().text.startsWith(
            QStringLiteral("Inspection, deleted ")));

        QListView *view = page->listView();
        const QModelIndex first = page->model()->index(0);
        QCOMPARE(first.data(RecordRowModel::rowRole).value<RecordRow>().buttonEnabled, !readOnly);
        // The button is found through the delegate's rectangle and not as a widget, so the click
        // goes to the list's viewport at the rectangle's centre.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          RecordRowDelegate::buttonRect(first, view->visualRect(first)).center());
        if (!restored) {
            settle();
            // The click on the disabled button must leave the item where it is.
            QCOMPARE(page->model()->rowCount(), 1);
            QVERIFY(f.state.inspections().isEmpty());
            return;
        }
        QVERIFY(waitUntil([&] { return page->showsEmptyPanel(); }));
        QCOMPARE(f.state.inspections().size(), 1);
        QCOMPARE(snackText(f), QStringLiteral("\"Hull survey\" restored"));
        // The record must return byte for byte as it was, not written anew from a parsed
        // inspection.
        QCOMPARE(f.storage.file(Repository::inspectionKey(stored.id)), record);
        QCOMPARE(f.storage.file(Repository::photoKey(QStringLiteral("p1"))), QByteArray("jpeg"));
    }

    void failedWritesAreReported_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("set PIN") << QStringLiteral("pin");
        QTest::newRow("remove PIN") << QStringLiteral("remove");
        QTest::newRow("hide") << QStringLiteral("hide");
        QTest::newRow("new template") << QStringLiteral("template");
    }

    void failedWritesAreReported()
    {
        QFETCH(QString, action);
        UiFixture f;
        f.open();
        // Removing needs a PIN to remove, and with a PIN set hiding asks no question, so both
        // clicks lead straight to the write. This has to come before failWrites, since setting a
        // PIN writes too.
        if (action == QStringLiteral("remove") || action == QStringLiteral("hide"))
            await(f.state.admin().setPin(QStringLiteral("1111")), pinTimeoutMs);
        AdminScreen *page = openAdmin(f);
        f.storage.failWrites(true);

        if (action == QStringLiteral("pin")) {
            click(findButton(page, QStringLiteral("Set PIN")));
            answerText(QStringLiteral("4321"), QStringLiteral("Save"));
        } else if (action == QStringLiteral("remove")) {
            click(findButton(page, QStringLiteral("Remove PIN")));
        } else if (action == QStringLiteral("hide")) {
            click(hideSwitch(page));
        } else {
            click(findButton(page, QStringLiteral("New blank template")));
            answerText(QStringLiteral("Tank check"), QStringLiteral("Create"));
        }
        // The long timeout is for the row that sets a PIN, where the hash comes before the write
        // that fails.
        QVERIFY(waitUntil([&] { return snackText(f).startsWith(QStringLiteral("Could not save: ")); },
                          pinTimeoutMs));
        // A reason must follow the prefix.
        QVERIFY(snackText(f).size() > QStringLiteral("Could not save: ").size());
        // Neither "Admin PIN set" nor "Admin PIN removed" may appear after a failure.
        QVERIFY(!snackText(f).contains(QStringLiteral("Admin PIN")));
        // A template that could not be stored must not get a card, so only the fixture's is left.
        QCOMPARE(templateHeaders(page).size(), 1);
        // The switch shows the state's value, whatever happened.
        settle();
        // Compared with the state and not with a fixed value, so the check holds for all four
        // actions.
        QCOMPARE(hideSwitch(page)->isChecked(), f.state.admin().hideButton());
    }

    void noMessageAfterThePageLeft()
    {
        UiFixture f;
        f.open();
        AdminScreen *page = openAdmin(f);
        // Setting a PIN is used because its slow hash leaves time to go back before the result
        // arrives.
        click(findButton(page, QStringLiteral("Set PIN")));
        answerText(QStringLiteral("4321"), QStringLiteral("Save"));
        // Leave while the PIN is being stored.
        f.app().navigator().back();
        // Leaving the page must not stop the PIN from being stored.
        QVERIFY(waitUntil([&] { return f.state.admin().locked(); }, pinTimeoutMs));
        settle();
        // The message bar belongs to the app and outlives the page, so a late message would still
        // show here.
        QVERIFY(snackText(f).isEmpty());
    }

    void templateNamesArePlainText()
    {
        // A template name is user data: no markup, no shortcut marker.
        UiFixture f;
        // In a button's text Qt would take "&I" as the shortcut Alt+I, and a label could take <b>
        // as bold type.
        const QString name = QStringLiteral("P&I <b>form</b>");
        f.putTemplate(smallTemplate(name));
        f.open();
        AdminScreen *page = openAdmin(f);
        const QList<QAbstractButton *> headers = templateHeaders(page);
        QCOMPARE(headers.size(), 1);
        // The header must give the name back unchanged, without a doubled "&".
        QCOMPARE(headers.first()->text(), name);
        // No key combination may have been made out of the name.
        QVERIFY(headers.first()->shortcut().isEmpty());
        QVERIFY(showsLiterally(findLabel(page, name)));
    }
};

// The tests show real widgets, so they need the QApplication that this macro creates.
QTEST_MAIN(TestAdminScreen)
#include "test_admin_screen.moc"
