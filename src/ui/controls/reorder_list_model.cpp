/*
 * Holds the rows behind the list and reports changes in the way that disturbs a view least. New
 * entries are compared by id before they are stored, so that a reset happens just when the records
 * or their order differ. Moves, whether asked for by position or through moveRows, end in
 * moveEntry. A drag carries the row number as text, which mimeData writes and draggedRow reads
 * back.
 */
#include "ui/controls/reorder_list_model.h"

#include <QMimeData>

void ReorderListModel::setEntries(const QList<ReorderEntry> &entries)
{
    // The sizes are compared first, which keeps m_entries[i] in range. A changed text under the
    // same id does not count as a different row.
    bool sameRows = entries.size() == m_entries.size();
    for (qsizetype i = 0; sameRows && i < entries.size(); ++i)
        sameRows = entries[i].id == m_entries[i].id;
    if (!sameRows) {
        beginResetModel();
        m_entries = entries;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i] == m_entries[i])
            continue;
        m_entries[i] = entries[i];
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed);
    }
}

bool ReorderListModel::moveEntry(int from, int to)
{
    const int count = int(m_entries.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    // Qt counts the destination before the move: one past the target when moving down.
    if (!beginMoveRows({}, from, from, {}, to > from ? to + 1 : to))
        return false;
    // With rows A B C, moveEntry(0, 2) announces destination 3 to the view, while QList::move
    // takes the final position 2 and gives B C A.
    m_entries.move(from, to);
    endMoveRows();
    // Sent after endMoveRows, so a slot that reads the model finds the new order.
    Q_EMIT moved(from, to);
    return true;
}

int ReorderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ReorderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ReorderEntry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.text;
    case Qt::AccessibleDescriptionRole:
    case SubtitleRole:
        return entry.subtitle;
    case IdRole:
        return entry.id;
    case LeadRole:
        return entry.lead;
    default:
        return {};
    }
}

Qt::ItemFlags ReorderListModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the list itself. Rows lack the drop flag, so a drop goes
    // between them and not onto one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool ReorderListModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1)
        return false;
    // The row is put in front of destinationChild: one place less once it has left its own.
    const int to = sourceRow < destinationChild ? destinationChild - 1 : destinationChild;
    // Row 0 put in front of 3 ends at 2. In front of itself or of its next neighbour, it would
    // stay in place, and moveEntry returns false.
    return moveEntry(sourceRow, to);
}

QStringList ReorderListModel::mimeTypes() const
{
    return {mimeType};
}

QMimeData *ReorderListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(mimeType, QByteArray::number(indexes.first().row()));
    return data;
}

int ReorderListModel::draggedRow(const QMimeData *data)
{
    if (data == nullptr || !data->hasFormat(mimeType))
        return -1;
    bool ok = false;
    const int row = data->data(mimeType).toInt(&ok);
    return ok ? row : -1;
}
