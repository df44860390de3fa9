#pragma once

#include <QAbstractListModel>
#include <QList>

// The rows of a list for a QListView, each row a plain value with a record key. New rows
// become the smallest change the view understands: a few rows taken out are removed (a topic
// answered from the unanswered list), rows of the same records in the same order that differ
// are data changes; anything else resets the list. The view keeps its scroll position,
// selection and focus through the first two.
template<class Row> class RowListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<Row> &rows() const { return m_rows; }
    const Row &row(int index) const { return m_rows.at(index); }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    // sameRecord(a, b): whether two rows show the same record.
    template<class SameRecord> void replaceRows(const QList<Row> &rows, SameRecord sameRecord)
    {
        // Many rows taken out at once (a filter narrowing a long list) are cheaper as a reset
        // than as a removal each, which the view lays out one by one.
        if (m_rows.size() - rows.size() <= maxRemovals && isSubsequence(rows, sameRecord)) {
            // Removed from the end, so the positions before stay valid.
            qsizetype kept = rows.size() - 1;
            for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
                if (kept >= 0 && sameRecord(m_rows.at(i), rows.at(kept))) {
                    --kept;
                    continue;
                }
                beginRemoveRows({}, int(i), int(i));
                m_rows.removeAt(i);
                endRemoveRows();
            }
        }
        bool sameRecords = rows.size() == m_rows.size();
        for (qsizetype i = 0; sameRecords && i < rows.size(); ++i)
            sameRecords = sameRecord(rows.at(i), m_rows.at(i));
        if (!sameRecords) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i) == m_rows.at(i))
                continue;
            m_rows[i] = rows.at(i);
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed);
        }
    }

    QList<Row> m_rows;

private:
    static constexpr qsizetype maxRemovals = 50;

    // Whether the new rows are the shown ones with some taken out.
    template<class SameRecord> bool isSubsequence(const QList<Row> &rows, SameRecord sameRecord) const
    {
        if (rows.size() >= m_rows.size())
            return false;
        qsizetype at = 0;
        for (const Row &row : rows) {
            while (at < m_rows.size() && !sameRecord(m_rows.at(at), row))
                ++at;
            if (at == m_rows.size())
                return false;
            ++at;
        }
        return true;
    }
};
