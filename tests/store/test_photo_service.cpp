/*
 * Checks the reduction of photos to a JPEG that fits into 1920 x 1080. Inputs are drawn in memory,
 * encoded, passed through resizePhoto and decoded again, so the checks look at sizes and colours
 * rather than at bytes, save where exact bytes are the point. Three outcomes are covered: a
 * picture comes back as a JPEG, bytes that cannot be decoded come back as they were, and a picture
 * of enormous dimensions is refused with a StoreError.
 */
#include "store/photo_service.h"
#include "store/store_error.h"
#include "store_test_util.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTest>

#include <cstring>

namespace {

// The macro must expand to a string literal, as it is joined with the text after it. The closing
// slash lets file names be appended directly.
const QString dataDir = QStringLiteral(HULLMARK_TEST_DATA "/store/");

QByteArray encode(const QImage &image, const char *format, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// The format is found from the content. Undecodable bytes give a null image of size 0 x 0, which
// then fails the size checks.
QImage decode(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

// Left half red, right half blue.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary and ends with this statement, so nothing is still painting on the
    // image when it is returned.
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

// An APP1 segment whose EXIF data holds only the orientation tag.
QByteArray exifOrientation(quint16 orientation)
{
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8); // big-endian, first IFD at 8
    tiff.append("\x00\x01", 2); // one entry
    tiff.append("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // tag 0x0112 SHORT, count 1
    // A SHORT fills the first two bytes of the four-byte value field and the rest is padding:
    // orientation 6 becomes 00 06 00 00.
    tiff.append(char(orientation >> 8)).append(char(orientation & 0xff)).append("\x00\x00", 2);
    tiff.append("\x00\x00\x00\x00", 4); // no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    // The length field counts itself but not the marker before it. With 6 bytes of header and 26
    // of TIFF data it is 34, written as 00 22.
    const int length = int(payload.size()) + 2;
    return QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + payload;
}

// A JPEG whose pixels are stored turned; the tag says how to stand it up.
QByteArray taggedJpeg(const QImage &stored, quint16 orientation)
{
    QByteArray jpeg = encode(stored, "jpeg");
    // The segment goes right behind the two-byte start marker.
    return jpeg.left(2) + exifOrientation(orientation) + jpeg.mid(2);
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xff\xd8\xff");
}

// JPEG does not keep colours exactly, so each channel may be off by up to 39.
bool near(QRgb pixel, QColor color)
{
    return qAbs(qRed(pixel) - color.red()) < 40 && qAbs(qGreen(pixel) - color.green()) < 40
        && qAbs(qBlue(pixel) - color.blue()) < 40;
}

} // namespace

class TestPhotoService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundsTheSize_data();
    void boundsTheSize();
    void smallImageIsOnlyReencoded();
    void shrinkingAverages_data();
    void shrinkingAverages();
    void orientationTagTurnsThePhoto_data();
    void orientationTagTurnsThePhoto();
    void transparencyBecomesWhite();
    void nonImagesComeBackUnchanged_data();
    void nonImagesComeBackUnchanged();
    void truncatedJpegGivesAPhoto();
    void hugeImagesAreRefused_data();
    void hugeImagesAreRefused();
};

// The smaller of the two ratios scales both sides: 4000 x 3000 gives 0.48 and 0.36, so 0.36 wins
// and the result is 1440 x 1080. Images inside the box are not enlarged.
void TestPhotoService::boundsTheSize_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("input");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("exactly the box") << QByteArray("png") << QSize(1920, 1080) << QSize(1920, 1080);
    // The height works out at 99.95 and becomes 100, while the width 999.07 in the next row
    // becomes 999: sides are rounded to the nearest pixel.
    QTest::newRow("one too wide") << QByteArray("png") << QSize(1921, 100) << QSize(1920, 100);
    QTest::newRow("one too high") << QByteArray("png") << QSize(1000, 1081) << QSize(999, 1080);
    QTest::newRow("landscape jpeg") << QByteArray("jpeg") << QSize(4000, 3000) << QSize(1440, 1080);
    QTest::newRow("portrait jpeg") << QByteArray("jpeg") << QSize(3000, 4000) << QSize(810, 1080);
    QTest::newRow("wide") << QByteArray("png") << QSize(4000, 1000) << QSize(1920, 480);
    // Scaled by 0.0192 the height would round to 0, so a side is held at 1 or more.
    QTest::newRow("a line") << QByteArray("png") << QSize(100000, 1) << QSize(1920, 1);
    QTest::newRow("a column") << QByteArray("png") << QSize(1, 50000) << QSize(1, 1080);
}

void TestPhotoService::boundsTheSize()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, input);
    QFETCH(QSize, expected);
    QCOMPARE(boundedPhotoSize(input), expected);
    QImage image(input, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    const QByteArray result = await(resizePhoto(encode(image, format.constData())));
    QVERIFY(isJpeg(result));
    const QImage reduced = decode(result);
    QCOMPARE(reduced.size(), expected);
    // For a side of 1 the half is 0, still a valid pixel.
    QVERIFY(near(reduced.pixel(expected.width() / 2, expected.height() / 2), QColor(40, 90, 160)));
}

void TestPhotoService::smallImageIsOnlyReencoded()
{
    const QByteArray input = encode(halves(1920, 1080), "png");
    const QByteArray result = await(resizePhoto(input));
    // Exactly what the codec makes of the decoded picture at quality 85.
    QCOMPARE(result, encode(decode(input), "jpeg", 85));
}

// One row for each way of shrinking, since a decoder that reduces while reading takes another path
// than scaling afterwards.
void TestPhotoService::shrinkingAverages_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << QByteArray("png");
    QTest::newRow("jpeg, decoded at a reduced size") << QByteArray("jpeg");
    QTest::newRow("bmp, scaled after decoding") << QByteArray("bmp");
}

// Columns alternate black and white: averaging gives grey, picking pixels black or white.
void TestPhotoService::shrinkingAverages()
{
    QFETCH(QByteArray, format);
    QImage stripes(3840, 2160, QImage::Format_RGB32);
    // Draws the first row alone; the others are copies of it, which is much quicker than setting 8
    // million pixels.
    for (int x = 0; x < stripes.width(); ++x)
        stripes.setPixel(x, 0, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    for (int y = 1; y < stripes.height(); ++y)
        std::memcpy(stripes.scanLine(y), stripes.constScanLine(0), size_t(stripes.bytesPerLine()));
    // Exactly half the size, so each result pixel covers one black and one white column and should
    // be near 127. Quality 100 keeps the stripes sharp in the JPEG input.
    const QImage reduced = decode(await(resizePhoto(encode(stripes, format.constData(), 100))));
    QCOMPARE(reduced.size(), QSize(1920, 1080));
    // The odd step visits even and odd columns in turn.
    for (int x = 100; x < 1900; x += 97) {
        const int grey = qGray(reduced.pixel(x, 540));
        QVERIFY2(grey > 100 && grey < 155, qPrintable(QStringLiteral("pixel %1 is %2").arg(x).arg(grey)));
    }
}

void TestPhotoService::orientationTagTurnsThePhoto_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("left");
    // 6: turned a quarter clockwise to stand up; the stored left edge becomes the top.
    QTest::newRow("quarter turn, small")
        << QSize(200, 100) << 6 << QSize(100, 200) << QColor(Qt::red) << QColor(Qt::red);
    // Stood up, the photo is 1200 x 2400, and 0.45 brings it to 540 x 1080. Bounding the stored
    // size first would give 960 x 1920, too high for the box.
    QTest::newRow("quarter turn, reduced")
        << QSize(2400, 1200) << 6 << QSize(540, 1080) << QColor(Qt::red) << QColor(Qt::red);
    // 8: a quarter counter-clockwise; the stored left edge becomes the bottom.
    QTest::newRow("quarter turn back")
        << QSize(200, 100) << 8 << QSize(100, 200) << QColor(Qt::blue) << QColor(Qt::blue);
    // 3: half a turn; the stored left edge becomes the right.
    QTest::newRow("half turn, reduced")
        << QSize(3000, 1000) << 3 << QSize(1920, 640) << QColor(Qt::blue) << QColor(Qt::blue);
    // 2: mirrored.
    QTest::newRow("mirrored") << QSize(200, 100) << 2 << QSize(200, 100) << QColor(Qt::blue)
                              << QColor(Qt::blue);
    QTest::newRow("upright") << QSize(200, 100) << 1 << QSize(200, 100) << QColor(Qt::red) << QColor(Qt::red);
}

void TestPhotoService::orientationTagTurnsThePhoto()
{
    QFETCH(QSize, stored);
    QFETCH(int, orientation);
    QFETCH(QSize, expected);
    QFETCH(QColor, top);
    QFETCH(QColor, left);
    const QImage image = decode(
        await(resizePhoto(taggedJpeg(halves(stored.width(), stored.height()), quint16(orientation)))));
    QCOMPARE(image.size(), expected);
    // Both points lie in the upper left quarter, well away from the line between the colours.
    QVERIFY(near(image.pixel(expected.width() / 4, expected.height() / 10), top));
    QVERIFY(near(image.pixel(expected.width() / 10, expected.height() / 4), left));
}

void TestPhotoService::transparencyBecomesWhite()
{
    // JPEG has no alpha channel. Qt::transparent is black with alpha 0, so merely dropping the
    // alpha would turn the background black.
    QImage logo(300, 100, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter(&logo).fillRect(0, 0, 100, 100, Qt::darkGreen);
    const QImage stored = decode(await(resizePhoto(encode(logo, "png"))));
    QVERIFY(near(stored.pixel(50, 50), QColor(Qt::darkGreen)));
    QVERIFY(near(stored.pixel(250, 50), QColor(Qt::white)));
}

void TestPhotoService::nonImagesComeBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << QByteArray("This is not a picture.");
    QTest::newRow("empty") << QByteArray();
    // These signatures pass for an image at first sight, but nothing can be decoded behind them.
    QTest::newRow("JPEG marker then nothing") << QByteArray("\xff\xd8\xff", 3);
    QTest::newRow("PNG signature then nothing") << QByteArray("\x89PNG\r\n\x1a\n", 8);
}

void TestPhotoService::nonImagesComeBackUnchanged()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(await(resizePhoto(bytes)), bytes);
}

void TestPhotoService::truncatedJpegGivesAPhoto()
{
    // The codec decodes what is there and fills the rest; the result is a whole JPEG.
    const QByteArray jpeg = encode(halves(2400, 1600), "jpeg");
    const QByteArray result = await(resizePhoto(jpeg.left(jpeg.size() / 2)));
    QVERIFY(isJpeg(result));
    const QImage image = decode(result);
    // Scaled by 0.675. The point checked below lies near row 148 of the stored picture, inside the
    // part that survived the cut.
    QCOMPARE(image.size(), QSize(1620, 1080));
    QVERIFY(near(image.pixel(100, 100), QColor(Qt::red)));
}

void TestPhotoService::hugeImagesAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("png") << "huge_30000x30000.png";
    QTest::newRow("jpeg") << "huge_30000x30000.jpg";
}

void TestPhotoService::hugeImagesAreRefused()
{
    QFETCH(QString, file);
    const QByteArray bytes = readWhole(dataDir + file);
    // An empty input would be handed back instead of refused, so a missing test image is caught
    // here with a clearer failure.
    QVERIFY(!bytes.isEmpty());
    try {
        await(resizePhoto(bytes));
        QFAIL("a 900-megapixel image was accepted");
    } catch (const StoreError &e) {
        // The message has to name the dimensions, so that the user learns why the photo was turned
        // down.
        QVERIFY2(e.message().contains(QLatin1String("30000 x 30000")), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestPhotoService)
#include "test_photo_service.moc"
