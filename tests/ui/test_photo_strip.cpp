// The photo strip: its heading and thumbnails, adding through the source sheet, the preview
// with its removal, and thumbnails of stored and missing photos.

#include "ui_fixture.h"

#include "core/ids.h"
#include "store/store_error.h"
#include "ui/controls/photo_strip.h"
#include "ui/controls/photo_thumb.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/snack_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace uifixture;

// Lets the enum travel through the QVariant columns of decodeSizes_data(). The macro has to stand
// outside any namespace, hence its place above the unnamed one.
Q_DECLARE_METATYPE(PhotoThumb::Fit)

namespace {

// One page serves the whole run; show() gives it a new body for the widget under test. failedAdd()
// relies on the old body and the strip in it being destroyed when that happens.
class HostPage : public Page
{
public:
    explicit HostPage(HullmarkApp &app)
        : Page(app)
    { }

    void show(QWidget *widget)
    {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(widget);
        // The stretch takes up the spare height, so the widget stays at the top and is not pulled
        // to the height of the page.
        column->addStretch(1);
        setBody(body);
        waitUntil([body] { return body->isVisible(); });
    }
};

// Red and blue are far apart, and the pixel checks compare these two channels with a tolerance,
// because JPEG does not keep colours exactly.
const QColor photoColour(0x20, 0x80, 0xC0);

// A small JPEG of one colour, wider than high.
QByteArray jpeg(QSize size = QSize(64, 48))
{
    // Encoded in memory, without a file. The default 64 x 48 is not square, so a thumbnail that
    // covers its square can be told from one that fits the whole photo in.
    QImage image(size, QImage::Format_RGB32);
    image.fill(photoColour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// True for a missing photo as well as a decoded one, so a wait on it ends in both cases; the
// caller then checks which look it got.
bool settled(const PhotoThumb *thumb)
{
    return thumb->look() != PhotoThumb::Look::loading;
}

} // namespace

// The functions share one page and one stored photo. Each test that needs a strip calls strip(),
// which clears what the callbacks recorded before.
class TestPhotoStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void heading_data();
    void heading();
    void failedAdd_data();
    void failedAdd();
    void thumbGoneWhileLoading();
    void preview_data();
    void preview();
    void markUpFromPreview_data();
    void markUpFromPreview();
    void storedAndMissingPhotos();
    void captions_data();
    void captions();
    void decodeSizes_data();
    void decodeSizes();

private:
    PhotoStrip *strip(const QStringList &ids);

    UiFixture m_fixture;
    // Pushed once in initTestCase(); later tests change its body, not the navigator.
    HostPage *m_page = nullptr;
    // The one photo saved in the repository. Ids from newId() stand for photos that were not
    // saved.
    QString m_storedId;
    int m_adds = 0;
    QStringList m_removed;
    // Whether a dialog was open when the removal was asked for; none without a removal.
    std::optional<bool> m_dialogOpenAtRemoval;
    // What the strip's callbacks do at present. strip() sets both to succeed at once, so a test
    // that wants another outcome replaces them after calling it.
    std::function<QFuture<void>()> m_onAdd;
    std::function<QFuture<void>(const QString &)> m_onRemove;
};

void TestPhotoStrip::initTestCase()
{
    m_fixture.open(QSize(900, 700));
    m_page = new HostPage(m_fixture.app());
    m_fixture.app().navigator().push(m_page);
    QVERIFY(waitUntil([this] { return m_fixture.top() == m_page; }));
    // The save is awaited here because the later tests need the id, and the photo behind it, from
    // their start.
    m_storedId = await(m_fixture.repository.savePhoto(jpeg()));
}

void TestPhotoStrip::cleanup()
{
    // The snack bar is shared by the whole run, and several rows expect an empty message. Hiding
    // it after each row keeps a failure text from reaching the next one.
    m_fixture.app().snackBar().hide();
}

PhotoStrip *TestPhotoStrip::strip(const QStringList &ids)
{
    m_adds = 0;
    m_removed.clear();
    m_dialogOpenAtRemoval.reset();
    m_onAdd = [this] {
        ++m_adds;
        return QtFuture::makeReadyFuture();
    };
    m_onRemove = [this](const QString &id) {
        // Taken at the moment of the call, since by the time the test looks the dialog is closed
        // either way.
        m_dialogOpenAtRemoval = ModalDialog::current() != nullptr;
        m_removed.append(id);
        return QtFuture::makeReadyFuture();
    };
    // The strip gets lambdas that look up the members when called, not copies of the functions.
    // This is why a test can replace m_onAdd or m_onRemove after the strip has been built.
    auto *photos = new PhotoStrip(
        m_fixture.repository, ids, [this] { return m_onAdd(); },
        [this](const QString &id) { return m_onRemove(id); });
    m_page->show(photos);
    return photos;
}

void TestPhotoStrip::heading_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("heading");
    QTest::newRow("none") << 0 << QStringLiteral("Photos");
    QTest::newRow("one") << 1 << QStringLiteral("Photos (1)");
    QTest::newRow("three") << 3 << QStringLiteral("Photos (3)");
}

void TestPhotoStrip::heading()
{
    QFETCH(int, count);
    QFETCH(QString, heading);

    // The first id is the stored photo and the others are unknown to the store. With a count of 3
    // the heading still says 3, so missing photos are counted too.
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(i == 0 ? m_storedId : newId());
    PhotoStrip *photos = strip(ids);
    QVERIFY(hasLabel(photos, heading));
    QVERIFY(findButton(photos, QStringLiteral("Add photo")) != nullptr);

    // The thumbnails, in list order, in a row only when there are photos.
    const QList<PhotoThumb *> thumbs = photos->findChildren<PhotoThumb *>();
    QStringList shown;
    for (const PhotoThumb *thumb : thumbs) {
        QCOMPARE(thumb->size(), QSize(84, 84));
        shown.append(thumb->photoId());
    }
    // Compares order as well as content, so it also fails if a thumbnail is left out or doubled.
    QCOMPARE(shown, ids);
    QCOMPARE(photos->findChildren<QScrollArea *>().size(), count == 0 ? 0 : 1);
}

void TestPhotoStrip::failedAdd_data()
{
    QTest::addColumn<bool>("stripGone");
    QTest::newRow("strip still shown: message") << false;
    QTest::newRow("strip rebuilt meanwhile: nothing") << true;
}

void TestPhotoStrip::failedAdd()
{
    QFETCH(bool, stripGone);

    PhotoStrip *photos = strip({});
    // The test holds the promise itself, so the adding stays in progress until it chooses to fail
    // it. That leaves time to remove the strip in between.
    QPromise<void> adding;
    m_onAdd = [this, &adding] {
        ++m_adds;
        adding.start();
        return adding.future();
    };
    click(findButton(photos, QStringLiteral("Add photo")));
    QCOMPARE(m_adds, 1);

    if (stripGone) {
        // The QPointer turns null when the strip is destroyed, which proves that it is gone before
        // the failure is delivered.
        QPointer<PhotoStrip> gone(photos);
        m_page->show(new QWidget);
        QVERIFY(waitUntil([&gone] { return gone.isNull(); }));
    }
    // The exception must be set before finish(), as a finished promise takes no further outcome.
    // Its text becomes the tail of the message expected below.
    adding.setException(std::make_exception_ptr(StoreError(QStringLiteral("The disk is full."))));
    adding.finish();
    if (stripGone) {
        // There is no event to wait for when nothing should happen, so pending work is given time
        // to run before the message is checked.
        settle();
        QCOMPARE(m_fixture.app().snackBar().message(), QString());
        return;
    }
    QVERIFY(waitUntil([this] { return !m_fixture.app().snackBar().message().isEmpty(); }));
    QCOMPARE(m_fixture.app().snackBar().message(),
             QStringLiteral("Could not add the photo: The disk is full."));
}

// Even turns use an unknown id and odd turns the stored one, so both a failed and a successful
// load lose their thumbnail. There is nothing to compare at the end: the test passes if the late
// results do no harm.
void TestPhotoStrip::thumbGoneWhileLoading()
{
    // Thumbnails of a page rebuilt before their photos are decoded go without a trace.
    for (int i = 0; i < 4; ++i)
        delete new PhotoThumb(m_fixture.repository, i % 2 ? m_storedId : newId(), 84, PhotoThumb::Fit::cover);
    // The decodes end on the pool and post their results to thumbnails that are gone.
    settle();
}

void TestPhotoStrip::preview_data()
{
    // The text of the button to click, except "Enter", which stands for the key and is handled
    // apart.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("answer"); // to "Delete this photo?"; empty: not asked
    QTest::addColumn<bool>("removes");
    QTest::addColumn<QString>("failure"); // of the removal; empty: none
    QTest::newRow("remove") << QStringLiteral("Remove") << QStringLiteral("Delete") << true << QString();
    QTest::newRow("remove, then cancel")
        << QStringLiteral("Remove") << QStringLiteral("Cancel") << false << QString();
    QTest::newRow("close") << QStringLiteral("Close") << QString() << false << QString();
    QTest::newRow("Enter closes") << QStringLiteral("Enter") << QString() << false << QString();
    QTest::newRow("failed removal") << QStringLiteral("Remove") << QStringLiteral("Delete") << true
                                    << QStringLiteral("No access.");
}

void TestPhotoStrip::preview()
{
    QFETCH(QString, button);
    QFETCH(QString, answer);
    QFETCH(bool, removes);
    QFETCH(QString, failure);

    // The missing photo comes first and the stored one second, so opening the second shows that
    // the preview follows the thumbnail clicked and not simply the first id.
    const QString missingId = newId();
    PhotoStrip *photos = strip({missingId, m_storedId});
    // Replaced after strip(), which would otherwise put the succeeding callback back. It records
    // the same things and then fails.
    if (!failure.isEmpty()) {
        m_onRemove = [this, failure](const QString &id) {
            m_dialogOpenAtRemoval = ModalDialog::current() != nullptr;
            m_removed.append(id);
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(StoreError(failure)));
        };
    }
    PhotoThumb *thumb = photos->findChildren<PhotoThumb *>().at(1);
    // The click goes to the thumbnail's parent, the tile that also carries the caption.
    click(thumb->parentWidget());
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    const QList<PhotoThumb *> shown = dialog->findChildren<PhotoThumb *>();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.constFirst()->photoId(), m_storedId);
    QCOMPARE(shown.constFirst()->size(), QSize(320, 320));
    QVERIFY(waitUntil([&shown] { return settled(shown.constFirst()); }));
    QCOMPARE(shown.constFirst()->look(), PhotoThumb::Look::photo);

    if (button == QStringLiteral("Enter")) {
        // The focus starts on "Close", the default: Enter never removes.
        QCOMPARE(dialog->focusWidget(), findButton(dialog, QStringLiteral("Close")));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    } else {
        click(findButton(dialog, button));
    }
    if (!answer.isEmpty()) {
        // The file goes with the photo: asked first.
        QVERIFY(waitUntil(
            [dialog] { return ModalDialog::current() != nullptr && ModalDialog::current() != dialog; }));
        QVERIFY(hasLabel(ModalDialog::current(), QStringLiteral("Delete this photo?")));
        // Clicking "Remove" alone must not remove anything; the callback waits for the answer.
        QVERIFY(m_removed.isEmpty());
        click(findButton(ModalDialog::current(), answer));
    }
    // Holds for the refused deletion too: answering "Cancel" ends with no dialog open, not with a
    // return to the preview.
    QVERIFY(waitForNoDialog());
    // Gives a removal that follows the closing time to run, and in the other rows would let an
    // unwanted one show up.
    settle();
    QCOMPARE(m_removed, removes ? QStringList({m_storedId}) : QStringList());
    // Removed only once the dialog has closed, in every row that removes.
    QCOMPARE(m_dialogOpenAtRemoval, removes ? std::optional<bool>(false) : std::nullopt);
    if (failure.isEmpty()) {
        QCOMPARE(m_fixture.app().snackBar().message(), QString());
    } else {
        QVERIFY(waitUntil([this] { return !m_fixture.app().snackBar().message().isEmpty(); }));
        QCOMPARE(m_fixture.app().snackBar().message(),
                 QStringLiteral("Could not remove the photo: No access."));
        m_fixture.app().snackBar().hide();
    }
}

void TestPhotoStrip::markUpFromPreview_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("failure"); // of the markup; empty: none
    QTest::newRow("marked up") << false << QString();
    QTest::newRow("failed") << false << QStringLiteral("The photo's file is missing.");
    QTest::newRow("read-only: not offered") << true << QString();
}

void TestPhotoStrip::markUpFromPreview()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, failure);
    PhotoStrip *photos = strip({m_storedId});
    QStringList markedUp;
    std::optional<bool> dialogOpen;
    // Records the id and whether a dialog is open at that moment, then succeeds or fails as the
    // row says. The references to locals hold because the callback runs before the function
    // returns.
    photos->setOnMarkUp([&](const QString &id) {
        markedUp.append(id);
        dialogOpen = ModalDialog::current() != nullptr;
        return failure.isEmpty()
            ? QtFuture::makeReadyFuture()
            : QtFuture::makeExceptionalFuture(std::make_exception_ptr(StoreError(failure)));
    });
    photos->setReadOnly(readOnly);
    click(photos->findChildren<PhotoThumb *>().at(0)->parentWidget());
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    QAbstractButton *markUp = findButton(dialog, QStringLiteral("Mark up"));
    QCOMPARE(markUp == nullptr, readOnly);
    // Read-only rows have no "Mark up" button, so findButton() gives null and the preview is left
    // through "Close" instead.
    click(markUp != nullptr ? markUp : findButton(dialog, QStringLiteral("Close")));
    QVERIFY(waitForNoDialog());
    settle();
    // Handed over once the preview has closed: the editor opens in its place.
    QCOMPARE(markedUp, readOnly ? QStringList() : QStringList {m_storedId});
    // Three outcomes are told apart: no value if the callback was not called, false if it ran
    // after the preview closed, true if it ran too early.
    QCOMPARE(dialogOpen, readOnly ? std::nullopt : std::optional<bool>(false));
    QCOMPARE(m_fixture.app().snackBar().message(),
             failure.isEmpty() ? QString() : QStringLiteral("Could not mark up the photo: %1").arg(failure));
}

void TestPhotoStrip::storedAndMissingPhotos()
{
    PhotoStrip *photos = strip({newId(), m_storedId});
    const QList<PhotoThumb *> thumbs = photos->findChildren<PhotoThumb *>();
    PhotoThumb *missing = thumbs.at(0);
    PhotoThumb *stored = thumbs.at(1);
    // Both are awaited together, as the loads may end in either order.
    QVERIFY(waitUntil([&] { return settled(missing) && settled(stored); }));

    // A photo not in the store shows the missing mark, not an indicator that never ends.
    QCOMPARE(missing->look(), PhotoThumb::Look::missing);
    QCOMPARE(missing->toolTip(), QStringLiteral("Photo missing"));
    const QImage missingImage = missing->grab().toImage();
    // The point is near the left edge and halfway down the 84 pixel square, away from the rounded
    // corners, so it reads the plain background of the missing look.
    QCOMPARE(missingImage.pixelColor(4, 42), QColor(0xED, 0xF1, 0xF6));

    // A stored photo fills its square; the corners are rounded off.
    QCOMPARE(stored->look(), PhotoThumb::Look::photo);
    QVERIFY(stored->toolTip().isEmpty());
    const QImage image = stored->grab().toImage();
    const QColor middle = image.pixelColor(42, 42);
    // A difference of up to 7 is allowed per channel: red is 0x20, or 32, so 25 to 39 passes.
    QVERIFY2(std::abs(middle.red() - photoColour.red()) < 8
                 && std::abs(middle.blue() - photoColour.blue()) < 8,
             qPrintable(middle.name()));
    QVERIFY(image.pixelColor(0, 0) != middle);
    // The top middle must have the photo's colour as well. Fitted in whole, 64 x 48 would become
    // 84 x 63 and leave a band of about 10 pixels above it, so this tells covering from
    // containing.
    QVERIFY(image.pixelColor(42, 1) == middle
            || std::abs(image.pixelColor(42, 1).blue() - middle.blue()) < 8);
}

void TestPhotoStrip::decodeSizes_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("side");
    QTest::addColumn<PhotoThumb::Fit>("fit");
    QTest::addColumn<QSize>("decoded");
    // To cover the square the shorter side decides: 480 goes to 84, which makes the width 112, and
    // the crop takes it down to 84.
    QTest::newRow("cover crops to the square")
        << QSize(640, 480) << 84 << PhotoThumb::Fit::cover << QSize(84, 84);
    // To be contained the longer side decides: 640 goes to 320, a factor of one half, so 480
    // becomes 240.
    QTest::newRow("contain keeps the whole photo")
        << QSize(640, 480) << 320 << PhotoThumb::Fit::contain << QSize(320, 240);
    QTest::newRow("tall contain") << QSize(300, 600) << 320 << PhotoThumb::Fit::contain << QSize(160, 320);
    // Small photos are enlarged: 20 goes to 84, a factor of 4.2, which makes the width 168 before
    // the crop to 84.
    QTest::newRow("small photo, cover") << QSize(40, 20) << 84 << PhotoThumb::Fit::cover << QSize(84, 84);
}

void TestPhotoStrip::decodeSizes()
{
    QFETCH(QSize, photo);
    QFETCH(int, side);
    QFETCH(PhotoThumb::Fit, fit);
    QFETCH(QSize, decoded);
    // decode() is called on the class with plain bytes, so this test needs neither a strip nor the
    // repository.
    QCOMPARE(PhotoThumb::decode(jpeg(photo), side, fit).size(), decoded);
    // Bytes that are no image give a null image, whatever the side and fit.
    QVERIFY(PhotoThumb::decode(QByteArrayLiteral("not an image"), side, fit).isNull());
}

void TestPhotoStrip::captions_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
}

void TestPhotoStrip::captions()
{
    QFETCH(bool, readOnly);
    // This photo gets no caption and serves as the measure for the captioned one beside it.
    const QString otherId = newId();
    PhotoStrip *photos = strip({m_storedId, otherId});
    photos->setReadOnly(readOnly);
    QList<std::pair<QString, QString>> typed;
    photos->setOnCaptionChanged([&typed](const QString &photoId, const QString &caption) {
        typed.append({photoId, caption});
    });
    // The user's words, shown as they are: never as markup.
    const QString caption
        = QStringLiteral("<b>Cracked</b> weld seam at the forward end of hatch coaming no. 3");
    // Captions are keyed by photo id; a photo without an entry has none.
    photos->setCaptions({{m_storedId, caption}});
    const QList<PhotoThumb *> thumbs = photos->findChildren<PhotoThumb *>();
    QWidget *captioned = thumbs.at(0)->parentWidget();
    QWidget *plain = thumbs.at(1)->parentWidget();
    // One line under the thumbnail, as wide as it; the whole text in the tool tip.
    QCOMPARE(captioned->width(), plain->width());
    QVERIFY(captioned->height() > plain->height());
    QCOMPARE(captioned->toolTip(), caption);
    QVERIFY(plain->toolTip().isEmpty());
    // The scroll area must have grown with the caption, or the line under the thumbnail would be
    // cut off.
    QVERIFY(photos->findChild<QScrollArea *>()->height() >= captioned->height());

    click(captioned);
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("photoCaption"));
    if (readOnly) {
        QVERIFY(field == nullptr);
        QVERIFY(hasLabel(dialog, caption));
    } else {
        QVERIFY(field != nullptr);
        QCOMPARE(field->text(), caption);
        QCOMPARE(field->maxLength(), PhotoStrip::captionMaxLength);
        // Selecting the text first makes the typed word replace the caption instead of being added
        // to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Seam"));
        // Keys arrive one by one and the callback may run for each, with "S", "Se" and so on, so
        // the check takes the last entry.
        QCOMPARE(typed.last(), std::make_pair(m_storedId, QStringLiteral("Seam")));
    }
    click(findButton(dialog, QStringLiteral("Close")));
    QVERIFY(waitForNoDialog());

    // The owner gives the captions anew: without its caption the thumbnail is as high as the other.
    photos->setCaptions({});
    // The empty map replaces the earlier captions altogether. The same two tile pointers are read
    // again, so setCaptions() has to update the tiles in place and not build new ones.
    QCOMPARE(captioned->height(), plain->height());
    QVERIFY(captioned->toolTip().isEmpty());
}

QTEST_MAIN(TestPhotoStrip)
#include "test_photo_strip.moc"
