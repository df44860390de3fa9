/*
 * Wraps a MarkupCanvas in a modal dialog and turns the result into a finished image. The chips set
 * the tool, colour and width on the canvas, and the canvas reports back through marksChanged,
 * which drives the buttons, and labelRequested, which asks for a text. The canvas holds the marks;
 * the dialog keeps none of its own. edit ties it together: it opens the dialog, copies the marks
 * on acceptance, and burns them into the photo on the thread pool.
 */
#include "ui/screens/photos/photo_markup_dialog.h"

#include "state/future_coroutine.h"
#include "store/pool_task.h"
#include "ui/controls/flow_layout.h"
#include "ui/kit/theme.h"
#include "ui/screens/photos/markup_canvas.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

namespace {

struct ToolChoice
{
    QString name;
    PhotoMark::Kind kind;
};

struct ColourChoice
{
    QString name;
    QColor colour;
};

// The first entry is the starting colour, as addToolRow checks it and hands it to the canvas.
// Reordering the list changes that default.
const QList<ColourChoice> &colours()
{
    static const QList<ColourChoice> choices {{QStringLiteral("Red"), QColor(0xE5, 0x1C, 0x23)},
                                              {QStringLiteral("Yellow"), QColor(0xFF, 0xD6, 0x00)},
                                              {QStringLiteral("White"), QColor(Qt::white)}};
    return choices;
}

// Drawn at 36 pixels but shown at 18, which leaves detail for dense screens. The circle is inset
// by 3 so that its 2 pixel outline is not cut off at the pixmap's edge.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette::outlinedBorder, 2));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(3, 3, 30, 30));
    return QIcon(pixmap);
}

// A checkable chip in a group where one is chosen.
QPushButton *chip(const QString &text, QButtonGroup *group, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    setRole(button, role::filterChip);
    button->setCheckable(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // a chip.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    group->addButton(button);
    // toggled also fires when a chip is checked from code and when the group unchecks the previous
    // one, so the style flag follows both. clicked would miss these.
    QObject::connect(button, &QPushButton::toggled, button,
                     [button](bool on) { setStyleFlag(button, "selected", on); });
    return button;
}

QFuture<QImage> burnOffThread(const QImage &photo, const QList<PhotoMark> &marks)
{
    // The lambda holds its own copies of the image and the list, as the caller's may be gone or
    // changed when the pool gets to it. Both types share their data, so the copies are cheap.
    return runInPool(*QThreadPool::globalInstance(), [photo, marks] { return burnMarks(photo, marks); });
}

} // namespace

PhotoMarkupDialog::PhotoMarkupDialog(QWidget *parent, const QImage &photo)
    : ModalDialog(parent, QStringLiteral("Mark up the photo"))
    , m_canvas(new MarkupCanvas(photo, this))
{
    // Lifts any earlier limit on the width, so that the large size set below can take effect.
    setMaximumWidth(QWIDGETSIZE_MAX);
    // Must come before updateButtons, which uses the undo and redo buttons made here. It also puts
    // the tools above the canvas.
    addToolRow();
    content()->addWidget(m_canvas, 1);

    QPushButton *cancel = addButton(QStringLiteral("Cancel"), role::text);
    m_save = addButton(QStringLiteral("Save"), role::text);
    // Cancel goes through reject, so it asks about unsaved marks just as the other ways of leaving
    // do.
    connect(cancel, &QPushButton::clicked, this, &PhotoMarkupDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { finishWith(true); });
    connect(m_canvas, &MarkupCanvas::marksChanged, this, &PhotoMarkupDialog::updateButtons);
    connect(m_canvas, &MarkupCanvas::labelRequested, this, &PhotoMarkupDialog::askLabel);
    updateButtons();

    // Opened large over the window the photo was shown in.
    if (QWidget *window = parent != nullptr ? parent->window() : nullptr)
        resize(window->size() * 0.92);
    else
        resize(1000, 720);
}

void PhotoMarkupDialog::addToolRow()
{
    auto *row = new QWidget(this);
    auto *flow = new FlowLayout(row, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);

    auto *tools = new QButtonGroup(row);
    const QList<ToolChoice> toolChoices {{QStringLiteral("Pen"), PhotoMark::Kind::pen},
                                         {QStringLiteral("Arrow"), PhotoMark::Kind::arrow},
                                         {QStringLiteral("Ellipse"), PhotoMark::Kind::ellipse},
                                         {QStringLiteral("Rectangle"), PhotoMark::Kind::rectangle},
                                         {QStringLiteral("Text"), PhotoMark::Kind::label}};
    for (const ToolChoice &choice : toolChoices) {
        QPushButton *button = chip(choice.name, tools, row);
        // clicked comes from the user's press and not from setChecked below, so showing the
        // starting tool does not set it again. The kind is copied into the lambda because the list
        // of choices ends with this method.
        connect(button, &QPushButton::clicked, this, [this, kind = choice.kind] { m_canvas->setTool(kind); });
        button->setChecked(choice.kind == m_canvas->tool());
        flow->addWidget(button);
    }

    auto *colourGroup = new QButtonGroup(row);
    for (const ColourChoice &choice : colours()) {
        QPushButton *button = chip(QString(), colourGroup, row);
        button->setIcon(swatch(choice.colour));
        button->setIconSize(QSize(18, 18));
        button->setToolTip(choice.name);
        // The chip has no text, so the colour's name is given to screen readers here.
        button->setAccessibleName(choice.name);
        connect(button, &QPushButton::clicked, this,
                [this, colour = choice.colour] { m_canvas->setColour(colour); });
        flow->addWidget(button);
        // chip has already added the button to the group, so a size of 1 means the first colour.
        // setChecked does not emit clicked, so the canvas must be given the colour directly.
        if (colourGroup->buttons().size() == 1) {
            button->setChecked(true);
            m_canvas->setColour(choice.colour);
        }
    }

    auto *widths = new QButtonGroup(row);
    QPushButton *thin = chip(QStringLiteral("Thin"), widths, row);
    QPushButton *thick = chip(QStringLiteral("Thick"), widths, row);
    // Matches the canvas, whose thick flag starts as false, so nothing needs to be set there.
    thin->setChecked(true);
    connect(thin, &QPushButton::clicked, this, [this] { m_canvas->setThick(false); });
    connect(thick, &QPushButton::clicked, this, [this] { m_canvas->setThick(true); });
    flow->addWidget(thin);
    flow->addWidget(thick);

    m_undo = new QPushButton(QStringLiteral("Undo"), row);
    m_redo = new QPushButton(QStringLiteral("Redo"), row);
    for (QPushButton *button : {m_undo, m_redo}) {
        setRole(button, role::text);
        button->setAutoDefault(false);
        flow->addWidget(button);
    }
    m_undo->setToolTip(QStringLiteral("Undo (Ctrl+Z)"));
    m_redo->setToolTip(QStringLiteral("Redo (Ctrl+Shift+Z)"));
    connect(m_undo, &QPushButton::clicked, m_canvas, &MarkupCanvas::undo);
    connect(m_redo, &QPushButton::clicked, m_canvas, &MarkupCanvas::redo);
    // The shortcuts call the canvas directly, so they work even while the buttons are disabled:
    // undo and redo can be called with nothing to take back or restore.
    auto *undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    auto *redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    connect(undoKey, &QShortcut::activated, m_canvas, &MarkupCanvas::undo);
    connect(redoKey, &QShortcut::activated, m_canvas, &MarkupCanvas::redo);
    content()->addWidget(row);
}

// Runs once at construction and then on each marksChanged. Save stays off without marks, as edit
// would yield no image then.
void PhotoMarkupDialog::updateButtons()
{
    m_undo->setEnabled(m_canvas->canUndo());
    m_redo->setEnabled(m_canvas->canRedo());
    m_save->setEnabled(m_canvas->hasMarks());
}

// Without marks the dialog closes at once. With marks this returns while the dialog is still open,
// and leave closes it later if the user agrees.
void PhotoMarkupDialog::reject()
{
    if (!m_canvas->hasMarks()) {
        ModalDialog::reject();
        return;
    }
    // A second Escape or Cancel while the question is open must not open another one.
    if (!m_asking)
        leave();
}

QFuture<void> PhotoMarkupDialog::leave()
{
    // Set before the wait, because reject can be called again while the question is on screen.
    m_asking = true;
    const Confirmation question {QStringLiteral("Discard the marks?"),
                                 QStringLiteral("The marks drawn on this photo are not saved."),
                                 QStringLiteral("Keep marking"), QStringLiteral("Discard"), true};
    const std::optional<bool> discard = co_await askConfirmation(this, question);
    m_asking = false;
    // An empty answer counts as staying: only a definite yes drops the marks.
    if (discard == true)
        finishWith(false);
}

// The point is taken by value because it is used after the wait, when the signal's argument is
// gone.
QFuture<void> PhotoMarkupDialog::askLabel(QPointF photoPoint)
{
    TextQuestion question;
    question.title = QStringLiteral("Add a label");
    question.label = QStringLiteral("Label");
    question.acceptText = QStringLiteral("Add");
    question.maxLength = 80;
    const std::optional<QString> text = co_await askText(this, question);
    if (text)
        m_canvas->addLabel(photoPoint, *text);
}

// The photo is a copy for the same reason as in askLabel: it is read again after the dialog has
// been answered. The marks sit in a shared list that both this coroutine and the accepted handler
// hold, so they outlive the dialog.
QFuture<std::optional<QImage>> PhotoMarkupDialog::edit(QWidget *parent, QImage photo)
{
    auto *dialog = new PhotoMarkupDialog(parent, photo);
    // Taken when Save is pressed: the dialog is gone by the time its answer arrives.
    auto marks = std::make_shared<QList<PhotoMark>>();
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, marks] { *marks = dialog->canvas()->marks(); });
    const QVariant answer = co_await dialog->ask();
    // An invalid QVariant converts to false, so a dialog that ends without an answer yields no
    // image, like a cancelled one.
    if (!answer.toBool() || marks->isEmpty())
        co_return std::nullopt;
    co_return std::optional<QImage>(co_await burnOffThread(photo, *marks));
}
