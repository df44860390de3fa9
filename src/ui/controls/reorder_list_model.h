#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One row of a reorderable list: the record's id, an optional short lead (a code), the text and
// an optional grey subtitle.
struct ReorderEntry
{
    QString id;
    QString text;
    QString subtitle;
    QString lead;

    friend bool operator==(const ReorderEntry &, const ReorderEntry &) = default;
};

// The rows of a ReorderList. A drop and the keyboard's "Move up" / "Move down" both end in
// moveEntry, which moves the row (the view keeps its selection on it) and reports the move, so
// that the owner moves its record the same way.
class ReorderListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SubtitleRole, LeadRole };
    static inline const QString mimeType = QStringLiteral("application/x-hullmark-reorder-row");

    using QAbstractListModel::QAbstractListModel;

    // Shows the entries: the same ids in the same order update the rows in place (the view
    // keeps its selection and focus), anything else resets the list.
    void setEntries(const QList<ReorderEntry> &entries);
    const QList<ReorderEntry> &entries() const { return m_entries; }

    // Moves the row at from so that it ends at position to (both counted before the move);
    // does nothing when either is out of range or they are equal.
    bool moveEntry(int from, int to);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A move as a view reports it: destination is the row the moved row is put in front of.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    // The row a drag carries, or -1.
    static int draggedRow(const QMimeData *data);

Q_SIGNALS:
    void moved(int from, int to);

private:
    QList<ReorderEntry> m_entries;
};
