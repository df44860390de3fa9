/*
 * Paints a row and tells which of its buttons lies at a point. Painting works inwards from both
 * edges: the handle and the lead push the left edge along, the chevron and the buttons take their
 * share of the right, and the text is elided to what remains. buttonBox holds the button geometry
 * for both paint and buttonAt, so a click is tested against the place where the icon is drawn.
 */
#include "ui/controls/reorder_row_delegate.h"

#include "ui/controls/reorder_list_model.h"
#include "ui/kit/theme.h"

#include <QPainter>

namespace {

// The square that takes the click. The icon is inset by 6 pixels on each side, so it is drawn 20
// pixels wide.
constexpr int buttonSide = 32;
constexpr int handleWidth = 24;
constexpr int leadWidth = 40;
constexpr int chevronWidth = 28;
const QColor currentShade {0xEE, 0xF3, 0xFA};

// Two columns of three dots: the symbol of a row that can be dragged.
void paintHandle(QPainter *painter, const QRect &box)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette::mutedGrey);
    // The dots lie 3 pixels to either side of this centre, and 6 above it, level with it and 6
    // below it.
    const QPointF centre = QRectF(box).center();
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row)
            painter->drawEllipse(QPointF(centre.x() - 3 + column * 6, centre.y() - 6 + row * 6), 1.6, 1.6);
    painter->restore();
}

} // namespace

QRect ReorderRowDelegate::buttonBox(const QRect &row, int button) const
{
    const int right = row.right() - (m_chevron ? chevronWidth : 6);
    // Buttons are laid out back from the right edge, the last one outermost. With row.right() at
    // 399, no chevron and two buttons, right is 393 and the buttons start at 329 and 361.
    const int left = right - int(m_buttons.size() - button) * buttonSide;
    return {left, row.center().y() - buttonSide / 2, buttonSide, buttonSide};
}

int ReorderRowDelegate::buttonAt(const QRect &row, const QPoint &point) const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (buttonBox(row, i).contains(point))
            return i;
    return -1;
}

void ReorderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QRect row = option.rect;
    painter->save();
    const bool current = option.state.testFlag(QStyle::State_Selected);
    painter->fillRect(row, current ? currentShade : QColor(Qt::white));
    // The shade marks the selected row in any case; the bar is added just while that row has the
    // focus.
    if (current && option.state.testFlag(QStyle::State_HasFocus))
        painter->fillRect(QRect(row.left(), row.top(), 3, row.height()), palette::brandNavy);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), palette::cardBorder);

    int left = row.left() + 8;
    if (m_handles) {
        paintHandle(painter, QRect(left, row.top(), handleWidth - 4, row.height()));
        left += handleWidth;
    }
    const QString lead = index.data(ReorderListModel::LeadRole).toString();
    if (m_leadColumn) {
        painter->setFont(appFont(12.5, 600));
        painter->setPen(palette::accentBlue);
        const QRect box(left, row.top(), leadWidth - 4, row.height());
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(lead, Qt::ElideRight, box.width()));
        // The column keeps its width when the lead is empty, so the texts of all rows start at the
        // same place.
        left += leadWidth;
    }
    // Must follow the arithmetic of buttonBox, less a gap of 4 pixels: in the example there it
    // gives 325, against a first button at 329. A change to one needs the same change to the
    // other.
    int right = row.right() - (m_chevron ? chevronWidth : 6) - int(m_buttons.size()) * buttonSide - 4;
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QRect box = buttonBox(row, i).adjusted(6, 6, -6, -6);
        painter->drawPixmap(box,
                            iconPixmap(m_buttons[i].icon, box.width(), m_buttons[i].colour,
                                       painter->device()->devicePixelRatioF()));
    }
    if (m_chevron) {
        const QRect box(row.right() - chevronWidth + 4, row.center().y() - 10, 20, 20);
        painter->drawPixmap(
            box,
            iconPixmap(Icon::chevronRight, 20, palette::mutedGrey, painter->device()->devicePixelRatioF()));
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(ReorderListModel::SubtitleRole).toString();
    // In a narrow row the fixed parts can take more than there is; the width then stays at 0 and
    // does not turn negative.
    const int width = std::max(0, right - left);
    const QFont titleFont = appFont(14, 400);
    const QFont subtitleFont = appFont(11.5, 400);
    const int titleHeight = QFontMetrics(titleFont).height();
    // Includes the 2-pixel gap above the subtitle, and is 0 without one, which centres the title
    // alone. Heights of 20 and 14 + 2 make a block of 36 that starts 18 above the centre.
    const int subtitleHeight = subtitle.isEmpty() ? 0 : QFontMetrics(subtitleFont).height() + 2;
    int top = row.center().y() - (titleHeight + subtitleHeight) / 2;
    painter->setFont(titleFont);
    painter->setPen(palette::bodyText);
    painter->drawText(QRect(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, width));
    if (!subtitle.isEmpty()) {
        top += titleHeight + 2;
        // Set before the text is elided, because painter->fontMetrics() measures with the
        // painter's current font.
        painter->setFont(subtitleFont);
        painter->setPen(palette::secondaryText);
        painter->drawText(QRect(left, top, width, subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(subtitle, Qt::ElideRight, width));
    }
    painter->restore();
}

QSize ReorderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool subtitle = !index.data(ReorderListModel::SubtitleRole).toString().isEmpty();
    // The height depends on whether there is a subtitle, so a row changes height when its subtitle
    // appears or goes.
    return {option.rect.width(), subtitle ? 54 : 44};
}
