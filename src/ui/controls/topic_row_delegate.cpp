/*
 * Measures and paints topic rows in two looks. sizeHint and paint both choose by m_look: the
 * compact look shows code, label and mark, the detailed one the mark, a title with an optional
 * highlighted span, a subtitle and an arrow. Within a look, measuring and painting take the text
 * width from the same helper. The row's data comes from the model through rowRole, and StatusDot
 * draws the mark.
 */
#include "ui/controls/topic_row_delegate.h"

#include "ui/controls/row_list_view.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/topic_row_model.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QPainter>

#include <QTextLayout>
#include <cmath>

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

// The detailed look.
constexpr int detailedMark = 20;
constexpr int arrowSize = 20;
constexpr int subtitleGap = 3;

QFont titleFont()
{
    return appFont(14.5);
}

QFont subtitleFont()
{
    return appFont(12);
}

// The width left for the text between the mark and the arrow: a row of 400 gives 400 - 32 - 20 -
// 20 - 24 = 304. The floor of 40 keeps a very narrow row from a zero or negative width.
int detailedTextWidth(int rowWidth)
{
    return std::max(40, rowWidth - 2 * sidePadding - detailedMark - arrowSize - 2 * gap);
}

// Lays the text out as plain text in the width, the span (if any) in brand navy at weight 700;
// gives the height taken.
int layOut(QTextLayout &layout, const QString &text, const QFont &font, int width, int start, int length)
{
    layout.setText(text);
    layout.setFont(font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // A span that is empty or reaches outside the text is ignored; callers pass -1 and 0 for none.
    if (start >= 0 && length > 0 && start + length <= text.size()) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = length;
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        range.format.setFont(bold);
        range.format.setForeground(palette::brandNavy);
        layout.setFormats({range});
    }
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return int(std::ceil(height));
}

// A row of 400 gives 400 - 32 - 42 - 12 - 18 = 296. The gap is the one before the mark; the label
// starts right where the code column ends.
int labelWidth(int rowWidth)
{
    return std::max(40, rowWidth - 2 * sidePadding - codeWidth - gap - markSize);
}

} // namespace

// Shared by sizeHint and paintCompact, so the label is drawn in the height that was measured. The
// 100000 is just a generous limit for the wrapping; the height returned is that of the wrapped
// text.
QRect TopicRowDelegate::labelBox(const QRect &row, const QFont &font, const QString &label)
{
    const int width = labelWidth(row.width());
    const QRect bounds = QFontMetrics(font).boundingRect(
        QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, label);
    return QRect(row.left() + sidePadding + codeWidth, row.top() + verticalPadding, width, bounds.height());
}

TopicRowDelegate::TopicRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

TopicRowDelegate::TopicRowDelegate(Look look, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_look(look)
{ }

QSize TopicRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_look == Look::detailed)
        return detailedSize(option, index);
    const TopicRow row = index.data(TopicRowModel::rowRole).value<TopicRow>();
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    const QRect label = labelBox(QRect(0, 0, width, 0), labelFont(), row.label);
    const int content = std::max({label.height(), markSize, QFontMetrics(codeFont()).height()});
    return QSize(width, content + 2 * verticalPadding + 1);
}

void TopicRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // Both looks move the painter's origin for the mark, so without the save and restore the next
    // row would be drawn shifted.
    painter->save();
    RowListView::paintRowBackground(painter, option);
    if (m_look == Look::detailed)
        paintDetailed(painter, option, index);
    else
        paintCompact(painter, option, index);
    painter->restore();
}

QSize TopicRowDelegate::detailedSize(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TopicRow row = index.data(TopicRowModel::rowRole).value<TopicRow>();
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    const int textWidth = detailedTextWidth(width);
    QTextLayout title;
    int content = layOut(title, row.label, titleFont(), textWidth, -1, 0);
    if (!row.subtitle.isEmpty()) {
        QTextLayout subtitle;
        content += subtitleGap + layOut(subtitle, row.subtitle, subtitleFont(), textWidth, -1, 0);
    }
    // Title 18, gap 3 and subtitle 15 make 36, so the row is 36 + 24 + 1 = 61 high; a title of 18
    // alone is raised to the mark's 20, giving 45. paintDetailed leaves the extra pixel out of its
    // centring.
    return QSize(width, std::max(content, detailedMark) + 2 * verticalPadding + 1);
}

void TopicRowDelegate::paintDetailed(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const TopicRow row = index.data(TopicRowModel::rowRole).value<TopicRow>();
    const QRect box = option.rect;
    const int textWidth = detailedTextWidth(box.width());
    QTextLayout title;
    const int titleHeight
        = layOut(title, row.label, titleFont(), textWidth, row.highlightStart, row.highlightLength);
    QTextLayout subtitle;
    const int subtitleHeight = row.subtitle.isEmpty()
        ? 0
        : subtitleGap + layOut(subtitle, row.subtitle, subtitleFont(), textWidth, -1, 0);
    const int left = box.left() + sidePadding + detailedMark + gap;
    // subtitleHeight already includes the gap. Texts of 36 in a row 61 high start (60 - 36) / 2 =
    // 12 below its top, which is the vertical padding.
    const int top = box.top() + (box.height() - 1 - titleHeight - subtitleHeight) / 2;
    // The pen colours the text that has no format of its own; a highlighted span keeps its navy.
    painter->setPen(palette::bodyText);
    title.draw(painter, QPointF(left, top));
    if (!row.subtitle.isEmpty()) {
        painter->setPen(palette::secondaryText);
        subtitle.draw(painter, QPointF(left, top + titleHeight + subtitleGap));
    }
    const int middle = box.top() + (box.height() - 1) / 2;
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    // QRect::right() is the last pixel inside, hence the + 1: in a row 400 wide starting at 0 the
    // arrow begins at 364 and ends 16 short of the edge.
    painter->drawPixmap(
        QRect(box.right() - sidePadding - arrowSize + 1, middle - arrowSize / 2, arrowSize, arrowSize),
        iconPixmap(Icon::chevronRight, arrowSize, palette::mutedGrey, ratio));
    // paintMark draws at the origin, so this move comes after everything placed in the row's own
    // coordinates.
    painter->translate(box.left() + sidePadding, middle - detailedMark / 2);
    StatusDot::paintMark(*painter, row.status, detailedMark);
}

void TopicRowDelegate::paintCompact(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const TopicRow row = index.data(TopicRowModel::rowRole).value<TopicRow>();
    const QRect box = option.rect;

    painter->setFont(codeFont());
    painter->setPen(palette::accentBlue);
    painter->drawText(QRect(box.left() + sidePadding, box.top() + verticalPadding, codeWidth, 40),
                      Qt::AlignLeft | Qt::AlignTop, row.code);
    const QRect label = labelBox(box, labelFont(), row.label);
    painter->setFont(labelFont());
    painter->setPen(palette::bodyText);
    painter->drawText(label, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, row.label);

    // In a row 400 wide the mark starts at 366, 12 after the label box ends at 354. It is centred
    // in the row's height, while code and label start at the top padding.
    painter->translate(box.right() - sidePadding - markSize + 1, box.top() + (box.height() - markSize) / 2);
    StatusDot::paintMark(*painter, row.status, markSize);
}
