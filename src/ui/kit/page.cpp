/*
 * Carries what pages share: the frame of app bar and body, leaving, shortcuts, focus and delayed
 * rebuilds. A leave request passes through requestLeave(), which may ask about unsaved edits, then
 * leave(), which pops the page off the navigator; a hosted page hands both to its host.
 * Notifications go through scheduleRebuild() to a queued runScheduledRebuild(), which calls the
 * subclass's rebuild() or, while the page is out of sight, leaves the work to showEvent().
 */
#include "ui/kit/page.h"

#include "state/future_coroutine.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/focus_order.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QMetaObject>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

Page::Page(HullmarkApp &app, QWidget *parent)
    // Made inside the navigator (or the frame that hosts it) from the start: with the
    // application's style sheet, every change of parent styles a widget's whole subtree again.
    : QWidget(parent != nullptr ? parent : &app.navigator())
    , m_app(app)
    , m_appBar(new AppBar(this))
    , m_layout(new QVBoxLayout(this))
{
    setRole(this, role::page);
    setAttribute(Qt::WA_StyledBackground, true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_appBar);
    // An empty body from the start, so that body() is not null before a subclass sets its own.
    setBody(new QWidget(this));
    connect(m_appBar, &AppBar::backRequested, this, &Page::requestLeave);
}

Page::~Page() = default;

AppState &Page::state() const
{
    return m_app.state();
}

Repository &Page::repository() const
{
    return m_app.repository();
}

void Page::setBody(QWidget *body)
{
    if (m_body != nullptr) {
        m_layout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    // setParent() puts the new body on top of its siblings, which is why the floating button is
    // raised again below.
    body->setParent(this);
    m_layout->addWidget(body, 1);
    body->show();
    if (m_fab)
        m_fab->raise();
}

void Page::setAppBarVisible(bool visible)
{
    m_appBar->setVisible(visible);
}

void Page::setFloatingButton(QPushButton *button)
{
    // The previous button is deleted here and now, so the new one must be a different object.
    delete m_fab;
    m_fab = button;
    if (button == nullptr)
        return;
    button->setParent(this);
    button->setCursor(Qt::PointingHandCursor);
    button->show();
    button->raise();
    placeFloatingButton();
}

bool Page::isShown() const
{
    if (m_host)
        return m_host->isShown();
    return m_app.navigator().contains(this);
}

void Page::setHost(Page *host)
{
    m_host = host;
}

void Page::leave(const QVariant &result)
{
    if (m_host) {
        m_host->leave(result);
        return;
    }
    m_app.navigator().pop(this, result);
}

void Page::setLeaveGuard(UnsavedEdits hasUnsavedEdits)
{
    m_unsavedEdits = std::move(hasUnsavedEdits);
}

bool Page::hasUnsavedEdits() const
{
    return m_unsavedEdits && m_unsavedEdits();
}

QFuture<bool> Page::confirmDiscard()
{
    const Confirmation question {QStringLiteral("Discard changes?"),
                                 QStringLiteral("The changes on this page have not been saved."),
                                 QStringLiteral("Keep editing"), QStringLiteral("Discard"), true};
    // No answer (nullopt) compares unequal to true, so it counts as keep editing.
    return askConfirmation(this, question).then([](std::optional<bool> answer) { return answer == true; });
}

QFuture<bool> Page::requestLeave()
{
    // The host's guard decides; a guard set on this page is not consulted here.
    if (m_host)
        co_return co_await m_host->requestLeave();
    if (!isShown() || m_asking)
        co_return false;
    if (hasUnsavedEdits()) {
        // One question at a time: a second Esc while it is open does nothing.
        m_asking = true;
        const bool discard = co_await confirmDiscard();
        m_asking = false;
        // The page may have been popped by other code while the question was open, so the stack is
        // checked again before leave().
        if (!discard || !isShown())
            co_return false;
    }
    leave();
    co_return true;
}

Page::BusyGuard::BusyGuard(Page &page, QWidget *button)
    : m_busy(page.m_busy)
    , m_button(button)
{
    // A count rather than a flag: with two guards alive it is 2, and the page stays busy until
    // both have ended.
    ++*m_busy;
    if (button != nullptr)
        button->setEnabled(false);
}

Page::BusyGuard::~BusyGuard()
{
    --*m_busy;
    if (m_button)
        m_button->setEnabled(true);
}

QShortcut *Page::addKeys(const QKeySequence &keys, std::function<void()> action)
{
    auto *shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { action(); });
    return shortcut;
}

QShortcut *Page::bindKeys(const QKeySequence &keys, QAbstractButton *button)
{
    const QString tip = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    button->setToolTip(withKeys(tip, keys));
    // The shortcut belongs to the page and may outlive the button, for instance after a rebuild,
    // hence the QPointer.
    const QPointer<QAbstractButton> target(button);
    return addKeys(keys, [target] {
        if (target && target->isVisible() && target->isEnabled())
            target->click();
    });
}

QString Page::withKeys(const QString &tip, const QKeySequence &keys)
{
    // The two-argument arg() fills both markers in one pass, so a tip that itself contains %2
    // stays as it is.
    return QStringLiteral("%1 (%2)").arg(tip, keys.toString(QKeySequence::NativeText));
}

void Page::setInitialFocus(QWidget *widget)
{
    m_initialFocus = widget;
}

void Page::takeFocus()
{
    // isVisibleTo() ignores whether the page itself is on screen yet, so the widget qualifies
    // before the first show.
    if (m_initialFocus && m_initialFocus->isVisibleTo(this))
        m_initialFocus->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void Page::showSnackBar(const QString &text) const
{
    m_app.showSnackBar(text);
}

void Page::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QMetaObject::invokeMethod(this, &Page::runScheduledRebuild, Qt::QueuedConnection);
}

void Page::runScheduledRebuild()
{
    // Cleared before rebuild(), so a notification that arrives during it schedules another run
    // instead of being lost.
    m_rebuildScheduled = false;
    // A page under another one (the home screen under an open inspection, whose every save
    // notifies) rebuilds once it is shown again, not on every notification.
    if (!isVisible()) {
        m_rebuildWhenShown = true;
        return;
    }
    m_rebuildWhenShown = false;
    rebuild();
    if (m_fab)
        m_fab->raise();
    orderFocusByLayout(this);
}

bool Page::focusNextPrevChild(bool next)
{
    orderFocusByLayout(this);
    return QWidget::focusNextPrevChild(next);
}

void Page::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focusOrdered) {
        m_focusOrdered = true;
        orderFocusByLayout(this);
    }
    if (m_rebuildWhenShown)
        scheduleRebuild();
    // A message shown before this page came up moves to this page's room, once it is laid out.
    SnackBar *snackBar = &app().snackBar();
    if (!snackBar->isHidden())
        QMetaObject::invokeMethod(snackBar, &SnackBar::place, Qt::QueuedConnection);
}

void Page::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButton();
}

void Page::placeFloatingButton()
{
    if (!m_fab)
        return;
    m_fab->adjustSize();
    const QSize size = m_fab->sizeHint();
    // For a page of 800 x 600 and a button of 150 x 48 this gives the position 634, 536.
    m_fab->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(),
                       size.height());
}
