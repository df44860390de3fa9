#pragma once

#include <QByteArray>
#include <QFuture>
#include <QSize>

#include <optional>

class QImage;

// Reduction of every photo and logo before it is stored: turned upright by its orientation
// tag, bounded to 1920 x 1080 by averaging, encoded as JPEG at quality 85.

inline constexpr int maxPhotoWidth = 1920;
inline constexpr int maxPhotoHeight = 1080;
inline constexpr int photoJpegQuality = 85;
// Larger images are refused before decoding rather than allocating gigabytes.
inline constexpr qint64 maxPhotoPixels = 100'000'000;

// Runs on the thread pool, off the user-interface thread. Bytes that do not decode as an
// image come back unchanged; an image above maxPhotoPixels fails with StoreError.
QFuture<QByteArray> resizePhoto(const QByteArray &bytes);
// The same reduction for a picture that must be one (a logo): nothing when the bytes do not
// decode as an image.
QFuture<std::optional<QByteArray>> resizeImage(const QByteArray &bytes);

// The size an upright image of the given size is stored at.
QSize boundedPhotoSize(QSize size);

// The image as JPEG at the given quality; transparent parts become white, not the black that
// dropping the alpha channel would leave. Fails with StoreError when the codec refuses it.
QByteArray encodeJpeg(const QImage &image, int quality);
