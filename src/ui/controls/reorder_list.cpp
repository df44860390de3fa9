#include "ui/controls/reorder_list.h"

#include "ui/kit/theme.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

ReorderList::ReorderList(QWidget *parent)
    : QListView(parent)
    , m_rows(new ReorderListModel(this))
    , m_delegate(new ReorderRowDelegate(this))
    , m_moveUp(new QAction(QStringLiteral("Move up"), this))
    , m_moveDown(new QAction(QStringLiteral("Move down"), this))
{
    setModel(m_rows);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDropIndicatorShown(false); // painted here, as a line between the rows
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_moveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    m_moveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (QAction *action : {m_moveUp, m_moveDown}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        addAction(action);
    }
    connect(m_moveUp, &QAction::triggered, this, [this] { moveCurrent(-1); });
    connect(m_moveDown, &QAction::triggered, this, [this] { moveCurrent(+1); });

    connect(m_rows, &QAbstractItemModel::modelReset, this, &ReorderList::fitHeight);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &ReorderList::fitHeight);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, &ReorderList::fitHeight);
    connect(m_rows, &QAbstractItemModel::dataChanged, this, &ReorderList::fitHeight);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &ReorderList::updateActions);
    connect(m_rows, &QAbstractItemModel::rowsMoved, this, &ReorderList::updateActions);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &ReorderList::updateActions);
    fitHeight();
    updateActions();
}

void ReorderList::setReorderable(bool reorderable)
{
    m_reorderable = reorderable;
    m_delegate->setHandles(reorderable);
    setDragDropMode(reorderable ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    updateActions();
    viewport()->update();
}

void ReorderList::setOpenable(bool openable)
{
    m_openable = openable;
    m_delegate->setChevron(openable);
    viewport()->update();
}

void ReorderList::setLeadColumn(bool shown)
{
    m_delegate->setLeadColumn(shown);
    viewport()->update();
}

int ReorderList::addRowButton(Icon icon, const QString &name, const QColor &colour)
{
    const int button = int(m_delegate->buttons().size());
    m_delegate->addButton({icon, name, colour});
    auto *action = new QAction(name, this);
    action->setShortcutContext(Qt::WidgetShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, button] {
        if (currentIndex().isValid())
            Q_EMIT buttonClicked(currentIndex().row(), button);
    });
    m_buttonActions.append(action);
    updateActions();
    viewport()->update();
    return button;
}

int ReorderList::insertionRow(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return point.y() < 0 ? 0 : m_rows->rowCount();
    return point.y() < visualRect(index).center().y() ? index.row() : index.row() + 1;
}

void ReorderList::moveCurrent(int step)
{
    const QModelIndex current = currentIndex();
    if (!m_reorderable || !current.isValid())
        return;
    // The same move as a drop: in front of the row above, or behind the row below.
    const int from = current.row();
    m_rows->moveRows({}, from, 1, {}, step < 0 ? from - 1 : from + 2);
    scrollTo(currentIndex());
}

void ReorderList::fitHeight()
{
    int height = 0;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        height += sizeHintForRow(row);
    setFixedHeight(height + 2 * frameWidth());
}

void ReorderList::updateActions()
{
    const QModelIndex current = currentIndex();
    const bool any = current.isValid();
    m_moveUp->setEnabled(m_reorderable && any && current.row() > 0);
    m_moveDown->setEnabled(m_reorderable && any && current.row() + 1 < m_rows->rowCount());
    m_moveUp->setVisible(m_reorderable);
    m_moveDown->setVisible(m_reorderable);
    for (QAction *action : m_buttonActions)
        action->setEnabled(any);
}

// ---- Mouse and keys ---------------------------------------------------------------------------

void ReorderList::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    m_pressedButton = index.isValid() ? m_delegate->buttonAt(visualRect(index), at) : -1;
    m_pressedRow = index.isValid() ? index.row() : -1;
    if (m_pressedButton >= 0 && event->button() == Qt::LeftButton) {
        // A row's button: the row becomes current, and no drag starts from it.
        setCurrentIndex(index);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void ReorderList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedButton >= 0)
        return;
    QListView::mouseMoveEvent(event);
}

void ReorderList::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const int pressedButton = m_pressedButton;
    const int pressedRow = m_pressedRow;
    m_pressedButton = -1;
    m_pressedRow = -1;
    if (pressedButton >= 0) {
        if (index.isValid() && index.row() == pressedRow
            && m_delegate->buttonAt(visualRect(index), at) == pressedButton
            && event->button() == Qt::LeftButton)
            Q_EMIT buttonClicked(pressedRow, pressedButton);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
    if (m_openable && event->button() == Qt::LeftButton && index.isValid() && index.row() == pressedRow)
        Q_EMIT opened(index.row());
}

void ReorderList::keyPressEvent(QKeyEvent *event)
{
    // The actions' shortcuts, also when the window is not the active one (the shortcut map
    // then leaves the keys to the widget).
    if (event->modifiers() == Qt::ControlModifier
        && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        moveCurrent(event->key() == Qt::Key_Up ? -1 : +1);
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_openable
        && currentIndex().isValid()) {
        Q_EMIT opened(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool ReorderList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const int button = index.isValid() ? m_delegate->buttonAt(visualRect(index), help->pos()) : -1;
        if (button >= 0)
            QToolTip::showText(help->globalPos(), m_delegate->buttons()[button].name, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

// ---- Dragging ---------------------------------------------------------------------------------

void ReorderList::startDrag(Qt::DropActions)
{
    const QModelIndex current = currentIndex();
    if (!m_reorderable || !current.isValid())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_rows->mimeData({current}));
    const QRect box = visualRect(current);
    QPixmap image(box.size() * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::transparent);
    viewport()->render(&image, QPoint(), QRegion(box));
    drag->setPixmap(image);
    // The drop moves the row itself; whatever the drag ends with, nothing is removed here.
    drag->exec(Qt::MoveAction);
}

void ReorderList::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_reorderable && ReorderListModel::draggedRow(event->mimeData()) >= 0
        && (event->source() == nullptr || event->source() == this)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->ignore();
}

void ReorderList::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_reorderable || ReorderListModel::draggedRow(event->mimeData()) < 0) {
        event->ignore();
        return;
    }
    m_dropRow = insertionRow(event->position().toPoint());
    event->setDropAction(Qt::MoveAction);
    event->accept();
    viewport()->update();
}

void ReorderList::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropRow = -1;
    viewport()->update();
}

void ReorderList::dropEvent(QDropEvent *event)
{
    m_dropRow = -1;
    viewport()->update();
    const int from = ReorderListModel::draggedRow(event->mimeData());
    if (!m_reorderable || from < 0 || from >= m_rows->rowCount()
        || (event->source() != nullptr && event->source() != this)) {
        event->ignore();
        return;
    }
    const int before = insertionRow(event->position().toPoint());
    if (m_rows->moveRows({}, from, 1, {}, before))
        // The dropped row becomes the current one, so that the keys can move it on.
        setCurrentIndex(m_rows->index(from < before ? before - 1 : before));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ReorderList::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_dropRow < 0)
        return;
    int y = 0;
    if (m_dropRow < m_rows->rowCount())
        y = visualRect(m_rows->index(m_dropRow)).top();
    else if (m_rows->rowCount() > 0)
        y = visualRect(m_rows->index(m_rows->rowCount() - 1)).bottom();
    QPainter painter(viewport());
    painter.fillRect(QRect(0, std::max(0, y - 1), viewport()->width(), 3), palette::accentBlue);
}
