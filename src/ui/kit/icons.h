#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The application's outline icon set, drawn on a 24 x 24 grid and bundled as SVG resources
// (":/icons/<name>.svg"). Every icon is drawn in "currentColor", which is replaced by the
// colour asked for, so one file serves every colour.
enum class Icon {
    add, // plus
    addPhoto,
    arrowBack,
    arrowDropDown,
    assignment, // clipboard with lines: the empty inspections list
    boat,
    brokenImage, // a photo whose file is missing
    build, // a wrench: jobs
    calendar,
    check,
    checkCircle, // filled, with a white check
    checkCircleOutline, // a closed finding, every topic answered
    checklist,
    chevronRight,
    clear, // x in a circle: clears a field
    close,
    copy,
    deleteBin,
    description, // a document page
    download,
    edit,
    event, // calendar with a clock: date and time fields
    expandLess,
    expandMore,
    folder,
    info,
    list,
    lock,
    lockOpen,
    moreVert, // three vertical dots
    photoLibrary,
    pictureAsPdf,
    search,
    settings, // gear
    sliders,
    upload,
    visibilityOff, // eye crossed out
    warning,
    skip, // a step to the end: leave a topic for later
    undo,
    viewAgenda, // stacked cards
    unfoldMore, // arrows up and down
};

// The resource file name of an icon without its extension, e.g. "add_photo".
QString iconFileName(Icon icon);

// The icon drawn in the given colour, sharp at every size and device pixel ratio.
QIcon makeIcon(Icon icon, const QColor &colour);

// The icon as a square pixmap of the given side in logical pixels.
QPixmap iconPixmap(Icon icon, int size, const QColor &colour, qreal devicePixelRatio = 1.0);
