#pragma once

#include "ui/controls/reorder_list_model.h"
#include "ui/controls/reorder_row_delegate.h"

#include <QListView>

class QAction;

// A list of records that the user reorders by dragging a row, or from the keyboard with
// "Move up" (Ctrl+Up) and "Move down" (Ctrl+Down), also in the row's context menu: both end in
// the same move of the model, which reports it through rows()->moved(). Rows are painted by a
// delegate, with their buttons drawn in the row: no widget lives inside the list, so a drag
// never has one to lose. The list is as tall as its rows; the page around it scrolls.
class ReorderList : public QListView
{
    Q_OBJECT
public:
    explicit ReorderList(QWidget *parent = nullptr);

    ReorderListModel *rows() const { return m_rows; }
    ReorderRowDelegate *rowDelegate() const { return m_delegate; }
    void setEntries(const QList<ReorderEntry> &entries) { m_rows->setEntries(entries); }

    // Without reordering there is no handle, no drag and no move action.
    void setReorderable(bool reorderable);
    bool isReorderable() const { return m_reorderable; }
    // Rows that open a page show a chevron; a click or Enter reports opened().
    void setOpenable(bool openable);
    void setLeadColumn(bool shown);
    // A button of every row (its name is the tool tip and the entry of the context menu);
    // yields its index for buttonClicked().
    int addRowButton(Icon icon, const QString &name, const QColor &colour);

    QAction *moveUpAction() const { return m_moveUp; }
    QAction *moveDownAction() const { return m_moveDown; }
    // The context menu's entry of a row button, acting on the current row.
    QAction *buttonAction(int button) const { return m_buttonActions.value(button); }

    // The row a drag would be put in front of at the point of the viewport.
    int insertionRow(const QPoint &point) const;

Q_SIGNALS:
    void opened(int row);
    void buttonClicked(int row, int button);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void moveCurrent(int step);
    void fitHeight();
    void updateActions();

    ReorderListModel *m_rows;
    ReorderRowDelegate *m_delegate;
    QAction *m_moveUp;
    QAction *m_moveDown;
    QList<QAction *> m_buttonActions;
    bool m_reorderable = true;
    bool m_openable = false;
    int m_pressedButton = -1;
    int m_pressedRow = -1;
    int m_dropRow = -1; // where the drag shown now would land, or -1
};
