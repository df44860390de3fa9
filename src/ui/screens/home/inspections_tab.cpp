/*
 * Shows the inspections of the application state as grouped cards, or a panel when there are none,
 * and runs what the user does with them. A change in the state rebuilds the rows; the model gets
 * them only if they differ. Clicks, keys and menus start from a model index, which entryAt
 * resolves to the state's entry by its key, and then lead to an operation. The operations are
 * asynchronous, so they look again at whether the page is shown before they touch the screen. The
 * page's busy state keeps several of them from overlapping and also disables the buttons on the
 * cards of copies.
 */
#include "ui/screens/home/inspections_tab.h"

#include "core/dates.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/inspection_entry.h"
#include "store/storage.h"
#include "ui/controls/empty_panel.h"
#include "ui/controls/popup_menu.h"
#include "ui/controls/row_list_view.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/home/inspection_file_flow.h"
#include "ui/screens/home/inspection_row_delegate.h"
#include "ui/screens/home/inspection_row_model.h"
#include "ui/screens/inspection/inspection_shell.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>

namespace {

const QString keepText = QStringLiteral("Keep as a separate inspection");
const QString removeText = QStringLiteral("Remove the copy");

// The label serves as the key too, which tells the groups apart when the model compares old and
// new rows.
InspectionRow groupRow(const QString &label)
{
    InspectionRow row;
    row.kind = InspectionRow::Kind::group;
    row.key = label;
    row.title = label;
    return row;
}

// Turns an entry into the row that the model keeps. A copy is finished early: it has no pill,
// progress or counts, so those fields keep their defaults.
InspectionRow rowOf(const InspectionEntry &entry)
{
    const InspectionSummary summary = entry.summary();
    InspectionRow row;
    row.key = entry.key();
    row.title = summary.vessel.isEmpty() ? summary.templateName : summary.vessel;
    if (entry.isCopy()) {
        row.kind = InspectionRow::Kind::copy;
        // The name the file has on disk, which the user finds in the folder.
        row.subtitle = keyFileName(entry.key());
        row.keepText = keepText;
        return row;
    }
    row.subtitle = summary.templateName;
    const QString dates = formatDateRange(summary.date);
    // Without dates the separator is left out too, so the line does not end in a dash.
    if (!dates.isEmpty())
        row.subtitle += QStringLiteral("  -  ") + dates;
    row.completed = summary.completed;
    // Per mille, rounded down: 1 of 3 topics gives 333, 3 of 3 gives 1000. A template without
    // topics gives 0 instead of a division by zero, and 1000LL makes the product 64 bits wide.
    row.progress = summary.topicCount > 0 ? int(1000LL * summary.answered / summary.topicCount) : 0;
    row.answeredText = QStringLiteral("%1 of %2 answered").arg(summary.answered).arg(summary.topicCount);
    if (summary.findingCount > 0)
        row.findingsText = countText(summary.findingCount, QStringLiteral("finding"));
    return row;
}

// Adds the label and its rows, or nothing at all for an empty group, so a label never stands
// alone.
void appendGroup(QList<InspectionRow> &rows, const QString &label,
                 const QList<std::shared_ptr<InspectionEntry>> &entries)
{
    if (entries.isEmpty())
        return;
    rows.append(groupRow(label));
    for (const std::shared_ptr<InspectionEntry> &entry : entries)
        rows.append(rowOf(*entry));
}

} // namespace

// Builds the two views, the list and the empty panel, and connects the delegate's signals to the
// operations. The list has to exist before the model and the delegate, which take it as their
// parent.
InspectionsTab::InspectionsTab(HullmarkApp &app, QWidget *parent)
    : Page(app, parent)
    , m_views(new QStackedWidget)
    , m_list(new RowListView(QStringLiteral("Inspections")))
    , m_model(new InspectionRowModel(m_list))
    // A copy's buttons store; they are off while a store operation runs or the folder takes no
    // writes.
    , m_delegate(new InspectionRowDelegate([this] { return isBusy() || state().readOnly(); }, m_list))
{
    setAppBarVisible(false);
    m_list->setObjectName(QStringLiteral("inspectionList"));
    // A view does not take ownership of its model or delegate; here both live as long as the list
    // because they are its children.
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The cards lie on the page's background.
    QPalette colours = m_list->palette();
    colours.setColor(QPalette::Base, palette::pageBackground);
    m_list->setPalette(colours);
    // Keys arrive at the list itself but mouse events at its viewport, so the filter has to watch
    // both.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // The keys and the delegate's clicks open a card; the view's own signals would come for
    // clicks on its buttons as well.
    connect(m_delegate, &InspectionRowDelegate::cardClicked, this, &InspectionsTab::activate);
    connect(m_delegate, &InspectionRowDelegate::menuClicked, this, &InspectionsTab::showMenuAt);
    // The entry may have gone from the state since the row was made; entryAt then gives null and
    // the click does nothing.
    connect(m_delegate, &InspectionRowDelegate::keepClicked, this, [this](const QModelIndex &index) {
        if (const std::shared_ptr<InspectionEntry> copy = entryAt(index))
            keepCopy(copy);
    });
    connect(m_delegate, &InspectionRowDelegate::removeClicked, this, [this](const QModelIndex &index) {
        if (const std::shared_ptr<InspectionEntry> copy = entryAt(index))
            removeCopy(copy);
    });

    // Room above, and below so that the floating button never covers the panel.
    auto *empty = new ScrollColumn(8, 90);
    empty->setColumn(new EmptyPanel(Icon::assignment, QStringLiteral("No inspections yet"),
                                    QStringLiteral("Tap \"New Inspection\" to start one.")),
                     true);
    m_emptyColumn = empty;
    // The order matters: the list is view 0 and the empty panel view 1, the numbers that rebuild
    // and showsEmptyPanel use.
    m_views->addWidget(m_list);
    m_views->addWidget(empty);
    setBody(m_views);

    rebuildOn(&state(), &AppState::inspectionsChanged);
    // Fills the list at once, without waiting for a first change.
    rebuild();
}

bool InspectionsTab::showsEmptyPanel() const
{
    return m_views->currentIndex() == 1;
}

QList<QAbstractScrollArea *> InspectionsTab::scrollAreas() const
{
    return {m_list, m_emptyColumn};
}

// The rows as the state has them now. Empty groups add nothing, so an empty result means that
// there is neither an inspection nor a copy, which is when rebuild shows the panel.
QList<InspectionRow> InspectionsTab::rows() const
{
    QList<InspectionRow> rows;
    appendGroup(rows, QStringLiteral("In progress"), state().drafts());
    appendGroup(rows, QStringLiteral("Completed"), state().finished());
    // Copies found in the data folder stand apart, after the inspections themselves.
    appendGroup(rows, QStringLiteral("Copies"), state().inspectionCopies());
    return rows;
}

void InspectionsTab::rebuild()
{
    const QList<InspectionRow> rows = this->rows();
    m_views->setCurrentIndex(rows.isEmpty() ? 1 : 0);
    // Compares each field of each row, so a change signal that alters nothing visible leaves the
    // model and the layout alone.
    if (rows == m_model->rows())
        return;
    m_model->setRows(rows);
    // A changed row may need another height, and the first and last rows have room of their
    // own around them.
    m_list->doItemsLayout();
}

// The state's entry behind a row, found by its key. Null for an invalid index, a group label or an
// entry that is no longer listed, so callers have to check.
std::shared_ptr<InspectionEntry> InspectionsTab::entryAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return nullptr;
    const InspectionRow &row = m_model->row(index.row());
    if (row.kind == InspectionRow::Kind::group)
        return nullptr;
    // Copies are kept in a list of their own, so the row's kind decides where to look.
    const auto &entries
        = row.kind == InspectionRow::Kind::copy ? state().inspectionCopies() : state().inspections();
    for (const std::shared_ptr<InspectionEntry> &entry : entries) {
        if (entry->key() == row.key)
            return entry;
    }
    return nullptr;
}

// Opens the entry of a row, a copy for reading only; on a group label it does nothing.
void InspectionsTab::activate(const QModelIndex &index)
{
    if (const std::shared_ptr<InspectionEntry> entry = entryAt(index))
        openInspection(entry,
                       entry->isCopy() ? InspectionController::Access::readOnly
                                       : InspectionController::Access::edit);
}

// Opens a row's menu from the right mouse button or the menu key, at the place where a click on
// "More" would open it.
void InspectionsTab::showRowMenu(const QModelIndex &index)
{
    const std::shared_ptr<InspectionEntry> entry = entryAt(index);
    if (!entry)
        return;
    const QRect row = m_list->visualRect(index);
    const InspectionRowDelegate::Part anchor
        = entry->isCopy() ? InspectionRowDelegate::Part::card : InspectionRowDelegate::Part::menu;
    QRect box = m_delegate->partRect(index, row, anchor);
    // A copy's card has no "More" button to open under. With a height of 0 the box's bottom is one
    // above its top, and the 1 that showMenuAt adds puts the menu at the card's top edge.
    if (entry->isCopy())
        box.setHeight(0);
    showMenuAt(index, box);
}

void InspectionsTab::showMenuAt(const QModelIndex &index, const QRect &anchor)
{
    const std::shared_ptr<InspectionEntry> entry = entryAt(index);
    if (!entry || !isShown())
        return;
    // The actions hold the entry by shared pointer, so it stays alive while the menu is open even
    // if its row goes. Sending stays possible in a read-only folder; the other actions need one
    // that takes writes.
    QList<MenuEntry> entries;
    const bool writable = !state().readOnly();
    if (entry->isCopy()) {
        entries
            = {{keepText, QStringLiteral("keep"), [this, entry] { keepCopy(entry); }, writable && !isBusy()},
               {removeText, QStringLiteral("remove"), [this, entry] { removeCopy(entry); },
                writable && !isBusy()}};
    } else {
        entries = {{QStringLiteral("Send as file..."), QStringLiteral("send"),
                    [this, entry] { sendAsFile(entry); }, !isBusy()},
                   {QStringLiteral("Delete"), QStringLiteral("delete"),
                    [this, entry] { confirmDelete(entry); }, writable}};
    }
    // QRect's bottom is its last pixel row inside, so the 1 puts the menu just under the box: one
    // at 20 with a height of 27 ends at 46 and the menu starts at 47. The box is in the viewport's
    // coordinates, hence the mapping from there.
    popupMenu(this, m_list->viewport()->mapToGlobal(anchor.bottomLeft() + QPoint(0, 1)), entries);
}

bool InspectionsTab::eventFilter(QObject *watched, QEvent *event)
{
    // Enter or Space opens the current card, as they open every card of the program.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool opens
            = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        if (opens && key->modifiers() == Qt::NoModifier) {
            // On a group label or without a current row this does nothing, but the key is used up
            // all the same and does not reach the view.
            activate(m_list->currentIndex());
            return true;
        }
    }
    // The hand over a card, as over every card of the program.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_list->indexAt(at);
        // A group label has no card in its layout, so it counts as none, like the space beside a
        // card. The event is not used up here; the view still gets it.
        const bool onCard = index.isValid()
            && m_delegate->partAt(index, m_list->visualRect(index), at) != InspectionRowDelegate::Part::none;
        m_list->viewport()->setCursor(onCard ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // The right mouse button opens the menu of the row under it, the menu key that of the
    // current row.
    if ((watched == m_list || watched == m_list->viewport()) && event->type() == QEvent::ContextMenu) {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        // The position is mapped from the screen because the event may have come to the list or to
        // its viewport, whose own coordinates need not agree.
        showRowMenu(menu->reason() == QContextMenuEvent::Mouse
                        ? m_list->indexAt(m_list->viewport()->mapFromGlobal(menu->globalPos()))
                        : m_list->currentIndex());
        return true;
    }
    return Page::eventFilter(watched, event);
}

// ---- Operations ---------------------------------------------------------------------------
// Coroutines of the page: each step after an await runs only while the page exists, and
// shows its message only while the page is on the navigation stack.

QFuture<void> InspectionsTab::openInspection(std::shared_ptr<InspectionEntry> entry,
                                             InspectionController::Access access)
{
    // A record not yet in memory is read first; a tap meanwhile opens nothing more.
    if (!isShown() || isBusy())
        co_return;
    // Holds the page busy until the coroutine ends, by success or failure; the check above turns
    // away a second tap meanwhile.
    const BusyGuard busy(*this, nullptr);
    try {
        std::shared_ptr<Inspection> inspection = co_await state().openInspection(entry);
        // Asked again because the user may have left the page while the record was read; the
        // inspection is then not shown.
        if (isShown())
            app().navigator().push(new InspectionShell(app(), std::move(inspection), nullptr, access));
    } catch (...) {
        reportFailure(access == InspectionController::Access::readOnly
                          ? QStringLiteral("Could not open the copy")
                          : QStringLiteral("Could not open the inspection"),
                      std::current_exception());
    }
}

QFuture<void> InspectionsTab::sendAsFile(std::shared_ptr<InspectionEntry> entry)
{
    if (!isShown() || isBusy())
        co_return;
    std::shared_ptr<Inspection> inspection;
    try {
        // The record is read first when it is not in memory yet.
        inspection = co_await state().openInspection(entry);
    } catch (...) {
        reportFailure(QStringLiteral("Could not read the inspection"), std::current_exception());
        co_return;
    }
    // No button to disable: the menu started this, not a button of the page.
    co_await sendInspectionAsFile(this, inspection, nullptr);
}

// Asks first and deletes on a clear yes. The entry is taken by value, so the coroutine keeps it
// alive while the question is open.
QFuture<void> InspectionsTab::confirmDelete(std::shared_ptr<InspectionEntry> entry)
{
    const Confirmation question {QStringLiteral("Delete this inspection?"),
                                 QStringLiteral("The answers, findings and photos move to Deleted items in "
                                                "the admin area, where they can be restored for 30 days."),
                                 QStringLiteral("Cancel"), QStringLiteral("Delete"), true};
    const std::optional<bool> confirmed = co_await askConfirmation(this, question);
    // Both no answer and a false one end here. Testing the optional alone would only tell that
    // there was an answer, and would delete after a false one too.
    if (confirmed != true)
        co_return;
    try {
        // Nothing here touches the list; its rows follow the state's inspectionsChanged.
        co_await state().deleteInspection(entry);
    } catch (...) {
        reportFailure(QStringLiteral("Could not delete the inspection"), std::current_exception());
    }
}

QFuture<void> InspectionsTab::keepCopy(std::shared_ptr<InspectionEntry> copy)
{
    AppState *appState = &state();
    return runCopyAction(
        [appState, copy] {
            // Drops the entry that the operation yields, so that keeping and removing both give
            // runCopyAction a QFuture<void>. A failure passes through then() to the new future and
            // is still reported.
            return appState->keepInspectionCopy(copy).then(QtFuture::Launch::Sync,
                                                           [](const std::shared_ptr<InspectionEntry> &) {});
        },
        QStringLiteral("Could not keep the copy"));
}

QFuture<void> InspectionsTab::removeCopy(std::shared_ptr<InspectionEntry> copy)
{
    AppState *appState = &state();
    return runCopyAction([appState, copy] { return appState->removeInspectionCopy(copy); },
                         QStringLiteral("Could not remove the copy"));
}

// Runs a copy's action with the page busy and shows the failure text with the error if it fails.
// The action is taken by value because it has to outlast the awaits; a call while the page is busy
// does nothing.
QFuture<void> InspectionsTab::runCopyAction(std::function<QFuture<void>()> action, QString failure)
{
    if (isBusy())
        co_return;
    {
        // The inner block ends the guard before the last repaint is asked for, so the delegate
        // finds the page free again and can draw the buttons enabled.
        const BusyGuard busy(*this, nullptr);
        m_list->viewport()->update(); // the buttons show disabled
        const QFuture<void> running = action();
        try {
            co_await running;
        } catch (...) {
            reportFailure(failure, std::current_exception());
        }
    }
    m_list->viewport()->update();
}

void InspectionsTab::reportFailure(const QString &what, const std::exception_ptr &error)
{
    // Once the page is no longer shown, the failure is dropped without a message. Both arguments
    // go in with one arg() call, so a percent sign and digit inside the error's text are not taken
    // for a place to fill.
    if (isShown())
        showSnackBar(QStringLiteral("%1: %2").arg(what, errorText(error)));
}
