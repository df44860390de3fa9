// The start page and the edit-details page: one control per header field by its kind, dates
// prefilled, a vessel filling its linked fields, the required-field messages, a single start
// however often the button is pressed, a failed start, the leave guard and the offer to bring
// answers up to a new vessel.

#include "core/dates.h"
#include "core/ids.h"
#include "state/inspection_controller.h"
#include "ui/controls/date_field.h"
#include "ui/controls/date_range_field.h"
#include "ui/controls/date_time_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/inspection/edit_details_screen.h"
#include "ui/screens/inspection/header_form.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/start_inspection_screen.h"
#include "ui_fixture.h"

#include "state/inspection_entry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace uifixture;

namespace {

// Builds one header field with only the members these tests need. Leaving vesselKey out gives a
// field not linked to the vessel; a key such as "flag" links it to that particular, and "name"
// marks the vessel itself.
TopicDef headerField(const QString &id, const QString &label, FieldType type, bool required = false,
                     std::optional<QString> vesselKey = {})
{
    TopicDef field;
    field.id = id;
    field.label = label;
    field.type = type;
    field.required = required;
    field.vesselKey = std::move(vesselKey);
    return field;
}

// A form whose header has one field of every kind, a required linked field and a topic
// linked to the vessel's flag.
Template headerTemplate(const QString &name = QStringLiteral("Header form"))
{
    // Needs smallTemplate to supply at least one section with at least one topic, since the flag
    // topic below is copied from the first of them.
    Template tmpl = smallTemplate(name);
    // The order counts twice: the required-field messages are expected in this order, and fields
    // are also reached by position here and in editDetailsKeepsTheRequiredRule.
    tmpl.initialFields = {
        headerField(QStringLiteral("h-vessel"), QStringLiteral("Vessel"), FieldType::text, true,
                    QStringLiteral("name")),
        headerField(QStringLiteral("h-date"), QStringLiteral("Date"), FieldType::dateRange, true),
        headerField(QStringLiteral("h-port"), QStringLiteral("Port"), FieldType::text, true),
        headerField(QStringLiteral("h-flag"), QStringLiteral("Flag"), FieldType::text, false,
                    QStringLiteral("flag")),
        headerField(QStringLiteral("h-class"), QStringLiteral("Class"), FieldType::text, true,
                    QStringLiteral("class")),
        headerField(QStringLiteral("h-type"), QStringLiteral("Type"), FieldType::dropdown),
        headerField(QStringLiteral("h-boarded"), QStringLiteral("Boarded"), FieldType::dateTime),
        headerField(QStringLiteral("h-report"), QStringLiteral("Report date"), FieldType::date),
        headerField(QStringLiteral("h-crew"), QStringLiteral("Crew"), FieldType::number),
    };
    // Position 5 is "h-type" and position 2 is "h-port"; a field inserted ahead of them would move
    // the options and the hint to the wrong field.
    tmpl.initialFields[5].options = {QStringLiteral("Annual"), QStringLiteral("Intermediate")};
    tmpl.initialFields[2].hint = QStringLiteral("e.g. Rotterdam");
    // A copy keeps the settings of a working topic. It needs an id of its own, built from the
    // template id, because the tests look its answer up as tmpl.id + "-flag".
    TopicDef flagTopic = tmpl.sections.first().topics.first();
    flagTopic.id = tmpl.id + QStringLiteral("-flag");
    flagTopic.type = FieldType::text;
    flagTopic.vesselKey = QStringLiteral("flag");
    tmpl.sections.first().topics.append(flagTopic);
    return tmpl;
}

// NORDIC STAR has no "class" on purpose, so picking it shows what happens to a linked field whose
// particular is missing. SEA WIND has both, so picking it alone satisfies the required class.
const QByteArray twoVessels
    = QByteArrayLiteral("[{\"name\":\"NORDIC STAR\",\"particulars\":{\"flag\":\"Malta\"}},"
                        "{\"name\":\"SEA WIND\",\"particulars\":{\"flag\":\"Panama\",\"class\":\"DNV\"}}]");

// A header that meets the required rule: dates of today, the vessel, port "Oslo", class "LR".
OrderedMap<QString, QString> fullHeader(const Template &tmpl, const QString &vessel = QStringLiteral("NORDIC STAR"))
{
    // The dates come from the page's own prefill, so the required date range is filled just as it
    // is for a user; the inserts then supply the other required fields.
    OrderedMap<QString, QString> values = StartInspectionScreen::prefilledValues(tmpl);
    values.insert(QStringLiteral("h-vessel"), vessel);
    values.insert(QStringLiteral("h-port"), QStringLiteral("Oslo"));
    values.insert(QStringLiteral("h-class"), QStringLiteral("LR"));
    return values;
}

// Focus checks and key presses depend on an active window. A failing QVERIFY here marks the test
// as failed but returns only from this helper, so the calling test runs on.
void activate(UiFixture &f)
{
    f.app().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.app()));
}

// Pushes a start page and reads it back from the top of the navigator; the result is null if
// something else ended up there. A null template is accepted and opens the page with none chosen.
StartInspectionScreen *openStart(UiFixture &f, std::shared_ptr<Template> tmpl)
{
    f.app().navigator().push(new StartInspectionScreen(f.app(), std::move(tmpl)));
    return qobject_cast<StartInspectionScreen *>(f.top());
}

// Returns the label texts of the error notice, in order. A notice that is absent and one that is
// hidden both give an empty list, so an empty result means that no message is showing.
QStringList noticeTexts(const Page *page)
{
    const QWidget *notice = page->findChild<QWidget *>(QStringLiteral("startErrors"));
    return notice != nullptr && notice->isVisible() ? labelTexts(notice) : QStringList();
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here, and takes a slot's rows from
// the one with the same name plus "_data". Each test builds its own UiFixture, so no storage,
// state or window carries over from one to the next.
class TestStartInspection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void headerControls_data();
    void headerControls();
    void vesselFillsLinkedFields();
    void requiredFields_data();
    void requiredFields();
    void editDetailsKeepsTheRequiredRule();
    void startsOnceAndOpensTheShell();
    void failedStartStaysOnThePage();
    void templatesOfTheSameName();
    void startLeaveGuard();
    void editDetailsKeepOrDiscard();
    void editDetailsUpdatesVesselAnswers();
};

// Each row names a field id, the exact class of its control, the placeholder and the value held
// before any input. The placeholder is compared only where the control is a line edit or a combo
// box.
void TestStartInspection::headerControls_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("prefilled");

    // Built with the same storeDate form that the header values use, so rows can compare strings
    // directly.
    const QString today = storeDate(DateTime::local(QDate::currentDate()));
    // The field is of type text, yet it gets a dropdown: the vessel key "name" decides the control
    // ahead of the type.
    QTest::newRow("vessel selector") << "h-vessel"
                                     << "LookupDropdown"
                                     << "Choose a vessel"
                                     << "";
    // A range is stored as start, bar, end. Today followed by a bare bar is therefore a range that
    // starts today and has no end yet.
    QTest::newRow("date range from today") << "h-date"
                                           << "DateRangeField"
                                           << "" << today + QStringLiteral("|");
    QTest::newRow("text with its hint") << "h-port"
                                        << "LineField"
                                        << "e.g. Rotterdam"
                                        << "";
    // "Auto-filled" is only the placeholder. The value stays empty until a vessel is picked.
    QTest::newRow("linked field auto-filled") << "h-flag"
                                              << "LineField"
                                              << "Auto-filled"
                                              << "";
    QTest::newRow("dropdown") << "h-type"
                              << "LookupDropdown"
                              << "Select..."
                              << "";
    // "now" is a marker, not a stored value: the clock moves between the prefill and the check, so
    // headerControls compares only the day.
    QTest::newRow("date and time: now") << "h-boarded"
                                        << "DateTimeField"
                                        << ""
                                        << "now";
    QTest::newRow("date: today") << "h-report"
                                 << "DateField"
                                 << "" << today;
    QTest::newRow("number") << "h-crew"
                            << "LineField"
                            << ""
                            << "";
}

// Opens the page anew for each row, finds the control by its object name, which is the field id,
// and checks its class, placeholder and initial value.
void TestStartInspection::headerControls()
{
    QFETCH(QString, field);
    QFETCH(QString, control);
    QFETCH(QString, hint);
    QFETCH(QString, prefilled);

    UiFixture f;
    f.storage.put(Repository::fleetKey, twoVessels);
    const Template tmpl = headerTemplate();
    f.putTemplate(tmpl);
    f.open();
    StartInspectionScreen *page = openStart(f, f.state.templates().first());
    QVERIFY(page != nullptr);
    // The third topic is the flag topic that headerTemplate appends to the section from
    // smallTemplate.
    QVERIFY(hasLabel(page, QStringLiteral("1 section(s), 3 topic(s)")));
    QVERIFY(hasLabel(page, QStringLiteral("Inspection details")));

    QWidget *widget = page->form()->findChild<QWidget *>(field);
    QVERIFY(widget != nullptr);
    // Compares the class name itself, so a base or derived control does not pass. This relies on
    // Q_OBJECT in each control; without it the meta object would report the nearest base class
    // that has one.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), control);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        QCOMPARE(edit->placeholderText(), hint);
    if (auto *box = qobject_cast<QComboBox *>(widget))
        QCOMPARE(box->placeholderText(), hint);
    const QString value = page->form()->values().value(field);
    // An unparsable value fails here too, because has_value is tested before the date is read.
    if (prefilled == QStringLiteral("now"))
        QVERIFY(parseDate(value).has_value() && parseDate(value)->date() == QDate::currentDate());
    else
        QCOMPARE(value, prefilled);
}

// Picks two vessels in turn, after typing into both linked fields, and follows the linked text
// through each pick.
void TestStartInspection::vesselFillsLinkedFields()
{
    UiFixture f;
    f.storage.put(Repository::fleetKey, twoVessels);
    f.putTemplate(headerTemplate());
    f.open();
    StartInspectionScreen *page = openStart(f, f.state.templates().first());
    QLineEdit *flag = page->form()->textField(QStringLiteral("h-flag"));
    QLineEdit *klass = page->form()->textField(QStringLiteral("h-class"));
    // Typed text gives the pick something to overwrite; with empty fields, a class that was
    // cleared would look the same as one never touched.
    QTest::keyClicks(flag, QStringLiteral("typed first"));
    QTest::keyClicks(klass, QStringLiteral("LR"));

    // The vessel overwrites what was typed; a particular it lacks empties its field.
    auto *vessel = page->form()->findChild<QComboBox *>(QStringLiteral("h-vessel"));
    QVERIFY(pickEntry(vessel, QStringLiteral("NORDIC STAR")));
    QCOMPARE(flag->text(), QStringLiteral("Malta"));
    QCOMPARE(klass->text(), QString());
    // The form's values must agree with what is displayed, since "h-class" is required and a
    // leftover "LR" would hide that it is missing.
    QCOMPARE(page->form()->values().value(QStringLiteral("h-class")), QString());
    // The selector shows the pick itself, at once.
    QCOMPARE(page->form()->findChild<QComboBox *>(QStringLiteral("h-vessel")), vessel);
    QCOMPARE(vessel->currentText(), QStringLiteral("NORDIC STAR"));

    // A second pick replaces the first one's values: the flag goes from "Malta" to "Panama" and
    // the class from empty to "DNV".
    QVERIFY(pickEntry(vessel, QStringLiteral("SEA WIND")));
    QCOMPARE(flag->text(), QStringLiteral("Panama"));
    QCOMPARE(klass->text(), QStringLiteral("DNV"));
}

// The same steps run in a wide and in a narrow, taller window, because bringing a field into view
// depends on the layout and the height available.
void TestStartInspection::requiredFields_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("600x900") << QSize(600, 900);
}

// Presses start with the required fields empty, then fills some and presses again, checking the
// notice, the marks on the fields, the focus and the scroll position after each step.
void TestStartInspection::requiredFields()
{
    QFETCH(QSize, window);
    UiFixture f;
    f.storage.put(Repository::fleetKey, twoVessels);
    f.putTemplate(headerTemplate());
    f.open(window);
    activate(f);
    StartInspectionScreen *page = openStart(f, f.state.templates().first());
    // The messages must wait for the first press; a page just opened shows none.
    QVERIFY(noticeTexts(page).isEmpty());
    click(page->startButton());
    // The required linked field counts although it shows no marker; the prefilled date does not.
    QVERIFY(waitUntil([&] {
        return noticeTexts(page)
            == QStringList({QStringLiteral("Vessel is required."), QStringLiteral("Port is required."),
                            QStringLiteral("Class is required.")});
    }));
    // A refused start must not leave an inspection behind.
    QCOMPARE(f.state.inspections().size(), 0);
    // Each field named is marked with its message; the first takes the focus and is in view.
    auto *vessel = page->form()->findChild<QComboBox *>(QStringLiteral("h-vessel"));
    // Focus and scrolling are waited for together, as either may settle after the notice appears.
    QVERIFY(waitUntil([&] { return vessel->hasFocus() && wholeInView(vessel); }));
    QVERIFY(hasLabel(page->form(), QStringLiteral("Vessel is required.")));
    QVERIFY(hasLabel(page->form(), QStringLiteral("Class is required.")));
    QVERIFY(!hasLabel(page->form(), QStringLiteral("Date is required.")));

    // One pick settles two messages: SEA WIND fills the vessel and, through its "DNV", the linked
    // class. Only the port message is left, and the notice shrinks without another press.
    QVERIFY(pickEntry(page->form()->findChild<QComboBox *>(QStringLiteral("h-vessel")),
                      QStringLiteral("SEA WIND")));
    QVERIFY(
        waitUntil([&] { return noticeTexts(page) == QStringList({QStringLiteral("Port is required.")}); }));
    QVERIFY(!hasLabel(page->form(), QStringLiteral("Vessel is required.")));
    // Refused again from the top of the page: the port field comes into view with the focus.
    page->findChild<QScrollArea *>()->verticalScrollBar()->setValue(0);
    click(page->startButton());
    QLineEdit *port = page->form()->textField(QStringLiteral("h-port"));
    QVERIFY(waitUntil([&] { return port->hasFocus() && wholeInView(port); }));
    // With no template there are no fields to check, so the missing template is the single
    // message.
    QCOMPARE(StartInspectionScreen::errors(nullptr, {}),
             QStringList({QStringLiteral("Choose a template first.")}));
}

// Fills the required fields, presses start twice and checks that one inspection results, with the
// header and the linked answer taken from the page.
void TestStartInspection::startsOnceAndOpensTheShell()
{
    UiFixture f;
    f.storage.put(Repository::fleetKey, twoVessels);
    f.putTemplate(headerTemplate());
    f.open();
    StartInspectionScreen *page = openStart(f, f.state.templates().first());
    // The pick also fills "h-class", and the date is prefilled, so typing the port completes the
    // required fields.
    QVERIFY(pickEntry(page->form()->findChild<QComboBox *>(QStringLiteral("h-vessel")),
                      QStringLiteral("SEA WIND")));
    QTest::keyClicks(page->form()->textField(QStringLiteral("h-port")), QStringLiteral("Gdansk"));
    QPushButton *start = page->startButton();
    click(start);
    // Checked with no wait in between: the button has to be disabled within the first click, or
    // the second click could begin another start while the first is still running.
    QVERIFY(!start->isEnabled());
    click(start);
    QVERIFY(waitUntil([&] { return qobject_cast<InspectionShell *>(f.top()) != nullptr; }));
    // Counted only once the shell is open, when the first start has finished.
    QCOMPARE(f.state.inspections().size(), 1);
    // Back from the shell leads home, not to the start page.
    QCOMPARE(f.app().navigator().depth(), 2);
    // Reads the inspection held by the state rather than the page, since the start page has left
    // the stack by now.
    const Inspection &started = *f.state.inspections().first()->record();
    QCOMPARE(started.initialData.value(QStringLiteral("h-port")), QStringLiteral("Gdansk"));
    QCOMPARE(started.initialData.value(QStringLiteral("h-class")), QStringLiteral("DNV"));
    // The topic linked to the flag starts answered from the vessel.
    QCOMPARE(started.existingAnswer(started.tmpl.id + QStringLiteral("-flag"))->value,
             QStringLiteral("Panama"));
}

// Makes storage refuse writes, checks that the page survives with its button usable, then lets
// writes through and starts from the same page.
void TestStartInspection::failedStartStaysOnThePage()
{
    UiFixture f;
    f.open();
    StartInspectionScreen *page = openStart(f, f.state.templates().first());
    // Switched on only after the page is open, so that the start itself is what meets the failing
    // write.
    f.storage.failWrites(true);
    click(page->startButton());
    QVERIFY(waitUntil([&] {
        // Only the fixed beginning is compared, because the reason for the failure follows it.
        return f.app().snackBar().message().startsWith(QStringLiteral("Could not start the inspection: "));
    }));
    QCOMPARE(f.top(), page);
    // The button is disabled while a start runs, so the failure path has to enable it again for
    // the retry below.
    QVERIFY(page->startButton()->isEnabled());
    // The failed write must not leave an inspection in the list that storage does not hold.
    QCOMPARE(f.state.inspections().size(), 0);

    f.storage.failWrites(false);
    click(page->startButton());
    QVERIFY(waitUntil([&] { return qobject_cast<InspectionShell *>(f.top()) != nullptr; }));
}

// Two templates share a name but differ in id and header, so the form that appears shows which of
// them was really chosen.
void TestStartInspection::templatesOfTheSameName()
{
    UiFixture f;
    Template first = smallTemplate(QStringLiteral("Twin"));
    Template second = headerTemplate(QStringLiteral("Twin"));
    f.putTemplate(first);
    f.putTemplate(second);
    f.open();
    // Opened without a template, the page has nothing to start, so the button stays disabled until
    // the dropdown supplies one.
    StartInspectionScreen *page = openStart(f, nullptr);
    QVERIFY(!page->startButton()->isEnabled());
    auto *dropdown = page->findChild<QComboBox *>(QStringLiteral("templateDropdown"));
    QVERIFY(dropdown != nullptr);
    QCOMPARE(dropdown->count(), 2);
    // The second "Twin" is the one picked, though both read the same.
    const int index = dropdown->itemData(0).toString() == second.id ? 0 : 1;
    // Emitted by hand because QComboBox sends activated for a user's choice, not when code changes
    // the current index.
    Q_EMIT dropdown->activated(index);
    QVERIFY(waitUntil([&] { return page->chosenTemplate() && page->chosenTemplate()->id == second.id; }));
    QVERIFY(page->startButton()->isEnabled());
    // "h-port" comes from headerTemplate, which only the second template uses, so finding it shows
    // that the form was rebuilt for the right one.
    QVERIFY(page->form()->textField(QStringLiteral("h-port")) != nullptr);
}

// Covers the unchanged page, which closes without asking. The question itself is tested on the
// edit page in editDetailsKeepOrDiscard.
void TestStartInspection::startLeaveGuard()
{
    UiFixture f;
    f.open();
    activate(f);
    StartInspectionScreen *page = openStart(f, f.state.templates().first());
    // Nothing typed: Esc leaves at once.
    QTest::keyClick(page, Qt::Key_Escape);
    // A depth of 1 means that only the home page is left.
    QVERIFY(waitUntil([&] { return f.app().navigator().depth() == 1; }));
    QVERIFY(ModalDialog::current() == nullptr);
}

// Changes the port, tries the app bar button, Alt+Left and Esc as ways out, discards on the last,
// then edits again and saves.
void TestStartInspection::editDetailsKeepOrDiscard()
{
    UiFixture f;
    f.storage.put(Repository::fleetKey, twoVessels);
    f.putTemplate(headerTemplate());
    f.open();
    activate(f);
    // The start is awaited because the shell needs a finished inspection. The header has to be
    // complete, or the later save would be refused by the required rule.
    std::shared_ptr<Inspection> inspection = await(f.state.startInspection(
        f.state.templates().first(), fullHeader(*f.state.templates().first())));
    auto *shell = new InspectionShell(f.app(), inspection);
    f.app().navigator().push(shell);
    // The edit page works through the controller owned by the shell, so the shell must stay
    // beneath it on the stack for as long as the page is open.
    f.app().navigator().push(new EditDetailsScreen(f.app(), &shell->controller()));
    auto *page = qobject_cast<EditDetailsScreen *>(f.top());
    QVERIFY(page != nullptr);
    QVERIFY(hasLabel(page->appBar(), EditDetailsScreen::title));
    // On this page a linked field is built by its type.
    QCOMPARE(page->form()->textField(QStringLiteral("h-flag"))->placeholderText(), QString());
    QLineEdit *port = page->form()->textField(QStringLiteral("h-port"));
    QCOMPARE(port->text(), QStringLiteral("Oslo"));
    port->setFocus();
    // The typing lands behind the existing text, so "Oslo" becomes "Oslo harbour" and the page
    // counts as changed.
    QTest::keyClicks(port, QStringLiteral(" harbour"));

    // Each way of leaving asks; "Keep editing" keeps the page and the text.
    click(page->appBar()->backButton());
    QVERIFY(hasLabel(waitForDialog(), QStringLiteral("Discard changes?")));
    QVERIFY(chooseInDialog(QStringLiteral("Keep editing")));
    QVERIFY(waitForNoDialog());
    QCOMPARE(f.top(), page);
    // Key presses need the window active again once the dialog has closed, hence a call before
    // each shortcut.
    activate(f);
    QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(chooseInDialog(QStringLiteral("Keep editing")));
    QVERIFY(waitForNoDialog());
    QCOMPARE(port->text(), QStringLiteral("Oslo harbour"));

    activate(f);
    QTest::keyClick(page, Qt::Key_Escape);
    QVERIFY(chooseInDialog(QStringLiteral("Discard")));
    QVERIFY(waitUntil([&] { return f.top() == shell; }));
    // Discarding leaves the inspection as it was: the edits live in the form until they are saved.
    QCOMPARE(inspection->initialData.value(QStringLiteral("h-port")), QStringLiteral("Oslo"));

    // Saved edits reach the inspection and its file.
    f.app().navigator().push(new EditDetailsScreen(f.app(), &shell->controller()));
    // The earlier page and its port field went with the discard, so both are looked up afresh
    // rather than through the old pointers.
    page = qobject_cast<EditDetailsScreen *>(f.top());
    QTest::keyClicks(page->form()->textField(QStringLiteral("h-port")), QStringLiteral(" harbour"));
    click(page->saveButton());
    QVERIFY(waitUntil([&] { return f.top() == shell; }));
    QCOMPARE(inspection->initialData.value(QStringLiteral("h-port")), QStringLiteral("Oslo harbour"));
    // Waits for the write to finish; only then is the stored file sure to hold the edit that the
    // next line looks for.
    await(shell->controller().saveNow());
    QVERIFY(f.storage.file(Repository::inspectionKey(inspection->id)).contains("Oslo harbour"));
}

// Starts with one vessel, switches to another on the edit page and accepts the offer, which must
// carry the new flag into the answer already given.
void TestStartInspection::editDetailsUpdatesVesselAnswers()
{
    UiFixture f;
    f.storage.put(Repository::fleetKey, twoVessels);
    f.putTemplate(headerTemplate());
    f.open();
    const std::shared_ptr<Template> tmpl = f.state.templates().first();
    // Passing the vessel along with the header is what answers the linked topic at the start, here
    // with "Malta".
    std::shared_ptr<Inspection> inspection = await(
        f.state.startInspection(tmpl, fullHeader(*tmpl),
                                f.state.vesselByName(QStringLiteral("NORDIC STAR"))));
    const QString flagTopic = tmpl->id + QStringLiteral("-flag");
    QCOMPARE(inspection->existingAnswer(flagTopic)->value, QStringLiteral("Malta"));
    auto *shell = new InspectionShell(f.app(), inspection);
    f.app().navigator().push(shell);
    f.app().navigator().push(new EditDetailsScreen(f.app(), &shell->controller()));
    auto *page = qobject_cast<EditDetailsScreen *>(f.top());
    QVERIFY(pickEntry(page->form()->findChild<QComboBox *>(QStringLiteral("h-vessel")),
                      QStringLiteral("SEA WIND")));
    // SEA WIND also supplies the required class, so the save passes the required rule and reaches
    // the question about the answers.
    click(page->saveButton());
    ModalDialog *dialog = waitForDialog();
    QVERIFY(hasLabel(dialog, QStringLiteral("Update the answers from SEA WIND?")));
    QVERIFY(chooseInDialog(QStringLiteral("Update")));
    // The page closes only after the question is answered, so the results are read once the shell
    // is back on top.
    QVERIFY(waitUntil([&] { return f.top() == shell; }));
    QCOMPARE(inspection->headerValue(HeaderValue::vessel), QStringLiteral("SEA WIND"));
    // Header and answer are checked separately: the header takes the vessel from the form, while
    // the topic's answer changes through the accepted offer.
    QCOMPARE(inspection->existingAnswer(flagTopic)->value, QStringLiteral("Panama"));
}

void TestStartInspection::editDetailsKeepsTheRequiredRule()
{
    // The start page's rule holds here too: a required date cleared refuses the save.
    UiFixture f;
    Template form = headerTemplate();
    // Position 7 in headerTemplate's list. It has to be set before putTemplate, so that the stored
    // template carries the rule.
    form.initialFields[7].required = true; // "Report date"
    f.putTemplate(form);
    f.open(QSize(600, 900));
    activate(f);
    const std::shared_ptr<Template> tmpl = f.state.templates().first();
    std::shared_ptr<Inspection> inspection = await(f.state.startInspection(tmpl, fullHeader(*tmpl)));
    // Kept from the start so that the refused save can be shown to have changed nothing.
    const QString stored = inspection->initialData.value(QStringLiteral("h-report"));
    auto *shell = new InspectionShell(f.app(), inspection);
    f.app().navigator().push(shell);
    f.app().navigator().push(new EditDetailsScreen(f.app(), &shell->controller()));
    auto *page = qobject_cast<EditDetailsScreen *>(f.top());
    auto *report = page->form()->findChild<DateField *>(QStringLiteral("h-report"));
    // A required date can still be cleared by its button; the rule is applied when saving, not
    // while editing.
    QVERIFY(report != nullptr && report->clearButton() != nullptr);
    click(report->clearButton());
    QVERIFY(!report->value());
    QVERIFY(!hasLabel(page, QStringLiteral("Report date is required."))); // not before saving

    click(page->saveButton());
    QVERIFY(waitUntil([&] { return report->hasFocus() && wholeInView(report); }));
    QCOMPARE(f.top(), page);
    QCOMPARE(labelTexts(page).count(QStringLiteral("Report date is required.")), 2); // notice and field
    // The refused save must not write the cleared date into the inspection.
    QCOMPARE(inspection->initialData.value(QStringLiteral("h-report")), stored);

    // A date picked again clears the marks, and the save goes through.
    f.platform.dateAnswers = {QDate(2026, 5, 4)};
    // Clicking the field asks the platform for a date, and the fixture's platform replies from
    // dateAnswers, so the reply has to be queued before the click.
    click(report);
    // Both marks, in the notice and at the field, must go as soon as the date is picked, without
    // another save.
    QVERIFY(waitUntil([&] { return !hasLabel(page, QStringLiteral("Report date is required.")); }));
    click(page->saveButton());
    QVERIFY(waitUntil([&] { return f.top() == shell; }));
    // The picked day is stored in the same form as a prefilled one, so it is compared through
    // storeDate.
    QCOMPARE(inspection->initialData.value(QStringLiteral("h-report")), storeDate(DateTime::local(QDate(2026, 5, 4))));
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestStartInspection)
#include "test_start_inspection.moc"
