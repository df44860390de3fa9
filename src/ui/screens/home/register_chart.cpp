/*
 * Draws a small horizontal bar chart and lets the user pick a bar by mouse or keyboard. Painting
 * and hit testing both take their rows from barRow, so the bar under the pointer is the one that
 * reacts. Mouse and keys end in pick, which emits categoryPicked but leaves m_chosen alone: the
 * highlight moves only when setBars is called with the new choice.
 */
#include "ui/screens/home/register_chart.h"

#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int rowHeight = 22;
constexpr int padding = 8;
constexpr int labelWidth = 150;
constexpr int countWidth = 44;
constexpr int barHeight = 12;

QFont chartFont(int weight = 400)
{
    return appFont(12, weight);
}

} // namespace

RegisterChart::RegisterChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("registerChart"));
    // Without tracking, Qt sends move events only while a button is held, and the hover shade
    // would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Open findings by category"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RegisterChart::setBars(const QList<std::pair<QString, int>> &bars, const QString &chosen)
{
    const QList<std::pair<QString, int>> shown = bars.mid(0, maxBars);
    if (shown == m_bars && chosen == m_chosen)
        return;
    const bool resized = shown.size() != m_bars.size();
    m_bars = shown;
    m_chosen = chosen;
    // Keeps the keyboard's bar inside the new list: index 5 becomes 2 when three bars remain. The
    // inner max keeps the upper bound at 0 for an empty list, as clamp needs bounds in order.
    m_current = std::clamp(m_current, 0, std::max(0, int(m_bars.size()) - 1));
    // The row under the pointer may now be another category, so the shade waits for the next mouse
    // move.
    m_hover = -1;
    QStringList described;
    for (const auto &[category, count] : std::as_const(m_bars))
        described.append(QStringLiteral("%1: %2").arg(category).arg(count));
    setAccessibleDescription(described.join(QStringLiteral(", ")));
    // The size hint depends on the number of bars, so the layout must ask again; changed counts
    // need only a repaint.
    if (resized)
        updateGeometry();
    update();
}

QSize RegisterChart::sizeHint() const
{
    // An empty chart keeps the height of one row: 2 * 8 + 22 = 38 pixels, against 82 for three
    // bars.
    return {labelWidth + countWidth + 120, 2 * padding + std::max<int>(1, int(m_bars.size())) * rowHeight};
}

QRect RegisterChart::barRow(int index) const
{
    return {0, padding + index * rowHeight, width(), rowHeight};
}

int RegisterChart::barAt(const QPoint &point) const
{
    for (int i = 0; i < m_bars.size(); ++i) {
        if (barRow(i).contains(point))
            return i;
    }
    return -1;
}

void RegisterChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Starts at 1 so that the division below is defined even when every count is 0.
    int largest = 1;
    for (const auto &bar : std::as_const(m_bars))
        largest = std::max(largest, bar.second);
    const int label = std::min(labelWidth, width() / 3);
    // At a width of 314 the label gets min(150, 104) = 104 and the track 314 - 104 - 44 - 16 = 150
    // pixels.
    const int track = std::max(10, width() - label - countWidth - 2 * padding);
    for (int i = 0; i < m_bars.size(); ++i) {
        const auto &[category, count] = m_bars.at(i);
        const QRect row = barRow(i);
        const bool chosen = !m_chosen.isEmpty() && category == m_chosen;
        if (i == m_hover || (hasFocus() && i == m_current))
            painter.fillRect(row, QColor(27, 58, 107, 14));
        painter.setFont(chartFont(chosen ? 600 : 400));
        painter.setPen(palette::labelText);
        const QRect text(padding, row.top(), label - padding, row.height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(category, Qt::ElideRight, text.width()));
        // The largest count fills the track; with a track of 150, a count of 3 against 12 gives 37
        // pixels. The minimum of 3 keeps a tiny count visible.
        const int length = std::max(3, track * count / largest);
        const QRectF bar(label + padding, row.center().y() - barHeight / 2.0 + 1, length, barHeight);
        painter.setPen(Qt::NoPen);
        // With no category chosen all bars are orange; otherwise only the chosen one is, and the
        // others turn grey.
        painter.setBrush(chosen || m_chosen.isEmpty() ? palette::issueOrange : palette::mutedGrey);
        painter.drawRoundedRect(bar, 3, 3);
        painter.setPen(palette::bodyText);
        painter.drawText(QRect(int(bar.right()) + 6, row.top(), countWidth, row.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, QString::number(count));
    }
}

void RegisterChart::mouseMoveEvent(QMouseEvent *event)
{
    const int hover = barAt(event->position().toPoint());
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
}

void RegisterChart::leaveEvent(QEvent *)
{
    m_hover = -1;
    update();
}

void RegisterChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pick(barAt(event->position().toPoint()));
}

void RegisterChart::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_bars.isEmpty()) {
            m_current
                = std::clamp(m_current + (event->key() == Qt::Key_Down ? 1 : -1), 0, int(m_bars.size()) - 1);
            update();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        pick(m_current);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void RegisterChart::pick(int index)
{
    // A click beside the bars arrives as -1, and a key press on an empty chart as 0; both end
    // here.
    if (index < 0 || index >= m_bars.size())
        return;
    m_current = index;
    const QString category = m_bars.at(index).first;
    Q_EMIT categoryPicked(category == m_chosen ? QString() : category);
}
