#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Paints the rows of a RecordRowModel of deleted items, each with a 1-pixel divider below: the
// icon (22) in its colour, the title (14.5 semi-bold) over the subtitle lines (12), all
// wrapping, and at the end a "Restore" button, greyed while the row may not be restored. A
// click on the button, or Space on a focused row, asks for the restore.
class DeletedItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static inline const QString restoreText = QStringLiteral("Restore");

    // enabled: whether the row at the index may be restored now.
    explicit DeletedItemDelegate(std::function<bool(const QModelIndex &)> enabled, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The box of the row's "Restore" button, its rectangle given, in the same coordinates.
    static QRect buttonRect(const QRect &rowRect);

Q_SIGNALS:
    void restoreClicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    std::function<bool(const QModelIndex &)> m_enabled;
};
