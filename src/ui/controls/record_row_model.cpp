#include "ui/controls/record_row_model.h"

void RecordRowModel::setRows(const QList<RecordRow> &rows)
{
    replaceRows(rows, [](const RecordRow &a, const RecordRow &b) { return a.id == b.id; });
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
