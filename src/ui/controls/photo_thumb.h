#pragma once

#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QTimer>
#include <QWidget>

class Repository;

// One stored photo as a square of the given side with rounded corners. Reads the bytes from
// the store when built and decodes them on the thread pool at the size shown; until then a
// light square with a small spinning indicator. When nothing is stored under the id (or the
// bytes are not an image) it shows a broken-image mark instead.
class PhotoThumb : public QWidget
{
    Q_OBJECT
public:
    enum class Fit {
        cover, // fills the square, cropping the longer side
        contain, // the whole photo inside the square
    };
    enum class Look { loading, photo, missing };

    PhotoThumb(Repository &repository, const QString &photoId, int size, Fit fit, QWidget *parent = nullptr);

    QString photoId() const { return m_photoId; }
    Look look() const { return m_look; }

    // The photo decoded from its bytes for a square of side pixels; null when it is not an
    // image. Runs on any thread.
    static QImage decode(const QByteArray &bytes, int side, Fit fit);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFuture<void> showWhenDecoded(QFuture<QImage> decoding);
    void showPhoto(const QImage &image);
    void showMissing();

    QString m_photoId;
    Look m_look = Look::loading;
    QImage m_image;
    QTimer m_spinTimer;
    QElapsedTimer m_spinClock;
};
