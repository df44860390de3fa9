/*
 * Draws each row by hand, button included, and works out from the same geometry whether a click
 * hit that button. The view asks sizeHint for a row's height, paint lays out the same block within
 * it, and editorEvent tests the pointer against the rectangle that paint drew. The helpers for
 * widths and heights are shared by measuring and drawing, so a change to one side only would cut
 * off text or shift it.
 */
#include "ui/screens/admin/deleted_item_delegate.h"

#include "ui/controls/record_row_model.h"
#include "ui/controls/row_list_view.h"
#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int sidePadding = 16;
constexpr int verticalPadding = 12;
constexpr int iconSize = 22;
constexpr int gap = 14;
constexpr int lineGap = 2;
constexpr int buttonPaddingX = 14;
constexpr int buttonHeight = 36;
constexpr int buttonRadius = 8;
// Used for both measuring and drawing, so that the text wraps at the same places in each.
constexpr int textFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

QFont titleFont()
{
    return appFont(14.5, 600);
}

QFont lineFont()
{
    return appFont(12, 400);
}

QFont buttonFont()
{
    return appFont(14, 600);
}

int buttonWidth()
{
    return QFontMetrics(buttonFont()).horizontalAdvance(DeletedItemDelegate::restoreText)
        + 2 * buttonPaddingX;
}

// Takes off the side paddings, the icon, the button and two gaps, one on each side of the text.
// With a button 80 wide, a row of 400 leaves 400 - 32 - 22 - 28 - 80 = 238. The floor of 40 keeps
// the width positive in a very narrow row.
int textWidth(int rowWidth)
{
    return std::max(40, rowWidth - 2 * sidePadding - iconSize - 2 * gap - buttonWidth());
}

// The huge height leaves only the width to limit the text, so the result is the full wrapped
// height.
int textHeight(const QFont &font, int width, const QString &text)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), textFlags, text).height();
}

// Height of the title and its lines together. A line with empty text still takes one font height;
// paint applies the same rule and must keep to it.
int blockHeight(const RecordRow &row, int width)
{
    int height = textHeight(titleFont(), width, row.title);
    for (const RecordRow::Line &line : row.lines)
        height += lineGap
            + std::max(QFontMetrics(lineFont()).height(), textHeight(lineFont(), width, line.text));
    return height;
}

RecordRow rowOf(const QModelIndex &index)
{
    return index.data(RecordRowModel::rowRole).value<RecordRow>();
}

} // namespace

// The function is asked at each paint and each request, so a row's state is not stored here. It
// must not be empty, as calling an empty std::function throws.
DeletedItemDelegate::DeletedItemDelegate(std::function<bool(const QModelIndex &)> enabled, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_enabled(std::move(enabled))
{ }

// Centres the button in the row without its last pixel, the divider. For a row at 0,0 of 400 by 61
// and a button 80 wide, the middle is 30, so the top is 12 and the left 400 - 16 - 80 = 304. The
// added 1 makes up for QRect::right, which is the last pixel inside.
QRect DeletedItemDelegate::buttonRect(const QRect &rowRect)
{
    const int width = buttonWidth();
    const int middle = rowRect.top() + (rowRect.height() - 1) / 2;
    return QRect(rowRect.right() + 1 - sidePadding - width, middle - buttonHeight / 2, width, buttonHeight);
}

// The tallest of text, icon and button sets the height. With short text the button does: 36 + 24 +
// 1 for the divider = 61. A rectangle without width, as before a layout, is measured at 400.
QSize DeletedItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    const int content = std::max({blockHeight(rowOf(index), textWidth(width)), iconSize, buttonHeight});
    return QSize(width, content + 2 * verticalPadding + 1);
}

void DeletedItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const RecordRow row = rowOf(index);
    const QRect box = option.rect;
    // The view uses one painter for its rows, so the pen, font and hints set here must be undone.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    RowListView::paintRowBackground(painter, option);

    // The pixmap is made for the device's pixel ratio, so that the icon stays sharp on a scaled
    // display.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    const int middle = box.top() + (box.height() - 1) / 2;
    painter->drawPixmap(QRect(box.left() + sidePadding, middle - iconSize / 2, iconSize, iconSize),
                        iconPixmap(row.icon, iconSize, row.iconColour, ratio));

    const int width = textWidth(box.width());
    const int left = box.left() + sidePadding + iconSize + gap;
    // Centres the text block, which may be lower than the button: a block of 30 in a row of 61
    // starts (60 - 30) / 2 = 15 below the top.
    int top = box.top() + (box.height() - 1 - blockHeight(row, width)) / 2;
    painter->setFont(titleFont());
    painter->setPen(palette::bodyText);
    const int titleHeight = textHeight(titleFont(), width, row.title);
    painter->drawText(QRect(left, top, width, titleHeight), textFlags, row.title);
    top += titleHeight;
    painter->setFont(lineFont());
    for (const RecordRow::Line &line : row.lines) {
        const int height
            = std::max(QFontMetrics(lineFont()).height(), textHeight(lineFont(), width, line.text));
        top += lineGap;
        painter->setPen(line.colour.isValid() ? line.colour : palette::secondaryText);
        painter->drawText(QRect(left, top, width, height), textFlags, line.text);
        top += height;
    }

    // An outlined button, as the theme draws one.
    const bool enabled = m_enabled(index);
    // Moved in by half a pixel, so that the 1-pixel pen covers whole pixels; with antialiasing it
    // would otherwise blur over two.
    const QRectF button = QRectF(buttonRect(box)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(button, buttonRadius, buttonRadius);
    painter->strokePath(outline, QPen(enabled ? palette::outlinedBorder : palette::inputBorder, 1));
    painter->setFont(buttonFont());
    painter->setPen(enabled ? palette::brandNavy : palette::disabledText);
    painter->drawText(buttonRect(box), Qt::AlignCenter, restoreText);
    painter->restore();
}

// A left release on the button or a press of Space counts as a request. It is consumed even when
// the row is disabled, so a greyed button does nothing and the base class does not see the event;
// other events go on to it.
bool DeletedItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    bool asked = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        asked = mouse->button() == Qt::LeftButton
            && buttonRect(option.rect).contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        // Enter comes as the view's activated signal.
        asked = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    if (!asked)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (m_enabled(index))
        Q_EMIT restoreClicked(index);
    return true;
}
