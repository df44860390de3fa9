#pragma once

#include "ui/kit/modal_dialog.h"

#include <QFuture>
#include <QImage>

#include <optional>

class MarkupCanvas;
class QPushButton;

// The photo opened large for marking up: tools (pen, arrow, ellipse, rectangle, text), three
// colours, two widths, undo and redo (Ctrl+Z, Ctrl+Shift+Z), then "Cancel" or "Save".
// Leaving with marks (Cancel, Escape, the close button) asks first.
class PhotoMarkupDialog : public ModalDialog
{
    Q_OBJECT
public:
    PhotoMarkupDialog(QWidget *parent, const QImage &photo);

    MarkupCanvas *canvas() const { return m_canvas; }

    // Opens the editor over the parent's window and yields the photo with the marks burned
    // in at its full size (burned on the thread pool), or none when cancelled or unmarked.
    static QFuture<std::optional<QImage>> edit(QWidget *parent, QImage photo);

public Q_SLOTS:
    void reject() override;

private:
    void addToolRow();
    void updateButtons();
    QFuture<void> leave();
    QFuture<void> askLabel(QPointF photoPoint);

    MarkupCanvas *m_canvas;
    QPushButton *m_undo = nullptr;
    QPushButton *m_redo = nullptr;
    QPushButton *m_save = nullptr;
    bool m_asking = false;
};
