// The shared form controls: what they show for the value they are given, what they report
// when the user acts, the bounds the date pickers open with, and the status marks.

#include "ui_fixture.h"

#include "core/dates.h"
#include "ui/controls/choice_buttons.h"
#include "ui/controls/date_field.h"
#include "ui/controls/date_range_field.h"
#include "ui/controls/date_time_field.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/popup_menu.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/status_legend.h"
#include "ui/controls/validation_notice.h"
#include "ui/kit/desktop_platform.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace uifixture;
using namespace Qt::StringLiterals;

// The data tables store their cells through Qt's meta type system, so the types given to
// QTest::addColumn and QFETCH are declared to it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<QTime>)
Q_DECLARE_METATYPE(std::optional<DateTime>)
Q_DECLARE_METATYPE(TopicStatus)

namespace {

// A page that shows the widgets under test in one column.
class HostPage : public Page
{
public:
    explicit HostPage(HullmarkApp &app)
        : Page(app)
    { }

    // Replaces the body by a column of the widgets, top-aligned, and waits until it is shown.
    void show(const QList<QWidget *> &widgets, int spacing = 0)
    {
        // Adding a widget to the column makes it a child of this body, so the tests hand over
        // widgets made with a plain new and need not delete them.
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(spacing);
        for (QWidget *widget : widgets)
            column->addWidget(widget);
        // The stretch takes up the free height. Without it the column would share that height
        // among the widgets, and the tests that measure heights and gaps would fail.
        column->addStretch(1);
        setBody(body);
        // The result is not checked: if the body does not appear in time, the test goes on and its
        // own checks fail.
        waitUntil([body] { return body->isVisible(); });
    }
};

// The colour of one pixel of what the widget shows.
QColor pixel(QWidget *widget, QPoint at)
{
    // The point counts in image pixels, which equal the widget's coordinates only at a device
    // pixel ratio of 1.
    return widget->grab().toImage().pixelColor(at);
}

// Compares channel by channel and leaves alpha out. With the default tolerance, a red of 100 is
// near 106 but not near 107. Callers widen the tolerance where edges are smoothed.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether any pixel of what the widget shows (in the area, by default all) has nearly the colour.
bool shows(QWidget *widget, const QColor &colour, QRect area = {})
{
    // A null area stands for the whole widget. The tolerance below is 3 and not the default 6,
    // because one matching pixel among thousands is enough, and a looser match would be met by
    // chance more easily.
    const QImage image = widget->grab(area.isNull() ? QRect(QPoint(), widget->size()) : area).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), colour, 3))
                return true;
        }
    }
    return false;
}

// 1 January of the current year moved by the offset: in 2024, yearStart(-10) is 1 January 2014.
// These are the bounds the date fields are expected to use when they are given none.
QDate yearStart(int offset)
{
    return QDate(QDate::currentDate().year() + offset, 1, 1);
}

// Collects what a control reports, in order. The callback keeps a pointer to the recorder, so the
// recorder has to stay where it is for as long as the control can still report, and a copy of it
// would receive nothing.
template<typename T> struct Recorder
{
    QList<T> calls;
    auto callback()
    {
        return [this](T value) { calls.append(value); };
    }
};

} // namespace

// One application and one page serve all the tests. Each test that needs widgets replaces the
// page's body through show(), and cleanup() empties the fake platform, so a test must not count on
// widgets or picker answers from an earlier one.
class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void labeledField();
    void dropdownEntries_data();
    void dropdownEntries();
    void dropdownReportsPicks();
    void dropdownList_data();
    void dropdownList();
    void popupPlace_data();
    void popupPlace();
    void fieldMarks();
    void revealRefusal_data();
    void revealRefusal();
    void calendarHeaderNamesTheMonth();
    void choiceTaps_data();
    void choiceTaps();
    void choiceColours_data();
    void choiceColours();
    void choiceLookChangeAcrossRebuild();
    void dateFieldBounds_data();
    void dateFieldBounds();
    void dateFieldClearAndCancel();
    void pickerAnswerAfterFieldIsGone();
    void dateTimeField_data();
    void dateTimeField();
    void timeIsTypedOnThe24HourClock_data();
    void timeIsTypedOnThe24HourClock();
    void dateRangeDisplay();
    void dateRangeChanges_data();
    void dateRangeChanges();
    void validationNotice();
    void statusMarks_data();
    void statusMarks();
    void statusLegend();
    void userTextStaysPlain_data();
    void userTextStaysPlain();
    void longLabelsWrap();
    void outlinedButtonsAre48High();
    void focusBorderKeepsTheText_data();
    void focusBorderKeepsTheText();

private:
    UiFixture m_fixture;
    // Null until initTestCase() has made it and pushed it onto the navigator. Nothing in this
    // class deletes it.
    HostPage *m_page = nullptr;
};

void TestControls::initTestCase()
{
    m_fixture.open(QSize(900, 700));
    m_page = new HostPage(m_fixture.app());
    m_fixture.app().navigator().push(m_page);
    // When initTestCase() fails, Qt Test runs none of the test functions, so they can use m_page
    // without checking it.
    QVERIFY(waitUntil([this] { return m_fixture.top() == m_page; }));
}

// Runs after each data row too, and also after a failed one. A leftover answer would be given to
// the next test's picker, and leftover calls would upset the checks that count calls or read the
// first one.
void TestControls::cleanup()
{
    m_fixture.platform.calls.clear();
    m_fixture.platform.dateAnswers.clear();
    m_fixture.platform.timeAnswers.clear();
}

void TestControls::labeledField()
{
    auto *required = new LabeledField(QStringLiteral("Port"), new QLabel(QStringLiteral("child")), true);
    auto *optional = new LabeledField(QStringLiteral("Place"), new QLabel(QStringLiteral("other")), false);
    m_page->show({required, optional});
    // The required mark is a label of its own between the name and the child, and the children
    // here are labels as well, so the list shows both the presence of the mark and the order.
    QCOMPARE(labelTexts(required),
             QStringList({QStringLiteral("Port"), QStringLiteral(" *"), QStringLiteral("child")}));
    QCOMPARE(labelTexts(optional), QStringList({QStringLiteral("Place"), QStringLiteral("other")}));
    // The label sits above the control, 5 apart, and 14 stays free below.
    const QLabel *label = findLabel(required, QStringLiteral("Port"));
    QCOMPARE(required->child()->y() - (label->y() + label->height()), 5);
    QCOMPARE(required->height() - (required->child()->y() + required->child()->height()), 14);
}

void TestControls::dropdownEntries_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("entries");
    // The index of the current entry, with -1 for none, as QComboBox has it.
    QTest::addColumn<int>("selected");

    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
    QTest::newRow("value no longer in the list is added last")
        << b << QStringList {a, c} << QStringList {a, c, b} << 2;
    QTest::newRow("value in the list") << c << QStringList {a, c} << QStringList {a, c} << 1;
    QTest::newRow("empty value and list: only the hint") << QString() << QStringList() << QStringList() << -1;
    QTest::newRow("empty value: nothing selected")
        << QString() << QStringList {a, b} << QStringList {a, b} << -1;
    // "a" does not equal "A", so it counts as missing from the list and is added behind it, at
    // index 1.
    QTest::newRow("case counts") << QStringLiteral("a") << QStringList {a}
                                 << QStringList {a, QStringLiteral("a")} << 1;
}

void TestControls::dropdownEntries()
{
    QFETCH(QString, value);
    QFETCH(QStringList, items);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);

    Recorder<QString> changes;
    auto *dropdown = new LookupDropdown(value, items, changes.callback(), QStringLiteral("Choose a port"));
    m_page->show({dropdown});

    QStringList shown;
    for (int i = 0; i < dropdown->count(); ++i)
        shown.append(dropdown->itemText(i));
    QCOMPARE(shown, entries);
    QCOMPARE(dropdown->currentIndex(), selected);
    QCOMPARE(dropdown->placeholderText(), QStringLiteral("Choose a port"));
    // The hint is drawn in muted grey only while there is no value; the arrow always is.
    const QRect text(0, 0, dropdown->width() - 40, dropdown->height());
    // The arrow has the same grey as the hint. The box is therefore split 40 from its right edge,
    // and the hint is looked for only to the left of that.
    QCOMPARE(shows(dropdown, palette::mutedGrey, text), value.isEmpty());
    QVERIFY(shows(dropdown, palette::mutedGrey, QRect(dropdown->width() - 40, 0, 40, dropdown->height())));
    // Taking over the initial value is not a change. If it were reported, merely showing a form
    // would look like an edit.
    QVERIFY(changes.calls.isEmpty());
}

void TestControls::dropdownReportsPicks()
{
    Recorder<QString> changes;
    const QStringList items {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    auto *dropdown
        = new LookupDropdown(QStringLiteral("A"), items, changes.callback(), QStringLiteral("Pick"));
    // Shares the recorder with the first dropdown, so that a report from the disabled one would
    // raise the count checked at the end.
    auto *disabled = new LookupDropdown(QString(), items, changes.callback(), QStringLiteral("Wait"), false);
    m_page->show({dropdown, disabled});

    // Opened from the keyboard: a mouse release right after a press that opened the list is
    // not taken for a pick.
    dropdown->setFocus();
    QTest::keyClick(dropdown, Qt::Key_F4);
    QAbstractItemView *view = dropdown->view();
    QVERIFY(waitUntil([view] { return view->isVisible(); }));
    // Row 2 counts from 0 and is therefore "C", the value expected below.
    const QModelIndex third = view->model()->index(2, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(third).center());
    QVERIFY(waitUntil([view] { return !view->isVisible(); }));
    QCOMPARE(changes.calls, QStringList({QStringLiteral("C")}));
    // It keeps showing its value until its owner rebuilds it.
    QCOMPARE(dropdown->currentIndex(), 0);

    // A disabled dropdown does not open.
    click(disabled);
    // Gives a list that opens wrongly the time to appear. Checked right after the click, its
    // absence would prove little.
    settle();
    QVERIFY(!disabled->view()->isVisible());
    // The one call is still the pick of "C" from the first dropdown.
    QCOMPARE(changes.calls.size(), 1);
}

void TestControls::dropdownList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("atTheBottom"); // of the window, where no list fits below
    QTest::newRow("3 entries") << 3 << false;
    QTest::newRow("10 entries") << 10 << false;
    QTest::newRow("10 entries at the bottom of the window") << 10 << true;
}

void TestControls::dropdownList()
{
    QFETCH(int, count);
    QFETCH(bool, atTheBottom);
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items.append(QStringLiteral("Entry %1").arg(i));
    // Without a value the box shows its hint in grey; the list's entries stay in body text.
    auto *dropdown = new LookupDropdown(QString(), items, {}, QStringLiteral("Pick"));
    auto *room = new QWidget;
    // For the bottom case the spacer leaves only 90 of the page's height below it, margins
    // included: on a page 700 high it takes 610. A height of 0 leaves the dropdown near the top.
    room->setFixedHeight(atTheBottom ? m_page->height() - 90 : 0);
    m_page->show({room, dropdown});
    dropdown->showPopup();
    QAbstractItemView *view = dropdown->view();
    QVERIFY(waitUntil([view] { return view->isVisible(); }));
    // Closes the list on every way out. A failed check returns early, and the open list would
    // otherwise still be there for the next row.
    const auto hide = qScopeGuard([dropdown] { dropdown->hidePopup(); });

    // Up to 8 entries show whole; the list stays inside the window.
    for (int i = 0; i < std::min(count, 8); ++i) {
        // With 10 entries, rows 0 to 7 are checked and the last two may need scrolling. With 3,
        // all of them are checked.
        const QRect entry = view->visualRect(view->model()->index(i, 0));
        QVERIFY2(view->viewport()->rect().contains(entry), qPrintable(items[i]));
    }
    QVERIFY(windowBounds(dropdown).contains(view->window()->geometry()));
    QVERIFY(shows(view->viewport(), palette::bodyText));
    QVERIFY(!shows(view->viewport(), palette::mutedGrey));

    // The first entry, current but not picked, is drawn as the others: on white, its text
    // inset as the box's own text, not in the platform's grey "current" frame.
    const QImage shot = view->viewport()->grab().toImage();
    const QRect first = view->visualRect(view->model()->index(0, 0));
    const int middle = first.center().y();
    // Two pixels from the left edge lies in the inset before the text, where a highlight or a
    // frame around the entry would show.
    QCOMPARE(shot.pixelColor(first.left() + 2, middle), QColor(Qt::white));
    // Finds the leftmost dark pixel of the entry. textStart begins at the right edge and also
    // bounds the inner loop, so each row searches only to the left of the best so far: a hit at 14
    // and a later one at 12 leave 12. An entry without dark pixels leaves the right edge.
    int textStart = first.right();
    for (int y = first.top(); y <= first.bottom(); ++y) {
        for (int x = first.left(); x < textStart; ++x) {
            if (shot.pixelColor(x, y).lightness() < 160)
                textStart = x;
        }
    }
    QVERIFY2(textStart - first.left() >= 10, qPrintable(QString::number(textStart - first.left())));
}

void TestControls::popupPlace_data()
{
    // In a window of 600x800.
    QTest::addColumn<QRect>("popup");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("placed");
    // The anchor ends at 100 + 40 = 140, and 140 + 300 = 440 is within 800. The popup keeps its
    // own width of 200 and does not take the anchor's 300.
    QTest::newRow("room below: below the anchor")
        << QRect(0, 0, 200, 300) << QRect(20, 100, 300, 40) << QRect(20, 140, 200, 300);
    // Below, 740 + 300 = 1040 would pass 800, so the popup ends where the anchor starts: 700 - 300
    // = 400.
    QTest::newRow("no room below: above it")
        << QRect(0, 0, 200, 300) << QRect(20, 700, 300, 40) << QRect(20, 400, 200, 300);
    // Below the anchor 800 - 540 = 260 is free and above it 500, and neither holds 700. The popup
    // goes above, cut to 500 high, and so starts at 0.
    QTest::newRow("room on neither side: the larger one, cut")
        << QRect(0, 0, 200, 700) << QRect(20, 500, 300, 40) << QRect(20, 0, 200, 500);
    // 500 + 200 = 700 would pass the right edge at 600, so the left side moves to 600 - 200 = 400.
    // The vertical place is chosen as in the first row.
    QTest::newRow("past the right edge: moved left")
        << QRect(0, 0, 200, 300) << QRect(500, 100, 100, 40) << QRect(400, 140, 200, 300);
}

void TestControls::popupPlace()
{
    QFETCH(QRect, popup);
    QFETCH(QRect, anchor);
    QFETCH(QRect, placed);
    // placePopup() works on rectangles alone, so no widget has to be shown for this test.
    QCOMPARE(placePopup(popup, anchor, QRect(0, 0, 600, 800)), placed);
}

void TestControls::fieldMarks()
{
    auto *port = new LabeledField(QStringLiteral("Port"), new QLineEdit, true);
    auto *place = new LabeledField(QStringLiteral("Place"), new QLineEdit, true);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->addWidget(port);
    column->addWidget(place);
    m_page->show({form});

    // A field is marked by the message that names it; the first in the messages' order comes back.
    const QStringList messages {QStringLiteral("Place is required."),
                                QStringLiteral("Choose a template first."),
                                QStringLiteral("Port is required.")};
    // Port comes first in the form but Place first in the messages, so the result shows which of
    // the two orders counts. The message about the template names neither field and marks none.
    QCOMPARE(LabeledField::markFields(form, messages), place);
    QCOMPARE(port->error(), QStringLiteral("Port is required."));
    QVERIFY(waitUntil([&] { return hasLabel(port, QStringLiteral("Port is required.")); }));
    const QLabel *message = findLabel(place, QStringLiteral("Place is required."));
    QVERIFY(message != nullptr && message->y() > place->child()->geometry().bottom());
    QVERIFY(shows(port->child(), palette::requiredRed));
    // The label's geometry is in its parent's coordinates, so the parent is the widget to grab.
    QVERIFY(shows(message->parentWidget(), palette::requiredRed, message->geometry()));

    // Met, a field loses its mark.
    QCOMPARE(LabeledField::markFields(form, {QStringLiteral("Place is required.")}), place);
    // The error text is gone as soon as markFields() returns, while the label showing it is waited
    // for on the next line.
    QVERIFY(port->error().isEmpty());
    QVERIFY(waitUntil([&] { return !hasLabel(port, QStringLiteral("Port is required.")); }));
    QVERIFY(!shows(port->child(), palette::requiredRed));
    // Without messages no field is marked, so there is none to return, and callers have to expect
    // null.
    QCOMPARE(LabeledField::markFields(form, {}), nullptr);
}

void TestControls::revealRefusal_data()
{
    QTest::addColumn<int>("gap"); // between the field and the notice
    QTest::addColumn<bool>("noticeInView");
    // The viewport is 400 high. With a gap of 40 the field and the notice fit into it together; a
    // gap of 600 alone is larger than the viewport, so only one of them can be in view, and the
    // field has to win.
    QTest::newRow("both fit: both in view") << 40 << true;
    QTest::newRow("too far apart: the field in view") << 600 << false;
}

void TestControls::revealRefusal()
{
    QFETCH(int, gap);
    QFETCH(bool, noticeInView);
    // A form scrolled to its top, the field below the fold, the notice further down.
    auto *area = new QScrollArea;
    // Lets the form grow inside the area when the notice gets its rows, which changes how far the
    // page can scroll.
    area->setWidgetResizable(true);
    area->setFixedHeight(400);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    auto *above = new QWidget;
    // Taller than the area's 400, so the field starts out of view and has to be scrolled to.
    above->setFixedHeight(500);
    auto *field = new LabeledField(QStringLiteral("Port"), new QLineEdit, true);
    auto *between = new QWidget;
    between->setFixedHeight(gap);
    auto *notice = new ValidationNotice({});
    for (QWidget *part : {above, static_cast<QWidget *>(field), between, static_cast<QWidget *>(notice)})
        column->addWidget(part);
    area->setWidget(form);
    m_page->show({area});
    // A widget has the keyboard focus only in the active window, so without this the wait for
    // hasFocus() below could time out.
    QApplication::setActiveWindow(m_page->window());

    // Refused: the notice grows by three rows as the page scrolls.
    const QStringList messages {QStringLiteral("Port is required."), QStringLiteral("Second message."),
                                QStringLiteral("Third message.")};
    notice->setMessages(messages);
    // markFields() runs first, as the argument, and returns the Port field, the only one a message
    // names. reveal() then has to focus that field's child and bring the field into view.
    notice->reveal(LabeledField::markFields(form, messages));
    QVERIFY(waitUntil([field] { return field->child()->hasFocus(); }));
    QVERIFY(wholeInView(field));
    QCOMPARE(wholeInView(notice), noticeInView);
}

void TestControls::calendarHeaderNamesTheMonth()
{
    // The month in the calendar's navy header, white on navy whatever the state of its button.
    DesktopPlatform desktop;
    // The real desktop picker is used here, not the fake one. It returns a future at once and
    // leaves its dialog open, so the test can look into the dialog before it is answered.
    QFuture<std::optional<QDate>> answer
        = desktop.pickDate(m_page, QDate(2020, 1, 1), QDate(2030, 1, 1), QDate(2026, 3, 14));
    QCalendarWidget *calendar = nullptr;
    QVERIFY(waitUntil([&] {
        calendar = m_page->window()->findChild<QCalendarWidget *>();
        return calendar != nullptr && calendar->isVisible();
    }));
    // The object name is the one Qt's own calendar widget gives its month button, so the lookup
    // depends on Qt and not on this program.
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month != nullptr);
    // The name of the month comes from the calendar's locale, so the comparison holds for an
    // English one.
    QCOMPARE(month->text(), QStringLiteral("March"));
    const auto hasWhiteText = [month] { return shows(month, Qt::white); };
    QVERIFY(hasWhiteText());
    // Sets the hover state directly, which makes the style draw the button as hovered without
    // moving the real mouse pointer.
    month->setAttribute(Qt::WA_UnderMouse, true);
    QVERIFY(hasWhiteText());
    month->setAttribute(Qt::WA_UnderMouse, false);
    month->setFocus();
    QVERIFY(hasWhiteText());
    // Gives the button its pressed look without a click, which would open the month menu over the
    // calendar.
    month->setDown(true);
    QVERIFY(hasWhiteText());
    month->setDown(false);
    // The dialog is closed and its answer awaited before the test ends, so that no dialog stays
    // over the page for the tests that follow.
    QVERIFY(chooseInDialog(QStringLiteral("Cancel")));
    QVERIFY(waitUntil([&answer] { return answer.isFinished(); }));
}

void TestControls::choiceTaps_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("tapped");
    // An empty string stands for the answer being taken back.
    QTest::addColumn<QString>("reported");

    QTest::newRow("tapping the selected chip takes the answer back")
        << QStringLiteral("Yes") << QStringLiteral("Yes") << QString();
    QTest::newRow("tapping another chip reports it")
        << QStringLiteral("Yes") << QStringLiteral("N/A") << QStringLiteral("N/A");
    QTest::newRow("no answer yet") << QString() << QStringLiteral("No") << QStringLiteral("No");
    // Values are compared exactly. "yes" matches no chip, so none starts selected, and tapping
    // "Yes" is a new answer and does not take one back.
    QTest::newRow("a value in other case selects nothing")
        << QStringLiteral("yes") << QStringLiteral("Yes") << QStringLiteral("Yes");
    QTest::newRow("spaces count") << QStringLiteral("Yes ") << QStringLiteral("Yes") << QStringLiteral("Yes");
}

void TestControls::choiceTaps()
{
    QFETCH(QString, value);
    QFETCH(QString, tapped);
    QFETCH(QString, reported);

    const QStringList options {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/A")};
    Recorder<QString> changes;
    auto *choices = new ChoiceButtons(options, value, changes.callback());
    m_page->show({choices});

    // With a value that is no option, this asks for every chip to be unchecked.
    for (QAbstractButton *chip : choices->chips())
        QCOMPARE(chip->isChecked(), chip->text() == value);
    QAbstractButton *chip = findButton(choices, tapped);
    QVERIFY(chip != nullptr);
    click(chip);
    // Compares the whole list, so a second report for the same tap would fail as well.
    QCOMPARE(changes.calls, QStringList({reported}));
    // The chips keep the look of the value they were built with.
    for (QAbstractButton *each : choices->chips())
        QCOMPARE(each->isChecked(), each->text() == value);
}

void TestControls::choiceColours_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("Yes") << QStringLiteral("Yes") << palette::brandNavy;
    QTest::newRow("YES") << QStringLiteral("YES") << palette::brandNavy;
    QTest::newRow("yEs") << QStringLiteral("yEs") << palette::brandNavy;
    QTest::newRow("No") << QStringLiteral("No") << palette::requiredRed;
    QTest::newRow("nO") << QStringLiteral("nO") << palette::requiredRed;
    QTest::newRow("N/A") << QStringLiteral("N/A") << palette::secondaryText;
    QTest::newRow("Satisfactory") << QStringLiteral("Satisfactory") << palette::secondaryText;
    // Case is ignored when the colour is chosen, but spaces are not trimmed: "yes " is not a yes
    // and gets the grey of the other options.
    QTest::newRow("yes with a space") << QStringLiteral("yes ") << palette::secondaryText;
}

void TestControls::choiceColours()
{
    QFETCH(QString, option);
    QFETCH(QColor, colour);

    // Selected, the chip is filled with its colour; not selected, with the input fill.
    auto *selected = new ChoiceButtons({option, QStringLiteral("Other")}, option, {});
    m_page->show({selected});
    QAbstractButton *chip = selected->chips().constFirst();
    QVERIFY(chip->width() >= 96);
    QCOMPARE(chip->height(), 46);
    // Six pixels in from the left at half height lies inside the chip's fill, clear of its border
    // and its centred text.
    QVERIFY(near(pixel(chip, QPoint(6, chip->height() / 2)), colour));
    QAbstractButton *other = selected->chips().constLast();
    QVERIFY(near(pixel(other, QPoint(6, other->height() / 2)), palette::inputFill));
    QCOMPARE(other->x() - (chip->x() + chip->width()), 8);
}

void TestControls::choiceLookChangeAcrossRebuild()
{
    // The owner rebuilds the row after a tap, as a page does; the new row plays the change of
    // look and ends in the look of the new value.
    const QStringList options {QStringLiteral("Yes"), QStringLiteral("No")};
    // Declared before it is assigned, because the lambda captures the variable by reference in
    // order to hand itself to each new row.
    std::function<void(const QString &)> rebuild;
    rebuild = [this, &options, &rebuild](const QString &value) {
        // The rebuild waits for the next turn of the event loop. The callback runs from within the
        // tapped chip's click, and replacing the body there could destroy the chip while its
        // handler is still running.
        QTimer::singleShot(0, m_page, [this, &options, &rebuild, value] {
            m_page->show({new ChoiceButtons(options, value, rebuild)});
        });
    };
    auto *first = new ChoiceButtons(options, QStringLiteral("Yes"), rebuild);
    m_page->show({first});
    // Started before the click, so the time measured is at least as long as the new row has
    // existed.
    QElapsedTimer sinceTap;
    sinceTap.start();
    click(first->chips().at(1));

    ChoiceButtons *second = nullptr;
    QVERIFY(waitUntil([&] {
        // The body is searched afresh on each try. Until the delayed rebuild has run, the search
        // finds the old row, which the comparison with first rules out.
        second = m_page->body()->findChild<ChoiceButtons *>();
        return second != nullptr && second != first && second->isVisible();
    }));
    QAbstractButton *no = second->chips().at(1);
    const bool animating = !no->findChildren<QVariantAnimation *>().isEmpty();
    // On a slow machine the animation may be over before it is looked for. Its absence is accepted
    // only when more than half of its duration has passed since the tap.
    QVERIFY(animating || sinceTap.elapsed() > themeAnimationMs / 2);
    // A finished animation is expected to be gone from the chip's children. Only then are the
    // colours final and worth reading.
    QVERIFY(waitUntil([no] { return no->findChildren<QVariantAnimation *>().isEmpty(); }));
    QVERIFY(no->isChecked());
    QVERIFY(near(pixel(no, QPoint(6, no->height() / 2)), palette::requiredRed));
    QAbstractButton *yes = second->chips().at(0);
    QVERIFY(near(pixel(yes, QPoint(6, yes->height() / 2)), palette::inputFill));
}

void TestControls::dateFieldBounds_data()
{
    // The stored value and the field's own bounds. Each may be missing, and the two bounds are
    // filled in separately. The picker is expected to start at the value, or at today without one,
    // moved into the bounds if it lies outside.
    QTest::addColumn<std::optional<QDate>>("value");
    QTest::addColumn<std::optional<QDate>>("first");
    QTest::addColumn<std::optional<QDate>>("last");
    QTest::addColumn<QDate>("expectedFirst");
    QTest::addColumn<QDate>("expectedLast");
    QTest::addColumn<QDate>("expectedInitial");

    const QDate today = QDate::currentDate();
    const std::optional<QDate> none;
    const QDate inRange(today.year() - 2, 6, 15);
    QTest::newRow("no value: ten years either way, starts today")
        << none << none << none << yearStart(-10) << yearStart(10) << today;
    QTest::newRow("value inside") << std::optional<QDate>(inRange) << none << none << yearStart(-10)
                                  << yearStart(10) << inRange;
    // In 2024 the value would be 3 March 1994 and the first date 1 January 2014, so the picker
    // starts at 1 January 2014.
    QTest::newRow("value before the first date is raised")
        << std::optional<QDate>(QDate(today.year() - 30, 3, 3)) << none << none << yearStart(-10)
        << yearStart(10) << yearStart(-10);
    // The last date is 1 January ten years on, so 2 January of that year is one day too late and
    // is lowered by that day.
    QTest::newRow("value after the last date is lowered")
        << std::optional<QDate>(QDate(today.year() + 10, 1, 2)) << none << none << yearStart(-10)
        << yearStart(10) << yearStart(10);
    // Today lies after 31 March 2001, so the last date is the nearest one allowed and the picker
    // starts there.
    QTest::newRow("own bounds before today")
        << none << std::optional<QDate>(QDate(2001, 3, 1)) << std::optional<QDate>(QDate(2001, 3, 31))
        << QDate(2001, 3, 1) << QDate(2001, 3, 31) << QDate(2001, 3, 31);
    // Only the first date is given. The last one keeps its default, and today, being 40 days too
    // early, is raised to the first.
    QTest::newRow("own first date after today") << none << std::optional<QDate>(today.addDays(40)) << none
                                                << today.addDays(40) << yearStart(10) << today.addDays(40);
}

void TestControls::dateFieldBounds()
{
    QFETCH(std::optional<QDate>, value);
    QFETCH(std::optional<QDate>, first);
    QFETCH(std::optional<QDate>, last);
    QFETCH(QDate, expectedFirst);
    QFETCH(QDate, expectedLast);
    QFETCH(QDate, expectedInitial);

    Recorder<std::optional<QDate>> changes;
    auto *field = new DateField(value, changes.callback(), QStringLiteral("Date"), first, last);
    m_page->show({field});
    // The text shows the value as stored, even where it lies outside the bounds. Only the picker's
    // starting date is moved.
    QCOMPARE(field->text(), value ? formatDate(DateTime::local(*value)) : QString());

    // Outside the bounds in every row: too late for those of March 2001 and too early for the
    // others. The field passes on what the picker answers without checking it against the bounds
    // again.
    const QDate picked(2003, 7, 9);
    m_fixture.platform.dateAnswers = {picked};
    click(field);
    QVERIFY(waitUntil([&changes] { return !changes.calls.isEmpty(); }));
    QCOMPARE(m_fixture.platform.calls.size(), 1);
    const FakePlatform::Call &call = m_fixture.platform.calls.constFirst();
    QCOMPARE(call.kind, QStringLiteral("date"));
    QCOMPARE(call.first, expectedFirst);
    QCOMPARE(call.last, expectedLast);
    QCOMPARE(call.initial, expectedInitial);
    QCOMPARE(changes.calls, QList<std::optional<QDate>>({picked}));
}

void TestControls::dateFieldClearAndCancel()
{
    Recorder<std::optional<QDate>> changes;
    auto *filled = new DateField(QDate(2024, 3, 5), changes.callback(), QStringLiteral("Due"));
    auto *empty = new DateField(std::nullopt, changes.callback(), QStringLiteral("Due"));
    m_page->show({filled, empty});
    QCOMPARE(filled->text(), QStringLiteral("05 Mar 2024"));
    QVERIFY(hasLabel(empty, QStringLiteral("Due")));
    QVERIFY(empty->clearButton() == nullptr);

    // The clear button reports none and opens no picker.
    QVERIFY(filled->clearButton() != nullptr);
    click(filled->clearButton());
    // Compared straight after the click, so the clear button has to report at once and not through
    // a picker's later answer.
    QCOMPARE(changes.calls, QList<std::optional<QDate>>({std::nullopt}));
    QVERIFY(m_fixture.platform.calls.isEmpty());

    // A cancelled picker reports nothing.
    click(empty);
    // No date answer is set at this point, since cleanup() empties the list after each test, so
    // the picker comes back as cancelled.
    QVERIFY(waitUntil([this] { return m_fixture.platform.calls.size() == 1; }));
    settle();
    // The one report is still that of the clear button above.
    QCOMPARE(changes.calls.size(), 1);

    // The keyboard opens the picker too.
    m_fixture.platform.dateAnswers = {QDate(2024, 1, 2)};
    empty->setFocus();
    QTest::keyClick(empty, Qt::Key_Space);
    QVERIFY(waitUntil([&changes] { return changes.calls.size() == 2; }));
    QCOMPARE(changes.calls.constLast(), std::optional<QDate>(QDate(2024, 1, 2)));
}

void TestControls::pickerAnswerAfterFieldIsGone()
{
    // The page rebuilt while the picker was open: its answer goes nowhere.
    Recorder<std::optional<QDate>> dates;
    Recorder<std::optional<DateTime>> dateTimes;
    auto *date = new DateField(std::nullopt, dates.callback());
    auto *dateTime = new DateTimeField(std::nullopt, dateTimes.callback());
    m_page->show({date, dateTime});
    // One date for each of the two fields, and a time for the picker that the second field would
    // open after its date.
    m_fixture.platform.dateAnswers = {QDate(2024, 1, 1), QDate(2024, 1, 2)};
    m_fixture.platform.timeAnswers = {QTime(10, 0)};
    click(date);
    click(dateTime);
    // The fields go before settle() lets the answers arrive. An answer that still reached a
    // deleted field would show up as a recorded call or crash the test.
    delete date;
    delete dateTime;
    settle();
    QVERIFY(dates.calls.isEmpty());
    QVERIFY(dateTimes.calls.isEmpty());
}

void TestControls::dateTimeField_data()
{
    QTest::addColumn<std::optional<DateTime>>("value");
    QTest::addColumn<std::optional<QDate>>("day");
    QTest::addColumn<std::optional<QTime>>("time");
    QTest::addColumn<QTime>("initialTime");
    QTest::addColumn<std::optional<DateTime>>("reported"); // none: no report

    const std::optional<DateTime> none;
    // The seconds and milliseconds are there on purpose: the time picker is expected to open at
    // 9:41 without them.
    const std::optional<DateTime> value = DateTime::local(QDate(2023, 11, 2), 9, 41, 12, 500);
    const QDate day(2024, 3, 5);
    QTest::newRow("day and time") << value << std::optional<QDate>(day) << std::optional<QTime>(QTime(14, 30))
                                  << QTime(9, 41) << std::optional<DateTime>(DateTime::local(day, 14, 30));
    // Cancelling only the time does not lose the day already picked. It is reported with 00:00,
    // and the old value's 9:41 is not carried over.
    QTest::newRow("time cancelled: midnight")
        << value << std::optional<QDate>(day) << std::optional<QTime>() << QTime(9, 41)
        << std::optional<DateTime>(DateTime::local(day));
    // The time of 8:00 is set but must stay unused. The empty initial time is not compared,
    // because the test returns before that check.
    QTest::newRow("date cancelled: nothing")
        << value << std::optional<QDate>() << std::optional<QTime>(QTime(8, 0)) << QTime() << none;
}

void TestControls::dateTimeField()
{
    QFETCH(std::optional<DateTime>, value);
    QFETCH(std::optional<QDate>, day);
    QFETCH(std::optional<QTime>, time);
    QFETCH(QTime, initialTime);
    QFETCH(std::optional<DateTime>, reported);

    Recorder<std::optional<DateTime>> changes;
    auto *field = new DateTimeField(value, changes.callback(), QStringLiteral("Arrived"));
    m_page->show({field});
    QCOMPARE(field->text(), formatDateTime(value));

    m_fixture.platform.dateAnswers = {day};
    m_fixture.platform.timeAnswers = {time};
    click(field);
    QVERIFY(waitUntil([this] { return !m_fixture.platform.calls.isEmpty(); }));
    // A copy and not a reference: the time picker adds a second call to the list, which may move
    // its elements.
    const FakePlatform::Call dateCall = m_fixture.platform.calls.constFirst();
    QCOMPARE(dateCall.kind, QStringLiteral("date"));
    QCOMPARE(dateCall.first, yearStart(-10));
    QCOMPARE(dateCall.last, yearStart(10));
    // Every row has a value, so it can be dereferenced without a check.
    QCOMPARE(dateCall.initial, value->date());

    if (!reported) {
        // Leaves time for a wrong time picker to open before the calls are counted.
        settle();
        QCOMPARE(m_fixture.platform.calls.size(), 1); // no time picker after a cancelled date
        QVERIFY(changes.calls.isEmpty());
        return;
    }
    QVERIFY(waitUntil([&changes] { return !changes.calls.isEmpty(); }));
    QCOMPARE(m_fixture.platform.calls.size(), 2);
    QCOMPARE(m_fixture.platform.calls.at(1).initialTime, initialTime);
    QCOMPARE(changes.calls, QList<std::optional<DateTime>>({reported}));

    // The clear button reports none.
    click(field->clearButton());
    QCOMPARE(changes.calls.constLast(), std::optional<DateTime>());
}

void TestControls::timeIsTypedOnThe24HourClock_data()
{
    QTest::addColumn<QString>("locale"); // the system's
    QTest::addColumn<QTime>("initial");
    // An empty text types nothing, so the dialog is confirmed with the time it opened with.
    QTest::addColumn<QString>("typed"); // empty: picked as shown
    QTest::addColumn<QTime>("picked");
    QTest::addColumn<QString>("shown");

    const QString us = QStringLiteral("en_US"); // 12-hour by default
    QTest::newRow("midnight, as shown") << us << QTime(0, 0) << QString() << QTime(0, 0) << u"00:00"_s;
    QTest::newRow("noon, as shown") << us << QTime(12, 0) << QString() << QTime(12, 0) << u"12:00"_s;
    QTest::newRow("last minute, as shown") << us << QTime(23, 59) << QString() << QTime(23, 59) << u"23:59"_s;
    QTest::newRow("typed 00:00") << us << QTime(16, 30) << u"00:00"_s << QTime(0, 0) << u"00:00"_s;
    QTest::newRow("typed 12:00") << us << QTime(16, 30) << u"12:00"_s << QTime(12, 0) << u"12:00"_s;
    QTest::newRow("typed 23:59") << us << QTime(16, 30) << u"23:59"_s << QTime(23, 59) << u"23:59"_s;
    QTest::newRow("typed 14:30 over 16:30")
        << us << QTime(16, 30) << u"14:30"_s << QTime(14, 30) << u"14:30"_s;
    // No day period to type: the letters are refused and the hour is the one typed.
    QTest::newRow("typed 2:30 PM") << us << QTime(16, 30) << u"2:30 PM"_s << QTime(2, 30) << u"02:30"_s;
    // This locale may write numbers with digits other than 0 to 9. The field still has to show and
    // accept the plain ones.
    QTest::newRow("other digits in the locale")
        << u"ar_EG"_s << QTime(16, 30) << u"23:59"_s << QTime(23, 59) << u"23:59"_s;
    QTest::newRow("24-hour locale") << u"de_DE"_s << QTime(9, 5) << QString() << QTime(9, 5) << u"09:05"_s;
}

void TestControls::timeIsTypedOnThe24HourClock()
{
    QFETCH(QString, locale);
    QFETCH(QTime, initial);
    QFETCH(QString, typed);
    QFETCH(QTime, picked);
    QFETCH(QString, shown);

    // A default-constructed QLocale is the current default. The guard below puts it back even
    // after a failed check, so later tests keep their month names. It refers to this variable,
    // which therefore has to be declared before it.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });

    // The time dialog of the desktop, typed into and confirmed.
    DesktopPlatform desktop;
    QFuture<std::optional<QTime>> answer = desktop.pickTime(m_page, initial);
    TimeEdit *edit = nullptr;
    QVERIFY(waitUntil([&] {
        // A dialog of an earlier row may still exist although it is closed, so only a visible time
        // field counts.
        for (TimeEdit *shownEdit : m_page->window()->findChildren<TimeEdit *>()) {
            if (shownEdit->isVisible())
                edit = shownEdit;
        }
        return edit != nullptr;
    }));
    QCOMPARE(edit->displayFormat(), TimeEdit::format);
    // Typed as the user does: the field has the focus, its hours selected.
    QApplication::setActiveWindow(edit->window());
    QVERIFY(waitUntil([edit] { return edit->hasFocus(); }));
    // Goes in key by key and replaces the hours first. For "2:30 PM" the field ends at 02:30,
    // because the letters and the space add nothing.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QVERIFY(chooseInDialog(QStringLiteral("OK")));
    QVERIFY(waitUntil([&answer] { return answer.isFinished(); }));
    QCOMPARE(answer.result(), std::optional<QTime>(picked));
    // Deletes the closed dialog now. Deferred deletion otherwise waits for the event loop, and the
    // next row could still find this row's time field.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The answer reads the same once the field shows it.
    QVERIFY(
        formatDateTime(DateTime::local(QDate(2024, 3, 5), picked.hour(), picked.minute())).endsWith(shown));
}

void TestControls::dateRangeDisplay()
{
    // A stored range with its end first is shown in order, and each side bounds the other.
    const QString reversed = QStringLiteral("2024-05-10T00:00:00.000|2024-05-01T00:00:00.000");
    auto *range = new DateRangeField(reversed, {});
    auto *empty = new DateRangeField(QString(), {});
    m_page->show({range, empty});
    // The children come in the order they were added, From at index 0 and To at index 1. The tests
    // here rely on that order.
    const QList<DateField *> fields = range->findChildren<DateField *>();
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0)->text(), QStringLiteral("01 May 2024"));
    QCOMPARE(fields.at(1)->text(), QStringLiteral("10 May 2024"));
    QVERIFY(hasLabel(range, QStringLiteral("-")));
    QVERIFY(hasLabel(empty, QStringLiteral("From")));
    QVERIFY(hasLabel(empty, QStringLiteral("To")));
    // Both halves share the width evenly, and one pixel may be left over when it is odd.
    QVERIFY(std::abs(fields.at(0)->width() - fields.at(1)->width()) <= 1);

    // No answers are set, so both pickers come back cancelled and the range stays as it was while
    // both are asked.
    click(fields.at(0));
    click(fields.at(1));
    QVERIFY(waitUntil([this] { return m_fixture.platform.calls.size() == 2; }));
    const FakePlatform::Call from = m_fixture.platform.calls.at(0);
    const FakePlatform::Call to = m_fixture.platform.calls.at(1);
    QCOMPARE(from.first, yearStart(-10));
    // The inner bounds come from the other side: From may go up to 10 May and To may start at 1
    // May. The outer ones stay at ten years from the current year.
    QCOMPARE(from.last, QDate(2024, 5, 10));
    QCOMPARE(from.initial, QDate(2024, 5, 1));
    QCOMPARE(to.first, QDate(2024, 5, 1));
    QCOMPARE(to.last, yearStart(10));
    QCOMPARE(to.initial, QDate(2024, 5, 10));
}

void TestControls::dateRangeChanges_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("half"); // 0 From, 1 To
    QTest::addColumn<std::optional<QDate>>("picked"); // none: the clear button
    QTest::addColumn<QString>("reported");

    const QString full = QStringLiteral("2024-05-01T00:00:00.000|2024-05-10T00:00:00.000");
    const std::optional<QDate> clear;
    // The "|" stays when one side is cleared, so the date left over can still be told to be a From
    // or a To.
    QTest::newRow("clear To") << full << 1 << clear << QStringLiteral("2024-05-01T00:00:00.000|");
    QTest::newRow("clear From") << full << 0 << clear << QStringLiteral("|2024-05-10T00:00:00.000");
    QTest::newRow("pick To") << full << 1 << std::optional<QDate>(QDate(2024, 6, 2))
                             << QStringLiteral("2024-05-01T00:00:00.000|2024-06-02T00:00:00.000");
    // 20 May is picked as From while To is 10 May. The two change places, so the date just picked
    // is reported as the To.
    QTest::newRow("a From after the To is put in order")
        << QStringLiteral("|2024-05-10T00:00:00.000") << 0 << std::optional<QDate>(QDate(2024, 5, 20))
        << QStringLiteral("2024-05-10T00:00:00.000|2024-05-20T00:00:00.000");
    QTest::newRow("pick From of an empty range") << QString() << 0 << std::optional<QDate>(QDate(2024, 2, 29))
                                                 << QStringLiteral("2024-02-29T00:00:00.000|");
}

void TestControls::dateRangeChanges()
{
    QFETCH(QString, value);
    QFETCH(int, half);
    QFETCH(std::optional<QDate>, picked);
    QFETCH(QString, reported);

    Recorder<QString> changes;
    auto *range = new DateRangeField(value, changes.callback());
    m_page->show({range});
    // Taken by position, as half is 0 for From and 1 for To.
    DateField *field = range->findChildren<DateField *>().at(half);
    if (picked) {
        m_fixture.platform.dateAnswers = {picked};
        click(field);
    } else {
        QVERIFY(field->clearButton() != nullptr);
        click(field->clearButton());
    }
    QVERIFY(waitUntil([&changes] { return !changes.calls.isEmpty(); }));
    // One change gives one report of the whole range, also when the two dates had to change
    // places.
    QCOMPARE(changes.calls, QStringList({reported}));
}

void TestControls::validationNotice()
{
    // Without messages the neighbours touch, as if the notice were not there.
    auto *above = new QLabel(QStringLiteral("above"));
    auto *empty = new ValidationNotice({});
    auto *below = new QLabel(QStringLiteral("below"));
    // show() puts no spacing between the widgets by default, so any height the empty notice took
    // would move the label below it.
    m_page->show({above, empty, below});
    QVERIFY(!empty->isVisible());
    QCOMPARE(empty->sizeHint(), QSize(0, 0));
    QCOMPARE(below->y(), above->y() + above->height());

    const QStringList messages {QStringLiteral("Remarks are required for the answer \"No\"."),
                                QStringLiteral("A Finding is required for the answer \"No\".")};
    auto *top = new QLabel(QStringLiteral("above"));
    auto *notice = new ValidationNotice(messages);
    m_page->show({top, notice});
    QVERIFY(notice->isVisible());
    // Keeps only the labels that contain "required", so other text in the notice does not matter
    // while the messages and their order do.
    QCOMPARE(labelTexts(notice).filter(QStringLiteral("required")), messages);
    QVERIFY(notice->height() > 40);
    QVERIFY(shows(notice, QColor(0xFF, 0xF4, 0xE5)));
}

void TestControls::statusMarks_data()
{
    QTest::addColumn<TopicStatus>("status");
    QTest::addColumn<QColor>("ring"); // at the left edge of the circle
    QTest::addColumn<QColor>("centre"); // invalid: nothing drawn there

    QTest::newRow("answered: filled green")
        << TopicStatus::answered << palette::answeredGreen << palette::answeredGreen;
    QTest::newRow("issue: orange ring") << TopicStatus::issue << palette::issueOrange << QColor();
    QTest::newRow("not answered: grey ring") << TopicStatus::notAnswered << palette::mutedGrey << QColor();
    QTest::newRow("skipped: grey ring with a minus")
        << TopicStatus::skipped << palette::mutedGrey << palette::mutedGrey;
}

void TestControls::statusMarks()
{
    QFETCH(TopicStatus, status);
    QFETCH(QColor, ring);
    QFETCH(QColor, centre);

    auto *dot = new StatusDot(status, 24);
    m_page->show({dot});
    QCOMPARE(dot->size(), QSize(24, 24));
    // The mark is painted onto a transparent image and not grabbed from the page. Only so can a
    // pixel that was not drawn be told from one in the page's background colour, by its alpha of
    // 0.
    QImage image(dot->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    StatusDot::paintMark(painter, status, 24);
    // The painter has to let go of the image before its pixels are read.
    painter.end();
    // At 24 pixels, (3, 12) lies on the left side of the ring at half height. The wider tolerance
    // allows for its smoothed edge.
    QVERIFY(near(image.pixelColor(3, 12), ring, 12));
    if (centre.isValid())
        QVERIFY(near(image.pixelColor(9, 11), centre, 12));
    else
        QCOMPARE(image.pixelColor(9, 11).alpha(), 0);
    // The answered mark carries a white check.
    QCOMPARE(near(image.pixelColor(11, 14), Qt::white, 40), status == TopicStatus::answered);
}

void TestControls::statusLegend()
{
    auto *legend = new StatusLegend;
    m_page->show({legend});
    QCOMPARE(labelTexts(legend),
             QStringList({QStringLiteral("TOPIC STATUS LEGEND"), QStringLiteral("Answered"),
                          QStringLiteral("Answered (issue / with Finding or Job)"),
                          QStringLiteral("Not answered"), QStringLiteral("Skipped / N/A")}));
    QList<TopicStatus> order;
    for (const StatusDot *dot : legend->findChildren<StatusDot *>()) {
        // Each dot is 18 pixels here, and their order has to match that of the label texts above,
        // or a mark would stand beside the wrong explanation.
        QCOMPARE(dot->size(), QSize(18, 18));
        order.append(dot->status());
    }
    QCOMPARE(order,
             QList<TopicStatus>({TopicStatus::answered, TopicStatus::issue, TopicStatus::notAnswered,
                                 TopicStatus::skipped}));
}

void TestControls::userTextStaysPlain_data()
{
    QTest::addColumn<QString>("text");

    // Button text takes "&" as the mark of a shortcut, so "P&I" shown unescaped would lose the
    // character and answer to Alt+I. The markup rows are for labels, which by default guess
    // whether a text is rich text.
    QTest::newRow("ampersand") << QStringLiteral("P&I");
    QTest::newRow("bold markup") << QStringLiteral("<b>Hull</b> survey");
    QTest::newRow("image tag") << QStringLiteral("<img src=\"deck.png\" width=\"1\" height=\"1\">Deck");
    QTest::newRow("entity") << QStringLiteral("Tank &amp; pipe");
}

void TestControls::userTextStaysPlain()
{
    QFETCH(QString, text);
    // Field labels and choice options come from templates and the fleet.
    auto *field = new LabeledField(text, new QLineEdit, true);
    auto *choices = new ChoiceButtons({text, QStringLiteral("Other")}, text, {});
    m_page->show({field, choices});
    QVERIFY(showsLiterally(findLabel(field, text)));
    QAbstractButton *chip = choices->chips().constFirst();
    // text() has to return the option as it was given, so doubling the ampersand in the button's
    // text would not pass. The empty shortcut shows that "&" was not taken as a mark either.
    QCOMPARE(chip->text(), text);
    QVERIFY(chip->shortcut().isEmpty());
}

void TestControls::longLabelsWrap()
{
    const QString text
        = QStringLiteral("Name of the classification society that issued the latest certificate");
    auto *holder = new QWidget;
    // Too narrow for the text on one line, so the label has to wrap and still leave room for the
    // mark beside it.
    holder->setFixedWidth(220);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto *field = new LabeledField(text, new QLineEdit, true);
    column->addWidget(field);
    m_page->show({holder});
    const QLabel *label = findLabel(field, text);
    QVERIFY(label != nullptr);
    QVERIFY(label->geometry().right() < field->width());
    QVERIFY(label->height() >= 2 * QFontMetrics(label->font()).lineSpacing()); // wrapped, whole
    // The required mark still shows.
    const QLabel *marker = findLabel(field, QStringLiteral(" *"));
    QVERIFY(marker != nullptr && marker->geometry().right() <= field->width());

    // A short label beside free space keeps to one line, at any fractional width of its words.
    for (const QString &shortText : {QStringLiteral("Managed By"), QStringLiteral("Summer Draft"),
                                     QStringLiteral("Superintendent(s)")}) {
        auto *small = new LabeledField(shortText, new QLineEdit);
        column->addWidget(small);
        // A widget added to a layout that is already shown appears only after the event loop has
        // run, so the label is waited for.
        QVERIFY(waitUntil([&] { return findLabel(small, shortText) != nullptr; }));
        const QLabel *shortLabel = findLabel(small, shortText);
        // The height settles only once the layout has run. A height of 0 means it has not, and
        // without that condition the wait would end too early.
        QVERIFY2(waitUntil([shortLabel] {
                     return shortLabel->height() > 0
                         && shortLabel->height() < 2 * QFontMetrics(shortLabel->font()).lineSpacing();
                 }),
                 qPrintable(shortText));
    }

    // With room for it, the same label keeps to one line.
    holder->setFixedWidth(700);
    QVERIFY(waitUntil([label] { return label->height() < 2 * QFontMetrics(label->font()).lineSpacing(); }));
}

void TestControls::outlinedButtonsAre48High()
{
    auto *plain = new QPushButton(QStringLiteral("Import"));
    setRole(plain, role::outlined);
    auto *withIcon
        = new QPushButton(makeIcon(Icon::add, palette::brandNavy), QStringLiteral("New blank template"));
    // The icon must not make the button any taller, so that outlined buttons with and without one
    // line up.
    setRole(withIcon, role::outlined);
    m_page->show({plain, withIcon}, 8);
    QCOMPARE(plain->height(), 48);
    QCOMPARE(withIcon->height(), 48);
}

void TestControls::focusBorderKeepsTheText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("line edit") << QStringLiteral("line");
    QTest::newRow("multi-line") << QStringLiteral("multi");
}

void TestControls::focusBorderKeepsTheText()
{
    QFETCH(QString, kind);
    // Where the first character goes: the cursor of an empty line edit, the text area of a
    // multi-line field.
    QWidget *input = nullptr;
    // A function and not a stored point, because the place is measured twice, before and after the
    // input takes the focus, and in a different way for each kind of input.
    std::function<QPoint()> textOrigin;
    if (kind == QLatin1String("line")) {
        auto *edit = new QLineEdit;
        textOrigin = [edit] { return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft(); };
        input = edit;
    } else {
        auto *edit = new QPlainTextEdit;
        edit->setFixedHeight(90);
        textOrigin = [edit] { return edit->viewport()->geometry().topLeft(); };
        input = edit;
    }
    auto *other = new QPushButton(QStringLiteral("Elsewhere"));
    m_page->show({input, other});
    // Moves the focus to the button first, so that the idle place is measured while the input is
    // surely without it.
    other->setFocus();
    QVERIFY(waitUntil([other] { return other->hasFocus(); }));
    settle();
    const QPoint idle = textOrigin();
    input->setFocus();
    QVERIFY(waitUntil([input] { return input->hasFocus(); }));
    // Lets the new border and any change of layout take effect first. Measured too early, the text
    // would seem to stay in place even if it were about to move.
    settle();
    QCOMPARE(textOrigin(), idle);
    // The focused border is there, in accent blue.
    QVERIFY(near(pixel(input, QPoint(input->width() / 2, 0)), palette::accentBlue, 40));
}

QTEST_MAIN(TestControls)
#include "test_controls.moc"
