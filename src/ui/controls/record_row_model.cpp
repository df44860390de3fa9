#include "ui/controls/record_row_model.h"

void RecordRowModel::setRows(const QList<RecordRow> &rows)
{
    bool sameRecords = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameRecords && i < rows.size(); ++i)
        sameRecords = rows.at(i).id == m_rows.at(i).id;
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

int RecordRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RecordRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole: {
        QStringList parts {row.title};
        for (const RecordRow::Line &line : row.lines) {
            if (!line.text.isEmpty())
                parts.append(line.text);
        }
        return parts.join(QStringLiteral(", "));
    }
    case rowRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}
