/*
 * Lays out, paints and hit-tests the rows of the home screen's inspection list. One calculation,
 * layOut, turns a row and its rectangle into boxes; the size hint, the painting, the clicks and
 * the tooltip start from it, so what is measured, drawn and clicked agrees. No layout is kept:
 * each call reads the row from the model again and measures its texts. The state held is the busy
 * callback, asked both when a copy's buttons are painted and when they are clicked, so the owner
 * has to repaint the view when its answer changes.
 */
#include "ui/screens/home/inspection_row_delegate.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/screens/home/inspection_row_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

// The measures of the cards as the home screen has always shown them.
constexpr int listTop = 8; // above the first row
constexpr int listBottom = 90; // below the last one, room for the floating button
constexpr int cardSide = 12; // between the column's edge and a card
constexpr int cardGap = 6; // above and below a card
// Together with cardSide this insets a card's content by 27 on either side, so a column 400 wide
// leaves 346 for it.
constexpr int cardPadding = 15; // the border and the space inside it
constexpr int cardRadius = 10;
constexpr int spacing = 8; // between the lines of a card
constexpr QSize menuSize(28, 27); // the "More" button, its icon 20
constexpr int menuIcon = 20;
constexpr int pillPaddingX = 9;
constexpr int pillPaddingY = 2;
constexpr int progressHeight = 6;
constexpr int buttonsTop = 4; // above a copy's buttons
constexpr int outlinedPaddingX = 16;
constexpr int outlinedHeight = 48;
constexpr int textButtonPaddingX = 12;
constexpr int textButtonPaddingY = 8;
constexpr int groupLeft = 16;
constexpr int groupTop = 14;
constexpr int groupBottom = 4;

// Wrapping has to be on here as in wrappedHeight, or a text would be measured for several lines
// and drawn on one. The vertical centring matters for a title lower than the pill or the button
// beside it.
const int wrapFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter;
// The tab's menu for a copy has the same words in a constant of its own; a change here belongs
// there too.
const QString removeText = QStringLiteral("Remove the copy");

QFont groupFont()
{
    QFont font = appFont(11, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

QFont textButtonFont()
{
    QFont font = QApplication::font();
    font.setWeight(QFont::DemiBold);
    return font;
}

// The height of the text when wrapped to the width. The box is 100000 tall so that it sets no
// limit of its own, and the width is at least 1 because a narrow view can leave nothing, or less,
// beside the pill and the button.
int wrappedHeight(const QFont &font, int width, const QString &text)
{
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 1), 100000), flags, text).height();
}

int textWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// The space a pill keeps on either side of its text within its padding, as a framed label does.
int pillIndent(const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(u'x') / 2;
}

// Where every piece of a row goes, in the row's coordinates.
struct Layout
{
    // The whole row's height, with the room above and below the card, not the card's own.
    int height = 0;
    // Boxes that a kind of row does not have stay default QRects, which are empty and contain no
    // point; partRect and partAt rely on that.
    QRect card;
    QRect title;
    QRect pill;
    QRect menu;
    QRect subtitle;
    QRect progress;
    QRect answered;
    QRect findings;
    QRect mark;
    QRect keep;
    QRect remove;
};

// The fonts of a card, for measuring in layOut and for drawing in paint. Both have to take them
// from here, or the texts would no longer fit their boxes.
struct Fonts
{
    QFont title;
    QFont pill = appFont(11, 700);
    QFont subtitle = appFont(12.5, 400);
    QFont small = appFont(12, 400);
    QFont smallBold = appFont(12, 600);
    QFont keep = appFont(15, 600);
    QFont remove = textButtonFont();

    explicit Fonts(const InspectionRow &row)
        : title(row.kind == InspectionRow::Kind::copy ? appFont(15, 600) : appFont(15.5, 700))
    { }
};

// Shared by layOut and paint, so that the pill is as wide as the word drawn in it.
QString pillText(const InspectionRow &row)
{
    return row.completed ? QStringLiteral("Completed") : QStringLiteral("Draft");
}

// Works down the row with y as the top of the next piece, then closes the card around what was
// placed. Of rowRect it reads the left, the top and the width, so the height may be 0, as sizeHint
// passes it. A single row is both first and last.
Layout layOut(const InspectionRow &row, const QRect &rowRect, bool first, bool last)
{
    Layout layout;
    const int columnWidth = std::min(rowRect.width(), maxContentWidth);
    // Centres the column: in a view 100 wider than maxContentWidth it starts 50 from the left.
    const int left = rowRect.left() + (rowRect.width() - columnWidth) / 2;
    int top = rowRect.top() + (first ? listTop : 0);
    const int bottomPad = last ? listBottom : 0;

    if (row.kind == InspectionRow::Kind::group) {
        const int textHeight = QFontMetrics(groupFont()).height();
        layout.title = QRect(left + groupLeft, top + groupTop, columnWidth - 2 * groupLeft, textHeight);
        // The difference of the tops is the room above a first row: with a text 13 high the first
        // label takes 8 + 14 + 13 + 4 = 39, one in the middle of the list 31.
        layout.height = top - rowRect.top() + groupTop + textHeight + groupBottom + bottomPad;
        return layout;
    }

    const Fonts fonts(row);
    const int innerLeft = left + cardSide + cardPadding;
    const int innerWidth = columnWidth - 2 * (cardSide + cardPadding);
    const int cardTop = top + cardGap;
    int y = cardTop + cardPadding;

    if (row.kind == InspectionRow::Kind::inspection) {
        const QFontMetrics pillMetrics(fonts.pill);
        // The text with the padding and the indent on either side: a text 40 wide with an indent
        // of 3 gives 40 + 18 + 6 = 64. When painting, the same 12 come off each side again, so the
        // two places must change together.
        const QSize pill(textWidth(fonts.pill, pillText(row)) + 2 * pillPaddingX + pillIndent(fonts.pill) * 2,
                         pillMetrics.height() + 2 * pillPaddingY);
        // What the pill, the button and two gaps leave: of 346, with a pill 64 wide, 346 - 64 - 28
        // - 16 = 238.
        const int titleWidth = innerWidth - pill.width() - menuSize.width() - 2 * spacing;
        const int titleHeight = wrappedHeight(fonts.title, titleWidth, row.title);
        // The tallest of the three sets the line; the pill and the button are centred in it, also
        // beside a title of several lines.
        const int lineHeight = std::max({titleHeight, pill.height(), menuSize.height()});
        layout.title = QRect(innerLeft, y, titleWidth, lineHeight);
        layout.pill
            = QRect(QPoint(innerLeft + titleWidth + spacing, y + (lineHeight - pill.height()) / 2), pill);
        layout.menu = QRect(
            QPoint(innerLeft + innerWidth - menuSize.width(), y + (lineHeight - menuSize.height()) / 2),
            menuSize);
        y += lineHeight + spacing;
        layout.subtitle
            = QRect(innerLeft, y, innerWidth, wrappedHeight(fonts.subtitle, innerWidth, row.subtitle));
        y += layout.subtitle.height() + spacing;
        layout.progress = QRect(innerLeft, y, innerWidth, progressHeight);
        y += progressHeight + spacing;
        // The bold font counts only with findings, so a card without them is not made taller by a
        // text it does not show.
        const int countHeight
            = std::max(QFontMetrics(fonts.small).height(),
                       row.findingsText.isEmpty() ? 0 : QFontMetrics(fonts.smallBold).height());
        layout.answered = QRect(innerLeft, y, innerWidth, countHeight);
        const int findingsWidth = textWidth(fonts.smallBold, row.findingsText);
        // Ends at the right edge of the inner width; an empty text gets a width of 0.
        layout.findings = QRect(innerLeft + innerWidth - findingsWidth, y, findingsWidth, countHeight);
        y += countHeight;
    } else {
        layout.title = QRect(innerLeft, y, innerWidth, wrappedHeight(fonts.title, innerWidth, row.title));
        y += layout.title.height() + spacing;
        layout.mark = QRect(innerLeft, y, innerWidth, QFontMetrics(fonts.smallBold).height());
        y += layout.mark.height() + spacing;
        layout.subtitle
            = QRect(innerLeft, y, innerWidth, wrappedHeight(fonts.small, innerWidth, row.subtitle));
        y += layout.subtitle.height() + spacing + buttonsTop;
        // The text with 16 on either side and 1 more at each end for the border: a text 180 wide
        // gives 180 + 32 + 2 = 214.
        const int keepWidth = QFontMetrics(fonts.keep).size(Qt::TextShowMnemonic, row.keepText).width()
            + 2 * outlinedPaddingX + 2;
        const int removeHeight = QFontMetrics(fonts.remove).height() + 2 * textButtonPaddingY;
        const int removeWidth = QFontMetrics(fonts.remove).size(Qt::TextShowMnemonic, removeText).width()
            + 2 * textButtonPaddingX;
        // The taller button sets the height and both are centred in it: with a font 17 high the
        // remove button is 33 high and starts 7 below the top of the other one, which is 48 high.
        const int rowHeight = std::max(outlinedHeight, removeHeight);
        layout.keep = QRect(innerLeft, y + (rowHeight - outlinedHeight) / 2, keepWidth, outlinedHeight);
        layout.remove = QRect(innerLeft + keepWidth + spacing, y + (rowHeight - removeHeight) / 2,
                              removeWidth, removeHeight);
        y += rowHeight;
    }
    // y stands just below the last piece here, so the card gets the same padding below as above.
    layout.card = QRect(left + cardSide, cardTop, columnWidth - 2 * cardSide, y + cardPadding - cardTop);
    // QRect::bottom() is the last pixel row inside the box, hence the 1. Taking off the row's top
    // turns the position into a height, in which a first row's listTop is included.
    layout.height = layout.card.bottom() + 1 + cardGap + bottomPad - rowRect.top();
    return layout;
}

// Takes the row out of the model by value. An index without data gives a default InspectionRow,
// which is laid out as an inspection with empty texts.
InspectionRow rowOf(const QModelIndex &index)
{
    return index.data(InspectionRowModel::rowRole).value<InspectionRow>();
}

// Whether a row is first or last comes from the model's present count, so adding or removing rows
// can change the height of others too; the view has to lay out its items again then.
Layout layOut(const QModelIndex &index, const QRect &rowRect)
{
    const int count = index.model() != nullptr ? index.model()->rowCount() : 0;
    return layOut(rowOf(index), rowRect, index.row() == 0, index.row() == count - 1);
}

void drawText(QPainter *painter, const QRect &box, const QFont &font, const QColor &colour,
              const QString &text, int flags = wrapFlags)
{
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(box, flags, text);
}

// A rounded box as the theme draws a card or a pill: the fill clipped to the outer outline,
// the border along the middle of its width.
void fillRounded(QPainter *painter, const QRectF &box, qreal radius, const QColor &fill, const QColor &border,
                 qreal borderWidth = 1)
{
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    painter->fillPath(outline, fill);
    if (!border.isValid())
        return;
    // A pen straddles its path, so the path lies half the border's width inside: for a border of 2
    // the inset is 1 and a radius of 10 becomes 9. The border thus stays within the box.
    const qreal inset = borderWidth / 2;
    QPainterPath middle;
    middle.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter->strokePath(middle, QPen(border, borderWidth));
}

} // namespace

InspectionRowDelegate::InspectionRowDelegate(std::function<bool()> busy, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_busy(std::move(busy))
{ }

QSize InspectionRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row is as wide as the view: its card is centred in it.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = view != nullptr ? view->viewport()->width() : option.rect.width();
    return QSize(width, layOut(index, QRect(0, 0, width, 0)).height);
}

QRect InspectionRowDelegate::partRect(const QModelIndex &index, const QRect &rowRect, Part part) const
{
    const Layout layout = layOut(index, rowRect);
    switch (part) {
    case Part::none:
        break;
    case Part::card:
        return layout.card;
    case Part::menu:
        return layout.menu;
    case Part::keep:
        return layout.keep;
    case Part::remove:
        return layout.remove;
    }
    return {};
}

InspectionRowDelegate::Part InspectionRowDelegate::partAt(const QModelIndex &index, const QRect &rowRect,
                                                          const QPoint &point) const
{
    const Layout layout = layOut(index, rowRect);
    // The buttons lie inside the card and have to be tried first; the other way round, a click on
    // them would count as one on the card.
    for (Part part : {Part::menu, Part::keep, Part::remove}) {
        const QRect box = part == Part::menu ? layout.menu : part == Part::keep ? layout.keep : layout.remove;
        if (box.contains(point))
            return part;
    }
    return layout.card.contains(point) ? Part::card : Part::none;
}

// Turns the release of the left button into one of the delegate's signals. Other kinds of events
// go to the base class, and the release of another button is left unhandled.
bool InspectionRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                        const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    switch (partAt(index, option.rect, mouse->position().toPoint())) {
    case Part::menu:
        Q_EMIT menuClicked(index, partRect(index, option.rect, Part::menu));
        return true;
    case Part::keep:
        // The buttons are painted, not widgets, so nothing but this check stops a click while they
        // show disabled. The click still counts as handled and does not open the card.
        if (!m_busy())
            Q_EMIT keepClicked(index);
        return true;
    case Part::remove:
        if (!m_busy())
            Q_EMIT removeClicked(index);
        return true;
    case Part::card:
        Q_EMIT cardClicked(index);
        return true;
    case Part::none:
        break;
    }
    return true; // beside the card: nothing
}

bool InspectionRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Elsewhere on the row the base class looks for a tooltip in the model, which has none.
    if (event->type() == QEvent::ToolTip && partAt(index, option.rect, event->pos()) == Part::menu) {
        QToolTip::showText(event->globalPos(), QStringLiteral("More"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Draws into the boxes of the layout that also gave the row its height. The view uses the painter
// for other rows as well, so both ways out have to undo the save.
void InspectionRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const InspectionRow row = rowOf(index);
    const Layout layout = layOut(index, option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(option.rect, palette::pageBackground);

    if (row.kind == InspectionRow::Kind::group) {
        // The capitals are made for drawing alone; the model and the accessible text keep the
        // label as written.
        drawText(painter, layout.title, groupFont(), palette::groupLabel, row.title.toUpper(),
                 Qt::AlignLeft | Qt::AlignVCenter);
        painter->restore();
        return;
    }

    const Fonts fonts(row);
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
    fillRounded(painter, layout.card, cardRadius, hovered ? QColor(0xFA, 0xFB, 0xFD) : QColor(Qt::white),
                focused ? palette::accentBlue : palette::cardBorder, focused ? 2 : 1);

    // The pixel ratio of the device painted on, 1 without a device, goes to iconPixmap so that the
    // icon can suit a scaled screen.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    if (row.kind == InspectionRow::Kind::inspection) {
        drawText(painter, layout.title, fonts.title, palette::bodyText, row.title);
        const QColor pillColour = row.completed ? palette::answeredGreen : palette::issueOrange;
        QColor pillFill = pillColour;
        // 31 of 255 is about 12 percent, which makes the fill a light tint of the text's colour.
        pillFill.setAlpha(31);
        // An invalid colour means no border to fillRounded.
        fillRounded(painter, layout.pill, std::min(8, layout.pill.height() / 2), pillFill, QColor());
        const int indent = pillPaddingX + pillIndent(fonts.pill);
        drawText(painter, layout.pill.adjusted(indent, pillPaddingY, -indent, -pillPaddingY), fonts.pill,
                 pillColour, pillText(row), Qt::AlignLeft | Qt::AlignVCenter);
        // Centres the icon in the button: 4 from its left, 3 from its top.
        const QRect icon(layout.menu.topLeft()
                             + QPoint((menuSize.width() - menuIcon) / 2, (menuSize.height() - menuIcon) / 2),
                         QSize(menuIcon, menuIcon));
        painter->drawPixmap(icon, iconPixmap(Icon::moreVert, menuIcon, palette::labelText, ratio));
        drawText(painter, layout.subtitle, fonts.subtitle, palette::secondaryText, row.subtitle);
        fillRounded(painter, layout.progress, progressHeight / 2.0, palette::progressTrack, QColor());
        if (row.progress > 0) {
            QRect done = layout.progress;
            // The per mille share, rounded down: 333 of a bar 346 wide gives 115. The product is
            // taken in 64 bits so that it cannot overflow.
            done.setWidth(int(qint64(done.width()) * row.progress / 1000)); // whole pixels, as a bar draws
            fillRounded(painter, done, progressHeight / 2.0, palette::answeredGreen, QColor());
        }
        drawText(painter, layout.answered, fonts.small, palette::secondaryText, row.answeredText,
                 Qt::AlignLeft | Qt::AlignVCenter);
        drawText(painter, layout.findings, fonts.smallBold, palette::issueOrange, row.findingsText,
                 Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        drawText(painter, layout.title, fonts.title, palette::bodyText, row.title);
        drawText(painter, layout.mark, fonts.smallBold, palette::issueOrange,
                 QStringLiteral("Copy found in the data folder"), Qt::AlignLeft | Qt::AlignVCenter);
        drawText(painter, layout.subtitle, fonts.small, palette::secondaryText, row.subtitle);
        // Asked once for both buttons, so that one repaint shows them alike.
        const bool enabled = !m_busy();
        fillRounded(painter, layout.keep, 8, Qt::transparent,
                    enabled ? palette::outlinedBorder : palette::inputBorder);
        drawText(painter, layout.keep, fonts.keep, enabled ? palette::brandNavy : palette::mutedGrey,
                 row.keepText, Qt::AlignCenter);
        drawText(painter, layout.remove, fonts.remove, enabled ? palette::brandNavy : palette::disabledText,
                 removeText, Qt::AlignCenter);
    }
    painter->restore();
}
