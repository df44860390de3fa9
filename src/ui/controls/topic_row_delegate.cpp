#include "ui/controls/topic_row_delegate.h"

#include "ui/controls/status_dot.h"
#include "ui/controls/topic_row_model.h"
#include "ui/theme.h"

#include <QPainter>

namespace {

constexpr int sidePadding = 16;
constexpr int verticalPadding = 12;
constexpr int codeWidth = 42;
constexpr int markSize = 18;
constexpr int gap = 12;

QFont codeFont()
{
    return appFont(13, 600);
}

QFont labelFont()
{
    return appFont(14);
}

int labelWidth(int rowWidth)
{
    return std::max(40, rowWidth - 2 * sidePadding - codeWidth - gap - markSize);
}

} // namespace

QRect TopicRowDelegate::labelBox(const QRect &row, const QFont &font, const QString &label)
{
    const int width = labelWidth(row.width());
    const QRect bounds = QFontMetrics(font).boundingRect(
        QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, label);
    return QRect(row.left() + sidePadding + codeWidth, row.top() + verticalPadding, width, bounds.height());
}

QSize TopicRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TopicRow row = index.data(TopicRowModel::rowRole).value<TopicRow>();
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    const QRect label = labelBox(QRect(0, 0, width, 0), labelFont(), row.label);
    const int content = std::max({label.height(), markSize, QFontMetrics(codeFont()).height()});
    return QSize(width, content + 2 * verticalPadding + 1);
}

void TopicRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const TopicRow row = index.data(TopicRowModel::rowRole).value<TopicRow>();
    const QRect box = option.rect;
    painter->save();
    painter->fillRect(box, Qt::white);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
        painter->fillRect(box, QColor(27, 58, 107, (option.state & QStyle::State_Selected) ? 22 : 12));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette::accentBlue, 2));
        painter->drawRect(box.adjusted(1, 1, -2, -2));
    }
    painter->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), palette::cardBorder);

    painter->setFont(codeFont());
    painter->setPen(palette::accentBlue);
    painter->drawText(QRect(box.left() + sidePadding, box.top() + verticalPadding, codeWidth, 40),
                      Qt::AlignLeft | Qt::AlignTop, row.code);
    const QRect label = labelBox(box, labelFont(), row.label);
    painter->setFont(labelFont());
    painter->setPen(palette::bodyText);
    painter->drawText(label, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, row.label);

    painter->translate(box.right() - sidePadding - markSize + 1, box.top() + (box.height() - markSize) / 2);
    StatusDot::paintMark(*painter, row.status, markSize);
    painter->restore();
}
