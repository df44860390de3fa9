// The window frame: the wide-window rule, the content column, the navigation stack with its
// awaited results, the snack bar, and reaching the shared objects from anywhere.

#include "ui_fixture.h"

#include "state/future_coroutine.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/content_width.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace uifixture;

namespace {

// A page whose body is one content column.
class ColumnPage : public Page
{
public:
    explicit ColumnPage(HullmarkApp &app)
        : Page(app)
        , column(new QWidget)
    {
        appBar()->setTitle(QStringLiteral("Column"));
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        // A plain QWidget has no size hint of its own, so without this minimum the stretch below
        // could squeeze the column to zero height.
        column->setMinimumHeight(40);
        layout->addWidget(new ContentWidth(column));
        layout->addStretch(1);
        setBody(body);
    }

    // A step of the page after an awaited operation, as the screens write them.
    QFuture<void> actAfter(QFuture<void> step, bool *acted)
    {
        // The flag is written only if the coroutine is resumed after this point, so
        // backButtonAndGuard() can tell from it whether a step ran after its page was gone.
        co_await step;
        *acted = true;
    }

    QWidget *column;
};

// A page with a button at its foot and the message's room above it.
class RoomPage : public Page
{
public:
    explicit RoomPage(HullmarkApp &app)
        : Page(app)
        , room(SnackBar::newRoom())
        , button(new QPushButton(QStringLiteral("At the foot")))
    {
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        layout->addWidget(room);
        layout->addWidget(button);
        setBody(body);
    }

    QWidget *room;
    QPushButton *button;
};

// A page that counts its rebuilds.
class CountingPage : public Page
{
public:
    explicit CountingPage(HullmarkApp &app)
        : Page(app)
    {
        rebuildOn(&state(), &AppState::templatesChanged);
    }
    int rebuilds = 0;

protected:
    void rebuild() override { ++rebuilds; }
};

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wideScreen_data();
    void wideScreen();
    void contentWidth_data();
    void contentWidth();
    void navigationResults();
    void backButtonAndGuard();
    void rebuildsOncePerEventAndWhenShown();
    void snackBarOneAtATime();
    void snackBarMovesToTheRoomOfAPageShownLater();
    void sharedObjectsFromDialogs();
    void userDataShowsAsPlainText_data();
    void userDataShowsAsPlainText();
    void closeWithoutQuestions();
    void windowPlace_data();
    void windowPlace();
    void windowPlaceRemembered();
};

// The limit is inclusive and compared without rounding: 900 is wide, while 899.5, which would
// round to 900, is not. The numbers are written as 900.0 because Qt Test insists that a value has
// the column's type, here qreal.
void TestFrame::wideScreen_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("900") << 900.0 << true;
    QTest::newRow("899.5") << 899.5 << false;
    QTest::newRow("1280") << 1280.0 << true;
    QTest::newRow("600") << 600.0 << false;
}

void TestFrame::wideScreen()
{
    QFETCH(qreal, width);
    QFETCH(bool, wide);
    QCOMPARE(isWideScreenWidth(width), wide);
}

// In a window of 1200 the column stops at 820 and starts at (1200 - 820) / 2 = 190; at 600 it
// fills the window and starts at 0.
void TestFrame::contentWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("columnWidth");
    QTest::newRow("wide window: 820, centred") << 1200 << 820;
    QTest::newRow("narrow window: full width") << 600 << 600;
}

void TestFrame::contentWidth()
{
    QFETCH(int, windowWidth);
    QFETCH(int, columnWidth);
    UiFixture f;
    f.open(QSize(windowWidth, 700));
    auto *page = new ColumnPage(f.app());
    f.app().navigator().push(page);
    // Waited for rather than compared at once, since Qt applies layouts through the event loop
    // after the push.
    QVERIFY(waitUntil([&] { return page->column->width() == columnWidth; }));
    const int left = page->column->mapTo(&f.app(), QPoint(0, 0)).x();
    QCOMPARE(left, (windowWidth - columnWidth) / 2);
}

void TestFrame::navigationResults()
{
    UiFixture f;
    f.open();
    Navigator &nav = f.app().navigator();
    Page *home = nav.top();
    auto *first = new ColumnPage(f.app());
    QFuture<QVariant> firstResult = nav.push(first);
    auto *second = new ColumnPage(f.app());
    QFuture<QVariant> secondResult = nav.push(second);
    QCOMPARE(nav.depth(), 3);
    // isVisibleTo() asks whether the button is hidden within its own page, so the answer for home
    // does not depend on the two pages that cover it.
    QVERIFY(second->appBar()->backButton()->isVisibleTo(second));
    QVERIFY(!home->appBar()->backButton()->isVisibleTo(home));

    // Popping a page under the top takes the pages above it too.
    first->leave(QStringLiteral("done"));
    // second was taken down along with first, yet its future still finishes, with an empty value,
    // so whoever awaits it is not left hanging.
    QCOMPARE(await(firstResult), QVariant(QStringLiteral("done")));
    QCOMPARE(await(secondResult), QVariant());
    QCOMPARE(nav.top(), home);
    QVERIFY(!first->isShown());

    // replace: the old top leaves without a result.
    auto *third = new ColumnPage(f.app());
    QFuture<QVariant> thirdResult = nav.push(third);
    auto *fourth = new ColumnPage(f.app());
    nav.replace(fourth);
    QCOMPARE(await(thirdResult), QVariant());
    QCOMPARE(nav.top(), fourth);
    // home and fourth make 2: the replaced page does not stay underneath.
    QCOMPARE(nav.depth(), 2);

    // The root page is never popped by the back action.
    nav.back();
    nav.back();
    QCOMPARE(nav.top(), home);
    QCOMPARE(nav.depth(), 1);
}

void TestFrame::backButtonAndGuard()
{
    UiFixture f;
    f.open();
    auto *page = new ColumnPage(f.app());
    QFuture<QVariant> result = f.app().navigator().push(page);
    // Stands for an operation that outlives the page: a started promise keeps its future
    // unfinished until finish() is called, so the await below stays pending.
    QPromise<void> slow;
    slow.start();
    bool acted = false;
    // QPointer turns null when the page is deleted, so the deletion can be awaited without
    // touching a dangling pointer.
    QPointer<Page> alive(page);
    page->actAfter(slow.future(), &acted);
    click(page->appBar()->backButton());
    QCOMPARE(await(result), QVariant());
    QVERIFY(waitUntil([&] { return alive.isNull(); }));
    // The operation's step after the await is dropped with the page.
    slow.finish();
    // Gives a wrongly resumed step time to run; checked at once, the flag could still be false by
    // chance.
    settle();
    QVERIFY(!acted);
}

void TestFrame::rebuildsOncePerEventAndWhenShown()
{
    UiFixture f;
    f.open();
    auto *page = new CountingPage(f.app());
    f.app().navigator().push(page);
    Q_EMIT f.state.templatesChanged();
    Q_EMIT f.state.templatesChanged();
    QVERIFY(waitUntil([&] { return page->rebuilds > 0; }));
    // The push and the two emissions, sent without a return to the event loop in between, come to
    // one rebuild together.
    QCOMPARE(page->rebuilds, 1);

    // Under another page: no rebuild while hidden, one when shown again.
    auto *over = new ColumnPage(f.app());
    f.app().navigator().push(over);
    // Settling after each emission keeps them from being merged as one event, so the unchanged
    // count shows that the hidden page itself holds back.
    for (int i = 0; i < 5; ++i) {
        Q_EMIT f.state.templatesChanged();
        settle();
    }
    QCOMPARE(page->rebuilds, 1);
    over->leave();
    QVERIFY(waitUntil([&] { return page->rebuilds == 2; }));
    // Five emissions were missed but one rebuild is due; settling once more would bring a late
    // third one to light.
    settle();
    QCOMPARE(page->rebuilds, 2);
}

void TestFrame::snackBarMovesToTheRoomOfAPageShownLater()
{
    UiFixture f;
    f.open(QSize(1200, 700));
    // This first page has no room set apart for a message, so the bar starts in its ordinary place
    // and has to move when the next page comes.
    f.app().navigator().push(new ColumnPage(f.app()));
    f.app().showSnackBar(QStringLiteral("Saved"));
    SnackBar &bar = f.app().snackBar();
    QVERIFY(bar.isVisible());
    auto *page = new RoomPage(f.app());
    f.app().navigator().push(page);
    QVERIFY(waitUntil([&] { return page->room->height() > 0; }));
    settle();
    const QRect message(bar.mapTo(f.app().window(), QPoint(0, 0)), bar.size());
    const QRect room(page->room->mapTo(f.app().window(), QPoint(0, 0)), page->room->size());
    const QRect button(page->button->mapTo(f.app().window(), QPoint(0, 0)), page->button->size());
    QVERIFY(room.contains(message));
    QVERIFY(!message.intersects(button));
}

void TestFrame::snackBarOneAtATime()
{
    UiFixture f;
    f.open(QSize(1200, 700));
    SnackBar &bar = f.app().snackBar();
    f.app().showSnackBar(QStringLiteral("First"));
    f.app().showSnackBar(QStringLiteral("Second"));
    QCOMPARE(bar.message(), QStringLiteral("Second"));
    QVERIFY(bar.isVisible());
    // At the foot of the window, inside the content column.
    QVERIFY(bar.geometry().bottom() > f.app().height() - 80);
    QVERIFY(bar.width() <= maxContentWidth);
    QCOMPARE(bar.hideTimer().interval(), SnackBar::durationMs);
    // The interval is checked first and the timer then fired by the fixture, so the test need not
    // wait the full duration.
    QVERIFY(fireTimer(bar.hideTimer()));
    QVERIFY(!bar.isVisible());
    QCOMPARE(bar.message(), QString());
    // The text itself is gone with it, not only hidden (message() is empty for a hidden bar).
    const QList<QLabel *> texts = bar.findChildren<QLabel *>();
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first()->text(), QString());
}

void TestFrame::sharedObjectsFromDialogs()
{
    UiFixture f;
    f.open();
    auto *page = new ColumnPage(f.app());
    f.app().navigator().push(page);
    // The call hands back a future while the dialog is still open; the click has to come before
    // the await, or nobody would answer.
    QFuture<std::optional<bool>> answer
        = askConfirmation(page->column,
                          {QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Cancel"),
                           QStringLiteral("OK"), false});
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    // Compared by address: starting from the dialog, of() must lead to the very objects the
    // fixture holds, not to equal ones.
    QCOMPARE(HullmarkApp::of(dialog), &f.app());
    QCOMPARE(&HullmarkApp::of(dialog)->state(), &f.state);
    QCOMPARE(&HullmarkApp::of(dialog)->repository(), &f.repository);
    click(findButton(dialog, QStringLiteral("OK")));
    QCOMPARE(await(answer), std::optional<bool>(true));
}

void TestFrame::userDataShowsAsPlainText_data()
{
    QTest::addColumn<QString>("text");

    // QLabel guesses rich text by default: it would show the first row as a bold x without its
    // tags.
    QTest::newRow("bold markup") << QStringLiteral("<b>x</b>");
    QTest::newRow("image tag") << QStringLiteral("<img src=\"a.png\" width=\"1\">");
    QTest::newRow("ampersand") << QStringLiteral("P&I");
}

void TestFrame::userDataShowsAsPlainText()
{
    QFETCH(QString, text);
    // Template names and imported file names reach the title, the messages and the dialogs.
    UiFixture f;
    f.open();
    auto *page = new ColumnPage(f.app());
    f.app().navigator().push(page);
    page->appBar()->setTitle(text);
    QVERIFY(waitUntil([page] { return page->isVisible(); }));
    QVERIFY(showsLiterally(findLabel(page->appBar(), text)));

    f.app().showSnackBar(text);
    QVERIFY(showsLiterally(findLabel(&f.app().snackBar(), text)));

    QFuture<std::optional<bool>> answer
        = askConfirmation(page, {text, text, QStringLiteral("Cancel"), QStringLiteral("Delete"), true});
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    // Counts the matches, since a loop that found no label with the text would otherwise pass.
    int shown = 0;
    for (const QLabel *label : labels) {
        if (label->text() == text) {
            QVERIFY2(showsLiterally(label), qPrintable(label->objectName()));
            ++shown;
        }
    }
    QCOMPARE(shown, 2); // the title and the message
    click(findButton(dialog, QStringLiteral("Cancel")));
    QCOMPARE(await(answer), std::optional<bool>(false));
}

void TestFrame::closeWithoutQuestions()
{
    // The quit on a system signal: the window closes, and pages can tell that nobody may be asked.
    UiFixture f;
    f.open();
    QVERIFY(!f.app().closingWithoutQuestions());
    f.app().closeWithoutQuestions();
    QVERIFY(f.app().closingWithoutQuestions());
    QVERIFY(!f.app().isVisible());
}

using Place = std::optional<QRect>;

void TestFrame::windowPlace_data()
{
    // Two screens side by side: a 600x900 primary (a task bar of 40 at the bottom) and a wide one.
    const QList<QRect> screens {QRect(0, 0, 600, 860), QRect(600, 0, 1920, 1040)};
    const QMargins frame(0, 30, 0, 0);
    QTest::addColumn<Place>("saved");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("placed");
    // The preferred 1100x760 is cut to the screen's width of 600. With 30 for the frame the height
    // is 790, which leaves 860 - 790 = 70; half of it above plus the frame gives y = 65.
    QTest::newRow("first run on a small screen: fitted into it")
        << Place() << screens << QRect(0, 65, 600, 760);
    // The preferred size fits here: x is (1920 - 1100) / 2 = 410 and y is (1040 - 790) / 2 + 30 =
    // 155.
    QTest::newRow("first run on a large screen: preferred size, centred")
        << Place() << QList<QRect> {QRect(0, 0, 1920, 1040)} << QRect(410, 155, 1100, 760);
    QTest::newRow("saved on the second screen: kept")
        << Place(QRect(700, 100, 1200, 800)) << screens << QRect(700, 100, 1200, 800);
    // The saved size of 500x500 is dropped with the place, so the result equals that of a first
    // run.
    QTest::newRow("saved off every screen: centred on the primary one")
        << Place(QRect(3000, 2000, 500, 500)) << screens << QRect(0, 65, 600, 760);
    // The frame takes 30 of the 860, which leaves 830 for the window, and its top goes to y = 30.
    QTest::newRow("saved too big for its screen: fitted into it")
        << Place(QRect(10, 50, 900, 1000)) << screens << QRect(0, 30, 600, 830);
    // The size stays and the place moves: the second screen ends at x = 2520 and y = 1040, so 2520
    // - 800 = 1720 and 1040 - 600 = 440.
    QTest::newRow("saved half over the edge: moved inside")
        << Place(QRect(1900, 600, 800, 600)) << screens << QRect(1720, 440, 800, 600);
}

void TestFrame::windowPlace()
{
    QFETCH(Place, saved);
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, placed);
    QCOMPARE(HullmarkApp::placeWindow(saved, areas, QMargins(0, 30, 0, 0)), placed);
}

void TestFrame::windowPlaceRemembered()
{
    // The place written at close is where the next window opens.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("window.ini")), QSettings::IniFormat);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Kept inside the screen's free area, since a place that reaches over its edge would be moved
    // on opening.
    const QRect saved(area.topLeft() + QPoint(40, 60), QSize(700, 500));
    {
        // The block ends the first window before the second fixture starts, so only the settings
        // carry the place over.
        UiFixture f;
        f.open(saved.size());
        f.app().rememberPlaceIn(&settings);
        // Set after rememberPlaceIn(), which places the window itself, as the second half of the
        // test relies on.
        f.app().setGeometry(saved);
        f.app().close();
    }
    QCOMPARE(settings.value(QStringLiteral("window/geometry")).toRect(), saved);
    UiFixture f;
    f.open();
    f.app().rememberPlaceIn(&settings);
    QCOMPARE(f.app().geometry(), saved);
}

QTEST_MAIN(TestFrame)
#include "test_frame.moc"
