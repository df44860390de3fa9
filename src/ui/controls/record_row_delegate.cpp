#include "ui/controls/record_row_delegate.h"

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
constexpr int chevronSize = 20;
constexpr int trailingIconSize = 16;
constexpr int lineGap = 2;
constexpr int buttonPaddingX = 14;
constexpr int buttonHeight = 36;
constexpr int buttonRadius = 8;
constexpr int textFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

QFont titleFont()
{
    return appFont(14.5, 600);
}

QFont lineFont(bool bold)
{
    return appFont(12, bold ? 600 : 400);
}

QFont buttonFont()
{
    return appFont(14, 600);
}

int buttonWidth(const RecordRow &row)
{
    return QFontMetrics(buttonFont()).horizontalAdvance(row.buttonText) + 2 * buttonPaddingX;
}

int trailingWidth(const RecordRow &row)
{
    int width = row.buttonText.isEmpty() ? chevronSize : buttonWidth(row);
    if (row.hasTrailing)
        width += trailingIconSize + QFontMetrics(lineFont(false)).horizontalAdvance(row.trailingText) + 6;
    return width;
}

int textWidth(const RecordRow &row, int rowWidth)
{
    return std::max(40, rowWidth - 2 * sidePadding - iconSize - 2 * gap - trailingWidth(row));
}

int textHeight(const QFont &font, int width, const QString &text)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), textFlags, text).height();
}

// The height of the title and the lines in the given width.
int blockHeight(const RecordRow &row, int width)
{
    int height = textHeight(titleFont(), width, row.title);
    for (const RecordRow::Line &line : row.lines)
        height += lineGap
            + std::max(QFontMetrics(lineFont(line.bold)).height(),
                       textHeight(lineFont(line.bold), width, line.text));
    return height;
}

RecordRow rowOf(const QModelIndex &index)
{
    return index.data(RecordRowModel::rowRole).value<RecordRow>();
}

QRect buttonBox(const RecordRow &row, const QRect &rowRect)
{
    if (row.buttonText.isEmpty())
        return {};
    const int width = buttonWidth(row);
    const int middle = rowRect.top() + (rowRect.height() - 1) / 2;
    return QRect(rowRect.right() + 1 - sidePadding - width, middle - buttonHeight / 2, width, buttonHeight);
}

} // namespace

QRect RecordRowDelegate::buttonRect(const QModelIndex &index, const QRect &rowRect)
{
    return buttonBox(rowOf(index), rowRect);
}

bool RecordRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const RecordRow row = rowOf(index);
    bool pressed = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        pressed = mouse->button() == Qt::LeftButton
            && buttonBox(row, option.rect).contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        // Enter stays the view's: it activates the row.
        pressed = !row.buttonText.isEmpty() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    if (!pressed)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (row.buttonEnabled)
        Q_EMIT buttonClicked(index);
    return true;
}

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RecordRow row = rowOf(index);
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    const int content = std::max(
        {blockHeight(row, textWidth(row, width)), iconSize, row.buttonText.isEmpty() ? 0 : buttonHeight});
    return QSize(width, content + 2 * verticalPadding + 1);
}

void RecordRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const RecordRow row = rowOf(index);
    const QRect box = option.rect;
    painter->save();
    RowListView::paintRowBackground(painter, option);

    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    const int middle = box.top() + (box.height() - 1) / 2;
    painter->drawPixmap(QRect(box.left() + sidePadding, middle - iconSize / 2, iconSize, iconSize),
                        iconPixmap(row.icon, iconSize, row.iconColour, ratio));

    const int width = textWidth(row, box.width());
    const int left = box.left() + sidePadding + iconSize + gap;
    int top = box.top() + (box.height() - 1 - blockHeight(row, width)) / 2;
    painter->setFont(titleFont());
    painter->setPen(palette::bodyText);
    const int titleHeight = textHeight(titleFont(), width, row.title);
    painter->drawText(QRect(left, top, width, titleHeight), textFlags, row.title);
    top += titleHeight;
    for (const RecordRow::Line &line : row.lines) {
        const QFont font = lineFont(line.bold);
        const int height = std::max(QFontMetrics(font).height(), textHeight(font, width, line.text));
        top += lineGap;
        painter->setFont(font);
        painter->setPen(line.colour.isValid() ? line.colour : palette::secondaryText);
        painter->drawText(QRect(left, top, width, height), textFlags, line.text);
        top += height;
    }

    int right = box.right() - sidePadding + 1;
    if (row.buttonText.isEmpty()) {
        painter->drawPixmap(QRect(right - chevronSize, middle - chevronSize / 2, chevronSize, chevronSize),
                            iconPixmap(Icon::chevronRight, chevronSize, palette::mutedGrey, ratio));
        right -= chevronSize;
    } else {
        // Outlined, as the theme draws such a button.
        const QRect button = buttonBox(row, box);
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), buttonRadius, buttonRadius);
        painter->strokePath(outline,
                            QPen(row.buttonEnabled ? palette::outlinedBorder : palette::inputBorder, 1));
        painter->setFont(buttonFont());
        painter->setPen(row.buttonEnabled ? palette::brandNavy : palette::disabledText);
        painter->drawText(button, Qt::AlignCenter, row.buttonText);
        right -= button.width();
    }
    if (row.hasTrailing) {
        painter->setFont(lineFont(false));
        painter->setPen(palette::mutedGrey);
        const int textWidthPx = QFontMetrics(lineFont(false)).horizontalAdvance(row.trailingText);
        painter->drawText(QRect(right - textWidthPx - 2, box.top(), textWidthPx + 2, box.height() - 1),
                          Qt::AlignVCenter | Qt::AlignLeft, row.trailingText);
        right -= textWidthPx + 4;
        painter->drawPixmap(QRect(right - trailingIconSize, middle - trailingIconSize / 2, trailingIconSize,
                                  trailingIconSize),
                            iconPixmap(row.trailingIcon, trailingIconSize, palette::mutedGrey, ratio));
    }
    painter->restore();
}
