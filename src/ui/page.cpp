/*
 * Lays out a page as an app bar over a replaceable body, with an optional button that floats above
 * the body outside the layout. State, navigation and messages are reached through the application
 * object. Rebuild requests pass through two flags: one merges requests until the queued call runs,
 * the other remembers a request that met a hidden page until showEvent asks again.
 */
#include "ui/page.h"

#include "ui/app_bar.h"
#include "ui/hullmark_app.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

Page::Page(HullmarkApp &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_appBar(new AppBar(this))
    , m_layout(new QVBoxLayout(this))
{
    setRole(this, role::page);
    setAttribute(Qt::WA_StyledBackground, true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_appBar);
    setBody(new QWidget(this));
    connect(m_appBar, &AppBar::backRequested, this, [this] { leave(); });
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
    // The new body must not be the current one, which is handed to deleteLater here.
    if (m_body != nullptr) {
        m_layout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    body->setParent(this);
    m_layout->addWidget(body, 1);
    body->show();
    // A newly parented body lies on top of its siblings, so the button has to be raised over it
    // again.
    if (m_fab)
        m_fab->raise();
}

void Page::setAppBarVisible(bool visible)
{
    m_appBar->setVisible(visible);
}

void Page::setFloatingButton(QPushButton *button)
{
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
    return m_app.navigator().contains(this);
}

void Page::leave(const QVariant &result)
{
    m_app.navigator().pop(this, result);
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
    // Cleared before rebuild() runs, so a change made during the rebuild can schedule another one.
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
}

void Page::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_rebuildWhenShown)
        scheduleRebuild();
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
    // On a 400 by 600 page, a 120 by 48 button gets its top left corner at x 264, y 536.
    m_fab->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(),
                       size.height());
}
