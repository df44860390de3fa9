// Drawing on screen: the signature pad and its dialog (the trimmed transparent signature, the
// refusal of an empty box), and the photo markup editor (marks burned in at full size, undo and
// redo, leaving with marks asks first).

#include "ui_fixture.h"

#include "app/dialog_signature_asker.h"
#include "ui/controls/signature_pad.h"
#include "ui/kit/modal_dialog.h"
#include "ui/screens/photos/markup_canvas.h"
#include "ui/screens/photos/photo_markup_dialog.h"

#include <QImage>
#include <QLabel>
#include <QTest>

using namespace uifixture;

namespace {

// A drag of the left button through the points, as a hand draws.
void drag(QWidget *widget, const QList<QPoint> &points)
{
    // The list must hold at least one point, since first() and last() are read unchecked; with
    // exactly one point the loop sends no move and the drag is a plain click.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, points.first());
    for (const QPoint &point : points.mid(1)) {
        // Built by hand so that the move names no button of its own but reports the left one as
        // held down. sendEvent() delivers it at once, so the moves are handled before the release.
        QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, points.last());
}

bool isTransparent(QRgb pixel)
{
    return qAlpha(pixel) == 0;
}

// The photo to mark up: a 1920 x 1080 grey.
QImage greyPhoto()
{
    // All three channels are 0x80, so an untouched pixel can later be told by its red channel
    // alone.
    QImage photo(1920, 1080, QImage::Format_RGB32);
    photo.fill(QColor(0x80, 0x80, 0x80));
    return photo;
}

} // namespace

// The test functions share just the fixture, opened once before them. Qt Test runs a function with
// a matching _data slot once per row, and each run makes its own pad or dialog.
class TestPhotoMarkup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void signatureIsTrimmedOnTransparent();
    void signatureDialog_data();
    void signatureDialog();
    void markedPhotoBurnsInAtFullSize();
    void leavingWithMarksAsks_data();
    void leavingWithMarksAsks();

private:
    UiFixture m_fixture;
};

void TestPhotoMarkup::initTestCase()
{
    m_fixture.open(QSize(1100, 760));
}

void TestPhotoMarkup::signatureIsTrimmedOnTransparent()
{
    SignaturePad pad;
    pad.resize(480, 200);
    pad.show();
    // The pad is a top-level window here, so the drag has to wait until it is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&pad));
    QVERIFY(pad.isEmpty());
    // An empty pad gives a null image, not a blank one of the pad's size.
    QVERIFY(pad.signature().isNull());

    drag(&pad, {QPoint(100, 80), QPoint(130, 110), QPoint(170, 90), QPoint(200, 120)});
    QVERIFY(!pad.isEmpty());
    const QImage signature = pad.signature();
    QCOMPARE(signature.format(), QImage::Format_ARGB32);
    // Trimmed to the stroke (100 x 40 in the box) with a small margin, at twice the scale.
    QVERIFY2(signature.width() >= 200 && signature.width() <= 240,
             qPrintable(QString::number(signature.width())));
    // The stroke's 40 pixels of height double to 80; the remaining 40 allow for margin and line
    // width, 20 pad pixels in all, top and bottom together.
    QVERIFY2(signature.height() >= 80 && signature.height() <= 120,
             qPrintable(QString::number(signature.height())));
    // The stroke starts at the top left and ends at the bottom right of its bounds, so ink would
    // reach these two corners if the margin were lost.
    QVERIFY(isTransparent(signature.pixel(0, 0)));
    QVERIFY(isTransparent(signature.pixel(signature.width() - 1, signature.height() - 1)));
    // The corner checks would also pass on a blank image, so nearly opaque pixels are counted. The
    // path runs 100 pixels across, 200 at twice the scale; a line one pixel thick would give about
    // 200, and more than that means a stroke with some body.
    int inked = 0;
    for (int y = 0; y < signature.height(); ++y) {
        for (int x = 0; x < signature.width(); ++x)
            inked += qAlpha(signature.pixel(x, y)) > 200 ? 1 : 0;
    }
    QVERIFY(inked > 200);

    pad.clear();
    QVERIFY(pad.isEmpty());
    QVERIFY(pad.signature().isNull());
}

void TestPhotoMarkup::signatureDialog_data()
{
    // False means that the strokes are cleared before the button is clicked; the drawing itself is
    // made in every row.
    QTest::addColumn<bool>("sign");
    QTest::addColumn<QString>("button");
    QTest::newRow("signed and saved") << true << QStringLiteral("Save");
    QTest::newRow("cancelled") << true << QStringLiteral("Cancel");
    QTest::newRow("cleared, then refused") << false << QStringLiteral("Save");
}

void TestPhotoMarkup::signatureDialog()
{
    QFETCH(bool, sign);
    QFETCH(QString, button);
    DialogSignatureAsker asker;
    // The call returns while the dialog is still open, and the future is finished by the dialog's
    // outcome. The name carries tags to prove that it is shown as typed.
    QFuture<QImage> asked = asker.askSignature(QStringLiteral("Master"), QStringLiteral("<b>J. Smith</b>"));
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(hasLabel(dialog, QStringLiteral("Master")));
    QVERIFY(showsLiterally(findLabel(dialog, QStringLiteral("<b>J. Smith</b>"))));
    auto *pad = dialog->findChild<SignaturePad *>();
    drag(pad, {QPoint(60, 60), QPoint(120, 90), QPoint(180, 70)});
    if (!sign)
        click(findButton(dialog, QStringLiteral("Clear")));
    click(findButton(dialog, button));
    if (!sign) {
        // Refused in the dialog, which stays open with the drawing gone.
        QVERIFY(hasLabel(dialog, DialogSignatureAsker::emptyMessage));
        QCOMPARE(ModalDialog::current(), dialog);
        QVERIFY(!asked.isFinished());
        // Drawing again takes the refusal message away.
        drag(pad, {QPoint(60, 60), QPoint(120, 90)});
        QVERIFY(!hasLabel(dialog, DialogSignatureAsker::emptyMessage));
        // The refused Save left the future unfinished, so the dialog has to be cancelled before
        // await() can return.
        click(findButton(dialog, QStringLiteral("Cancel")));
    }
    const QImage signature = await(asked);
    // An image is expected in the first row alone: the second cancels a drawn signature, and the
    // third ends with Cancel after its refusal.
    QCOMPARE(signature.isNull(), !sign || button != QStringLiteral("Save"));
    QVERIFY(waitForNoDialog());
}

void TestPhotoMarkup::markedPhotoBurnsInAtFullSize()
{
    QFuture<std::optional<QImage>> editing = PhotoMarkupDialog::edit(&m_fixture.app(), greyPhoto());
    auto *dialog = qobject_cast<PhotoMarkupDialog *>(waitForDialog());
    QVERIFY(dialog != nullptr);
    MarkupCanvas *canvas = dialog->canvas();
    // The drags below use positions within the canvas, so it must have its laid-out size first.
    QVERIFY(waitUntil([canvas] { return canvas->isVisible() && canvas->width() > 300; }));
    QVERIFY(!findButton(dialog, QStringLiteral("Save"))->isEnabled()); // nothing to save yet

    // A red rectangle, then a pen stroke taken back and brought back again.
    click(findButton(dialog, QStringLiteral("Rectangle")));
    const QRectF onPhoto(400, 300, 800, 400);
    // The rectangle is given in photo pixels, from (400, 300) to (1200, 700), and mapped to the
    // canvas for the mouse. The result can then be checked in photo pixels whatever size the
    // canvas has.
    const QRect onScreen = canvas->toWidget(onPhoto).toRect();
    drag(canvas, {onScreen.topLeft(), onScreen.center(), onScreen.bottomRight()});
    click(findButton(dialog, QStringLiteral("Pen")));
    drag(canvas, {onScreen.center(), onScreen.center() + QPoint(40, 10), onScreen.center() + QPoint(80, 40)});
    QCOMPARE(canvas->marks().size(), 2);
    // The count goes from 2 to 1, back to 2 with Shift, and to 1 again, which leaves the rectangle
    // as the sole mark.
    QTest::keyClick(dialog, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(canvas->marks().size(), 1);
    QTest::keyClick(dialog, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(canvas->marks().size(), 2);
    QTest::keyClick(dialog, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(canvas->marks().at(0).kind, PhotoMark::Kind::rectangle);

    // A label begun at the photo's corner moves in until it fits on the photo.
    canvas->addLabel(QPointF(1910, 1075), QStringLiteral("Flange corroded"));
    // The label starts 10 pixels from the right edge and 5 from the bottom, too near for its text.
    // The bounds are shrunk by 4 on each side before the check, so they may overhang the photo by
    // that much.
    QVERIFY(QRectF(0, 0, 1920, 1080).contains(markBounds(canvas->marks().last()).adjusted(4, 4, -4, -4)));
    // Undone so that the saved photo carries nothing but the rectangle.
    QTest::keyClick(dialog, Qt::Key_Z, Qt::ControlModifier);

    click(findButton(dialog, QStringLiteral("Save")));
    const std::optional<QImage> marked = await(editing);
    QVERIFY(marked.has_value());
    QCOMPARE(marked->size(), QSize(1920, 1080));
    // The rectangle's edge in red where it was drawn, in the photo's own pixels; grey inside.
    const QColor onEdge = marked->pixelColor(800, int(onPhoto.top()));
    // The pixel (800, 300) is the middle of the top edge. Plain grey would be 128 in both channels
    // and fail both limits.
    QVERIFY2(onEdge.red() > 180 && onEdge.green() < 90, qPrintable(onEdge.name()));
    // The point (800, 450) lies inside the rectangle, so this proves it is an outline and not
    // filled; (100, 100) lies outside it.
    QCOMPARE(marked->pixelColor(800, 450).red(), 0x80);
    QCOMPARE(marked->pixelColor(100, 100).red(), 0x80);
}

void TestPhotoMarkup::leavingWithMarksAsks_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("escape"); // else the Cancel button
    QTest::newRow("no marks: leaves at once") << false << false;
    QTest::newRow("marks, Cancel") << true << false;
    QTest::newRow("marks, Escape") << true << true;
}

void TestPhotoMarkup::leavingWithMarksAsks()
{
    QFETCH(bool, marked);
    QFETCH(bool, escape);
    QFuture<std::optional<QImage>> editing = PhotoMarkupDialog::edit(&m_fixture.app(), greyPhoto());
    auto *dialog = qobject_cast<PhotoMarkupDialog *>(waitForDialog());
    QVERIFY(dialog != nullptr);
    MarkupCanvas *canvas = dialog->canvas();
    QVERIFY(waitUntil([canvas] { return canvas->isVisible() && canvas->width() > 300; }));
    if (marked)
        drag(canvas, {QPoint(100, 100), QPoint(160, 140), QPoint(220, 150)});
    // Used twice in the marked rows: once to be asked and stay, once to be asked and leave.
    const auto leave = [&] {
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            click(findButton(dialog, QStringLiteral("Cancel")));
    };
    leave();
    if (marked) {
        // Asked first; keeping on leaves the marks as they were.
        QVERIFY(waitUntil([dialog] { return ModalDialog::current() != dialog; }));
        QVERIFY(hasLabel(ModalDialog::current(), QStringLiteral("Discard the marks?")));
        QVERIFY(chooseInDialog(QStringLiteral("Keep marking")));
        QVERIFY(waitUntil([dialog] { return ModalDialog::current() == dialog; }));
        QCOMPARE(canvas->marks().size(), 1);
        // Declining to discard must not deliver a result to the caller.
        QVERIFY(!editing.isFinished());
        leave();
        QVERIFY(waitUntil([dialog] { return ModalDialog::current() != dialog; }));
        QVERIFY(chooseInDialog(QStringLiteral("Discard")));
    }
    // Leaving gives no value, rather than the photo unchanged, so the caller can tell it from a
    // save.
    QVERIFY(!await(editing).has_value());
    QVERIFY(waitForNoDialog());
}

QTEST_MAIN(TestPhotoMarkup)
#include "test_photo_markup.moc"
