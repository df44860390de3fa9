#pragma once

#include "state/image_picker.h"

#include <QFuture>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>

class Repository;

// The photos of an answer, finding or job: a heading with the count and "Add photo", and a
// row of square thumbnails that scrolls sideways. "Add photo" asks for the source (camera or
// gallery) in a sheet at the foot of the window and hands it to onAdd; a thumbnail opens a
// preview whose "Remove" hands the id to onRemove. The strip keeps no photos of its own: its
// owner changes the record and rebuilds it.
class PhotoStrip : public QWidget
{
    Q_OBJECT
public:
    using OnAdd = std::function<QFuture<void>(PictureSource)>;
    using OnRemove = std::function<QFuture<void>(const QString &)>;

    PhotoStrip(Repository &repository, const QStringList &photoIds, OnAdd onAdd, OnRemove onRemove,
               const QString &label = QStringLiteral("Photos"), QWidget *parent = nullptr);

    // The object name of the source sheet while it is shown.
    static inline const QString sourceSheetName = QStringLiteral("photoSourceSheet");

private:
    QFuture<void> pick();
    QFuture<void> preview(QString photoId);
    void reportFailure(const QString &what, const std::exception_ptr &error);

    Repository &m_repository;
    OnAdd m_onAdd;
    OnRemove m_onRemove;
};
