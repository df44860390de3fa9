#pragma once

#include "ui/controls/row_list_model.h"

#include <QMetaType>
#include <QString>

// One row of the home screen's inspection list: a group label ("In progress", "Completed",
// "Copies"), the card of an inspection, or the card of a copy found in the data folder.
struct InspectionRow
{
    enum class Kind { group, inspection, copy };

    Kind kind = Kind::inspection;
    QString key; // the listed entry's store key; a group's label
    QString title; // the vessel, else the template's name; a group's label
    QString subtitle; // an inspection's template and dates; a copy's file name
    bool completed = false; // an inspection's pill: "Completed", else "Draft"
    int progress = 0; // of an inspection's answered topics, per mille
    QString answeredText; // "{answered} of {total} answered"
    QString findingsText; // "{n} finding(s)", none without findings
    QString keepText; // a copy's button that keeps it as a record of its own

    friend bool operator==(const InspectionRow &, const InspectionRow &) = default;
};

// The rows of the home screen's inspection list for a QListView. Group labels are neither
// selectable nor enabled, so the keyboard steps over them.
class InspectionRowModel : public RowListModel<InspectionRow>
{
    Q_OBJECT
public:
    enum Role { rowRole = Qt::UserRole + 1 };

    using RowListModel::RowListModel;

    void setRows(const QList<InspectionRow> &rows);
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};

Q_DECLARE_METATYPE(InspectionRow)
