// The pages driven by the keyboard alone: answering on a choice row, stepping between the
// cards of a section page, the Tab chain in reading order, and the keys of the whole program
// (search, export, save, back) with their tooltips.

#include "core/ids.h"
#include "state/inspection_controller.h"
#include "ui/controls/choice_buttons.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/multi_line_field.h"
#include "ui/controls/navigation_bar.h"
#include "ui/controls/scroll_column.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/screens/export/export_screen.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/section_topics_screen.h"
#include "ui/screens/inspection/sections_screen.h"
#include "ui/screens/inspection/start_inspection_screen.h"
#include "ui/screens/inspection/topic_card.h"
#include "ui/screens/inspection/topic_screen.h"
#include "ui/screens/inspection/topic_search_screen.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace uifixture;

namespace {

// One section "s1" of choice topics with the given options (the built-in three when none),
// and a second section "s2" of two topics.
Template choiceForm(int topics, int topicsPerPage = 0, const QStringList &options = {})
{
    // Topic ids follow from the two loop counters, so tests can name a topic without looking it
    // up: with topics = 3, section s1 gets s1-t1 to s1-t3 and section s2 gets s2-t1 and s2-t2.
    // Tests rely on these strings and on the titles "Section 1" and "Section 2".
    Template tmpl;
    tmpl.id = newId();
    tmpl.name = QStringLiteral("Keys form");
    tmpl.settings.topicsPerPage = topicsPerPage;
    for (int s = 1; s <= 2; ++s) {
        SectionDef section;
        section.id = QStringLiteral("s%1").arg(s);
        section.number = s;
        section.title = QStringLiteral("Section %1").arg(s);
        // The argument sizes only the first section. The second keeps two topics, enough to show
        // that a page moved on to it.
        for (int t = 1; t <= (s == 1 ? topics : 2); ++t) {
            TopicDef topic;
            topic.id = QStringLiteral("%1-t%2").arg(section.id).arg(t);
            topic.code = QStringLiteral("%1.%2").arg(s).arg(t);
            topic.label = QStringLiteral("Is item %1 in order?").arg(t);
            topic.type = FieldType::choice;
            topic.options = options;
            section.topics.append(topic);
        }
        tmpl.sections.append(section);
    }
    return tmpl;
}

// The pages a test works on. The controller is taken by address from the shell, and the pages
// belong to the window's navigation stack, so nothing here is to be deleted by the test. After a
// test pops the section page, the page pointer must not be used again.
struct Opened
{
    InspectionShell *shell = nullptr;
    InspectionController *controller = nullptr;
    SectionTopicsScreen *page = nullptr;
};

// Stores the template and an inspection made from it, opens the window at the given size, then
// pushes the shell and, on top of it, the page of section "s1". The order matters: the window
// reads what the fixture holds, and the section page needs the controller that exists only once
// the shell does. A small size makes the cards overflow, for tests of scrolling.
Opened openSection(UiFixture &f, const Template &tmpl, QSize size = QSize(1100, 760))
{
    Inspection inspection;
    inspection.id = newId();
    inspection.templateId = tmpl.id;
    inspection.tmpl = tmpl.copy();
    f.putTemplate(tmpl);
    f.putInspection(inspection);
    f.open(size);
    // Keyboard focus is reported only for the active window, so without activation focused() could
    // return nullptr and the key tests would have no target.
    f.app().activateWindow();
    // A window that fails to activate gives just a warning here, because this helper returns a
    // value and cannot use QVERIFY. The focus checks of the calling test then fail, and the
    // warning tells why.
    if (!QTest::qWaitForWindowActive(&f.app()))
        qWarning("the window did not become active");
    Opened opened;
    // The inspection just stored is the one taken by first(), as the fixture is new in each test.
    // The shell needs the opened inspection, so the call waits for it before constructing the
    // page.
    f.app().navigator().push(
        new InspectionShell(f.app(), await(f.state.openInspection(f.state.inspections().first()))));
    opened.shell = qobject_cast<InspectionShell *>(f.top());
    opened.controller = &opened.shell->controller();
    f.app().navigator().push(new SectionTopicsScreen(f.app(), opened.controller, QStringLiteral("s1")));
    opened.page = qobject_cast<SectionTopicsScreen *>(f.top());
    // Lets posted layout, show and focus events run, so that the caller finds the page settled.
    QCoreApplication::processEvents();
    return opened;
}

QString valueOf(const Opened &opened, const QString &topicId)
{
    // A topic with no answer object and one whose value is empty both read as an empty string, so
    // a test of clearing does not depend on which of the two the controller leaves behind.
    const Answer *answer = opened.controller->inspection().existingAnswer(topicId);
    return answer != nullptr ? answer->value : QString();
}

QWidget *focused()
{
    // Asked afresh at each use, since nearly each key press may move the focus or replace the
    // widget that had it.
    return QApplication::focusWidget();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Keys go to whatever has the focus at this moment, as with a real keyboard, so a sequence of
    // presses follows the focus from widget to widget.
    QWidget *target = focused();
    // QVERIFY in a helper returns from the helper alone: the test is marked as failed, but its
    // body runs on to the next statement.
    QVERIFY(target != nullptr);
    QTest::keyClick(target, Qt::Key(key), modifiers);
    // Refreshes and focus changes that the key has queued must take place before the caller
    // compares anything.
    QCoreApplication::processEvents();
}

// The card that holds the focus, or nullptr.
TopicCard *cardWithFocus(const SectionTopicsScreen *page)
{
    // The focus counts for a card both when it is on the card itself and when it is on a control
    // nested in it, such as a chip of its answer row.
    for (TopicCard *card : page->cards()) {
        if (card == focused() || card->isAncestorOf(focused()))
            return card;
    }
    return nullptr;
}

// A new finding's editor over the section page, its title field focused and selected.
FindingEditScreen *newFindingEditor(UiFixture &f, const Opened &opened)
{
    const TopicDef topic = opened.controller->inspection().tmpl.sections.first().topics.first();
    auto *editor
        = new FindingEditScreen(f.app(), opened.controller, opened.controller->newFindingFor(topic), true);
    f.app().navigator().push(editor);
    // Callers check for nullptr with QVERIFY before using the editor, since this helper cannot end
    // the test itself.
    if (!waitUntil([&] { return f.top() == editor; }))
        return nullptr;
    editor->titleField()->setFocus();
    // With the text selected, the first typed character replaces whatever a new finding's title
    // starts with. The tests compare the whole title with what they typed, so leftover text would
    // fail them.
    editor->titleField()->selectAll();
    return editor;
}

bool inside(const QWidget *widget, const QWidget *root)
{
    // isAncestorOf() is false for the widget itself, hence the separate comparison. A null widget,
    // meaning no focus, is inside nothing.
    return widget != nullptr && (widget == root || root->isAncestorOf(widget));
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Each test builds its own fixture, so no answers, pages or
// focus carry over from one to the next.
class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choiceRowKeys_data();
    void choiceRowKeys();
    void tabWalksTheCardsInReadingOrder();
    void pageKeysStepBetweenCards();
    void focusedCardTakesTheChoiceKeys();
    void ctrlEnterOnTheLastCardGoesOn();
    void topicPageKeys();
    void enterOpensADropdown();
    void tabGoesOnAfterATemplateIsChosen();
    void sectionRowsOpenWithTheKeyboard_data();
    void sectionRowsOpenWithTheKeyboard();
    void exportScopeChosenWithTheKeyboard();
    void searchAndExportKeys();
    void exportKeyAsksBeforeDroppingEdits();
    void saveAndBackKeys();
    void tooltipsNameTheKeys();
};

void TestKeyboard::choiceRowKeys_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("before");
    // The keys are pressed one after another, with the events processed between them, so a later
    // key acts on the result of the earlier one.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("after");

    // An empty list makes the topic fall back to Yes, No and N/A, so digits 1 to 3 mean those in
    // that order.
    const QStringList builtIn;
    QTest::newRow("1 picks the first") << builtIn << QString() << QList<int> {Qt::Key_1} << "Yes";
    QTest::newRow("3 picks the third") << builtIn << QString() << QList<int> {Qt::Key_3} << "N/A";
    QTest::newRow("a second digit changes the answer")
        << builtIn << QString() << QList<int> {Qt::Key_1, Qt::Key_2} << "No";
    // A digit sets its option and does not toggle it. Space on the chosen chip does take the
    // answer back, as a row below shows.
    QTest::newRow("the answer's own digit keeps it") << builtIn << "Yes" << QList<int> {Qt::Key_1} << "Yes";
    QTest::newRow("a digit past the options does nothing")
        << builtIn << "No" << QList<int> {Qt::Key_4} << "No";
    QTest::newRow("0 clears") << builtIn << "No" << QList<int> {Qt::Key_0} << "";
    QTest::newRow("Delete clears") << builtIn << "N/A" << QList<int> {Qt::Key_Delete} << "";
    // With no answer the Tab stop is the first chip, Yes. Right moves to No without answering, and
    // Enter then picks it.
    QTest::newRow("right arrow then Enter")
        << builtIn << QString() << QList<int> {Qt::Key_Right, Qt::Key_Return} << "No";
    // If the arrows wrapped around, Left would go from Yes to N/A and Up on to No, and Enter would
    // answer "No". Staying on the first chip gives "Yes".
    QTest::newRow("arrows stop at the ends")
        << builtIn << QString() << QList<int> {Qt::Key_Left, Qt::Key_Up, Qt::Key_Return} << "Yes";
    // The starting point is the chip of the answer, so one Down from No reaches N/A. Starting from
    // the first chip would have ended on No.
    QTest::newRow("arrows from the answer")
        << builtIn << "No" << QList<int> {Qt::Key_Down, Qt::Key_Return} << "N/A";
    QTest::newRow("Space on the answer takes it back")
        << builtIn << "Yes" << QList<int> {Qt::Key_Space} << "";
    // Four options make digit 4 valid here, while it does nothing on the built-in three. The last
    // option holds an ampersand, which Qt buttons treat as a mnemonic mark in their text, so the
    // stored value must come back with it intact.
    QTest::newRow("own options") << QStringList {QStringLiteral("Good"), QStringLiteral("Fair"),
                                                 QStringLiteral("Poor"), QStringLiteral("A & B")}
                                 << QString() << QList<int> {Qt::Key_4} << "A & B";
}

void TestKeyboard::choiceRowKeys()
{
    QFETCH(QStringList, options);
    QFETCH(QString, before);
    QFETCH(QList<int>, keys);
    QFETCH(QString, after);

    UiFixture f;
    const Opened opened = openSection(f, choiceForm(2, 0, options));
    const TopicDef topic = opened.controller->inspection().tmpl.sections.first().topics.first();
    // The earlier answer is set through the controller, not by keys, so the row starts from a
    // known state and the page has to pick the change up by itself.
    if (!before.isEmpty())
        opened.controller->setValue(topic, before);
    QCoreApplication::processEvents();
    TopicCard *card = opened.page->card(topic.id);
    QVERIFY(card != nullptr);

    // From the card, Tab reaches the row at one chip: the answer's, else the first.
    card->setFocus();
    press(Qt::Key_Tab);
    auto *row = qobject_cast<ChoiceButtons *>(card->answerControl());
    QVERIFY(row != nullptr);
    QVERIFY2(row->isAncestorOf(focused()), "Tab from the card goes to its answer");
    const QStringList shown = options.isEmpty()
        ? QStringList {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/A")}
        : options;
    // The chips carry their option as accessible name, which tells which chip took the focus: with
    // "No" stored it must be No, with nothing stored the first option.
    QCOMPARE(focused()->accessibleName(), before.isEmpty() ? shown.first() : before);

    for (int key : std::as_const(keys))
        press(key);
    // Both sides are compared: the inspection's stored answer and the value the row shows. A
    // refresh that reached just one of them would fail.
    QCOMPARE(valueOf(opened, topic.id), after);
    QCOMPARE(row->value(), after);
    // The row was refreshed in place: the focus is still on it.
    QVERIFY(row->isAncestorOf(focused()));
}

void TestKeyboard::tabWalksTheCardsInReadingOrder()
{
    UiFixture f;
    // Six topics at three per page give two pages, so page index 1 holds topics 4 to 6.
    const Opened opened = openSection(f, choiceForm(6, 3));
    // On the second page too: its cards are made after the page was built.
    opened.page->forwardButton()->click();
    QCoreApplication::processEvents();
    QCOMPARE(opened.page->page(), 1);
    const QList<TopicCard *> cards = opened.page->cards();
    QCOMPARE(cards.size(), 3);
    // Turning the page with the forward button also puts the keyboard on the new page's first
    // card.
    QCOMPARE(cardWithFocus(opened.page), cards.first());

    cards.first()->setFocus();
    QList<TopicCard *> visited;
    QStringList stops;
    // The limit of 40 presses ends the loop if the Tab chain never reaches the foot, so a broken
    // chain shows as a failed comparison and not as a hang.
    for (int i = 0; i < 40 && !inside(focused(), opened.page->forwardButton()); ++i) {
        TopicCard *card = cardWithFocus(opened.page);
        // A card is noted at its first visit alone, as several stops lie within it. The list then
        // holds the cards in the order Tab entered them, to compare with their order on the page.
        if (card != nullptr && !visited.contains(card))
            visited.append(card);
        stops.append(focused()->accessibleName());
        press(Qt::Key_Tab);
    }
    QCOMPARE(visited, cards);
    // Each card: itself, its answer, its photo buttons and its record buttons, then the foot.
    QVERIFY2(stops.indexOf(QStringLiteral("Add Finding")) < stops.lastIndexOf(cards.last()->accessibleName()),
             qPrintable(stops.join(u'|')));
    QVERIFY(inside(focused(), opened.page->backButton()) || inside(focused(), opened.page->forwardButton()));

    // And back: Shift+Tab from the foot lands on the last card's last control.
    opened.page->backButton()->setFocus();
    // Qt reports Shift+Tab as its own key, Backtab, so no Shift modifier is passed.
    press(Qt::Key_Backtab);
    QCOMPARE(cardWithFocus(opened.page), cards.last());
}

void TestKeyboard::pageKeysStepBetweenCards()
{
    UiFixture f;
    // Five cards on one page in a 700 by 520 window do not fit, which the scroll checks below
    // need.
    const Opened opened = openSection(f, choiceForm(5), QSize(700, 520));
    const QList<TopicCard *> cards = opened.page->cards();
    QCOMPARE(cards.size(), 5);
    QScrollBar *bar = opened.page->cardList()->verticalScrollBar();

    // From the answer of the first card, Page Down goes to the second card.
    cards.first()->setFocus();
    press(Qt::Key_Tab);
    QVERIFY(inside(focused(), cards.at(0)->answerControl()));
    press(Qt::Key_PageDown);
    QCOMPARE(focused(), cards.at(1));
    for (int i = 2; i < 5; ++i) {
        press(Qt::Key_PageDown);
        QCOMPARE(focused(), cards.at(i));
    }
    // The last card is scrolled into view.
    QVERIFY(waitUntil([&] {
        // The card's position is mapped to the scrolled content, the same scale as the bar's
        // value, so the card's top is visible when it lies from the value up to the value plus the
        // viewport's height. The wait allows for scrolling that takes a while.
        const int top = cards.last()->mapTo(opened.page->cardList()->widget(), QPoint()).y();
        return bar->value() > 0 && top >= bar->value()
            && top < bar->value() + opened.page->cardList()->viewport()->height();
    }));
    // There is no card after the last one, and the focus must stay there, neither wrapping round
    // nor leaving the cards.
    press(Qt::Key_PageDown);
    QCOMPARE(focused(), cards.last());

    press(Qt::Key_PageUp);
    QCOMPARE(focused(), cards.at(3));
    // The focus is on index 3, so three presses reach the first card and the other two show that
    // it stays there.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_PageUp);
    QCOMPARE(focused(), cards.first());
    QVERIFY(waitUntil([&] { return bar->value() == 0; }));

    // Answering on the way does not lose the place.
    press(Qt::Key_Tab);
    press(Qt::Key_2);
    press(Qt::Key_PageDown);
    QCOMPARE(focused(), cards.at(1));
    QCOMPARE(valueOf(opened, cards.first()->topicId()), QStringLiteral("No"));
}

void TestKeyboard::focusedCardTakesTheChoiceKeys()
{
    UiFixture f;
    const Opened opened = openSection(f, choiceForm(4), QSize(700, 520));
    const QList<TopicCard *> cards = opened.page->cards();
    QCOMPARE(cards.size(), 4);

    // Page Down lands on the card itself: a digit answers it, an arrow enters its row.
    cards.first()->setFocus();
    press(Qt::Key_PageDown);
    QCOMPARE(focused(), cards.at(1));
    press(Qt::Key_2);
    QCOMPARE(valueOf(opened, cards.at(1)->topicId()), QStringLiteral("No"));
    press(Qt::Key_PageDown);
    QCOMPARE(focused(), cards.at(2));
    press(Qt::Key_Right);
    QVERIFY(inside(focused(), cards.at(2)->answerControl()));
    // Entering the row with an arrow moves the focus only. The answer stays empty until a chip is
    // picked.
    QCOMPARE(valueOf(opened, cards.at(2)->topicId()), QString());

    // A mouse pick (on the row's Tab stop chip too) moves the place to its card, so the
    // next Page Down goes past it and a digit never lands on the answer just picked.
    cards.first()->setFocus();
    auto *row = qobject_cast<ChoiceButtons *>(cards.at(2)->answerControl());
    QVERIFY(row != nullptr);
    // The first chip is the row's Tab stop while there is no answer, the case where a click might
    // leave the place on the card that had the focus before.
    QTest::mouseClick(row->chips().first(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(valueOf(opened, cards.at(2)->topicId()), QStringLiteral("Yes"));
    press(Qt::Key_PageDown);
    QCOMPARE(focused(), cards.at(3));
    press(Qt::Key_3);
    // Digit 3 must have gone to the fourth card. Had the place stayed behind, it would have turned
    // this Yes into N/A.
    QCOMPARE(valueOf(opened, cards.at(2)->topicId()), QStringLiteral("Yes"));
    QCOMPARE(valueOf(opened, cards.at(3)->topicId()), QStringLiteral("N/A"));
}

void TestKeyboard::ctrlEnterOnTheLastCardGoesOn()
{
    UiFixture f;
    // Four topics at two per page: the first page's last card is s1-t2, and the second page ends
    // the section.
    const Opened opened = openSection(f, choiceForm(4, 2));
    QList<TopicCard *> cards = opened.page->cards();
    // Not on the first card of the page.
    cards.first()->setFocus();
    press(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(opened.page->page(), 0);

    // On the last card's answer: the next page, the keyboard on its first card.
    cards.last()->setFocus();
    press(Qt::Key_Tab);
    press(Qt::Key_1);
    press(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(opened.page->page(), 1);
    // The turned page has cards of its own, so the list is fetched again. The pointers of the
    // first page must not be used from here on.
    cards = opened.page->cards();
    QCOMPARE(focused(), cards.first());

    // On the last page, the next section.
    press(Qt::Key_PageDown);
    // The keypad's Enter is a different key from Return and arrives with the keypad modifier, so
    // this press covers it while the ones above cover Return.
    press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QVERIFY(waitUntil([&] {
        auto *next = qobject_cast<SectionTopicsScreen *>(f.top());
        return next != nullptr && next->sectionId() == QStringLiteral("s2");
    }));
    auto *next = qobject_cast<SectionTopicsScreen *>(f.top());
    // value(0) gives nullptr for an empty list where first() would assert, so the wait can go on
    // while the page has no cards yet.
    QVERIFY(waitUntil([&] { return focused() == next->cards().value(0); }));
}

void TestKeyboard::topicPageKeys()
{
    UiFixture f;
    const Opened opened = openSection(f, choiceForm(3));
    f.app().navigator().push(
        new TopicScreen(f.app(), opened.controller, QStringLiteral("s1"), QStringLiteral("s1-t1")));
    auto *page = qobject_cast<TopicScreen *>(f.top());
    QVERIFY(page != nullptr);
    QVERIFY(waitUntil([&] { return focused() == page->card(); }));
    press(Qt::Key_Tab);
    press(Qt::Key_3);
    QCOMPARE(valueOf(opened, QStringLiteral("s1-t1")), QStringLiteral("N/A"));
    // The same page object goes from topic to topic, so the checks read topicId() and card() anew
    // in place of looking for another page on top.
    press(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(page->topicId(), QStringLiteral("s1-t2"));
    QCOMPARE(focused(), page->card());
    press(Qt::Key_PageDown);
    QCOMPARE(page->topicId(), QStringLiteral("s1-t3"));
    // Page Down on the last topic stays; Ctrl+Enter there is "Done".
    press(Qt::Key_PageDown);
    QCOMPARE(page->topicId(), QStringLiteral("s1-t3"));
    QCOMPARE(f.top(), page);
    press(Qt::Key_PageUp);
    QCOMPARE(page->topicId(), QStringLiteral("s1-t2"));
    // Back to the last topic, s1-t3, since Ctrl+Enter on s1-t2 would just step forward.
    press(Qt::Key_PageDown);
    press(Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return f.top() == opened.page; }));
}

void TestKeyboard::enterOpensADropdown()
{
    UiFixture f;
    f.open();
    // The dropdown is on the stack yet has the window as parent. Declared after the fixture, it is
    // destroyed first and leaves its parent's children. In the opposite order the parent would try
    // to delete a stack object.
    LookupDropdown dropdown(QString(), {QStringLiteral("Tanker"), QStringLiteral("Bulk carrier")}, {},
                            QStringLiteral("Select"), true, &f.app());
    dropdown.show();
    dropdown.setFocus();
    QTest::keyClick(&dropdown, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return dropdown.view()->isVisible(); }));
    dropdown.hidePopup();
}

// Choosing the template builds the header fields below it: the keyboard stays on the template
// and Tab goes on to the first of the new fields.
void TestKeyboard::tabGoesOnAfterATemplateIsChosen()
{
    UiFixture f;
    Template tmpl = choiceForm(1);
    TopicDef vessel;
    vessel.id = QStringLiteral("h-place");
    vessel.label = QStringLiteral("Place");
    vessel.type = FieldType::text;
    // The header field's id doubles as the object name of its line edit, which is how the wait
    // below finds it.
    tmpl.initialFields.append(vessel);
    f.putTemplate(tmpl);
    f.open();
    f.app().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.app()));
    f.app().navigator().push(new StartInspectionScreen(f.app(), nullptr));
    QCoreApplication::processEvents();
    auto *dropdown = f.top()->findChild<LookupDropdown *>(QStringLiteral("templateDropdown"));
    QVERIFY(dropdown != nullptr);
    dropdown->setFocus();
    QVERIFY(pickEntry(dropdown, tmpl.name));
    QVERIFY(waitUntil([&] { return f.top()->findChild<QLineEdit *>(QStringLiteral("h-place")) != nullptr; }));
    QCoreApplication::processEvents();
    QVERIFY(focused() != nullptr);
    // Compared by object name, so the check is about which control has the keyboard, whether or
    // not the form was rebuilt around it.
    QCOMPARE(focused()->objectName(), QStringLiteral("templateDropdown"));
    press(Qt::Key_Tab);
    QCOMPARE(focused()->accessibleName(), QStringLiteral("Place"));
    press(Qt::Key_Backtab);
    QCOMPARE(focused()->objectName(), QStringLiteral("templateDropdown"));
}

void TestKeyboard::sectionRowsOpenWithTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// The rows of the overview are Tab stops that read their title and open their section.
void TestKeyboard::sectionRowsOpenWithTheKeyboard()
{
    QFETCH(int, key);
    UiFixture f;
    Opened opened = openSection(f, choiceForm(2));
    // The overview's rows are on the shell, so the section page above it has to go first.
    f.app().navigator().pop(opened.page);
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    QWidget *row = nullptr;
    // The title may also be carried by widgets that are hidden or cannot be reached by Tab. The
    // focus policy picks out the row a keyboard user lands on.
    for (QWidget *w : opened.shell->findChildren<QWidget *>()) {
        if (w->isVisible() && w->accessibleName() == QStringLiteral("Section 2")
            && (w->focusPolicy() & Qt::TabFocus))
            row = w;
    }
    QVERIFY(row != nullptr);
    // Reached by Tab from the row above it.
    QWidget *above = nullptr;
    for (QWidget *w : opened.shell->findChildren<QWidget *>()) {
        if (w->isVisible() && w->accessibleName() == QStringLiteral("Section 1")
            && (w->focusPolicy() & Qt::TabFocus))
            above = w;
    }
    QVERIFY(above != nullptr);
    above->setFocus();
    press(Qt::Key_Tab);
    QCOMPARE(focused(), row);
    press(key);
    QVERIFY(waitUntil([&] { return qobject_cast<SectionTopicsScreen *>(f.top()) != nullptr; }));
    // The topic id proves which section was opened, not merely that some section page came up.
    QCOMPARE(qobject_cast<SectionTopicsScreen *>(f.top())->cards().first()->topicId(),
             QStringLiteral("s2-t1"));
}

// A scope is one Tab stop, its card; choosing it rebuilds the cards and the keyboard stays on
// the chosen one.
void TestKeyboard::exportScopeChosenWithTheKeyboard()
{
    UiFixture f;
    const Opened opened = openSection(f, choiceForm(2));
    press(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    auto *exporting = qobject_cast<ExportScreen *>(opened.shell->tabPage(InspectionShell::Tab::exporting));
    QVERIFY(exporting != nullptr);
    // Looks the card up by title at each call. Choosing a scope replaces the cards, so a pointer
    // kept from before the choice would point at a card that is gone.
    const auto scopeCard = [&](const QString &title) -> QWidget * {
        for (QWidget *w : exporting->findChildren<QWidget *>(QStringLiteral("scopeCard"))) {
            if (w->isVisible() && w->accessibleName() == title)
                return w;
        }
        return nullptr;
    };
    QWidget *full = scopeCard(QStringLiteral("Full report"));
    QVERIFY(full != nullptr);
    full->setFocus();
    press(Qt::Key_Tab);
    QCOMPARE(focused(), scopeCard(QStringLiteral("Sections only")));
    press(Qt::Key_Space);
    QVERIFY(waitUntil([&] { return exporting->scope() == ExportScope::sectionsOnly; }));
    QVERIFY(waitUntil([&] { return focused() == scopeCard(QStringLiteral("Sections only")); }));
}

void TestKeyboard::searchAndExportKeys()
{
    UiFixture f;
    const Opened opened = openSection(f, choiceForm(2));
    // Ctrl+F from a page above the shell opens the search, focused; again, it stays one page.
    press(Qt::Key_F, Qt::ControlModifier);
    auto *search = qobject_cast<TopicSearchScreen *>(f.top());
    QVERIFY(search != nullptr);
    QVERIFY(waitUntil([&] { return focused() == search->searchField(); }));
    // Taken with the search already open, so an equal depth after the second Ctrl+F means that no
    // second search page was stacked.
    const int depth = f.app().navigator().depth();
    // The focus is moved off the field first. Otherwise the check after the key would pass even if
    // the key did nothing.
    search->appBar()->backButton()->setFocus();
    press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(f.app().navigator().depth(), depth);
    QCOMPARE(focused(), search->searchField());

    // Ctrl+E leaves the pages above the shell and shows its export tab.
    press(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    QCOMPARE(opened.shell->tabs().at(opened.shell->currentIndex()), InspectionShell::Tab::exporting);
    QVERIFY(inside(focused(), opened.shell->tabPage(InspectionShell::Tab::exporting)));

    // From the shell itself too, Ctrl+F searches.
    press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(qobject_cast<TopicSearchScreen *>(f.top()) != nullptr);
}

void TestKeyboard::exportKeyAsksBeforeDroppingEdits()
{
    UiFixture f;
    const Opened opened = openSection(f, choiceForm(2));
    FindingEditScreen *editor = newFindingEditor(f, opened);
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor->titleField(), QStringLiteral("Rust"));
    press(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(chooseInDialog(QStringLiteral("Keep editing")));
    QVERIFY(waitForNoDialog());
    QCOMPARE(f.top(), editor);
    QCOMPARE(editor->titleField()->toPlainText(), QStringLiteral("Rust"));

    press(Qt::Key_E, Qt::ControlModifier);
    QVERIFY(chooseInDialog(QStringLiteral("Discard")));
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    QCOMPARE(opened.shell->tabs().at(opened.shell->currentIndex()), InspectionShell::Tab::exporting);
    // Discard drops the draft, so the finding never reaches the inspection.
    QVERIFY(opened.controller->inspection().findings.isEmpty());
}

void TestKeyboard::saveAndBackKeys()
{
    UiFixture f;
    const Opened opened = openSection(f, choiceForm(2));
    FindingEditScreen *editor = newFindingEditor(f, opened);
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor->titleField(), QStringLiteral("Hatch cover seal torn"));
    // Ctrl+S from inside the text field saves what was typed, and the editor leaves.
    press(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return f.top() == opened.page; }));
    QCOMPARE(opened.controller->inspection().findings.size(), 1);
    QCOMPARE(opened.controller->inspection().findings.first().title, QStringLiteral("Hatch cover seal torn"));

    // Esc and Alt+Left go back a page, each.
    f.app().navigator().push(
        new TopicScreen(f.app(), opened.controller, QStringLiteral("s1"),
                        opened.controller->inspection().tmpl.sections.first().topics.first().id));
    QVERIFY(qobject_cast<TopicScreen *>(f.top()) != nullptr);
    press(Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return f.top() == opened.page; }));
    // press() needs a focused widget, and the page uncovered by Esc may get its focus back a
    // little later than it becomes the top page.
    QVERIFY(waitUntil([&] { return focused() != nullptr; }));
    press(Qt::Key_Left, Qt::AltModifier);
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
}

void TestKeyboard::tooltipsNameTheKeys()
{
    UiFixture f;
    // One topic per page gives the section two pages, so the forward button here leads to a next
    // page.
    const Opened opened = openSection(f, choiceForm(2, 1));
    // Key names are spelled differently per platform, so the expected text is made by Qt in its
    // native form and not written out.
    const auto keys
        = [](const QKeySequence &sequence) { return sequence.toString(QKeySequence::NativeText); };
    QVERIFY(
        opened.page->appBar()->backButton()->toolTip().contains(keys(QKeySequence(Qt::ALT | Qt::Key_Left))));
    QVERIFY(opened.page->forwardButton()->toolTip().contains(keys(QKeySequence(Qt::CTRL | Qt::Key_Enter))));
    QStringList shellTips;
    for (const QToolButton *button : opened.shell->findChildren<QToolButton *>())
        shellTips.append(button->toolTip());
    // The list is searched for a complete tooltip, so the wording has to match as well as the
    // keys.
    QVERIFY(shellTips.contains(
        QStringLiteral("Search all sections (%1)").arg(keys(InspectionShell::searchKeys()))));
    // The rail's buttons follow the order of the shell's tabs, so the tab's index finds its
    // button.
    const int exportIndex = int(opened.shell->tabs().indexOf(InspectionShell::Tab::exporting));
    QCOMPARE(opened.shell->rail()->button(exportIndex)->toolTip(),
             QStringLiteral("Export (%1)").arg(keys(InspectionShell::exportKeys())));
    const TopicDef topic = opened.controller->inspection().tmpl.sections.first().topics.first();
    auto *editor
        = new FindingEditScreen(f.app(), opened.controller, opened.controller->newFindingFor(topic), true);
    f.app().navigator().push(editor);
    // The standard Save key converts to the platform's own key sequence, so the expected suffix
    // follows the platform too.
    QVERIFY(editor->saveButton()->toolTip().endsWith(QStringLiteral("(%1)").arg(keys(QKeySequence::Save))));
}

// Supplies main() with an application object and runs the class. As the class is declared in a
// source file, its moc output has to be included after it.
QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
