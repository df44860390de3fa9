/*
 * Keeps a row or column of checkable buttons in step with a list of destinations and paints them
 * by hand. setDestinations adds or deletes buttons at the end, hands each its destination and then
 * settles the current index. A click goes through setCurrentIndex before the selected signal is
 * emitted, so a listener already reads the new index. The checked state of the buttons follows
 * that index, and their paintEvent takes its colours from the checked state.
 */
#include "ui/controls/navigation_bar.h"

#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace {

// A destination: the icon above the label, the badge at the icon's top right, the indicator
// behind the icon when selected.
class DestinationButton : public QAbstractButton
{
public:
    DestinationButton(NavigationBar::Kind kind, QWidget *parent)
        : QAbstractButton(parent)
        , m_kind(kind)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Hover makes Qt repaint the button when the mouse enters or leaves, which the shade drawn
        // for underMouse depends on.
        setAttribute(Qt::WA_Hover);
        if (kind == NavigationBar::Kind::rail)
            setFixedSize(88, 72);
        else
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setDestination(const NavDestination &destination)
    {
        m_destination = destination;
        setText(destination.label);
        setAccessibleName(destination.label);
        // The badge is only painted, so a screen reader gets the count from here, in full even
        // where the badge shows 99+.
        setAccessibleDescription(destination.badge > 0 ? QString::number(destination.badge) : QString());
        update();
    }

    QSize sizeHint() const override { return QSize(88, m_kind == NavigationBar::Kind::rail ? 72 : 64); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QColor colour = selected ? palette::brandNavy : palette::secondaryText;
        const int top = m_kind == NavigationBar::Kind::rail ? 10 : 8;
        // In the rail, 88 wide, the indicator spans x 16 to 72 and y 10 to 40, which puts the icon
        // at (33, 14) and the label at y 44. Moving this rectangle moves the icon, the badge and
        // the label with it.
        const QRectF indicator(width() / 2.0 - 28, top, 56, 30);
        if (selected || underMouse() || hasFocus()) {
            QColor shade = palette::brandNavy;
            shade.setAlphaF(selected ? 0.10 : 0.05);
            painter.setPen(Qt::NoPen);
            painter.setBrush(shade);
            painter.drawRoundedRect(indicator, 15, 15);
        }
        if (hasFocus()) {
            painter.setPen(QPen(palette::accentBlue, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(indicator.adjusted(-2, -2, 2, 2), 17, 17);
        }
        const int iconSize = 22;
        const QPointF iconAt(width() / 2.0 - iconSize / 2.0, indicator.center().y() - iconSize / 2.0);
        painter.drawPixmap(iconAt, iconPixmap(m_destination.icon, iconSize, colour, devicePixelRatioF()));
        if (m_destination.badge > 0) {
            const QString count
                = m_destination.badge > 99 ? QStringLiteral("99+") : QString::number(m_destination.badge);
            QFont font = appFont(10, 700);
            painter.setFont(font);
            const int textWidth = painter.fontMetrics().horizontalAdvance(count);
            // The badge starts 6 inside the icon's right edge and 5 above its top. It is at least
            // as wide as it is high, so a short count sits in a circle, and it grows with longer
            // ones: a text 20 wide gives 28.
            const QRectF badge(iconAt.x() + iconSize - 6, iconAt.y() - 5, std::max(16, textWidth + 8), 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette::requiredRed);
            painter.drawRoundedRect(badge, 8, 8);
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, count);
        }
        painter.setFont(appFont(11, 600));
        painter.setPen(colour);
        const QRectF label(0, indicator.bottom() + 4, width(), 16);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                         painter.fontMetrics().elidedText(m_destination.label, Qt::ElideRight, width() - 4));
    }

private:
    NavigationBar::Kind m_kind;
    NavDestination m_destination {Icon::list, {}, 0};
};

} // namespace

NavigationBar::NavigationBar(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(kind == Kind::rail ? QStringLiteral("navigationRail") : QStringLiteral("bottomNavigation"));
    setAttribute(Qt::WA_StyledBackground, true);
    if (kind == Kind::rail) {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 12, 0, 12);
        setFixedWidth(88);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(4, 0, 4, 0);
        setFixedHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_layout->setSpacing(4);
    m_layout->addStretch(1);
}

void NavigationBar::setDestinations(const QList<NavDestination> &destinations)
{
    if (destinations == m_destinations)
        return;
    // Surplus buttons go from the end, so the index each remaining button captured when it was
    // made still matches its place.
    while (m_buttons.size() > destinations.size())
        delete m_buttons.takeLast();
    while (m_buttons.size() < destinations.size()) {
        auto *button = new DestinationButton(m_kind, this);
        const int index = int(m_buttons.size());
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            // The click has already toggled the checkable button, so a click on the current one
            // would leave it unchecked; setting the index checks it again. The signal goes out for
            // that click too.
            setCurrentIndex(index);
            Q_EMIT selected(index);
        });
        // The count of buttons is also the position just before the stretch, which therefore stays
        // last and keeps the rail's buttons at the top.
        m_layout->insertWidget(int(m_buttons.size()), button, m_kind == Kind::bottom ? 1 : 0);
        m_buttons.append(button);
    }
    m_destinations = destinations;
    for (int i = 0; i < m_buttons.size(); ++i)
        static_cast<DestinationButton *>(m_buttons[i])->setDestination(destinations[i]);
    // With index 4 and 3 buttons left the index becomes 2, with none left it becomes 0. No signal
    // tells the owner of this change.
    setCurrentIndex(std::clamp(m_current, 0, std::max(0, int(m_buttons.size()) - 1)));
}

void NavigationBar::setCurrentIndex(int index)
{
    m_current = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
}

QAbstractButton *NavigationBar::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(palette::cardBorder);
    if (m_kind == Kind::rail)
        painter.drawLine(width() - 1, 0, width() - 1, height());
    else
        painter.drawLine(0, 0, width(), 0);
}
