/*
 * Hosts the tab pages of one inspection in a stack and keeps a side rail and a bottom bar in step
 * with it. The pages share one controller, whose signals drive the shell: changes rebuild the
 * banner and the counts, save results set a mark on every tab, and undo offers go to the snack
 * bar. A tab's position in m_tabs is also its index in the stack and in both bars, so tabs must be
 * added in the same order everywhere. The shortcuts and the controller belong to longer-lived
 * objects, and the destructor has to let go of them.
 */
#include "ui/screens/inspection/inspection_shell.h"

#include "core/dates.h"
#include "core/inspection.h"
#include "state/app_state.h"
#include "state/future_coroutine.h"
#include "state/inspection_controller.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/screens/export/export_screen.h"
#include "ui/screens/inspection/sections_screen.h"
#include "ui/screens/inspection/topic_search_screen.h"
#include "ui/screens/records/findings_list_screen.h"
#include "ui/screens/records/jobs_list_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

InspectionShell::InspectionShell(HullmarkApp &app, std::shared_ptr<Inspection> inspection, QWidget *parent,
                                 InspectionController::Access access)
    : Page(app, parent)
    // The controller belongs to the application's state, not to this page, so that work it
    // started (a photo being stored) ends whole after the page is gone.
    , m_controller(new InspectionController(app.state(), std::move(inspection), app.repository(),
                                            &app.state(), access))
    , m_stack(new QStackedWidget)
    , m_rail(new NavigationBar(NavigationBar::Kind::rail))
    , m_bottom(new NavigationBar(NavigationBar::Kind::bottom))
    // On the navigator, which is always shown: the pages pushed above the shell hide it.
    , m_searchKeys(new QShortcut(searchKeys(), &app.navigator()))
    , m_exportKeys(new QShortcut(exportKeys(), &app.navigator()))
{
    connect(m_searchKeys, &QShortcut::activated, this, &InspectionShell::openSearch);
    connect(m_exportKeys, &QShortcut::activated, this, &InspectionShell::showExport);
    // The tab pages bring their own app bars, so the shell's would be a second one above them.
    setAppBarVisible(false);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBanner());
    column->addWidget(m_stack, 1);
    column->addWidget(SnackBar::newRoom(body));
    column->addWidget(m_bottom);
    row->addLayout(column, 1);
    setBody(body);

    // Each tab page is made in the stack that shows it.
    addTab(Tab::sections, new SectionsScreen(app, m_controller, m_stack));
    if (!m_controller->readOnly())
        addTab(Tab::findings, new FindingsListScreen(app, m_controller, m_stack));
    if (m_controller->jobsEnabled() && !m_controller->readOnly())
        addTab(Tab::jobs, new JobsListScreen(app, m_controller, m_stack));
    // The export tab's index depends on the tabs before it: 3 with findings and jobs, 2 without
    // jobs, 1 for a read-only inspection. Code that needs it looks it up through tabs().
    addTab(Tab::exporting, new ExportScreen(app, m_controller, m_stack));

    connect(m_rail, &NavigationBar::selected, this, &InspectionShell::selectIndex);
    connect(m_bottom, &NavigationBar::selected, this, &InspectionShell::selectIndex);
    // The mark is set even while the shell is not shown, so that it is there on return; the
    // message appears only while it is shown.
    connect(m_controller, &InspectionController::saveFailed, this, [this](const QString &error) {
        setSaveMark(QStringLiteral("Not saved"));
        if (isShown())
            showSnackBar(QStringLiteral("Could not save the inspection: %1").arg(error));
    });
    connect(m_controller, &InspectionController::saved, this, [this] { setSaveMark(QString()); });
    connect(m_controller, &InspectionController::undoOffered, this, &InspectionShell::offerUndo);
    rebuildOn(m_controller, &InspectionController::changed);
    // The bars need their destinations before an index can be selected in them, so this comes
    // before selectIndex().
    rebuild();
    selectIndex(0);
    placeNavigation();
}

InspectionShell::~InspectionShell()
{
    // Being children of the navigator, the shortcuts would otherwise stay active after the shell.
    // If the navigator went first, the pointers are null and the deletes do nothing.
    delete m_searchKeys;
    delete m_exportKeys;
    // Released and not deleted, because work still running needs the controller.
    m_controller->release();
}

QWidget *InspectionShell::buildBanner()
{
    m_banner = new QFrame;
    m_banner->setObjectName(QStringLiteral("completedBanner"));
    m_banner->setStyleSheet(QStringLiteral("QFrame#completedBanner { background: #E6F4EC;"
                                           " border-bottom: 1px solid #BFE2CD; }"));
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(16, 6, 12, 6);
    row->setSpacing(10);
    row->addWidget(iconLabel(Icon::lock, 18, palette::answeredGreen, m_banner), 0, Qt::AlignVCenter);
    m_bannerText = plainLabel(QString(), 13.5, 600, palette::bodyText, m_banner);
    m_bannerText->setWordWrap(true);
    row->addWidget(m_bannerText, 1);
    auto *reopen = new QPushButton(makeIcon(Icon::lockOpen, palette::brandNavy),
                                   QStringLiteral("Reopen as draft"), m_banner);
    setRole(reopen, role::text);
    reopen->setObjectName(QStringLiteral("reopenAsDraft"));
    reopen->setIconSize(QSize(18, 18));
    reopen->setCursor(Qt::PointingHandCursor);
    // The button does not touch the banner; rebuild() hides it when the inspection is no longer
    // completed.
    connect(reopen, &QPushButton::clicked, this, [this] { m_controller->setCompleted(false); });
    row->addWidget(reopen, 0, Qt::AlignVCenter);
    m_banner->hide();
    return m_banner;
}

QString InspectionShell::completedText(const Inspection &inspection)
{
    // An inspection completed before the time was kept says no date.
    return inspection.completedAt ? QStringLiteral("Completed on %1").arg(formatDate(inspection.completedAt))
                                  : QStringLiteral("Completed");
}

void InspectionShell::offerUndo(int offer, InspectionController::UndoKind kind)
{
    if (!isShown())
        return;
    QString text;
    switch (kind) {
    case InspectionController::UndoKind::answerCleared:
        text = QStringLiteral("Answer cleared");
        break;
    case InspectionController::UndoKind::topicSkipped:
        text = QStringLiteral("Topic skipped");
        break;
    case InspectionController::UndoKind::photoRemoved:
        text = QStringLiteral("Photo deleted");
        break;
    }
    // The controller lives on after the shell until its work has ended; the offer ends with it.
    const QPointer<InspectionController> controller(m_controller);
    // The keyboard goes back to where the change was made (or the nearest part of it still
    // shown, such as its card), not on from the snack bar's button.
    const QPointer<QWidget> focus(QApplication::focusWidget());
    // The snack bar is the application's and can outlast this page, so the callbacks capture
    // guarded pointers and the offer's number, never the shell itself.
    app().snackBar().showMessage(
        text, undoText,
        [controller, offer, focus] {
            if (controller)
                controller->undo(offer);
            QWidget *target = focus;
            // Climbs from the old focus widget to the first ancestor that is visible and accepts
            // focus. If that widget has been destroyed, the pointer is null, there is no parent to
            // climb to and the focus stays where it is.
            while (target != nullptr && !(target->isVisible() && target->focusPolicy() != Qt::NoFocus))
                target = target->parentWidget();
            // Having reached the window means that no nearer part could take the focus, so it is
            // not moved.
            if (target != nullptr && !target->isWindow())
                target->setFocus(Qt::OtherFocusReason);
        },
        [controller, offer] {
            if (controller)
                controller->endUndo(offer);
        });
}

void InspectionShell::addTab(Tab tab, Page *page)
{
    page->setHost(this);
    page->appBar()->setBackVisible(true);
    // Adding to the stack and to m_tabs together keeps their indexes equal, which selectIndex()
    // relies on.
    m_stack->addWidget(page);
    m_tabs.append({tab, page});
}

QList<InspectionShell::Tab> InspectionShell::tabs() const
{
    QList<Tab> out;
    for (const TabEntry &entry : m_tabs)
        out.append(entry.tab);
    return out;
}

Page *InspectionShell::tabPage(Tab tab) const
{
    for (const TabEntry &entry : m_tabs) {
        if (entry.tab == tab)
            return entry.page;
    }
    return nullptr;
}

void InspectionShell::selectIndex(int index)
{
    // Needs at least one tab, since an empty list would give an upper bound of -1, below the lower
    // one. An index out of range goes to the nearest end: with three tabs, 7 becomes 2 and -1
    // becomes 0.
    m_current = std::clamp(index, 0, int(m_tabs.size()) - 1);
    m_stack->setCurrentIndex(m_current);
    // Both bars are set, the hidden one too, so that crossing the wide-window width shows the same
    // tab selected.
    m_rail->setCurrentIndex(m_current);
    m_bottom->setCurrentIndex(m_current);
}

void InspectionShell::openSearch()
{
    if (!isShown())
        return;
    // A search already on top is reused with its text selected, ready to be typed over, instead of
    // a second one being pushed.
    if (auto *search = qobject_cast<TopicSearchScreen *>(app().navigator().top())) {
        search->searchField()->setFocus(Qt::ShortcutFocusReason);
        search->searchField()->selectAll();
        return;
    }
    app().navigator().push(new TopicSearchScreen(app(), m_controller));
}

QFuture<void> InspectionShell::showExport()
{
    // The shell can be destroyed while the coroutine waits for a page to leave, so everything
    // after the wait goes through this guarded pointer and not through this.
    const QPointer<InspectionShell> self(this);
    while (self && self->isShown() && self->app().navigator().top() != self) {
        Page *above = self->app().navigator().top();
        // Pages are asked one at a time from the top down. One refusal ends the whole request: the
        // pages already left stay closed, and the tab does not change. The loop relies on a page
        // that agreed being off the top once the wait ends.
        const bool left = co_await above->requestLeave();
        if (!left)
            co_return;
    }
    if (!self || !self->isShown())
        co_return;
    self->selectIndex(int(self->tabs().indexOf(Tab::exporting)));
    if (Page *page = self->tabPage(Tab::exporting))
        page->takeFocus();
}

void InspectionShell::rebuild()
{
    const Inspection &inspection = m_controller->inspection();
    // A copy says what it is in its title; only a completed inspection can be reopened.
    const bool completed = inspection.completed && !m_controller->readOnly();
    // A read-only inspection never gets the banner, even when completed, as its button would offer
    // a change.
    m_banner->setVisible(completed);
    if (completed)
        m_bannerText->setText(completedText(inspection));
    QList<NavDestination> destinations;
    // Follows m_tabs so that each destination's position equals its page's index in the stack. The
    // last number is the count for the tab, 0 where there is nothing to count.
    for (const TabEntry &entry : m_tabs) {
        switch (entry.tab) {
        case Tab::sections:
            destinations.append({Icon::list, QStringLiteral("Sections"), 0});
            break;
        case Tab::findings:
            destinations.append({Icon::warning, QStringLiteral("Findings"), int(inspection.findings.size())});
            break;
        case Tab::jobs:
            destinations.append({Icon::build, QStringLiteral("Jobs"), int(inspection.jobs.size())});
            break;
        case Tab::exporting:
            destinations.append({Icon::description, QStringLiteral("Export"), 0});
            break;
        }
    }
    m_rail->setDestinations(destinations);
    m_bottom->setDestinations(destinations);
    // Done after setDestinations(), since the tooltip goes on the buttons the bars hold for the
    // new destinations.
    const int exportIndex = int(tabs().indexOf(Tab::exporting));
    for (NavigationBar *bar : {m_rail, m_bottom}) {
        if (QAbstractButton *button = bar->button(exportIndex))
            button->setToolTip(withKeys(QStringLiteral("Export"), exportKeys()));
    }
}

void InspectionShell::setSaveMark(const QString &mark)
{
    // Set on every tab page, so the mark remains visible whichever tab is selected.
    for (const TabEntry &entry : m_tabs)
        entry.page->appBar()->setMark(mark);
}

void InspectionShell::placeNavigation()
{
    // Exactly one of the two bars is visible at a time.
    const bool wide = isWideScreen(this);
    m_rail->setVisible(wide);
    m_bottom->setVisible(!wide);
}

void InspectionShell::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeNavigation();
}

void InspectionShell::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // The constructor placed the bars before the page was shown, so the width is judged again
    // here.
    placeNavigation();
}
