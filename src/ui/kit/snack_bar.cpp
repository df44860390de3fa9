/*
 * Shows one message at a time in a frame laid over its parent and finds a place for it.
 * showMessage() fills in the text and callbacks, calls place() and starts the timer, whose timeout
 * hides the frame. hideEvent() then clears the message and its state. Callbacks are moved out of
 * their members before they run, so none runs twice. place() lends height to a visible room, and
 * leaveRoom() takes it back.
 */
#include "ui/kit/snack_bar.h"

#include "ui/kit/page.h"
#include "ui/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {

const QString roomName = QStringLiteral("snackBarRoom");
// Between the message and what is around it.
constexpr int gap = 8;

} // namespace

SnackBar::SnackBar(QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(this))
    , m_action(new QPushButton(this))
{
    setObjectName(QStringLiteral("snackBar"));
    // A widget's own sheet takes precedence over the application's, so these colours hold against
    // its QPushButton rules.
    setStyleSheet(QStringLiteral("QFrame#snackBar { background: #2F3640; border-radius: 8px; }"
                                 "QLabel { color: white; background: transparent; }"
                                 "QPushButton { color: #A9C7F5; background: transparent; border: none;"
                                 " font-weight: 600; padding: 4px 8px; }"
                                 "QPushButton:hover { color: white; }"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    m_text->setTextFormat(Qt::PlainText); // messages quote file names and error texts
    m_text->setWordWrap(true);
    m_text->setFont(appFont(14));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text, 1);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setFont(appFont(14, 600));
    m_action->hide();
    layout->addWidget(m_action, 0, Qt::AlignVCenter);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // hide() leads to hideEvent(), which empties m_onAction and would run m_onDismissed. So
        // the action is taken out and the dismissal dropped first, and the action runs last, free
        // to show a new message.
        const std::function<void()> action = std::exchange(m_onAction, {});
        m_onDismissed = {};
        hide();
        if (action)
            action();
    });
    hide();
    m_timer.setSingleShot(true);
    m_timer.setInterval(durationMs);
    connect(&m_timer, &QTimer::timeout, this, &SnackBar::hide);
    parent->installEventFilter(this);
}

QWidget *SnackBar::newRoom(QWidget *parent)
{
    auto *room = new QWidget(parent);
    room->setObjectName(roomName);
    room->setFixedHeight(0);
    return room;
}

void SnackBar::showMessage(const QString &text, const QString &actionText,
                           const std::function<void()> &action, const std::function<void()> &onDismissed)
{
    // The message shown before goes without its action.
    if (const std::function<void()> dismissed = std::exchange(m_onDismissed, {}))
        dismissed();
    m_text->setText(text);
    m_onAction = action;
    m_onDismissed = onDismissed;
    m_action->setText(actionText);
    m_action->setAccessibleName(actionText);
    m_action->setVisible(!actionText.isEmpty() && action);
    // Placed after the text and button are set, since the height depends on them, and before
    // show(), so it does not appear at the old spot.
    place();
    show();
    raise();
    // Restarts a timer still running for the previous message, so the new one gets the full time.
    m_timer.start();
}

QString SnackBar::message() const
{
    return !isHidden() ? m_text->text() : QString();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    // The window resized, or the page of the room left sight (another page or tab came up).
    const bool moved = (watched == parent() && event->type() == QEvent::Resize)
        || (watched == m_room && event->type() == QEvent::Hide);
    if (moved && !isHidden())
        place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Only a hide of the message itself ends it, not one of the window.
    if (!isHidden())
        return;
    m_timer.stop();
    m_text->clear();
    m_onAction = {};
    leaveRoom();
    // Last, when all state is reset, so the callback may show another message.
    if (const std::function<void()> dismissed = std::exchange(m_onDismissed, {}))
        dismissed();
}

QWidget *SnackBar::roomInSight() const
{
    // A room of no height still counts as visible, so an unused room is found too.
    for (QWidget *room : parentWidget()->findChildren<QWidget *>(roomName)) {
        if (room->isVisible())
            return room;
    }
    return nullptr;
}

void SnackBar::leaveRoom()
{
    if (!m_room)
        return;
    m_room->removeEventFilter(this);
    m_room->setFixedHeight(0);
    m_room = nullptr;
}

void SnackBar::place()
{
    QWidget *host = parentWidget();
    QWidget *room = roomInSight();
    if (room != m_room) {
        leaveRoom();
        m_room = room;
        if (room != nullptr)
            room->installEventFilter(this);
    }
    // Across the room, or the window, at most as wide as the content.
    const QRect area = room != nullptr ? QRect(room->mapTo(host, QPoint(0, 0)), room->size()) : host->rect();
    // With a gap of 8 an area 400 wide gives 376, leaving 12 pixels on either side, unless the
    // content width caps it lower.
    const int width = std::min(area.width() - 3 * gap, maxContentWidth - 3 * gap);
    const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    const int left = area.left() + (area.width() - width) / 2;
    // QRect::bottom() is top + height - 1, so 1 is added to get the edge itself.
    int bottom = area.bottom() + 1 - gap;
    if (room != nullptr) {
        // The room grows upwards: its foot stands on the bottom bar.
        room->setFixedHeight(height + 2 * gap);
    } else {
        bottom = host->height() - 12;
        // Above a floating button it would cover.
        for (const Page *page : host->findChildren<Page *>()) {
            const QPushButton *fab = page->floatingButton();
            if (fab == nullptr || !fab->isVisible())
                continue;
            const QRect button(fab->mapTo(host, QPoint(0, 0)), fab->size());
            // Only a button that overlaps the message sideways pushes it up: with the button's top
            // at 730 the message's foot moves to 722.
            if (button.left() < left + width && button.right() >= left)
                bottom = std::min(bottom, button.top() - gap);
        }
    }
    setGeometry(left, bottom - height, width, height);
}
