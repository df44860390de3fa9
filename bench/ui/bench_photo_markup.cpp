// Marking up a 1920 x 1080 photo: what one pointer move costs the user-interface thread (the
// move handled and the area it changed repainted, over a photo that already carries marks),
// and what saving costs off that thread (the marks burned in at full size, the JPEG reduction,
// the photo stored).

#include "bench_main.h"
#include "store/photo_service.h"
#include "store/repository.h"
#include "support/memory_storage.h"
#include "ui/screens/photos/markup_canvas.h"
#include "ui/screens/photos/photo_mark.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

const QSize photoSize(1920, 1080);

// A photo with detail everywhere (a smooth gradient under noise), as a camera gives.
QImage busyPhoto()
{
    QImage photo(photoSize, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, photoSize.width(), photoSize.height());
    gradient.setColorAt(0, QColor(0x30, 0x50, 0x70));
    gradient.setColorAt(1, QColor(0xB0, 0x90, 0x60));
    painter.fillRect(photo.rect(), gradient);
    painter.end();
    QRandomGenerator random(7);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = int(random.bounded(24)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                           std::clamp(qBlue(p) + noise, 0, 255));
        }
    }
    return photo;
}

// Twenty marks of every kind spread over the photo, as a busy markup leaves.
QList<PhotoMark> someMarks()
{
    QList<PhotoMark> marks;
    const QList<PhotoMark::Kind> kinds {PhotoMark::Kind::pen, PhotoMark::Kind::arrow,
                                        PhotoMark::Kind::ellipse, PhotoMark::Kind::rectangle,
                                        PhotoMark::Kind::label};
    for (int i = 0; i < 20; ++i) {
        PhotoMark mark;
        mark.kind = kinds.at(i % kinds.size());
        mark.colour = QColor(0xE5, 0x1C, 0x23);
        mark.width = i % 2 == 0 ? thinMarkWidth(photoSize) : thickMarkWidth(photoSize);
        const QPointF origin(80 + (i % 5) * 360, 80 + (i / 5) * 240);
        if (mark.kind == PhotoMark::Kind::pen) {
            for (int k = 0; k < 120; ++k)
                mark.points.append(origin + QPointF(k * 2, 40 * std::sin(k / 8.0)));
        } else {
            mark.points = {origin, origin + QPointF(260, 160)};
        }
        mark.text = QStringLiteral("Corroded flange");
        marks.append(mark);
    }
    return marks;
}

// The time this thread has run, in milliseconds.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double percentile99(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(qsizetype(double(values.size() - 1) * 0.99));
}

void send(QWidget *widget, QEvent::Type type, QPointF at)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// One pointer move while drawing with the tool, and the repaint it asks for, on a canvas the
// size the editor takes on a 1920 x 1080 screen. The pen draws circles (its stroke is started
// anew every 400 moves, a long stroke); a shape is dragged to and fro across the photo.
void pointerMove(benchmark::State &bench, PhotoMark::Kind tool)
{
    MarkupCanvas canvas(busyPhoto());
    canvas.resize(1720, 900);
    canvas.show();
    QApplication::processEvents();
    for (const PhotoMark &mark : someMarks()) {
        canvas.setTool(mark.kind == PhotoMark::Kind::label ? PhotoMark::Kind::pen : mark.kind);
        send(&canvas, QEvent::MouseButtonPress,
             canvas.toWidget(QRectF(mark.points.first(), QSizeF())).topLeft());
        for (const QPointF &point : mark.points)
            send(&canvas, QEvent::MouseMove, canvas.toWidget(QRectF(point, QSizeF())).topLeft());
        send(&canvas, QEvent::MouseButtonRelease,
             canvas.toWidget(QRectF(mark.points.last(), QSizeF())).topLeft());
    }
    canvas.setTool(tool);
    canvas.setThick(true);
    QApplication::processEvents();

    const QPointF centre(860, 450);
    int step = 0;
    QList<double> times;
    QList<double> cpuTimes;
    QElapsedTimer timer;
    for (auto _ : bench) {
        if (step % 400 == 0) {
            bench.PauseTiming();
            if (step > 0)
                send(&canvas, QEvent::MouseButtonRelease, centre);
            send(&canvas, QEvent::MouseButtonPress, centre);
            QApplication::processEvents();
            bench.ResumeTiming();
        }
        const double angle = step * 0.05;
        const QPointF at = tool == PhotoMark::Kind::pen
            ? centre + QPointF(300 * std::cos(angle), 300 * std::sin(angle))
            : centre + QPointF(700 * std::sin(angle), 380 * std::sin(angle * 0.7));
        const double cpuBefore = threadCpuMs();
        timer.start();
        send(&canvas, QEvent::MouseMove, at);
        QApplication::processEvents(); // the repaint of the changed area, to the window
        times.append(double(timer.nsecsElapsed()) / 1e6);
        cpuTimes.append(threadCpuMs() - cpuBefore);
        ++step;
    }
    // The slowest moves, not only the mean: one late repaint is what a hand feels. The 99th
    // percentile of the thread's own time leaves out the time a busy machine gave it away.
    bench.counters["p99MoveMs"] = percentile99(times);
    bench.counters["p99MoveCpuMs"] = percentile99(cpuTimes);
}
BENCHMARK_CAPTURE(pointerMove, pen, PhotoMark::Kind::pen)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK_CAPTURE(pointerMove, rectangle, PhotoMark::Kind::rectangle)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2000);

// Saving the marked photo, the steps the inspection runs on the pool: burn in, reduce, store.
void saveMarkedPhoto(benchmark::State &bench)
{
    const QImage photo = busyPhoto();
    const QList<PhotoMark> marks = someMarks();
    testsupport::MemoryStorage storage;
    Repository repository(storage);
    for (auto _ : bench) {
        const QImage burned = burnMarks(photo, marks);
        const QByteArray jpeg = encodeJpeg(burned.scaled(boundedPhotoSize(burned.size())), photoJpegQuality);
        QFuture<QString> saving = repository.savePhoto(jpeg);
        saving.waitForFinished();
        benchmark::DoNotOptimize(saving.result());
    }
}
BENCHMARK(saveMarkedPhoto)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QApplication>(argc, argv);
}
