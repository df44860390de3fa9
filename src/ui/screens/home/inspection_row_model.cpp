/*
 * Gives the inspection list's rows to the view: the title as display text, a spoken summary for
 * assistive tools and, under rowRole, the whole row, from which the delegate paints.
 */
#include "ui/screens/home/inspection_row_model.h"

#include <QStringList>

void InspectionRowModel::setRows(const QList<InspectionRow> &rows)
{
    // Kind and key make two rows the same one, even when its progress or texts have changed. The
    // kind counts because a group's key is a label, not a store key.
    replaceRows(rows, [](const InspectionRow &a, const InspectionRow &b) {
        return a.kind == b.kind && a.key == b.key;
    });
}

QVariant InspectionRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const InspectionRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole: {
        QStringList parts {row.title};
        switch (row.kind) {
        case InspectionRow::Kind::group:
            break;
        case InspectionRow::Kind::inspection:
            parts << (row.completed ? QStringLiteral("Completed") : QStringLiteral("Draft")) << row.subtitle
                  << row.answeredText << row.findingsText;
            break;
        case InspectionRow::Kind::copy:
            parts << QStringLiteral("Copy found in the data folder") << row.subtitle;
            break;
        }
        // Drops empty pieces, such as the findings of an inspection without any, so that no stray
        // comma is read.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    case rowRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}

Qt::ItemFlags InspectionRowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size()
        || m_rows.at(index.row()).kind == InspectionRow::Kind::group)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
