/*
 * Builds the main window around a Navigator and a SnackBar, and turns signals of the shared
 * AppState into snack bar messages. Widgets inside the window find it by climbing their parents.
 * The window's place is read from the settings, fitted to the screens, and written back by the
 * close event that is let through. When a page has unsaved edits, closing takes two passes: the
 * first close event is refused while the page asks, and a yes sets a flag and closes again.
 */
#include "ui/kit/hullmark_app.h"

#include "state/app_state.h"
#include "state/future_coroutine.h"
#include "ui/kit/dialog_question_asker.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/screens/home/home_screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

void applyAppTheme()
{
    // One flag for the whole process: a second window leaves the style, palette and style sheet as
    // they are.
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    const AppTheme theme = buildAppTheme();
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // Set after the style, because changing the application style can reset the palette.
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}

HullmarkApp::HullmarkApp(Repository &repository, AppState &state, Platform &platform, const HomeFactory &home)
    : m_repository(repository)
    , m_state(state)
    , m_platform(platform)
{
    applyAppTheme();
    setWindowTitle(title);
    setMinimumSize(360, 480);
    resize(preferredSize);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Looked at once, while the window is built. The banner enters the layout before the
    // navigator, so it stays above every page.
    if (state.readOnly()) {
        auto *banner = new QLabel(readOnlyText(state.readOnlyReason()), central);
        banner->setObjectName(QStringLiteral("readOnlyBanner"));
        banner->setTextFormat(Qt::PlainText);
        banner->setWordWrap(true);
        layout->addWidget(banner);
    }
    m_navigator = new Navigator(central);
    layout->addWidget(m_navigator);
    // Not added to the layout, so it takes no room from the pages; made after the navigator, it
    // starts above it in the stacking order.
    m_snackBar = new SnackBar(central);
    setCentralWidget(central);
    // Changes that take the signatures away ask over this window.
    state.setQuestionAsker(std::make_unique<DialogQuestionAsker>(this));

    // Template editors store through savers that outlive them: a failed write is reported
    // here, whichever editor (if any) is still open.
    connect(&state, &AppState::templateSaveFailed, this, [this](const QString &error) {
        showSnackBar(QStringLiteral("Could not save the template: %1").arg(error));
    });
    connect(
        &state, &AppState::otherVersionKept, this, [this](const QString &fileName, const QString &keptAs) {
            // Both values go in with one arg call, so a file name that itself contains "%2" is not
            // filled in a second time.
            showSnackBar(QStringLiteral("%1 was also changed by another program: that version is kept as %2")
                             .arg(fileName, conflictsFolder + QLatin1Char('/') + keptAs));
        });
    connect(&state, &AppState::recordReloaded, this,
            [this] { showSnackBar(QStringLiteral("Updated from the data folder")); });
    connect(&state, &AppState::templateChangeRefused, this,
            [this](const QString &reason) { showSnackBar(QStringLiteral("Not changed: %1").arg(reason)); });

    // Comes last because the page receives this window and may already use its navigator or snack
    // bar while being built.
    m_navigator->push(home ? home(*this) : new HomeScreen(*this));
}

HullmarkApp::~HullmarkApp() = default;

QString HullmarkApp::readOnlyText(const QString &reason)
{
    // The sentence brings its own full stop, so one at the end of the reason is dropped: "Disk
    // full." reads "cannot be written: Disk full. You can read".
    return QStringLiteral(
               "The data folder cannot be written: %1. You can read and export; changes are not saved.")
        .arg(reason.endsWith(QLatin1Char('.')) ? reason.chopped(1) : reason);
}

HullmarkApp *HullmarkApp::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto *app = qobject_cast<HullmarkApp *>(const_cast<QWidget *>(w)))
            return app;
    }
    return nullptr;
}

void HullmarkApp::showSnackBar(const QString &text, const QString &actionText,
                               const std::function<void()> &action)
{
    m_snackBar->showMessage(text, actionText, action);
}

namespace {

const QString placeKey = QStringLiteral("window/geometry");
const QString maximizedKey = QStringLiteral("window/maximized");

} // namespace

QRect HullmarkApp::placeWindow(const std::optional<QRect> &saved, const QList<QRect> &availableAreas,
                               const QMargins &frame)
{
    if (availableAreas.isEmpty())
        return saved.value_or(QRect(QPoint(0, 0), preferredSize));
    QRect area = availableAreas.first();
    // Stays null unless a saved place is accepted, which is how the code below knows that it must
    // centre the window.
    QRect place;
    for (const QRect &screen : availableAreas) {
        if (saved && saved->isValid() && screen.contains(saved->center())) {
            area = screen;
            place = *saved;
            break;
        }
    }
    // The window with its frame inside the area.
    const QRect inner = area.marginsRemoved(frame);
    if (place.isNull()) {
        // With one 1920 x 1040 area at (0, 0) and a 30 pixel title bar, the inner area starts at y
        // 30 and is 1010 high; a 1100 x 760 window then lands at (410, 155).
        place = QRect(QPoint(0, 0), preferredSize.boundedTo(inner.size()));
        place.moveCenter(inner.center());
    }
    // The size is cut before anything moves, so that pulling in the right or bottom edge cannot
    // leave the left or top edge outside for good.
    place.setSize(place.size().boundedTo(inner.size()));
    if (place.right() > inner.right())
        place.moveRight(inner.right());
    if (place.bottom() > inner.bottom())
        place.moveBottom(inner.bottom());
    if (place.left() < inner.left())
        place.moveLeft(inner.left());
    if (place.top() < inner.top())
        place.moveTop(inner.top());
    return place;
}

void HullmarkApp::rememberPlaceIn(QSettings *settings)
{
    // The pointer is kept for the close event, so the settings must live at least until the window
    // has closed.
    m_placeSettings = settings;
    const QVariant stored = settings->value(placeKey);
    const std::optional<QRect> saved = stored.canConvert<QRect>() && stored.toRect().isValid()
        ? std::optional(stored.toRect())
        : std::nullopt;
    QList<QRect> areas;
    // The primary screen goes first because placeWindow falls back to the first area.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    // The frame is not known before the window is first shown: room for a title bar.
    const QMargins frame(0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    setGeometry(placeWindow(saved, areas, frame));
    // Added after the plain geometry is set, so the window has a place to return to when it is no
    // longer maximised.
    if (settings->value(maximizedKey).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void HullmarkApp::closeWithoutQuestions()
{
    m_closingWithoutQuestions = true;
    close();
}

void HullmarkApp::closeEvent(QCloseEvent *event)
{
    if (!m_closingWithoutQuestions && !m_closeConfirmed) {
        const QList<Page *> pages = m_navigator->pages();
        // The event needs its answer now, while the page's question is answered later, so the
        // close is refused at the first page found with edits.
        for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
            if ((*it)->hasUnsavedEdits()) {
                event->ignore();
                askBeforeClosing(*it);
                return;
            }
        }
    }
    if (m_placeSettings != nullptr) {
        // The geometry outside the maximised state, so a maximised window does not store the whole
        // screen as its ordinary size.
        m_placeSettings->setValue(placeKey, normalGeometry());
        m_placeSettings->setValue(maximizedKey, isMaximized());
    }
    QMainWindow::closeEvent(event);
}

QFuture<void> HullmarkApp::askBeforeClosing(Page *page)
{
    const bool discard = co_await page->confirmDiscard();
    if (!discard)
        co_return;
    // Must be set before close(), which runs closeEvent at once and would otherwise ask again.
    m_closeConfirmed = true;
    close();
}
