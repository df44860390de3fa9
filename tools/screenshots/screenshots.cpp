// Renders every screen offscreen, over a prepared store in a temporary folder, at a wide and
// a narrow window size, into PNG files:
//   hullmark_screenshots [output folder]     (default: ./screenshots)

#include "state/app_state.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "tools/screenshots/shot_set.h"
#include "ui/hullmark_app.h"
#include "ui/modal_dialog.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace screenshots;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);

    QTemporaryDir dataDir;
    IoStorage storage(dataDir.path());
    Repository repository(storage);
    AppState state(repository);
    QFuture<void> loading = state.load();
    while (!loading.isFinished())
        spin(10);
    ShotSet set(state);
    const QList<Shot> &shots = set.shots();
    const QList<QSize> sizes {QSize(1280, 800), QSize(600, 900)};

    int written = 0;
    for (const QSize &size : sizes) {
        set.resetPin(); // each size starts without a PIN
        for (const Shot &shot : shots) {
            HullmarkApp window(repository, state, set.platform());
            window.resize(size);
            window.show();
            spin(150);
            shot.setUp(window);
            spin(400);
            const QString file = QStringLiteral("%1/%2_%3x%4.png")
                                     .arg(outDir, shot.name)
                                     .arg(size.width())
                                     .arg(size.height());
            if (ShotSet::render(&window).save(file))
                ++written;
            else
                std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            if (ModalDialog *dialog = ModalDialog::current())
                dialog->reject();
            spin(50);
        }
    }
    std::printf("%d screenshots in %s\n", written, qPrintable(QDir(outDir).absolutePath()));
    return written == shots.size() * sizes.size() ? 0 : 1;
}
