/*
 * Shows photos as a row of thumbnail buttons and runs the dialogs and callbacks that add, preview,
 * mark up and remove them. setPhotoIds matches the buttons to the new ids, then showCaptions sets
 * their captions and the row's height. The user's actions run as coroutines that await a callback
 * of the owner; the photos shown change only when the owner then calls setPhotoIds. An exception
 * from an awaited callback ends up in reportFailure. The preview looks at the read-only flag when
 * it is built and again after it has closed.
 */
#include "ui/controls/photo_strip.h"

#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "ui/controls/line_field.h"
#include "ui/controls/photo_thumb.h"
#include "ui/controls/text_label.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr int thumbSize = 84;
// The thumbnail's 84 plus a margin of 2 above and below, which setPhotoIds computes from the
// difference.
constexpr int rowHeight = 88;
constexpr int previewSize = 320;
constexpr int captionHeight = 18;

// What the preview was closed with; dismissing it (Escape) is closing.
enum PreviewChoice { closed, removed, markUp };

// A thumbnail that opens the preview: the thumbnail itself, focusable, with a focus ring, and
// its caption under it on one line, elided.
class ThumbButton : public QAbstractButton
{
public:
    ThumbButton(PhotoThumb *thumb, QWidget *parent)
        : QAbstractButton(parent)
    {
        thumb->setParent(this);
        setFixedSize(thumb->size());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // The font is set on the button because paintEvent elides with fontMetrics() and draws
        // with a painter that starts from the widget's font; both must measure alike.
        setFont(appFont(11.5));
    }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption)
    {
        if (caption == m_caption)
            return;
        m_caption = caption;
        // A button with a caption is 84 by 102, one without is 84 by 84, which is why the row
        // aligns its buttons at the top.
        setFixedSize(thumbSize, thumbSize + (caption.isEmpty() ? 0 : captionHeight));
        setToolTip(caption);
        setAccessibleDescription(caption);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_caption.isEmpty()) {
            // Drawn as plain text: a caption is the user's words, never markup.
            const QRect line(0, thumbSize, width(), captionHeight);
            painter.setPen(palette::secondaryText);
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                             fontMetrics().elidedText(m_caption, Qt::ElideRight, line.width()));
        }
        if (!hasFocus())
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette::accentBlue, 2));
        painter.drawRoundedRect(QRectF(0, 0, thumbSize, thumbSize).adjusted(1, 1, -1, -1), 8, 8);
    }

private:
    QString m_caption;
};

// The row of thumbnails: 88 high, with a scroll bar below only when the photos do not fit.
class ThumbRow : public QScrollArea
{
public:
    ThumbRow(QWidget *content, QWidget *parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("photoRow")); // transparent by the theme's rule
        setFocusPolicy(Qt::NoFocus); // the thumbnails are the stops
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidget(content);
        setWidgetResizable(false);
        viewport()->setAutoFillBackground(false);
        setFixedHeight(rowHeight);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        fitHeight();
    }

public:
    // As high as the thumbnails and their captions.
    void fitHeight()
    {
        // Without captions the content is 84 + 4 = 88 high, with one it is 84 + 18 + 4 = 106. The
        // scroll bar's height is added to that, so the bar does not cover the thumbnails. Setting
        // the height can trigger resizeEvent and so this method again; that settles, because the
        // height does not affect the viewport's width.
        const bool overflows = widget()->width() > viewport()->width();
        const int content = std::max(rowHeight, widget()->sizeHint().height());
        setFixedHeight(content + (overflows ? horizontalScrollBar()->sizeHint().height() : 0));
    }
};

} // namespace

PhotoStrip::PhotoStrip(Repository &repository, const QStringList &photoIds, OnAdd onAdd, OnRemove onRemove,
                       const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_repository(repository)
    , m_onAdd(std::move(onAdd))
    , m_onRemove(std::move(onRemove))
    , m_label(label)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    m_title = plainLabel(label, 12.5, 600, QColor(0x5A, 0x66, 0x75), this);
    heading->addWidget(m_title, 1);
    auto *add
        = new QPushButton(makeIcon(Icon::addPhoto, palette::brandNavy), QStringLiteral("Add photo"), this);
    setRole(add, role::text);
    setStyleFlag(add, "compact", true);
    add->setIconSize(QSize(18, 18));
    add->setCursor(Qt::PointingHandCursor);
    add->setAutoDefault(false);
    add->setToolTip(QStringLiteral("Choose pictures..."));
    connect(add, &QPushButton::clicked, this, [this] { pick(); });
    heading->addWidget(add);
    m_add = add;
    column->addLayout(heading);
    // Called last since it uses the title and the layout built above. With no ids it returns at
    // once, as the stored list is empty too, and the heading keeps the plain label.
    setPhotoIds(photoIds);
}

void PhotoStrip::setPhotoIds(const QStringList &photoIds)
{
    if (photoIds == m_photoIds)
        return;
    m_photoIds = photoIds;
    m_title->setText(photoIds.isEmpty() ? m_label
                                        : QStringLiteral("%1 (%2)").arg(m_label).arg(photoIds.size()));
    if (m_row == nullptr && photoIds.isEmpty())
        return;
    if (m_row == nullptr) {
        auto *content = new QWidget;
        m_thumbs = new QHBoxLayout(content);
        m_thumbs->setContentsMargins(0, (rowHeight - thumbSize) / 2, 0, (rowHeight - thumbSize) / 2);
        m_thumbs->setSpacing(8);
        // The layout fixes the content widget at its size hint, so the row, which does not resize
        // its content, can tell from the content's width whether it overflows.
        m_thumbs->setSizeConstraint(QLayout::SetFixedSize);
        m_row = new ThumbRow(content, this);
        layout()->addWidget(m_row);
    }
    QWidget *content = m_thumbs->parentWidget();
    // This deletes only the layout items; the buttons remain children of the content widget, and
    // those still needed are put back below in the new order.
    while (QLayoutItem *item = m_thumbs->takeAt(0))
        delete item;
    // Going from photos A, B to B, C takes B's button out of the old map and makes one for C; A is
    // left in the old map and is removed after the loop.
    QHash<QString, QAbstractButton *> kept;
    for (int i = 0; i < photoIds.size(); ++i) {
        const QString &id = photoIds.at(i);
        // The same photo twice in one answer gets a thumbnail each.
        QAbstractButton *button = m_thumbButtons.take(id);
        if (button == nullptr) {
            button = new ThumbButton(new PhotoThumb(m_repository, id, thumbSize, PhotoThumb::Fit::cover),
                                     content);
            connect(button, &QAbstractButton::clicked, this, [this, id] { preview(id); });
            // A child added to a parent that is already visible stays hidden until it is shown.
            button->show();
        }
        button->setAccessibleName(QStringLiteral("Photo %1 of %2").arg(i + 1).arg(photoIds.size()));
        m_thumbs->addWidget(button, 0, Qt::AlignTop);
        kept.insert(id, button);
    }
    for (QAbstractButton *gone : std::as_const(m_thumbButtons)) {
        // Hidden at once because deleteLater leaves the button alive until the event loop runs.
        gone->hide();
        gone->deleteLater();
    }
    m_thumbButtons = kept;
    m_row->setVisible(!photoIds.isEmpty());
    showCaptions();
}

void PhotoStrip::setCaptions(const QHash<QString, QString> &captions)
{
    if (captions == m_captions)
        return;
    m_captions = captions;
    showCaptions();
}

void PhotoStrip::showCaptions()
{
    if (m_row == nullptr)
        return;
    for (auto it = m_thumbButtons.cbegin(); it != m_thumbButtons.cend(); ++it)
        static_cast<ThumbButton *>(it.value())->setCaption(m_captions.value(it.key()));
    // Applies the new button sizes to the content widget now; otherwise fitHeight would compare
    // the old width with the viewport.
    m_thumbs->activate();
    static_cast<ThumbRow *>(m_row)->fitHeight();
}

void PhotoStrip::setOnDropFiles(OnDropFiles onDropFiles)
{
    m_onDropFiles = std::move(onDropFiles);
    // Drops need both a callback and a strip that is not read-only. This setter and setReadOnly
    // work it out from the same two values, so they may be called in either order.
    setAcceptDrops(bool(m_onDropFiles) && !m_readOnly);
}

void PhotoStrip::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_add->setVisible(!readOnly);
    setAcceptDrops(bool(m_onDropFiles) && !readOnly);
}

void PhotoStrip::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (m_onDropFiles && mime->hasUrls()) {
        // One local file is enough to accept the drag; dropEvent then leaves out the other URLs.
        for (const QUrl &url : mime->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    QWidget::dragEnterEvent(event);
}

void PhotoStrip::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty() || !m_onDropFiles)
        return;
    event->acceptProposedAction();
    addDropped(paths);
}

QFuture<void> PhotoStrip::addDropped(QStringList paths)
{
    // A copy, because a coroutine lambda reads its captures from the function object: the object
    // has to live until the awaited call ends, even if setOnDropFiles replaces the member
    // meanwhile. The other actions copy their callbacks for the same reason.
    const OnDropFiles onDrop = m_onDropFiles;
    std::exception_ptr error;
    try {
        co_await onDrop(paths);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        reportFailure(QStringLiteral("Could not add the photo"), error);
}

QFuture<void> PhotoStrip::pick()
{
    if (!m_onAdd)
        co_return;
    const OnAdd onAdd = m_onAdd;
    std::exception_ptr error;
    // The step after resumes only while the strip exists.
    try {
        co_await onAdd();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        reportFailure(QStringLiteral("Could not add the photo"), error);
}

// The id is taken by value because the coroutine still needs it after the dialog has closed, when
// the caller's string may be gone.
QFuture<void> PhotoStrip::preview(QString photoId)
{
    auto *dialog = new ModalDialog(this, QString()); // no heading
    auto *frame = new QWidget(dialog);
    auto *around = new QVBoxLayout(frame);
    around->setContentsMargins(8, 8, 8, 8);
    around->addWidget(new PhotoThumb(m_repository, photoId, previewSize, PhotoThumb::Fit::contain), 0,
                      Qt::AlignCenter);
    dialog->content()->addWidget(frame);
    // With a caption callback, and when not read-only, the caption is a text field; otherwise an
    // existing caption is shown as a label and an empty one takes no room.
    if (!m_readOnly && m_onCaption) {
        auto *caption = new LineField(m_captions.value(photoId), dialog);
        caption->setObjectName(QStringLiteral("photoCaption"));
        caption->setPlaceholderText(QStringLiteral("Add a caption"));
        caption->setAccessibleName(QStringLiteral("Caption"));
        caption->setMaxLength(captionMaxLength);
        // textEdited fires on the user's changes but not on a text set from code. Each change is
        // passed on at once, so leaving the preview with Escape does not undo a caption.
        connect(caption, &QLineEdit::textEdited, this,
                [this, photoId](const QString &text) { m_onCaption(photoId, text); });
        dialog->content()->addWidget(caption);
    } else if (const QString caption = m_captions.value(photoId); !caption.isEmpty()) {
        dialog->content()->addWidget(plainLabel(caption, 13, 400, palette::bodyText, dialog));
    }

    if (!m_readOnly) {
        QPushButton *remove = dialog->addButton(QStringLiteral("Remove"), role::danger);
        remove->setIcon(makeIcon(Icon::deleteBin, palette::requiredRed));
        remove->setIconSize(QSize(18, 18));
        connect(remove, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(int(removed)); });
    }
    if (!m_readOnly && m_onMarkUp) {
        QPushButton *markUpButton = dialog->addButton(QStringLiteral("Mark up"), role::text);
        connect(markUpButton, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(int(markUp)); });
    }
    QPushButton *close = dialog->addButton(QStringLiteral("Close"), role::text);
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(int(closed)); });
    // Enter closes the preview; only a deliberate choice removes the photo.
    close->setDefault(true);
    close->setFocus();

    // The answer arrives once the dialog has closed; only then is the photo removed.
    const int answer = (co_await dialog->ask()).toInt();
    // The callback and the read-only flag are tested again, since the owner may have changed them
    // while the dialog was open.
    if (answer == markUp && m_onMarkUp && !m_readOnly) {
        const OnMarkUp onMarkUp = m_onMarkUp;
        std::exception_ptr error;
        try {
            co_await onMarkUp(photoId);
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            reportFailure(QStringLiteral("Could not mark up the photo"), error);
        co_return;
    }
    if (answer != removed || !m_onRemove || m_readOnly)
        co_return;
    // Removing deletes the photo's file: asked once more.
    const Confirmation question {QStringLiteral("Delete this photo?"), m_removeMessage,
                                 QStringLiteral("Cancel"), QStringLiteral("Delete"), true};
    const std::optional<bool> confirmed = co_await askConfirmation(this, question);
    // The answer is optional: an empty one, like false, fails the comparison with true and leaves
    // the photo alone.
    if (confirmed != true || !m_onRemove)
        co_return;
    const OnRemove onRemove = m_onRemove;
    std::exception_ptr error;
    try {
        co_await onRemove(photoId);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        reportFailure(QStringLiteral("Could not remove the photo"), error);
}

void PhotoStrip::reportFailure(const QString &what, const std::exception_ptr &error)
{
    // When no app is found for this widget, the failure is not shown. Both texts go into one arg
    // call, so a %1 inside the error text is left as it is.
    if (HullmarkApp *app = HullmarkApp::of(this))
        app->showSnackBar(QStringLiteral("%1: %2").arg(what, errorText(error)));
}
