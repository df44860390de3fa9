/*
 * Lists the deleted templates and inspections and restores the one asked for. A rebuild starts
 * list, which reads the records from the state and hands them to showRows; that fills the model or
 * turns to the empty panel. A row's number is its place in m_records, so the model must keep that
 * order. The items under way are kept in m_restoring, which canRestore reads both to grey the
 * buttons and to refuse a second request.
 */
#include "ui/screens/admin/deleted_items_screen.h"

#include "core/dates.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "ui/controls/empty_panel.h"
#include "ui/controls/record_row_delegate.h"
#include "ui/controls/record_row_model.h"
#include "ui/controls/row_list_view.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/content_width.h"
#include "ui/kit/theme.h"

#include <QStackedWidget>

namespace {

RecordRow rowOf(const Repository::DeletedRecord &record, bool canRestore)
{
    RecordRow row;
    row.id = record.item;
    row.icon = record.isTemplate ? Icon::description : Icon::assignment;
    row.iconColour = palette::labelText;
    row.title = record.name;
    const QString kind = record.isTemplate ? QStringLiteral("Template") : QStringLiteral("Inspection");
    row.lines.append({QStringLiteral("%1, deleted %2")
                          .arg(kind, formatDateTime(DateTime::fromQDateTime(record.deletedAt).toLocal())),
                      palette::secondaryText});
    row.buttonText = DeletedItemsScreen::restoreText;
    row.buttonEnabled = canRestore;
    return row;
}

} // namespace

DeletedItemsScreen::DeletedItemsScreen(HullmarkApp &app, QWidget *parent)
    : Page(app, parent)
    , m_views(new QStackedWidget)
    , m_list(new RowListView(title))
    , m_model(new RecordRowModel(m_list))
{
    appBar()->setTitle(title);
    m_list->setObjectName(QStringLiteral("deletedList"));
    m_list->setModel(m_model);
    auto *delegate = new RecordRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    // The button and the activation of a row, such as by Enter, both lead to restore. An
    // activation does not depend on the button being enabled, so restore tests canRestore itself.
    connect(delegate, &RecordRowDelegate::buttonClicked, this,
            [this](const QModelIndex &index) { restore(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { restore(index.row()); });
    // The order matters: showRows and showsEmptyPanel count on the list being page 0 and the empty
    // panel page 1.
    m_views->addWidget(new ContentWidth(m_list, m_views));
    m_views->addWidget(new EmptyPanel(
        Icon::deleteBin, QStringLiteral("Nothing deleted"),
        QStringLiteral("Deleted templates and inspections are kept here for %1 days, then removed for good.")
            .arg(Repository::deletedKeepDays)));
    setBody(m_views);

    rebuildOn(&state(), &AppState::templatesChanged);
    rebuildOn(&state(), &AppState::inspectionsChanged);
    // The first listing. Called from the constructor, this runs the rebuild of this very class.
    rebuild();
}

bool DeletedItemsScreen::showsEmptyPanel() const
{
    return m_views->currentIndex() == 1;
}

bool DeletedItemsScreen::canRestore(const QString &item) const
{
    return !state().readOnly() && !m_restoring.contains(item);
}

// Starts the listing without waiting for it, so the rows shown before stay until the new ones are
// read.
void DeletedItemsScreen::rebuild()
{
    m_listing = list();
}

// The records are read into a local first: when reading fails, m_records and the rows stay as they
// were.
QFuture<void> DeletedItemsScreen::list()
{
    QList<Repository::DeletedRecord> records;
    try {
        records = co_await state().deletedRecords();
    } catch (...) {
        if (isShown())
            showSnackBar(QStringLiteral("Could not list the deleted items: %1")
                             .arg(errorText(std::current_exception())));
        co_return;
    }
    m_records = std::move(records);
    showRows();
}

// Works from m_records without reading the store, so restore can call it just to refresh the
// buttons.
void DeletedItemsScreen::showRows()
{
    QList<RecordRow> rows;
    rows.reserve(m_records.size());
    for (const Repository::DeletedRecord &record : std::as_const(m_records))
        rows.append(rowOf(record, canRestore(record.item)));
    m_model->setRows(rows);
    m_views->setCurrentIndex(rows.isEmpty() ? 1 : 0);
}

// The row is tested against the present records, as a listing may have changed them, and ignored
// when out of range or not restorable.
QFuture<void> DeletedItemsScreen::restore(int row)
{
    if (row < 0 || row >= m_records.size() || !canRestore(m_records.at(row).item))
        co_return;
    // A copy, not a reference: a listing that ends during the await replaces m_records.
    const Repository::DeletedRecord record = m_records.at(row);
    // Noted before the await, so that the button greys at once and another click on the item is
    // refused meanwhile.
    m_restoring.insert(record.item);
    showRows();
    try {
        co_await state().restoreDeleted(record);
    } catch (...) {
        // Taken out before showRows, or the button would stay greyed after a failure.
        m_restoring.remove(record.item);
        showRows();
        if (isShown())
            showSnackBar(QStringLiteral("Could not restore \"%1\": %2")
                             .arg(record.name, errorText(std::current_exception())));
        scheduleRebuild(); // the store may hold it no more
        co_return;
    }
    // The rows are not redone here; a new listing does that, as when the templates or the
    // inspections change.
    m_restoring.remove(record.item);
    if (isShown())
        showSnackBar(QStringLiteral("\"%1\" restored").arg(record.name));
}
