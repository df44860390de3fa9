#pragma once

#include "core/template.h"
#include "ui/controls/topic_row_model.h"
#include "ui/kit/page.h"

#include <QList>
#include <QPointer>

class InspectionController;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

// Finds topics of every section by a text in their label or code, as the user types, and
// opens the one picked. It does not follow the inspection while shown; when it is shown again
// (back from a topic) the status marks of its rows are brought up to date.
class TopicSearchScreen : public Page
{
    Q_OBJECT
public:
    TopicSearchScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }
    QListView *listView() const { return m_list; }
    TopicRowModel *model() const { return m_model; }
    // The hint shown instead of the rows (empty while rows are shown).
    QString hintText() const;

    // The matches of the query over the template, in template order: the topics whose label or
    // code holds the trimmed query, whatever the case. A row's highlight is the first match in
    // the label as written; a topic matched by its code alone has none.
    static QList<TopicRow> results(const Template &tmpl, const QString &query);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void search(const QString &query);
    void showRows();
    void openTopic(const QModelIndex &index);

    QPointer<InspectionController> m_controller;
    QString m_query;
    QLineEdit *m_field = nullptr;
    QToolButton *m_clear = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_hint = nullptr;
    QListView *m_list = nullptr;
    TopicRowModel *m_model = nullptr;
};
