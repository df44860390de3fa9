#include "ui/controls/topic_row_model.h"

#include "ui/controls/status_dot.h"

// Whether the new rows are the old ones with some taken out (a topic answered from the
// unanswered list): then only those rows are removed.
static bool isSubsequence(const QList<TopicRow> &rows, const QList<TopicRow> &old)
{
    if (rows.size() >= old.size())
        return false;
    qsizetype at = 0;
    for (const TopicRow &row : rows) {
        while (at < old.size()
               && (old.at(at).topicId != row.topicId || old.at(at).sectionId != row.sectionId))
            ++at;
        if (at == old.size())
            return false;
        ++at;
    }
    return true;
}

void TopicRowModel::setRows(const QList<TopicRow> &rows)
{
    if (isSubsequence(rows, m_rows)) {
        // Remove from the end, so the positions before stay valid.
        qsizetype kept = rows.size() - 1;
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            const bool stays = kept >= 0 && m_rows.at(i).topicId == rows.at(kept).topicId
                && m_rows.at(i).sectionId == rows.at(kept).sectionId;
            if (stays) {
                --kept;
                continue;
            }
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    bool sameTopics = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameTopics && i < rows.size(); ++i)
        sameTopics
            = rows.at(i).topicId == m_rows.at(i).topicId && rows.at(i).sectionId == m_rows.at(i).sectionId;
    if (!sameTopics) {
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

int TopicRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TopicRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TopicRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.label;
    case Qt::AccessibleTextRole: {
        // Read as "1.4 Is the ... ? Answered".
        QString text = row.code.isEmpty() ? row.label : row.code + QLatin1Char(' ') + row.label;
        return text + QStringLiteral(", ") + StatusDot::statusName(row.status);
    }
    case rowRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}
