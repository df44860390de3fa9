#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Repository;

// The photo files behind a draft of a record (a finding, a job) while an editor works on it.
// The draft's photo list changes freely; the files follow only what the stored record names:
// - a photo added in this editing is deleted when it is taken out again, or when the draft is
//   dropped, and also when it is stored after the editor has gone;
// - a photo the stored record names is deleted only once a save that drops it has been written
//   (leaving without saving keeps every photo the stored record names).
// Held by a shared pointer: the awaits below keep it alive past the editor.
class DraftPhotos : public std::enable_shared_from_this<DraftPhotos>
{
public:
    // storedIds: the photos the stored record names (none for a new record).
    DraftPhotos(Repository &repository, const QStringList &storedIds);

    // Photos added in this editing and still in the draft, in order.
    QStringList added() const { return m_added; }
    bool hasAdded() const { return !m_added.isEmpty(); }
    // Whether the stored record names the photo.
    bool isStored(const QString &photoId) const { return m_stored.contains(photoId); }
    // The stored record now names newId where it named oldId (a marked-up photo put in its
    // place and written): the draft's save keeps the new one and lets neither file go.
    void storedReplaced(const QString &oldId, const QString &newId);

    // Awaits a photo being stored for the draft: yields its id while the draft is open, or
    // deletes the file again and yields none once the draft was closed meanwhile. An empty id
    // (nothing was stored: an editor was cancelled) yields none.
    static QFuture<std::optional<QString>> store(std::shared_ptr<DraftPhotos> photos,
                                                 QFuture<QString> storing);

    // The user took the photo out of the draft: one added in this editing is deleted now; one
    // the stored record names waits for the save.
    QFuture<void> remove(const QString &photoId);

    // The draft was saved with these photos, written by the given future: once the write has
    // ended well, the stored photos no longer named are deleted. The draft is closed.
    void saved(QFuture<void> written, const QStringList &keptIds);
    // The record was deleted (its stored photos with it): the photos added in this editing are
    // deleted too. The draft is closed.
    QFuture<void> deleted();
    // The draft is dropped: every photo added in this editing is deleted. Closed.
    QFuture<void> discard();
    bool isClosed() const { return m_closed; }

private:
    static QFuture<void> deleteAll(Repository &repository, QStringList photoIds);
    static QFuture<void> deleteAfter(Repository &repository, QFuture<void> written, QStringList photoIds);

    Repository &m_repository;
    QStringList m_stored;
    QStringList m_added;
    bool m_closed = false;
};
