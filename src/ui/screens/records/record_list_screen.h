#pragma once

#include "ui/kit/icons.h"
#include "ui/kit/page.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class InspectionController;
class QListView;
class QPushButton;
class QStackedWidget;
class RecordRowModel;
struct RecordRow;
struct RecordText;

// What the record pages of the inspection shell (findings, jobs) share: the records of the
// inspection under a filter of three chips (all, the open ones, the done ones), each reading
// "{label}  {count}", over a list or, when none pass, an empty panel. The rows are a model
// and a delegate: a change of the inspection changes the rows that differ.
class RecordListScreen : public Page
{
    Q_OBJECT
public:
    // The filters in chip order.
    enum class Show { all, open, done };

    QListView *listView() const { return m_list; }
    RecordRowModel *model() const { return m_model; }
    // Whether the empty panel is shown instead of the list.
    bool showsEmptyPanel() const;

protected:
    struct Entry
    {
        QString id;
        bool done = false;
    };
    struct EmptyTexts
    {
        Icon icon;
        QString title;
        QString text;
    };

    // labels: of the three chips, in order.
    RecordListScreen(HullmarkApp &app, InspectionController *controller, const QString &title,
                     const QStringList &labels, const EmptyTexts &empty, QWidget *parent);

    // The records of the inspection in order, and the row of the one at an index.
    virtual QList<Entry> entries() const = 0;
    virtual RecordRow rowAt(qsizetype index) const = 0;
    virtual void open(const QString &id) = 0;

    void rebuild() override;
    Show shown() const { return m_show; }
    void setShown(Show show);
    QPushButton *chipAt(Show show) const { return m_chips.at(int(show)); }
    InspectionController *controller() const;

    // The due text when a due date is set, red and bold when the record is overdue.
    static void addDueLine(RecordRow &row, const RecordText &text);

private:
    void openRow(int row);

    QPointer<InspectionController> m_controller;
    const QStringList m_labels;
    Show m_show = Show::all;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_views = nullptr;
    QListView *m_list = nullptr;
    RecordRowModel *m_model = nullptr;
};
