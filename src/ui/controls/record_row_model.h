#pragma once

#include "ui/kit/icons.h"

#include "ui/controls/row_list_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>

// One row of a list of records (findings, jobs): a leading icon in its colour, a title, up to
// a few subtitle lines each in its own colour and weight, and at the end an optional small
// icon with a text (a photo count) before the chevron, or a button of the row's own action in
// place of the chevron.
struct RecordRow
{
    struct Line
    {
        QString text;
        QColor colour;
        bool bold = false;

        friend bool operator==(const Line &, const Line &) = default;
    };

    QString id;
    Icon icon = Icon::warning;
    QColor iconColour;
    QString title;
    QList<Line> lines;
    bool hasTrailing = false; // the trailing icon and text are shown
    Icon trailingIcon = Icon::photoLibrary;
    QString trailingText;
    QString buttonText; // when set, the button ("Restore") stands where the chevron would
    bool buttonEnabled = true;

    friend bool operator==(const RecordRow &, const RecordRow &) = default;
};

// The rows of a record list for a QListView. New rows with the same records in the same
// order become data changes of the rows that differ, so the view keeps its scroll position.
class RecordRowModel : public RowListModel<RecordRow>
{
    Q_OBJECT
public:
    enum Role { rowRole = Qt::UserRole + 1 };

    using RowListModel::RowListModel;

    void setRows(const QList<RecordRow> &rows);
    QVariant data(const QModelIndex &index, int role) const override;
};

Q_DECLARE_METATYPE(RecordRow)
