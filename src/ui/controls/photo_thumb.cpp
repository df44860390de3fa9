/*
 * Loads one photo and paints it in a fixed square, with a spinner until the result is there. The
 * constructor starts the spinner and chains loading, decoding on a pool thread and
 * showWhenDecoded, which ends in showPhoto or showMissing. These stop the timer and set m_look, by
 * which paintEvent chooses what to draw. decode is given plain values only, so the worker thread
 * does not touch the widget.
 */
#include "ui/controls/photo_thumb.h"

#include "state/future_coroutine.h"
#include "store/repository.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QtMath>

#include <algorithm>

namespace {

const QColor placeholderFill(0xED, 0xF1, 0xF6);
constexpr qreal cornerRadius = 8;
constexpr int spinnerSize = 18;
constexpr int spinnerStroke = 2;
constexpr int spinnerFrameMs = 33;
constexpr int spinnerTurnMs = 1000;

} // namespace

PhotoThumb::PhotoThumb(Repository &repository, const QString &photoId, int size, Fit fit, QWidget *parent)
    : QWidget(parent)
    , m_photoId(photoId)
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Photo"));

    m_spinClock.start();
    m_spinTimer.setInterval(spinnerFrameMs);
    connect(&m_spinTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_spinTimer.start();

    // The side in device pixels is read here, on the widget's thread, and copied into the
    // continuation: 84 at a ratio of 1.5 gives 126.
    const int side = qCeil(size * devicePixelRatioF());
    showWhenDecoded(repository.loadPhoto(photoId).then(
        QThreadPool::globalInstance(), [side, fit](const std::optional<QByteArray> &bytes) {
            // No bytes give a null image, as a failed decode does; a load that throws skips this
            // step and reaches showWhenDecoded as an exception.
            return bytes ? decode(*bytes, side, fit) : QImage();
        }));
}

QFuture<void> PhotoThumb::showWhenDecoded(QFuture<QImage> decoding)
{
    QImage image;
    try {
        image = co_await decoding; // resumes only while this thumbnail exists
    } catch (...) {
        // A photo that cannot be read counts as missing.
    }
    if (image.isNull())
        showMissing();
    else
        showPhoto(image);
}

QImage PhotoThumb::decode(const QByteArray &bytes, int side, Fit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly) || side <= 0)
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Decode no larger than needed; the scale is the same whichever way the photo is turned.
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // Cover must fill the square, so the shorter side sets the scale; contain must fit inside
        // it, so the longer one does. A 2048 x 1024 photo with side 128 is read at 256 x 128 for
        // cover and at 128 x 64 for contain.
        const int reference = fit == Fit::cover ? std::min(full.width(), full.height())
                                                : std::max(full.width(), full.height());
        const qreal scale = qreal(side) / reference;
        if (scale < 1)
            reader.setScaledSize(
                QSize(std::max(1, qCeil(full.width() * scale)), std::max(1, qCeil(full.height() * scale))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (fit == Fit::contain)
        return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Cuts out the middle square: of an image 256 x 128 the columns 64 to 191 remain.
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

void PhotoThumb::showPhoto(const QImage &image)
{
    m_spinTimer.stop();
    // For example, 640 x 480 in a widget 320 wide gets the ratio 2 and is drawn at 320 x 240.
    m_image = image;
    // Decoded for the device pixels of the square: its longer side spans the square.
    m_image.setDevicePixelRatio(std::max(image.width(), image.height()) / qreal(width()));
    m_look = Look::photo;
    update();
}

void PhotoThumb::showMissing()
{
    m_spinTimer.stop();
    m_look = Look::missing;
    setToolTip(QStringLiteral("Photo missing"));
    setAccessibleName(QStringLiteral("Photo missing"));
    update();
}

void PhotoThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(rect());

    if (m_look == Look::photo) {
        const QSizeF shown = m_image.deviceIndependentSize();
        const QRectF target(square.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
        QPainterPath clip;
        clip.addRoundedRect(target, cornerRadius, cornerRadius);
        painter.setClipPath(clip);
        painter.drawImage(target, m_image);
        return;
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(placeholderFill);
    painter.drawRoundedRect(square, cornerRadius, cornerRadius);

    if (m_look == Look::missing) {
        // Two fifths of the width, kept within 18 to 48: 33 for a width of 84, 48 for 320.
        const int side = std::clamp(width() * 2 / 5, 18, 48);
        const QPixmap mark = iconPixmap(Icon::brokenImage, side, palette::mutedGrey, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), mark);
        return;
    }

    // A quarter-turn arc going round once a second.
    const qreal angle = (m_spinClock.elapsed() % spinnerTurnMs) * 360.0 / spinnerTurnMs;
    const qreal inset = spinnerStroke / 2.0;
    const QRectF arcBox(square.center() - QPointF(spinnerSize / 2.0, spinnerSize / 2.0),
                        QSizeF(spinnerSize, spinnerSize));
    painter.setPen(QPen(palette::brandNavy, spinnerStroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles counterclockwise in sixteenths of a degree, so the minus makes the
    // spinner turn clockwise: after 250 ms the angle is 90 degrees and the start is -1440.
    painter.drawArc(arcBox.adjusted(inset, inset, -inset, -inset), int(-angle * 16), 270 * 16);
}
