#pragma once

#include "store/repository.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QList>
#include <QSet>

class QListView;
class QStackedWidget;
class RecordRowModel;

// The deleted templates and inspections of the data folder, newest first, each with a
// "Restore" button that gives it back to its list, photos and all. The rows are a model and a
// delegate, read anew from the store whenever the templates or inspections change. Restore is
// off while the data folder takes no writes and, for a row, while its restore runs.
class DeletedItemsScreen : public Page
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Deleted items");
    static inline const QString restoreText = QStringLiteral("Restore");

    explicit DeletedItemsScreen(HullmarkApp &app, QWidget *parent = nullptr);

    QListView *listView() const { return m_list; }
    RecordRowModel *model() const { return m_model; }
    // Whether the empty panel is shown instead of the list.
    bool showsEmptyPanel() const;
    // Completes when the list shows what the store held at the last rebuild.
    QFuture<void> listed() const { return m_listing; }

protected:
    void rebuild() override;

private:
    QFuture<void> list();
    // The rows of the records listed, each Restore on or off as it is now.
    void showRows();
    QFuture<void> restore(int row);
    bool canRestore(const QString &item) const;

    QStackedWidget *m_views;
    QListView *m_list;
    RecordRowModel *m_model;
    QList<Repository::DeletedRecord> m_records; // in the order of the rows
    QSet<QString> m_restoring; // items whose restore runs
    QFuture<void> m_listing;
};
