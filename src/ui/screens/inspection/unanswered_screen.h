#pragma once

#include "core/inspection.h"
#include "ui/controls/topic_row_model.h"
#include "ui/kit/page.h"

#include <QList>
#include <QPointer>

class InspectionController;
class QListView;
class QStackedWidget;

// Every topic not yet answered (skipped ones included), in template order, each naming its
// section; a topic answered on a page opened from here has left the list on return. When none
// is left it says so.
class UnansweredScreen : public Page
{
    Q_OBJECT
public:
    UnansweredScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    QListView *listView() const { return m_list; }
    TopicRowModel *model() const { return m_model; }
    bool showsAllDone() const;

    static QList<TopicRow> rowsOf(const Inspection &inspection);

protected:
    void rebuild() override;

private:
    void openTopic(const QModelIndex &index);

    QPointer<InspectionController> m_controller;
    QStackedWidget *m_views = nullptr;
    QListView *m_list = nullptr;
    TopicRowModel *m_model = nullptr;
};
