/*
 * Tracks which photo files a draft may delete, using two lists: ids the stored record names and
 * ids added in this editing. store() and remove() change the added list while the draft is open;
 * saved(), deleted() or discard() then closes it. Deletions run through the repository, and the
 * static helpers take it by reference instead of using the object, so the repository must outlive
 * them.
 */
#include "state/draft_photos.h"

#include "state/future_coroutine.h"
#include "store/repository.h"

DraftPhotos::DraftPhotos(Repository &repository, const QStringList &storedIds)
    : m_repository(repository)
    , m_stored(storedIds)
{ }

QFuture<std::optional<QString>> DraftPhotos::store(std::shared_ptr<DraftPhotos> photos,
                                                   QFuture<QString> storing)
{
    // This copy in the coroutine's frame keeps the object alive until the photo is stored.
    const std::shared_ptr<DraftPhotos> self = photos;
    const QString photoId = co_await storing;
    if (photoId.isEmpty())
        co_return std::nullopt;
    if (self->m_closed) {
        // The editor is gone: nothing will ever name this photo.
        co_await self->m_repository.deletePhoto(photoId);
        co_return std::nullopt;
    }
    self->m_added.append(photoId);
    co_return std::optional<QString>(photoId);
}

void DraftPhotos::storedReplaced(const QString &oldId, const QString &newId)
{
    // An id the record does not name changes nothing.
    const qsizetype index = m_stored.indexOf(oldId);
    if (index >= 0)
        m_stored[index] = newId;
}

QFuture<void> DraftPhotos::remove(const QString &photoId)
{
    if (m_added.removeOne(photoId))
        return m_repository.deletePhoto(photoId);
    return QtFuture::makeReadyFuture();
}

void DraftPhotos::saved(QFuture<void> written, const QStringList &keptIds)
{
    m_closed = true;
    QStringList dropped;
    for (const QString &id : std::as_const(m_stored)) {
        if (!keptIds.contains(id))
            dropped.append(id);
    }
    // The added photos now belong to the save, so a later discard() finds none to delete.
    m_added.clear();
    if (!dropped.isEmpty())
        deleteAfter(m_repository, std::move(written), dropped);
}

QFuture<void> DraftPhotos::deleted()
{
    return discard();
}

QFuture<void> DraftPhotos::discard()
{
    m_closed = true;
    // The list is emptied before the deletions start, so a second call deletes nothing twice.
    const QStringList added = std::exchange(m_added, {});
    return deleteAll(m_repository, added);
}

QFuture<void> DraftPhotos::deleteAll(Repository &repository, QStringList photoIds)
{
    const QStringList ids = photoIds;
    for (const QString &id : ids) {
        try {
            co_await repository.deletePhoto(id);
        } catch (...) {
            // A file already gone, or one the store could not remove: the next goes on.
        }
    }
}

QFuture<void> DraftPhotos::deleteAfter(Repository &repository, QFuture<void> written, QStringList photoIds)
{
    const QStringList ids = photoIds;
    try {
        co_await written;
    } catch (...) {
        // The stored record still names them: keep the files.
        co_return;
    }
    co_await deleteAll(repository, ids);
}
