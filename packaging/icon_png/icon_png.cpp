// Draws the program's SVG icon as PNG files of the given square sizes, for the hicolor icon
// theme: "icon_png SVG OUTDIR SIZE..." writes OUTDIR/SIZE.png for each size.

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: icon_png SVG OUTDIR SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "icon_png: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        const int side = arguments.at(i).toInt();
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        painter.end();
        const QString path = arguments.at(2) + QStringLiteral("/%1.png").arg(side);
        if (side <= 0 || !image.save(path, "PNG")) {
            std::fprintf(stderr, "icon_png: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
