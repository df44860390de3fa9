#pragma once

#include <QStyledItemDelegate>

class QTextLayout;

// Paints the rows of a TopicRowModel on white, each with a 1-pixel divider below, in one of
// two looks:
// - compact: the code in a 42-pixel column (accent blue, 13 semi-bold), the label (14)
//   wrapping, and the status mark (18) at the end;
// - detailed (search results, unanswered topics): the status mark (20) at the start, the label
//   (14.5) with its highlight span in brand navy at weight 700, the subtitle (12, secondary
//   text) below, and an arrow at the end.
// Texts are laid out as plain text: a label with "<" or "&" shows as written.
class TopicRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Look { compact, detailed };

    explicit TopicRowDelegate(QObject *parent = nullptr);
    TopicRowDelegate(Look look, QObject *parent);

    Look look() const { return m_look; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The box of the label in a row of the given width (compact look).
    static QRect labelBox(const QRect &row, const QFont &font, const QString &label);
    void paintCompact(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintDetailed(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QSize detailedSize(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    Look m_look = Look::compact;
};
