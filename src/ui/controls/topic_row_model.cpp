/*
 * Serves topic rows to a view as a label, a text for screen readers or the whole TopicRow, and
 * takes new rows by matching them on their topic.
 */
#include "ui/controls/topic_row_model.h"

#include "ui/controls/status_dot.h"

void TopicRowModel::setRows(const QList<TopicRow> &rows)
{
    // Both ids must match for a row to count as the same topic; a new label or status does not
    // make it another one.
    replaceRows(rows, [](const TopicRow &a, const TopicRow &b) {
        return a.topicId == b.topicId && a.sectionId == b.sectionId;
    });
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
