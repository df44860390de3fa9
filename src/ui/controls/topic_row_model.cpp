#include "ui/controls/topic_row_model.h"

#include "ui/controls/status_dot.h"

void TopicRowModel::setRows(const QList<TopicRow> &rows)
{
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
