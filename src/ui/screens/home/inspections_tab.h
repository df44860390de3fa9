#pragma once

#include "state/inspection_controller.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QList>

#include <functional>
#include <memory>

class InspectionEntry;
class InspectionRowDelegate;
class InspectionRowModel;
class QAbstractScrollArea;
class QListView;
class QModelIndex;
class QStackedWidget;
struct InspectionRow;

// The home screen's inspections tab: the inspections in progress, then the completed ones,
// then the copies found in the data folder, each group under its label; or, with none of
// them, an empty panel. The rows are a model and a delegate, so that a long list costs what is
// seen, and a change of the inspections changes the rows that differ in place. A card opens
// its inspection (a copy read-only); its "More" button, the right mouse button or the menu key
// open its menu (send as a file, delete; for a copy, its two ways out, which its buttons also offer).
class InspectionsTab : public Page
{
    Q_OBJECT
public:
    explicit InspectionsTab(HullmarkApp &app, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    InspectionRowModel *model() const { return m_model; }
    InspectionRowDelegate *delegate() const { return m_delegate; }
    bool showsEmptyPanel() const;
    // The list and the empty panel's column, for the gestures of the home screen.
    QList<QAbstractScrollArea *> scrollAreas() const;

    // Opens the menu of the row below its "More" button (the card's top for a copy).
    void showRowMenu(const QModelIndex &index);

protected:
    // Refreshes the rows in place: the list keeps its scroll position and the focus.
    void rebuild() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<InspectionRow> rows() const;
    std::shared_ptr<InspectionEntry> entryAt(const QModelIndex &index) const;
    void activate(const QModelIndex &index);
    void showMenuAt(const QModelIndex &index, const QRect &anchor);

    // A copy found in the data folder opens read-only.
    QFuture<void> openInspection(std::shared_ptr<InspectionEntry> entry,
                                 InspectionController::Access access = InspectionController::Access::edit);
    QFuture<void> confirmDelete(std::shared_ptr<InspectionEntry> entry);
    // Reads the record when needed, then sends it as a file (inspection_file_flow.h).
    QFuture<void> sendAsFile(std::shared_ptr<InspectionEntry> entry);
    QFuture<void> keepCopy(std::shared_ptr<InspectionEntry> copy);
    QFuture<void> removeCopy(std::shared_ptr<InspectionEntry> copy);
    // Runs a store operation of a copy, its buttons disabled until it ends.
    QFuture<void> runCopyAction(std::function<QFuture<void>()> action, QString failure);
    // Shows the failure of an operation as a message, while the page is shown.
    void reportFailure(const QString &what, const std::exception_ptr &error);

    QStackedWidget *m_views;
    QListView *m_list;
    InspectionRowModel *m_model;
    InspectionRowDelegate *m_delegate;
    QAbstractScrollArea *m_emptyColumn;
};
