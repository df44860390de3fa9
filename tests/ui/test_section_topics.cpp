// The answering pages: the section's topic cards followed in place while the user types, the
// answer controls of every kind, skipping, paging, and photos by drop.

#include "core/dates.h"
#include "core/ids.h"
#include "state/inspection_controller.h"
#include "state/inspection_saver.h"
#include "ui/controls/choice_buttons.h"
#include "ui/controls/date_field.h"
#include "ui/controls/date_range_field.h"
#include "ui/controls/date_time_field.h"
#include "ui/controls/line_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/multi_line_field.h"
#include "ui/controls/photo_strip.h"
#include "ui/controls/photo_thumb.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/status_dot.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/section_topics_screen.h"
#include "ui/screens/inspection/topic_card.h"
#include "ui/screens/inspection/topic_screen.h"
#include "ui_fixture.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMimeData>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

using namespace uifixture;
using namespace Qt::StringLiterals;

namespace {

// Builds ids such as "s1-t3" from the section id and a number that starts at 1. With an empty
// section id the result is "-t1", which formOf replaces.
TopicDef topicOf(const QString &sectionId, int n, FieldType type, const QStringList &options = {})
{
    TopicDef topic;
    topic.id = sectionId + QStringLiteral("-t") + QString::number(n);
    topic.code = QStringLiteral("%1").arg(n);
    topic.label = QStringLiteral("Question %1").arg(n);
    topic.type = type;
    topic.options = options;
    return topic;
}

// Sections of choice topics (the counts given), the first topics of section 1 of the kinds
// given, at the page size given.
Template formOf(const QList<int> &topicCounts, int topicsPerPage = 0, const QList<TopicDef> &first = {})
{
    // Sections are named s1, s2 and so on, and their topics s1-t1, s1-t2; the tests address topics
    // by these ids. For example, {3, 2} gives s1 with three topics and s2 with two.
    Template tmpl;
    tmpl.id = newId();
    tmpl.name = QStringLiteral("Form");
    tmpl.settings.topicsPerPage = topicsPerPage;
    for (int s = 0; s < topicCounts.size(); ++s) {
        SectionDef section;
        section.id = QStringLiteral("s%1").arg(s + 1);
        section.number = s + 1;
        section.title = QStringLiteral("Section title %1").arg(s + 1);
        for (int t = 0; t < topicCounts.at(s); ++t) {
            // Only section 1 takes the given topics, and only as many as its count allows; the
            // remaining places are filled with choice topics without options.
            if (s == 0 && t < first.size()) {
                TopicDef topic = first.at(t);
                // The given topic was built before its section was known, so its id is set anew
                // from its place: "-t1" becomes "s1-t1".
                topic.id = section.id + QStringLiteral("-t") + QString::number(t + 1);
                section.topics.append(topic);
            } else {
                section.topics.append(topicOf(section.id, t + 1, FieldType::choice, {}));
            }
        }
        tmpl.sections.append(section);
    }
    return tmpl;
}

// Plain pointers into the running app, which the tests never delete: the screens are handed to the
// navigator by push. They are of use only while the fixture and the screen behind them exist.
struct Opened
{
    InspectionShell *shell = nullptr;
    InspectionController *controller = nullptr;
    SectionTopicsScreen *page = nullptr;
};

// Opens the inspection of the form and its section page (the section given, on the topic given).
Opened openSection(UiFixture &f, const Template &tmpl, const QString &sectionId = QStringLiteral("s1"),
                   const QString &topicId = {}, QSize size = QSize(1100, 760))
{
    // The inspection carries its own copy of the template, and both are stored before the app
    // opens, so that the inspection can be opened from the stored list.
    Inspection inspection;
    inspection.id = newId();
    inspection.templateId = tmpl.id;
    inspection.tmpl = tmpl.copy();
    f.putTemplate(tmpl);
    f.putInspection(inspection);
    f.open(size);
    Opened opened;
    f.app().navigator().push(
        new InspectionShell(f.app(), await(f.state.openInspection(f.state.inspections().first()))));
    // The shell is read back from the top of the navigator, and the section page shares its
    // controller, so answers given on the page are seen through the controller held here.
    opened.shell = qobject_cast<InspectionShell *>(f.top());
    opened.controller = &opened.shell->controller();
    f.app().navigator().push(new SectionTopicsScreen(f.app(), opened.controller, sectionId, topicId));
    opened.page = qobject_cast<SectionTopicsScreen *>(f.top());
    // Lets work queued by the push run before the test looks at the page.
    QCoreApplication::processEvents();
    return opened;
}

// Null while the topic has no answer record, so a caller that cannot be sure of one has to check.
const Answer *answerOf(const Opened &opened, const QString &topicId)
{
    return opened.controller->inspection().existingAnswer(topicId);
}

// A topic without an answer and one with an empty value both read as an empty string; tests that
// must tell them apart use answerOf.
QString valueOf(const Opened &opened, const QString &topicId)
{
    const Answer *answer = answerOf(opened, topicId);
    return answer != nullptr ? answer->value : QString();
}

// Takes the first status dot found under the card. QList::first needs a list that is not empty, so
// the card must have its dot already.
StatusDot *markOf(TopicCard *card)
{
    return card->findChildren<StatusDot *>().first();
}

// The text goes in at the cursor, which is not moved here; a caller with text already in the field
// places the cursor first. The events are run afterwards so that whatever follows the answer can
// catch up.
void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
    QCoreApplication::processEvents();
}

} // namespace

// A slot whose name ends in _data supplies the rows for the slot it is named after, which then
// runs once per row with QFETCH reading the columns.
class TestSectionTopics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typingKeepsTheFieldAndSavesOnce();
    void answerKinds_data();
    void answerKinds();
    void secondCardOfTheSameTopicFollows();
    void topicPageOpensOnlyAKnownTopic_data();
    void topicPageOpensOnlyAKnownTopic();
    void unskipKeepsRemarks_data();
    void unskipKeepsRemarks();
    void paging_data();
    void paging();
    void openingOnATopicScrollsItIntoView();
    void longPageMakesCardsAsTheyAreReached();
    void droppedFilesBecomePhotos();
    void markedUpPhotoTakesItsPlace();
    void compactListOpensTheTopic();
    void titleRowOpensTheTopic_data();
    void titleRowOpensTheTopic();
    void narrowCardWrapsItsActions();
};

// Guards against the page being rebuilt on a keystroke: a new field would lose the focus and the
// cursor. It also checks that ten keystrokes lead to one save.
void TestSectionTopics::typingKeepsTheFieldAndSavesOnce()
{
    UiFixture f;
    const TopicDef text = topicOf(QString(), 1, FieldType::text);
    const Opened opened = openSection(f, formOf({12}, 0, {text}));
    // A page size of 0 puts the whole section on one page, hence twelve cards.
    QCOMPARE(opened.page->cards().size(), 12);
    TopicCard *card = opened.page->cards().first();
    auto *field = qobject_cast<LineField *>(card->answerControl());
    QVERIFY(field != nullptr);
    // The spy is in place before the first key, so a save made too early would be counted.
    QSignalSpy saved(opened.controller, &InspectionController::saved);
    QLabel *count = opened.page->findChild<QLabel *>(QStringLiteral("answeredCount"));
    QCOMPARE(count->text(), QStringLiteral("0 of 12 answered"));

    field->setFocus();
    const QString typed = QStringLiteral("Hull sound");
    for (int i = 0; i < typed.size(); ++i) {
        // Keys go in one at a time with the events run between them, because a refresh queued by
        // one letter must not disturb the next.
        QTest::keyClick(field, typed.at(i).toLatin1());
        QCoreApplication::processEvents();
        // The same field keeps the focus and the cursor; the card and the header follow.
        QCOMPARE(qobject_cast<LineField *>(card->answerControl()), field);
        QCOMPARE(QApplication::focusWidget(), field);
        // After the letter with index i the cursor stands at i + 1; a field that had its text set
        // again could have moved it.
        QCOMPARE(field->cursorPosition(), i + 1);
        QCOMPARE(markOf(card)->status(), TopicStatus::answered);
        // The first letter already makes the topic answered, and further letters must not count it
        // again, so the text is the same in each round.
        QCOMPARE(count->text(), QStringLiteral("1 of 12 answered"));
    }
    QCOMPARE(field->text(), typed);
    QCOMPARE(valueOf(opened, card->topicId()), typed);
    // One write, when the delay from the last keystroke comes due; none before it, none after.
    QTimer &delay = f.state.saverFor(opened.controller->sharedInspection())->delayTimer();
    // Letting the app come to rest without the timer shows that the typing alone has saved
    // nothing.
    settle();
    QCOMPARE(saved.size(), 0);
    // The timer is fired by hand, so the test does not have to wait out the real delay.
    QVERIFY(fireTimer(delay));
    QCOMPARE(saved.size(), 1);
    // An idle timer means that the save has not scheduled another one.
    QVERIFY(!delay.isActive());
    QVERIFY(
        f.storage.file(Repository::inspectionKey(opened.controller->inspection().id)).contains("Hull sound"));
}

// Each row is one gesture on one kind of control. The field type travels as an int and is cast
// back in answerKinds; an empty expected value means the topic ends up not answered.
void TestSectionTopics::answerKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("stored"); // the value before the gesture
    QTest::addColumn<QString>("gesture"); // kind:argument
    QTest::addColumn<QString>("expected");

    const QStringList abc {QStringLiteral("A"), QStringLiteral("P&I"), QStringLiteral("C")};
    QTest::newRow("text typed") << int(FieldType::text) << QStringList() << QString() << u"type:Fine"_s
                                << u"Fine"_s;
    QTest::newRow("multi-line typed")
        << int(FieldType::multiline) << QStringList() << u"One"_s << u"type: and two"_s << u"One and two"_s;
    // The field drops characters one by one and does not judge the whole: from "12a3,5-x" the
    // letters a and x go, while the comma and the minus stay, giving "123,5-".
    QTest::newRow("number typed") << int(FieldType::number) << QStringList() << QString()
                                  << u"type:12a3,5-x"_s << u"123,5-"_s;
    // Pasted text passes the same kind of filter as typed text, so the letter is dropped and the
    // digits around it stay.
    QTest::newRow("number pasted") << int(FieldType::number) << QStringList() << QString() << u"paste:12a3"_s
                                   << u"123"_s;
    // A choice topic with no options of its own still offers chips, among them Yes and No.
    QTest::newRow("choice without options")
        << int(FieldType::choice) << QStringList() << QString() << u"chip:No"_s << u"No"_s;
    // Clicking the chip already chosen takes the answer back and leaves an empty value.
    QTest::newRow("selected chip taps back")
        << int(FieldType::choice) << QStringList() << u"No"_s << u"chip:No"_s << u""_s;
    // Since a second tap takes a choice back, a double click could undo itself; Yes has to survive
    // it.
    QTest::newRow("double click keeps the choice")
        << int(FieldType::choice) << QStringList() << QString() << u"double:Yes"_s << u"Yes"_s;
    // Qt reads an ampersand in a button's text as a shortcut mark, so this option shows that the
    // value is stored with the character intact.
    QTest::newRow("option with an ampersand")
        << int(FieldType::choice) << abc << QString() << u"chip:P&I"_s << u"P&I"_s;
    QTest::newRow("dropdown pick") << int(FieldType::dropdown) << abc << u"A"_s << u"pick:C"_s << u"C"_s;
    // "Old" is not among the options, yet the dropdown must show it and let it be picked, or an
    // existing answer would be lost when the template's list changes.
    QTest::newRow("dropdown keeps a value gone from the list")
        << int(FieldType::dropdown) << abc << u"Old"_s << u"pick:Old"_s << u"Old"_s;
    // The expected text comes from storeDate, so the row does not repeat the storage format.
    QTest::newRow("date picked") << int(FieldType::date) << QStringList() << QString() << u"date:2026-03-04"_s
                                 << storeDate(DateTime::local(QDate(2026, 3, 4)));
    QTest::newRow("date cleared") << int(FieldType::date) << QStringList()
                                  << storeDate(DateTime::local(QDate(2026, 3, 4))) << u"clear:"_s << u""_s;
    // The 9:30 is the time that answerKinds queues for the time picker; the two must be changed
    // together.
    QTest::newRow("date and time picked")
        << int(FieldType::dateTime) << QStringList() << QString() << u"date:2026-03-04"_s
        << storeDateTime(DateTime::local(QDate(2026, 3, 4), 9, 30));
    // The range starts with only its first date stored. Picking the end must fill in the second
    // date and leave the first as it was.
    QTest::newRow("range: the end picked")
        << int(FieldType::dateRange) << QStringList()
        << storeDateRange(DateTime::local(QDate(2026, 3, 1)), std::nullopt) << u"to:2026-03-04"_s
        << storeDateRange(DateTime::local(QDate(2026, 3, 1)), DateTime::local(QDate(2026, 3, 4)));
}

// Runs one gesture from the table and then checks the stored value, the card's mark and the
// control itself. The app is opened here and not through openSection, because a stored answer has
// to be in the inspection before it is saved and opened.
void TestSectionTopics::answerKinds()
{
    QFETCH(int, type);
    QFETCH(QStringList, options);
    QFETCH(QString, stored);
    QFETCH(QString, gesture);
    QFETCH(QString, expected);

    UiFixture f;
    const TopicDef topic = topicOf(QString(), 1, FieldType(type), options);
    Template tmpl = formOf({2}, 0, {topic});
    Opened opened;
    {
        Inspection inspection;
        inspection.id = newId();
        inspection.templateId = tmpl.id;
        inspection.tmpl = tmpl.copy();
        // With no stored value no answer is created, so the topic starts untouched and not with an
        // empty answer.
        if (!stored.isEmpty())
            inspection.answerFor(tmpl.sections.first().topics.first().id).value = stored;
        f.putTemplate(tmpl);
        f.putInspection(inspection);
        f.open();
        f.app().navigator().push(
            new InspectionShell(f.app(), await(f.state.openInspection(f.state.inspections().first()))));
        // Only the controller and the page are filled in; the shell pointer stays null in this
        // test.
        opened.controller = &qobject_cast<InspectionShell *>(f.top())->controller();
        f.app().navigator().push(new SectionTopicsScreen(f.app(), opened.controller, QStringLiteral("s1")));
        opened.page = qobject_cast<SectionTopicsScreen *>(f.top());
        QCoreApplication::processEvents();
    }
    TopicCard *card = opened.page->cards().first();
    QWidget *control = card->answerControl();
    // The part before the first colon names the gesture. The rest is kept whole, leading space
    // included, so "type: and two" types " and two" after "One".
    const QString kind = gesture.section(QLatin1Char(':'), 0, 0);
    const QString argument = gesture.section(QLatin1Char(':'), 1);

    if (kind == QLatin1String("type")) {
        if (auto *multi = qobject_cast<MultiLineField *>(control)) {
            QCOMPARE(multi->text(), stored);
            multi->setFocus();
            // The cursor goes to the end first, so the new text follows the stored text instead of
            // landing in front of it.
            multi->moveCursor(QTextCursor::End);
            QTest::keyClicks(multi, argument);
        } else {
            typeInto(control, argument);
        }
    } else if (kind == QLatin1String("paste")) {
        // Goes through the clipboard and the paste shortcut, the way a user pastes, so the field's
        // input filter is part of what is tested.
        QGuiApplication::clipboard()->setText(argument);
        control->setFocus();
        QTest::keySequence(control, QKeySequence::Paste);
        QCOMPARE(qobject_cast<LineField *>(control)->text(), expected);
    } else if (kind == QLatin1String("chip") || kind == QLatin1String("double")) {
        auto *choices = qobject_cast<ChoiceButtons *>(control);
        QAbstractButton *chip = nullptr;
        // The chip is found by its text; if none matches, the pointer stays null and the check
        // after the loop fails before the click.
        for (QAbstractButton *c : choices->chips()) {
            if (c->text() == argument)
                chip = c;
        }
        QVERIFY(chip != nullptr);
        click(chip);
        if (kind == QLatin1String("double")) {
            // The rest of a double click: the system's second press comes as a double click.
            QTest::mouseDClick(chip, Qt::LeftButton);
            QTest::mouseRelease(chip, Qt::LeftButton);
        }
    } else if (kind == QLatin1String("pick")) {
        auto *dropdown = qobject_cast<LookupDropdown *>(control);
        // Checked before the pick, so the row with "Old" also proves that a value outside the
        // options is shown.
        QCOMPARE(dropdown->currentText(), stored);
        QVERIFY(pickEntry(dropdown, argument));
    } else if (kind == QLatin1String("date") || kind == QLatin1String("to")) {
        // The picker's answers are queued before the click that asks for them. A time is queued
        // with each date, although only the date and time row expects one in its result.
        f.platform.dateAnswers.append(QDate::fromString(argument, Qt::ISODate));
        f.platform.timeAnswers.append(QTime(9, 30));
        // findChildren looks only below the control. A plain date control is itself the PickerBox,
        // so it is added by hand; a range has its boxes inside, the last of them being the end
        // date.
        QList<PickerBox *> boxes = control->findChildren<PickerBox *>();
        if (auto *box = qobject_cast<PickerBox *>(control))
            boxes.prepend(box);
        click(kind == QLatin1String("to") ? boxes.last() : boxes.first());
    } else if (kind == QLatin1String("clear")) {
        auto *box = qobject_cast<PickerBox *>(control);
        click(box->clearButton());
    }
    // Waits because some gestures, such as the date pickers, need not have stored their value by
    // the time the click returns.
    QVERIFY(waitUntil([&] { return valueOf(opened, card->topicId()) == expected; }));
    QCoreApplication::processEvents();
    QCOMPARE(markOf(card)->status(), expected.isEmpty() ? TopicStatus::notAnswered : TopicStatus::answered);
    // The control shows the answer; it is the same control, not a new one.
    QCOMPARE(card->answerControl(), control);
    if (auto *choices = qobject_cast<ChoiceButtons *>(control)) {
        // Exactly the chip with the expected text is checked. With an empty expected value no chip
        // may be, which covers the choice that was tapped back.
        for (QAbstractButton *chip : choices->chips())
            QCOMPARE(chip->isChecked(), chip->text() == expected);
    }
    if (auto *box = qobject_cast<PickerBox *>(control))
        QCOMPARE(box->text().isEmpty(), expected.isEmpty());
}

// Two cards for one topic exist at once here, one on the section page and one on the page above
// it. An edit in the upper one must reach the hidden lower one, or typing there later would write
// over the newer text.
void TestSectionTopics::secondCardOfTheSameTopicFollows()
{
    UiFixture f;
    const Opened opened = openSection(f, formOf({3}, 0, {topicOf(QString(), 1, FieldType::text)}));
    TopicCard *sectionCard = opened.page->cards().first();
    auto *sectionField = qobject_cast<LineField *>(sectionCard->answerControl());
    typeInto(sectionField, QStringLiteral("Rust"));

    // The same topic on its own page, over the section page.
    f.app().navigator().push(
        new TopicScreen(f.app(), opened.controller, QStringLiteral("s1"), sectionCard->topicId()));
    auto *topicPage = qobject_cast<TopicScreen *>(f.top());
    auto *topicField = qobject_cast<LineField *>(topicPage->card()->answerControl());
    // The new page starts from the text just typed below, although no save has been awaited.
    QCOMPARE(topicField->text(), QStringLiteral("Rust"));
    topicField->setFocus();
    // Moves the cursor to the end without selecting, so the keys add to "Rust" and do not replace
    // it.
    topicField->end(false);
    QTest::keyClicks(topicField, QStringLiteral(" on deck"));
    topicPage->leave();
    QVERIFY(waitUntil([&] { return f.top() == opened.page; }));
    QCoreApplication::processEvents();

    // Back under it, the section's card shows the newer text, and typing goes on from it.
    QCOMPARE(sectionField->text(), QStringLiteral("Rust on deck"));
    sectionField->setFocus();
    sectionField->end(false);
    // One more letter shows which text the section's field builds on: a stale field would store
    // "Rusts" in place of "Rust on decks".
    QTest::keyClicks(sectionField, QStringLiteral("s"));
    QCOMPARE(valueOf(opened, sectionCard->topicId()), QStringLiteral("Rust on decks"));
}

// The last four rows leave the subtitle empty, which tells the test that the page must not open.
void TestSectionTopics::topicPageOpensOnlyAKnownTopic_data()
{
    QTest::addColumn<QString>("sectionId");
    QTest::addColumn<QString>("topicId");
    QTest::addColumn<QString>("subtitle"); // empty: the page does not open
    QTest::addColumn<QString>("next");

    QTest::newRow("first topic") << u"s1"_s << u"s1-t1"_s << u"Topic 1 of 3"_s << u"Next Topic"_s;
    // The last topic of its section has no next one, so the button reads Done. The count in the
    // subtitle is that of the topic's own section, two here and three in the row above.
    QTest::newRow("last topic of another section") << u"s2"_s << u"s2-t2"_s << u"Topic 2 of 2"_s << u"Done"_s;
    QTest::newRow("unknown topic") << u"s1"_s << u"s1-t9"_s << QString() << QString();
    QTest::newRow("unknown section") << u"s9"_s << u"s1-t1"_s << QString() << QString();
    // Both ids exist, but s2-t1 is not in s1; the topic is looked for within the section named,
    // not in the whole inspection.
    QTest::newRow("topic of another section") << u"s1"_s << u"s2-t1"_s << QString() << QString();
    QTest::newRow("no ids") << QString() << QString() << QString() << QString();
}

// Goes through TopicScreen::open, which checks the ids before showing anything, where other tests
// push the screen directly.
void TestSectionTopics::topicPageOpensOnlyAKnownTopic()
{
    QFETCH(QString, sectionId);
    QFETCH(QString, topicId);
    QFETCH(QString, subtitle);
    QFETCH(QString, next);
    UiFixture f;
    const Opened opened = openSection(f, formOf({3, 2}));

    TopicScreen::open(*opened.page, opened.controller, sectionId, topicId);
    QCoreApplication::processEvents();
    if (subtitle.isEmpty()) {
        // A refused topic leaves the section page on top and explains itself in the snack bar; the
        // checks below apply only to a page that opened.
        QCOMPARE(f.top(), opened.page);
        QCOMPARE(f.app().snackBar().message(), u"This topic is no longer in the inspection."_s);
        return;
    }
    auto *page = qobject_cast<TopicScreen *>(f.top());
    QVERIFY(page != nullptr);
    QCOMPARE(page->topicId(), topicId);
    QCOMPARE(page->appBar()->subtitle(), subtitle);
    QCOMPARE(page->nextButton()->text(), next);
    QVERIFY(f.app().snackBar().message().isEmpty());
}

// A skipped card offers two buttons that undo the skip; both must lead to the same state.
void TestSectionTopics::unskipKeepsRemarks_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("un-skip") << QStringLiteral("Un-skip");
    QTest::newRow("answer now") << QStringLiteral("Answer now");
}

// Skipping drops the chosen value but keeps the remarks, and undoing the skip does not bring the
// value back. The topic therefore ends as not answered, with its remarks still there.
void TestSectionTopics::unskipKeepsRemarks()
{
    QFETCH(QString, button);
    UiFixture f;
    const Opened opened = openSection(f, formOf({2}));
    TopicCard *card = opened.page->cards().first();
    auto *choices = qobject_cast<ChoiceButtons *>(card->answerControl());
    // The topic is answered before it is skipped, so the test can show that the value really goes
    // away.
    click(choices->chips().first());
    typeInto(card->remarksField(), QStringLiteral("Checked by the mate"));
    QCOMPARE(markOf(card)->status(), TopicStatus::answered);

    click(findButton(card, QStringLiteral("Skip for now")));
    QCoreApplication::processEvents();
    QCOMPARE(markOf(card)->status(), TopicStatus::skipped);
    // isHidden asks whether the control itself was hidden, whatever the state of the widgets
    // around it.
    QVERIFY(card->answerControl()->isHidden());
    QVERIFY(findButton(card, QStringLiteral("Answer now")) != nullptr);
    QCOMPARE(card->remarksField()->text(), QStringLiteral("Checked by the mate"));
    QCOMPARE(valueOf(opened, card->topicId()), QString());

    click(findButton(card, button));
    QCoreApplication::processEvents();
    const Answer *answer = answerOf(opened, card->topicId());
    QVERIFY(!answer->skipped);
    // With the value gone there must be no answer time either, or the record would claim an answer
    // that it does not hold.
    QVERIFY(!answer->answeredAt.has_value());
    QCOMPARE(answer->remarks, QStringLiteral("Checked by the mate"));
    QCOMPARE(card->remarksField()->text(), QStringLiteral("Checked by the mate"));
    QCOMPARE(markOf(card)->status(), TopicStatus::notAnswered);
    QVERIFY(card->answerControl()->isVisible());
    // The card is back to its first set of actions, ready to be skipped again.
    QVERIFY(findButton(card, QStringLiteral("Skip for now")) != nullptr);
    // Written at once, with the remarks.
    await(f.state.flushInspections());
    QVERIFY(f.storage.file(Repository::inspectionKey(opened.controller->inspection().id))
                .contains("Checked by the mate"));
}

// Each row lists the cards and the foot's button texts page by page, so the length of feet is also
// the number of pages expected.
void TestSectionTopics::paging_data()
{
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("topics");
    QTest::addColumn<int>("section"); // of two sections, the one shown (1 or 2)
    QTest::addColumn<QStringList>("cardsPerPage");
    QTest::addColumn<QStringList>("feet"); // back|forward, a page after another; u"!"_s marks disabled

    // Twelve topics at five per page make pages of 5, 5 and 2. In the first section Back is
    // disabled on the first page, and the last page leads on to the next section.
    QTest::newRow("5 per page, 12 topics, first section")
        << 5 << 12 << 1 << QStringList {u"5"_s, u"5"_s, u"2"_s}
        << QStringList {u"!Previous Section|Next Page"_s, u"Previous Page|Next Page"_s,
                        u"Previous Page|Next Section"_s};
    QTest::newRow("5 per page, 12 topics, last section")
        << 5 << 12 << 2 << QStringList {u"5"_s, u"5"_s, u"2"_s}
        << QStringList {u"Previous Section|Next Page"_s, u"Previous Page|Next Page"_s,
                        u"Previous Page|Done"_s};
    QTest::newRow("whole section") << 0 << 12 << 1 << QStringList {u"12"_s}
                                   << QStringList {u"!Previous Section|Next Section"_s};
    // A page size above the topic count gives one page with all twelve cards, not one with empty
    // places.
    QTest::newRow("more per page than topics")
        << 20 << 12 << 2 << QStringList {u"12"_s} << QStringList {u"Previous Section|Done"_s};
    // A section without topics still has one page, with no cards on it, and can be left in the
    // usual way.
    QTest::newRow("no topics") << 5 << 0 << 1 << QStringList {u"0"_s}
                               << QStringList {u"!Previous Section|Next Section"_s};
}

// Walks forward through the pages, back to the first, forward again and then out of the section.
// Both sections get the same number of topics, so the section column changes only the texts and
// targets at the ends.
void TestSectionTopics::paging()
{
    QFETCH(int, perPage);
    QFETCH(int, topics);
    QFETCH(int, section);
    QFETCH(QStringList, cardsPerPage);
    QFETCH(QStringList, feet);

    UiFixture f;
    const Opened opened
        = openSection(f, formOf({topics, topics}, perPage), QStringLiteral("s%1").arg(section));
    QLabel *pageText = opened.page->findChild<QLabel *>(QStringLiteral("pageText"));
    QCOMPARE(opened.page->findChild<QLabel *>(QStringLiteral("answeredCount"))->text(),
             QStringLiteral("0 of %1 answered").arg(topics));
    for (int page = 0; page < feet.size(); ++page) {
        QCOMPARE(opened.page->page(), page);
        QCOMPARE(QString::number(opened.page->cards().size()), cardsPerPage.at(page));
        // The page text is shown only when there is more than one page.
        QCOMPARE(pageText->isVisible(), feet.size() > 1);
        if (feet.size() > 1)
            QCOMPARE(pageText->text(), QStringLiteral("Page %1 of %2").arg(page + 1).arg(feet.size()));
        // Splits an entry such as "!Previous Section|Next Page": the part before the bar is the
        // back button, and a leading "!" means disabled and is cut off before the texts are
        // compared.
        const QString back = feet.at(page).section(QLatin1Char('|'), 0, 0);
        const bool backEnabled = !back.startsWith(QLatin1Char('!'));
        QCOMPARE(opened.page->backButton()->text(), backEnabled ? back : back.mid(1));
        QCOMPARE(opened.page->backButton()->isEnabled(), backEnabled);
        QCOMPARE(opened.page->forwardButton()->text(), feet.at(page).section(QLatin1Char('|'), 1));
        if (page + 1 < feet.size())
            click(opened.page->forwardButton());
    }
    // Back again to the first page keeps the cards of each page by topic.
    for (int page = feet.size() - 1; page > 0; --page)
        click(opened.page->backButton());
    QCOMPARE(opened.page->page(), 0);

    // The forward button of the last page moves on to the next section, or closes the page.
    for (int page = 0; page + 1 < feet.size(); ++page)
        click(opened.page->forwardButton());
    // Read before the click, since the page may no longer be there afterwards.
    const QString forward = opened.page->forwardButton()->text();
    click(opened.page->forwardButton());
    QVERIFY(waitUntil([&] { return f.top() != opened.page; }));
    if (forward == QLatin1String("Done")) {
        QCOMPARE(f.top(), opened.shell);
    } else {
        // The new section page takes the place of the old one. The depth therefore stays at three,
        // counting the home screen, the shell and the section page, where a plain push would make
        // it four.
        auto *next = qobject_cast<SectionTopicsScreen *>(f.top());
        QVERIFY(next != nullptr);
        QCOMPARE(next->sectionId(), QStringLiteral("s2"));
        QCOMPARE(next->page(), 0);
        // Replaced: Back goes to the page the first section page was opened from.
        QCOMPARE(f.app().navigator().depth(), 3);
    }
}

// Covers both ways to reach a topic on opening: scrolling to its card on a long page, and choosing
// the right page when the section is paged.
void TestSectionTopics::openingOnATopicScrollsItIntoView()
{
    UiFixture f;
    const Opened opened = openSection(f, formOf({38}), QStringLiteral("s1"), QStringLiteral("s1-t30"));
    TopicCard *card = opened.page->card(QStringLiteral("s1-t30"));
    QVERIFY(card != nullptr);
    // The scroll animates, after the first frame: run it to its end rather than wait it out.
    QScrollBar *bar = opened.page->cardList()->verticalScrollBar();
    // A QPointer turns null if the animation is deleted, so the test never holds a dangling
    // pointer to it.
    QPointer<QPropertyAnimation> scroll;
    QVERIFY(waitUntil([&] {
        const QList<QPropertyAnimation *> running = opened.page->findChildren<QPropertyAnimation *>();
        for (QPropertyAnimation *animation : running) {
            // Other animations may run under the page; the one wanted is the one that moves the
            // card list's scroll bar.
            if (animation->targetObject() == bar)
                scroll = animation;
        }
        return !scroll.isNull();
    }));
    // Jumping to the total duration sets the scroll bar to its end value at once.
    scroll->setCurrentTime(scroll->totalDuration());
    QVERIFY(bar->value() > 0);
    const QWidget *viewport = opened.page->cardList()->viewport();
    // The card's position is translated into viewport coordinates, where 0 is the top edge of what
    // can be seen.
    const QRect shown(card->mapTo(viewport, QPoint()), card->size());
    // Only the top left corner has to be in view, as a card may reach below the bottom edge.
    QVERIFY2(viewport->rect().contains(shown.topLeft()),
             qPrintable(QStringLiteral("card at %1").arg(shown.top())));
    // The card must stop within the top tenth of the viewport, with one pixel for rounding: in a
    // viewport 600 high, at 61 or less.
    QVERIFY(shown.top() <= viewport->height() / 10 + 1);

    // A page size of 5 opens the topic's page.
    UiFixture paged;
    const Opened second = openSection(paged, formOf({12}, 5), QStringLiteral("s1"), QStringLiteral("s1-t8"));
    // Topic 8 has index 7, and 7 / 5 gives page 1, the second page when counting from 0.
    QCOMPARE(second.page->page(), 1);
    QVERIFY(second.page->card(QStringLiteral("s1-t8")) != nullptr);
}

// Cards are made in batches while the user moves down the page. The test follows the growth by
// keyboard and by scrolling, and checks the exact ids, so a missing, doubled or misplaced card
// shows up.
void TestSectionTopics::longPageMakesCardsAsTheyAreReached()
{
    constexpr int batch = SectionTopicsScreen::cardBatch;
    // Two and a half batches, so the last one is not full. With a batch of 10, that would be 25
    // topics, and the cards would grow from 10 to 20 to 25.
    const int topics = 2 * batch + batch / 2;
    UiFixture f;
    const Opened opened = openSection(f, formOf({topics}));
    settle();
    // Asks the page afresh at each call, so the same helper serves before and after new cards
    // appear.
    auto topicIdsOf = [&] {
        QStringList ids;
        for (const TopicCard *card : opened.page->cards())
            ids.append(card->topicId());
        return ids;
    };
    auto expectedIds = [](int count) {
        QStringList ids;
        for (int n = 1; n <= count; ++n)
            ids.append(QStringLiteral("s1-t%1").arg(n));
        return ids;
    };
    // Opened with its first batch; the counts are of the whole section.
    QCOMPARE(topicIdsOf(), expectedIds(batch));
    QCOMPARE(opened.page->findChild<QLabel *>(QStringLiteral("answeredCount"))->text(),
             QStringLiteral("0 of %1 answered").arg(topics));

    // Ctrl+Enter on the last card made is not yet the end of the page.
    TopicCard *last = opened.page->cards().last();
    // The focus may pass to a control inside the card, so the key is sent to whichever widget has
    // it and not to the card.
    last->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    QCOMPARE(f.top(), opened.page);

    // Page Down from it goes on to the next topic, made then, with its batch.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCoreApplication::processEvents();
    // Going one topic past the last card makes a whole batch, not a single card.
    QCOMPARE(topicIdsOf(), expectedIds(2 * batch));
    TopicCard *next = opened.page->card(QStringLiteral("s1-t%1").arg(batch + 1));
    QVERIFY(next != nullptr);
    // The focus may be on the new card or on something inside it; both mean that the user has
    // arrived there.
    QVERIFY(next == QApplication::focusWidget() || next->isAncestorOf(QApplication::focusWidget()));
    // The new cards stand in the Tab chain before the foot's buttons.
    QWidget *stop = last;
    // Walks the Tab order from the old last card and stops at the new card or at the back button,
    // whichever comes first. Meeting the button first would mean that Tab skips the new cards.
    while (stop != next && stop != opened.page->backButton())
        stop = stop->nextInFocusChain();
    QCOMPARE(stop, next);

    // Scrolled to the end: the rest, and no more.
    QScrollBar *bar = opened.page->cardList()->verticalScrollBar();
    // The bar is set to its maximum on each try, because that maximum moves down as new cards make
    // the page longer.
    QVERIFY(waitUntil([&] {
        bar->setValue(bar->maximum());
        return opened.page->cards().size() == topics;
    }));
    QCOMPARE(topicIdsOf(), expectedIds(topics));

    // Opened on a topic past the first batch: made through it.
    UiFixture deep;
    const Opened onTopic
        = openSection(deep, formOf({topics}), QStringLiteral("s1"), QStringLiteral("s1-t%1").arg(batch + 10));
    settle();
    QVERIFY(onTopic.page->card(QStringLiteral("s1-t%1").arg(batch + 10)) != nullptr);
    // Opening far down must not make the whole section: the cards go as far as needed but stop
    // short of the end.
    QVERIFY(onTopic.page->cards().size() < topics);
}

// The folder is declared before the fixture and so is destroyed after it, which keeps the dropped
// files on disk for as long as the app runs.
void TestSectionTopics::droppedFilesBecomePhotos()
{
    QTemporaryDir folder;
    UiFixture f;
    const Opened opened = openSection(f, formOf({2}));
    TopicCard *card = opened.page->cards().first();
    PhotoStrip *strip = card->photoStrip();

    // Sends the two events of a real drop in their order, enter and then drop, and returns whether
    // the strip accepted the enter. The events only point at the mime data, so it is deleted after
    // both have been delivered.
    const auto drop = [strip](const QString &path) {
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &dropped);
        delete mime;
        return enter.isAccepted();
    };
    QVERIFY(drop(writeTestPhoto(folder.path())));
    QVERIFY(waitUntil(
        [&] {
            // The topic has no answer record until the photo is added, so the pointer is checked
            // before it is used. The wait gets a longer limit than the others.
            return answerOf(opened, card->topicId()) != nullptr
                && answerOf(opened, card->topicId())->photoIds.size() == 1;
        },
        10000));
    QCoreApplication::processEvents();
    QCOMPARE(strip->photoIds(), answerOf(opened, card->topicId())->photoIds);
    PhotoThumb *thumb = strip->findChild<PhotoThumb *>();
    QVERIFY(thumb != nullptr);

    // A file that is not an image is refused; the photo already there keeps its thumbnail.
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // The result is not checked, because the refusal is judged by the message and the unchanged
    // photo list.
    drop(text);
    QVERIFY(waitUntil([&] { return !f.app().snackBar().message().isEmpty(); }));
    QCOMPARE(f.app().snackBar().message(),
             QStringLiteral("Could not add the photo: That file is not an image."));
    QCOMPARE(answerOf(opened, card->topicId())->photoIds.size(), 1);
    // The same thumbnail object as before, so the refused file did not cause the strip to be built
    // anew.
    QCOMPARE(strip->findChild<PhotoThumb *>(), thumb);
}

// Marking up a photo stores a new one under a new id. The answer has to switch to that id before
// the old photo may go, or it would name a photo that no longer exists.
void TestSectionTopics::markedUpPhotoTakesItsPlace()
{
    QTemporaryDir folder;
    UiFixture f;
    const Opened opened = openSection(f, formOf({2}));
    TopicCard *card = opened.page->cards().first();
    // The controller works on topics and the card on ids; the next line makes sure that both mean
    // the same topic.
    const TopicDef topic = opened.controller->inspection().tmpl.sections.first().topics.first();
    QCOMPARE(topic.id, card->topicId());
    await(opened.controller->addPhotoFilesToTopic(topic, {writeTestPhoto(folder.path())}));
    // value(0) gives an empty string when there is no photo, where at(0) would need one to exist.
    const QString before = answerOf(opened, topic.id)->photoIds.value(0);
    QVERIFY(waitUntil([&] { return card->photoStrip()->photoIds() == QStringList {before}; }));

    // The answer names the marked photo in the old one's place; the strip shows it.
    QVERIFY(markUpPhoto(card->photoStrip(), 1));
    QVERIFY(waitUntil([&] { return answerOf(opened, topic.id)->photoIds.value(0) != before; }));
    const QStringList after = answerOf(opened, topic.id)->photoIds;
    // Still a single photo: the marked one has replaced the old one and was not added beside it.
    QCOMPARE(after.size(), 1);
    QVERIFY(waitUntil([&] { return card->photoStrip()->photoIds() == after; }));
    QVERIFY(waitUntil([&] { return !f.storage.contains(Repository::photoKey(before)); }));
    QVERIFY(f.storage.contains(Repository::photoKey(after.first())));
}

void TestSectionTopics::compactListOpensTheTopic()
{
    UiFixture f;
    const Opened opened = openSection(f, formOf({12}, 5));
    click(opened.page->appBar()->actions().first());
    QVERIFY(opened.page->isCompact());
    QListView *list = opened.page->compactList();
    QVERIFY(list != nullptr && list->isVisible());
    // Every topic of the section, whatever the page.
    QCOMPARE(list->model()->rowCount(), 12);
    // Row 7 is topic s1-t8, which lies on the second page at five per page. The index is used
    // again after the answer changes, so the model must update the row in place and not reset
    // itself.
    const QModelIndex eighth = list->model()->index(7, 0);
    QVERIFY(eighth.data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral("Not answered")));
    opened.controller->setValue(opened.controller->inspection().tmpl.sections.first().topics.at(7),
                                QStringLiteral("Yes"));
    QCoreApplication::processEvents();
    // endsWith heeds upper and lower case, so the earlier "Not answered" would not pass as
    // "Answered".
    QVERIFY(eighth.data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral("Answered")));

    // The row is scrolled into view first, because the click is aimed at its rectangle inside the
    // viewport.
    list->scrollTo(eighth);
    QCoreApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(eighth).center());
    QVERIFY(waitUntil([&] { return qobject_cast<TopicScreen *>(f.top()) != nullptr; }));
    auto *topicPage = qobject_cast<TopicScreen *>(f.top());
    QCOMPARE(topicPage->topicId(), QStringLiteral("s1-t8"));
    QCOMPARE(topicPage->appBar()->subtitle(), QStringLiteral("Topic 8 of 12"));
}

void TestSectionTopics::titleRowOpensTheTopic_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("its text") << u"text"_s;
    QTest::newRow("its mark") << u"mark"_s;
    QTest::newRow("the space between") << u"between"_s;
}

// The whole title row acts as one target. The middle card is used, so opening the first topic by
// default would not pass.
void TestSectionTopics::titleRowOpensTheTopic()
{
    QFETCH(QString, where);
    UiFixture f;
    const Opened opened = openSection(f, formOf({3}));
    TopicCard *card = opened.page->cards().at(1);
    StatusDot *mark = markOf(card);
    QWidget *row = mark->parentWidget();
    // The row has to be a widget of its own inside the card; otherwise the click would be on the
    // card in general.
    QVERIFY(row != card);
    QWidget *target = where == u"mark"_s ? static_cast<QWidget *>(mark) : row;
    // The point is relative to the widget clicked. The text is hit 4 pixels from the row's left
    // edge, the gap 3 pixels to the left of the mark, translated into row coordinates, and the
    // mark at its own centre.
    const QPoint at = where == u"text"_s ? QPoint(4, mark->height() / 2)
        : where == u"between"_s          ? mark->mapTo(row, QPoint(-3, mark->height() / 2))
                                         : mark->rect().center();
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QVERIFY(waitUntil([&] { return qobject_cast<TopicScreen *>(f.top()) != nullptr; }));
    QCOMPARE(qobject_cast<TopicScreen *>(f.top())->topicId(), card->topicId());
}

void TestSectionTopics::narrowCardWrapsItsActions()
{
    UiFixture f;
    Template tmpl = formOf({1});
    // Switched on so that the card has its create job button too, the third of the actions that
    // have to fit.
    tmpl.settings.jobsEnabled = true;
    const Opened opened = openSection(f, tmpl, u"s1"_s, {}, QSize(600, 900));
    TopicCard *card = opened.page->cards().first();
    QPushButton *skip = card->skipButton();
    // Wide enough: one row. Narrow: the actions wrap and each keeps its whole text.
    for (const int width : {560, 300}) {
        card->setFixedWidth(width);
        // Applies the new width to the layout straight away, so the positions read below belong to
        // this width and not to the one before.
        card->layout()->activate();
        QCoreApplication::processEvents();
        // Buttons with the same top edge stand in one row. That must hold at 560 and must not at
        // 300, where the skip button has moved to another line.
        const bool oneRow = card->addFindingButton()->y() == skip->y();
        QCOMPARE(oneRow, width == 560);
        // A button narrower than its size hint would cut off its text; on failure the message
        // names the button.
        for (QPushButton *button : {card->addFindingButton(), card->createJobButton(), skip})
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
}

QTEST_MAIN(TestSectionTopics)
#include "test_section_topics.moc"
