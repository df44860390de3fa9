/*
 * Builds the home page: a title block in the app bar, a tab bar and a stack that shows one of
 * three tabs. Clicks on the bar, swipes over the lists and dropped inspection files lead to
 * setCurrentTab, which keeps the bar, the stack and m_tab on the same index. One event filter
 * serves both the title's long press and the swipes, telling them apart by the watched object. The
 * read-only state gates the new-inspection button, the admin entry and the drops, and the app
 * bar's actions are built anew when the admin settings change.
 */
#include "ui/screens/home/home_screen.h"

#include "app_version.h"
#include "state/admin_settings.h"
#include "state/app_state.h"
#include "state/future_coroutine.h"
#include "ui/controls/popup_menu.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/admin/admin_screen.h"
#include "ui/screens/home/data_folder_notice.h"
#include "ui/screens/home/findings_tab.h"
#include "ui/screens/home/inspection_file_flow.h"
#include "ui/screens/home/inspections_tab.h"
#include "ui/screens/home/pin_dialog.h"
#include "ui/screens/home/templates_tab.h"
#include "ui/screens/inspection/start_inspection_screen.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// Goes by the file's name alone and ignores case, so "Hull.JSON" passes and "hull.json.bak" does
// not. The contents are not looked at here.
bool isTemplateFileUrl(const QUrl &url)
{
    return url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
}

bool isInspectionFileUrl(const QUrl &url)
{
    // The dot is put before the extension, so a name that merely ends in the same letters does not
    // match.
    return url.isLocalFile()
        && url.toLocalFile().endsWith(QLatin1Char('.') + inspectionFileExtension, Qt::CaseInsensitive);
}

} // namespace

HomeScreen::HomeScreen(HullmarkApp &app, QWidget *parent)
    : Page(app, parent)
    , m_tabBar(new QTabBar)
    , m_stack(new QStackedWidget)
    , m_inspections(new InspectionsTab(app, m_stack))
    , m_templates(new TemplatesTab(app, m_stack))
    , m_findings(new FindingsTab(app, m_stack))
{
    setAcceptDrops(true);
    appBar()->setTitleWidget(buildTitleBlock());

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order of these tabs, the order of the stack's pages below and the values of the Tab enum
    // must agree, since one index drives all three.
    m_tabBar->addTab(QStringLiteral("INSPECTIONS"));
    m_tabBar->addTab(QStringLiteral("TEMPLATES"));
    m_tabBar->addTab(QStringLiteral("FINDINGS"));
    m_tabBar->setExpanding(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setCursor(Qt::PointingHandCursor);
    m_tabBar->setAttribute(Qt::WA_StyledBackground, true);
    m_tabBar->setStyleSheet(QStringLiteral("QTabBar { background: %1; }").arg(palette::brandNavy.name()));
    layout->addWidget(m_tabBar);
    layout->addWidget(new DataFolderNotice(app));
    for (Page *tab : std::initializer_list<Page *> {m_inspections, m_templates, m_findings}) {
        tab->setHost(this);
        m_stack->addWidget(tab);
    }
    layout->addWidget(m_stack, 1);
    setBody(body);
    // Connected once the tabs exist: adding the first tab already emits currentChanged, and by now
    // the bar and m_tab both stand at 0.
    connect(m_tabBar, &QTabBar::currentChanged, this, &HomeScreen::setCurrentTab);

    // A horizontal swipe over a list switches the tab.
    QList<QAbstractScrollArea *> lists = m_inspections->scrollAreas();
    lists.append(m_templates->scrollArea());
    lists.append(m_findings->scrollAreas());
    // A scroll area's mouse events arrive at its viewport, so the filter goes there and not on the
    // list itself.
    for (QAbstractScrollArea *list : std::as_const(lists))
        list->viewport()->installEventFilter(this);

    auto *start = new QPushButton(makeIcon(Icon::add, Qt::white), QStringLiteral("New Inspection"));
    setRole(start, role::fab);
    start->setObjectName(QStringLiteral("newInspection"));
    start->setIconSize(QSize(20, 20));
    connect(start, &QPushButton::clicked, this, [this] {
        if (isShown())
            this->app().navigator().push(new StartInspectionScreen(this->app(), nullptr));
    });
    // A data folder that takes no writes starts nothing new.
    if (!state().readOnly())
        setFloatingButton(start);
    else
        delete start;

    // Single shot, so one press fires at most once. Held for 600 ms it fires; let go after 500 ms,
    // eventFilter stops it first.
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(longPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Both settings are read when the timer fires, so a change needs no new connection. With
        // the admin button visible, a long press does nothing.
        if (state().admin().hideButton() && !state().readOnly())
            openAdmin();
    });
    rebuildOn(&state().admin(), &AdminSettings::adminChanged);
    // The connection above only covers later changes; this call fills the app bar the first time.
    rebuild();
}

void HomeScreen::setCurrentTab(int index)
{
    // An index outside 0 to 2 falls back to the inspections tab, so -1 or 3 gives 0.
    m_tab = index >= 0 && index < tabCount ? Tab(index) : inspectionsTab;
    // Moving the bar emits currentChanged, which calls this method again with the same index.
    // m_tab is set before that, so the inner call finds the bar in place and the recursion ends.
    if (m_tabBar->currentIndex() != m_tab)
        m_tabBar->setCurrentIndex(m_tab);
    m_stack->setCurrentIndex(m_tab);
}

void HomeScreen::rebuild()
{
    // Without clearing first, each change of the admin settings would add another set of buttons.
    appBar()->clearActions();
    QToolButton *more = appBar()->addAction(Icon::moreVert, QStringLiteral("More"));
    more->setObjectName(QStringLiteral("homeMenu"));
    // The menu is put together at each click, so the read-only and busy states are those of that
    // moment, not of the last rebuild.
    connect(more, &QToolButton::clicked, this, [this, more] {
        popupMenu(this, more,
                  {{QStringLiteral("Open an inspection file..."), QStringLiteral("openInspectionFile"),
                    [this] { openInspectionFile(this); }, !state().readOnly() && !isBusy()}});
    });
    // With the button hidden, the long press on the title remains as the way in; a read-only data
    // folder closes both.
    if (state().admin().hideButton() || state().readOnly())
        return;
    QToolButton *admin = appBar()->addAction(state().admin().locked() ? Icon::lock : Icon::settings,
                                             QStringLiteral("Admin area"));
    connect(admin, &QToolButton::clicked, this, &HomeScreen::openAdmin);
}

QWidget *HomeScreen::buildTitleBlock()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("homeTitle"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
    QLabel *title = textLabel(appversion::name, 17, 600, Qt::white, block);
    title->setAlignment(Qt::AlignCenter);
    QLabel *rev = textLabel(QStringLiteral("Rev. ") + appversion::revision, 11, 300,
                            QColor(255, 255, 255, 190), block);
    rev->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 190); background: transparent;"));
    rev->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(rev);
    layout->addStretch(1);
    // The block and its two labels are each watched, because a press on a label is delivered to
    // the label first.
    block->installEventFilter(this);
    title->installEventFilter(this);
    rev->installEventFilter(this);
    return block;
}

// A coroutine of the page: a step after an await is dropped with the page.
QFuture<void> HomeScreen::openAdmin()
{
    // Reached from the button and from the long press alike, so the PIN is asked on both ways. An
    // unlocked admin area opens at once.
    if (state().admin().locked()) {
        const bool right = co_await PinDialog::askPin(this, state().admin());
        if (!right)
            co_return;
    }
    // Checked after the wait for the PIN, during which the page may have stopped being the one
    // shown.
    if (isShown())
        app().navigator().push(new AdminScreen(app()));
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    const QWidget *titleBlock = appBar()->titleWidget();
    // The labels count as the title through their parent. The null test keeps a parentless object
    // from matching a missing title block.
    const bool onTitle = watched == titleBlock || (titleBlock != nullptr && watched->parent() == titleBlock);
    if (onTitle) {
        // A long press on the title opens the admin area when its button is hidden.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                m_longPress.start();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
        case QEvent::Hide:
            // Letting go, leaving the widget or its hiding before the time is up cancels the
            // press.
            m_longPress.stop();
            break;
        default:
            break;
        }
        // The event is only observed; the title's widgets still receive it.
        return false;
    }
    // Only the lists' viewports are watched besides the title.
    const bool mouseButton
        = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (mouseButton) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_swipeStart = mouse->position().toPoint();
            // Marks that a left press began on a list, so a release without one is not measured
            // against an old start point.
            m_swiping = true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_swiping) {
            m_swiping = false;
            // Needs more than 80 pixels sideways and more than twice the vertical movement. A move
            // of (-120, 40) passes, as 120 > 80; (-120, 70) does not, as 120 < 140, and counts as
            // scrolling. The clamp stops at the ends: a left swipe on tab 2 asks for 3 and stays
            // at 2.
            const QPoint moved = mouse->position().toPoint() - m_swipeStart;
            // A swipe to the left shows the next tab, one to the right the one before.
            if (std::abs(moved.x()) > 80 && std::abs(moved.x()) > 2 * std::abs(moved.y()))
                setCurrentTab(std::clamp(m_tab + (moved.x() < 0 ? 1 : -1), 0, tabCount - 1));
        }
    }
    // A swipe is not swallowed here; the base class decides whether the list sees the event.
    return Page::eventFilter(watched, event);
}

void HomeScreen::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers a drop only after the drag was accepted, so what is refused here never reaches
    // dropEvent. Several files at once are refused.
    const QList<QUrl> urls = event->mimeData()->urls();
    // An inspection file is taken on either tab.
    if (!state().readOnly() && urls.size() == 1 && isInspectionFileUrl(urls.first())) {
        event->acceptProposedAction();
        return;
    }
    if (m_tab == templatesTab && !state().readOnly() && urls.size() == 1 && isTemplateFileUrl(urls.first()))
        event->acceptProposedAction();
}

void HomeScreen::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The same tests as on entry, made again against the state at the time of the drop.
    if (!state().readOnly() && urls.size() == 1 && isInspectionFileUrl(urls.first())) {
        event->acceptProposedAction();
        // Switches first, so the inspections are in view while the file is read and any question
        // about it is asked.
        setCurrentTab(inspectionsTab);
        openInspectionFile(this, urls.first().toLocalFile());
        return;
    }
    if (m_tab != templatesTab || state().readOnly() || urls.size() != 1 || !isTemplateFileUrl(urls.first()))
        return;
    event->acceptProposedAction();
    m_templates->importTemplateFile(urls.first().toLocalFile());
}
