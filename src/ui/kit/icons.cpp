/*
 * Turns SVG resources into coloured pixmaps and icons. Both makeIcon, through its engine, and
 * iconPixmap end in render, which takes the SVG text from svgSource, puts the colour into it,
 * draws it and keeps the result in the pixmap cache when on the GUI thread. The engine holds just
 * an icon and a colour, and asks render again for the size, mode and ratio wanted. The SVG texts
 * stay in a table guarded by a mutex for the rest of the run. A missing resource gives a null icon
 * or pixmap instead of an error.
 */
#include "ui/kit/icons.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QThread>

#include <mutex>

// Links the icon resources into every program using them, also from a static library.
static void initIconResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands before the
    // unnamed one.
    Q_INIT_RESOURCE(icons);
}

namespace {

// The sizes in logical pixels the screens ask for; the engine draws any other size as well.
const QList<int> commonSizes = {16, 18, 20, 24, 32, 48, 56};

// Disabled icons are drawn at this share of their colour's opacity.
constexpr qreal disabledOpacity = 0.38;

// The SVG text of an icon, read from the resources once; empty when the resource is missing.
QByteArray svgSource(Icon icon)
{
    static std::once_flag resourcesLoaded;
    // Threads that arrive together wait here until the resources are registered, so no file is
    // opened too early.
    std::call_once(resourcesLoaded, initIconResources);

    static QMutex mutex;
    static QHash<int, QByteArray> sources; // by icon
    // Held while the file is read as well, so two threads asking for the same icon do not both
    // load it.
    QMutexLocker lock(&mutex);
    const auto found = sources.constFind(int(icon));
    if (found != sources.constEnd())
        return found.value();
    QByteArray bytes;
    QFile file(QStringLiteral(":/icons/%1.svg").arg(iconFileName(icon)));
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // An empty text is stored too: a missing resource is tried once and then stays missing for the
    // run.
    sources.insert(int(icon), bytes);
    return bytes;
}

// The icon drawn into a square of side device pixels, marked with the given device pixel ratio.
QPixmap render(Icon icon, int side, const QColor &colour, qreal devicePixelRatio)
{
    if (side <= 0 || !colour.isValid())
        return {};
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;

    // Pixmaps belong to the GUI thread; the cache only serves there.
    const QCoreApplication *app = QCoreApplication::instance();
    const bool cached = app && QThread::currentThread() == app->thread();
    // The key holds the side in device pixels and the colour with its alpha, such as
    // "hullmark-icon:add:48:ffff0000" for opaque red. The ratio is left out because it does not
    // change the pixels: 24 at ratio 2 and 48 at ratio 1 share one entry.
    const QString key = QStringLiteral("hullmark-icon:%1:%2:%3")
                            .arg(iconFileName(icon))
                            .arg(side)
                            .arg(colour.rgba(), 0, 16);
    QPixmap pixmap;
    if (cached && QPixmapCache::find(key, &pixmap)) {
        // The entry may have been drawn for another ratio, so each caller's copy is marked afresh;
        // the cached pixmap itself is not altered.
        pixmap.setDevicePixelRatio(dpr);
        return pixmap;
    }

    QByteArray svg = svgSource(icon);
    if (svg.isEmpty())
        return {};
    // HexRgb leaves the alpha out; it is applied after drawing.
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};

    pixmap = QPixmap(side, side);
    // A new pixmap has undefined content. Filling it with transparent also gives it the alpha
    // channel that the blending below needs.
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the pixmap is cached
        // and copied.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // The colour's alpha applies to the icon as a whole, so strokes that cross do not
        // darken where they overlap.
        if (colour.alpha() < 255) {
            // DestinationIn keeps the drawn colours and multiplies their opacity by that of the
            // fill: at alpha 128 a solid pixel becomes about half transparent, and an empty one
            // stays empty.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(QRect(0, 0, side, side), QColor(0, 0, 0, colour.alpha()));
        }
    }
    if (cached)
        QPixmapCache::insert(key, pixmap);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// Draws the icon at whatever size and device pixel ratio is asked, so it stays sharp on
// every screen.
class SvgIconEngine : public QIconEngine
{
public:
    SvgIconEngine(Icon icon, const QColor &colour)
        : m_icon(icon)
        , m_colour(colour)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The icon stays square and is centred in the longer direction: in a 40 x 24 rectangle it
        // is 24 wide and starts 8 from the left.
        const int side = qMin(rect.width(), rect.height());
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Drawn in device pixels and marked with the ratio, so 24 logical pixels at ratio 1.5
        // become 36 real ones and still cover 24.
        const QPixmap pixmap = render(m_icon, qRound(side * dpr), colourFor(mode), dpr);
        if (pixmap.isNull())
            return;
        const QPoint topLeft(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->drawPixmap(topLeft, pixmap);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks with the size in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The scale only marks the result and must not be multiplied in again: size 48 at scale 2
        // is 48 pixels wide and shows as 24.
        return render(m_icon, qMin(size.width(), size.height()), colourFor(mode), scale);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Reports the square that scaledPixmap produces, so 40 x 24 gives 24 x 24.
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : commonSizes)
            sizes.append(QSize(side, side));
        return sizes;
    }

    // The caller owns the copy; with just two values to carry over, nothing drawn is shared
    // through the engine.
    QIconEngine *clone() const override { return new SvgIconEngine(m_icon, m_colour); }
    QString key() const override { return QStringLiteral("hullmark-svg"); }
    QString iconName() override { return iconFileName(m_icon); }
    bool isNull() override { return svgSource(m_icon).isEmpty(); }

private:
    QColor colourFor(QIcon::Mode mode) const
    {
        QColor colour = m_colour;
        // Active and selected icons look like normal ones. The factor applies to the colour's own
        // opacity, so 0.5 becomes 0.19 when disabled.
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * disabledOpacity);
        return colour;
    }

    Icon m_icon;
    QColor m_colour;
};

} // namespace

QString iconFileName(Icon icon)
{
    // There is no default branch, so a compiler that checks switches can point out an enumerator
    // added without a name. The name must match the SVG file in the resources, as svgSource builds
    // the path from it.
    switch (icon) {
    case Icon::add:
        return QStringLiteral("add");
    case Icon::addPhoto:
        return QStringLiteral("add_photo");
    case Icon::arrowBack:
        return QStringLiteral("arrow_back");
    case Icon::arrowDropDown:
        return QStringLiteral("arrow_drop_down");
    case Icon::assignment:
        return QStringLiteral("assignment");
    case Icon::boat:
        return QStringLiteral("boat");
    case Icon::brokenImage:
        return QStringLiteral("broken_image");
    case Icon::calendar:
        return QStringLiteral("calendar");
    case Icon::check:
        return QStringLiteral("check");
    case Icon::chevronRight:
        return QStringLiteral("chevron_right");
    case Icon::clear:
        return QStringLiteral("clear");
    case Icon::close:
        return QStringLiteral("close");
    case Icon::copy:
        return QStringLiteral("copy");
    case Icon::deleteBin:
        return QStringLiteral("delete_bin");
    case Icon::description:
        return QStringLiteral("description");
    case Icon::download:
        return QStringLiteral("download");
    case Icon::edit:
        return QStringLiteral("edit");
    case Icon::event:
        return QStringLiteral("event");
    case Icon::expandLess:
        return QStringLiteral("expand_less");
    case Icon::expandMore:
        return QStringLiteral("expand_more");
    case Icon::folder:
        return QStringLiteral("folder");
    case Icon::info:
        return QStringLiteral("info");
    case Icon::list:
        return QStringLiteral("list");
    case Icon::lock:
        return QStringLiteral("lock");
    case Icon::lockOpen:
        return QStringLiteral("lock_open");
    case Icon::moreVert:
        return QStringLiteral("more_vert");
    case Icon::photoLibrary:
        return QStringLiteral("photo_library");
    case Icon::search:
        return QStringLiteral("search");
    case Icon::settings:
        return QStringLiteral("settings");
    case Icon::build:
        return QStringLiteral("build");
    case Icon::checkCircle:
        return QStringLiteral("check_circle");
    case Icon::checkCircleOutline:
        return QStringLiteral("check_circle_outline");
    case Icon::checklist:
        return QStringLiteral("checklist");
    case Icon::pictureAsPdf:
        return QStringLiteral("picture_as_pdf");
    case Icon::sliders:
        return QStringLiteral("sliders");
    case Icon::upload:
        return QStringLiteral("upload");
    case Icon::visibilityOff:
        return QStringLiteral("visibility_off");
    case Icon::warning:
        return QStringLiteral("warning");
    case Icon::skip:
        return QStringLiteral("skip");
    case Icon::undo:
        return QStringLiteral("undo");
    case Icon::viewAgenda:
        return QStringLiteral("view_agenda");
    case Icon::unfoldMore:
        return QStringLiteral("unfold_more");
    }
    // Reached only with a value that is none of the enumerators.
    return {};
}

QIcon makeIcon(Icon icon, const QColor &colour)
{
    // Checked first so that a missing resource gives a QIcon that is null itself. Otherwise the
    // QIcon takes ownership of the engine.
    if (svgSource(icon).isEmpty())
        return {};
    return QIcon(new SvgIconEngine(icon, colour));
}

QPixmap iconPixmap(Icon icon, int size, const QColor &colour, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounded to whole device pixels: size 18 at ratio 1.25 is 22.5 and becomes 23.
    return render(icon, qRound(size * dpr), colour, dpr);
}
