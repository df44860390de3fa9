#include "store/photo_service.h"

#include "store/store_error.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// Enough for the largest accepted image at four bytes a pixel; the codecs refuse to allocate
// more, which also bounds formats whose size is not known before decoding.
constexpr int allocationLimitMb = 512;

void raiseAllocationLimit()
{
    static const bool done = [] {
        if (QImageReader::allocationLimit() < allocationLimitMb)
            QImageReader::setAllocationLimit(allocationLimitMb);
        return true;
    }();
    Q_UNUSED(done);
}

std::optional<QByteArray> resizeSync(const QByteArray &bytes)
{
    raiseAllocationLimit();
    QByteArray input = bytes; // QBuffer needs a non-const array; this shares the data
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source); // no format given: decided by content
    reader.setAutoTransform(true);

    const QSize stored = reader.size();
    if (stored.isValid() && qint64(stored.width()) * stored.height() > maxPhotoPixels) {
        throw StoreError(
            QStringLiteral("The image is too large (%1 x %2 pixels); at most %3 megapixels can be added.")
                .arg(stored.width())
                .arg(stored.height())
                .arg(maxPhotoPixels / 1'000'000));
    }

    QSize target;
    if (stored.isValid()) {
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = turned ? stored.transposed() : stored;
        target = boundedPhotoSize(upright);
        // The JPEG codec decodes a large photo at a fraction of its size in a fraction of the
        // time and then averages down to the exact size asked for. The size asked for is that
        // of the image as stored, before it is turned upright.
        if (target != upright && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            reader.setQuality(100); // smooth scaling after the reduced decode
            reader.setScaledSize(turned ? target.transposed() : target);
        }
    }

    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (!target.isValid())
        target = boundedPhotoSize(image.size());
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    return encodeJpeg(image, photoJpegQuality);
}

} // namespace

QSize boundedPhotoSize(QSize size)
{
    if (size.width() <= maxPhotoWidth && size.height() <= maxPhotoHeight)
        return size;
    const double scale
        = std::min(double(maxPhotoWidth) / size.width(), double(maxPhotoHeight) / size.height());
    // std::lround rounds halves away from zero
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    QImage opaque = image;
    if (opaque.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QByteArray encoded;
    QBuffer sink(&encoded);
    sink.open(QIODevice::WriteOnly);
    QImageWriter writer(&sink, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(opaque))
        throw StoreError(QStringLiteral("The photo could not be encoded: %1").arg(writer.errorString()));
    return encoded;
}

QFuture<QByteArray> resizePhoto(const QByteArray &bytes)
{
    return QtConcurrent::run(
        [](QPromise<QByteArray> &promise, const QByteArray &input) {
            // Caught here so that a StoreError reaches the future as itself.
            try {
                promise.addResult(resizeSync(input).value_or(input));
            } catch (...) {
                promise.setException(std::current_exception());
            }
        },
        bytes);
}

QFuture<std::optional<QByteArray>> resizeImage(const QByteArray &bytes)
{
    return QtConcurrent::run(
        [](QPromise<std::optional<QByteArray>> &promise, const QByteArray &input) {
            try {
                promise.addResult(resizeSync(input));
            } catch (...) {
                promise.setException(std::current_exception());
            }
        },
        bytes);
}
