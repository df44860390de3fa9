#pragma once

#include "core/topic_status.h"

#include "ui/controls/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One row of a topic list: the topic's code, label and status mark, a subtitle (empty for
// none) and, for search results, the span of the label to highlight.
struct TopicRow
{
    QString sectionId;
    QString topicId;
    QString code;
    QString label;
    QString subtitle;
    TopicStatus status = TopicStatus::notAnswered;
    int highlightStart = -1;
    int highlightLength = 0;

    friend bool operator==(const TopicRow &, const TopicRow &) = default;
};

// The rows of a topic list for a QListView. New rows with the same topics in the same order
// become data changes of the rows that differ, not a new list: the view keeps its scroll
// position, selection and focus.
class TopicRowModel : public RowListModel<TopicRow>
{
    Q_OBJECT
public:
    enum Role { rowRole = Qt::UserRole + 1 };

    using RowListModel::RowListModel;

    void setRows(const QList<TopicRow> &rows);
    QVariant data(const QModelIndex &index, int role) const override;
};

Q_DECLARE_METATYPE(TopicRow)
