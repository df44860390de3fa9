#pragma once

#include <QFuture>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class Repository;

// The photos of an answer, finding or job: a heading with the count and "Add photo", and a
// row of square thumbnails that scrolls sideways. "Add photo" calls onAdd, which picks and
// stores pictures; a thumbnail opens a preview whose "Remove" asks "Delete this photo?" and
// hands the id to onRemove, and whose "Mark up" (when set) hands it to onMarkUp. Each photo may
// have a one-line caption, shown under its thumbnail (elided) and typed in the preview. The
// strip keeps no photos or captions of its own: its owner changes the record and gives it the
// new ids and captions.
class PhotoStrip : public QWidget
{
    Q_OBJECT
public:
    using OnAdd = std::function<QFuture<void>()>;
    using OnRemove = std::function<QFuture<void>(const QString &)>;

    using OnDropFiles = std::function<QFuture<void>(const QStringList &)>;
    using OnMarkUp = std::function<QFuture<void>(const QString &photoId)>;
    using OnCaption = std::function<void(const QString &photoId, const QString &caption)>;
    static constexpr int captionMaxLength = 200;

    PhotoStrip(Repository &repository, const QStringList &photoIds, OnAdd onAdd, OnRemove onRemove,
               const QString &label = QStringLiteral("Photos"), QWidget *parent = nullptr);

    QStringList photoIds() const { return m_photoIds; }
    // Shows other photos: the thumbnails of photos still shown are kept (each photo is
    // decoded once), those gone are deleted, new ones made. Nothing happens when equal.
    void setPhotoIds(const QStringList &photoIds);
    // Image files dropped on the strip are handed to this (local paths, in drop order).
    void setOnDropFiles(OnDropFiles onDropFiles);
    // The preview offers "Mark up", which hands the photo's id to this (not when read-only).
    void setOnMarkUp(OnMarkUp onMarkUp) { m_onMarkUp = std::move(onMarkUp); }
    // Read-only: the photos are shown and previewed, never added, dropped or removed.
    void setReadOnly(bool readOnly);
    // The captions by photo id (photos without one are absent); plain text, one line each.
    void setCaptions(const QHash<QString, QString> &captions);
    QString caption(const QString &photoId) const { return m_captions.value(photoId); }
    // The preview takes a caption only with this: each edit is handed to it as typed.
    void setOnCaptionChanged(OnCaption onCaption) { m_onCaption = std::move(onCaption); }
    // What "Delete this photo?" says happens to the photo (by default its file is deleted).
    void setRemoveMessage(const QString &message) { m_removeMessage = message; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QFuture<void> pick();
    QFuture<void> addDropped(QStringList paths);
    QFuture<void> preview(QString photoId);
    void reportFailure(const QString &what, const std::exception_ptr &error);
    void showCaptions();

    Repository &m_repository;
    OnAdd m_onAdd;
    OnRemove m_onRemove;
    OnDropFiles m_onDropFiles;
    OnMarkUp m_onMarkUp;
    OnCaption m_onCaption;
    QHash<QString, QString> m_captions;
    QString m_label;
    QStringList m_photoIds;
    QLabel *m_title;
    QAbstractButton *m_add;
    bool m_readOnly = false;
    QString m_removeMessage = QStringLiteral("The photo is removed and its file deleted.");
    QWidget *m_row = nullptr; // the scrolling row, made with the first photo
    QHBoxLayout *m_thumbs = nullptr;
    QHash<QString, QAbstractButton *> m_thumbButtons;
};
