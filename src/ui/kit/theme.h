#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

// The colours that carry meaning across the screens, by role.
namespace palette {
inline const QColor brandNavy {0x1B, 0x3A, 0x6B};
inline const QColor accentBlue {0x2E, 0x5F, 0xA3};
inline const QColor answeredGreen {0x1E, 0x9E, 0x62};
inline const QColor issueOrange {0xE8, 0x87, 0x1A};
inline const QColor requiredRed {0xD0, 0x34, 0x2C};
inline const QColor mutedGrey {0x9A, 0xA3, 0xAE};
inline const QColor secondaryText {0x6B, 0x77, 0x85};
inline const QColor labelText {0x41, 0x50, 0x5F};
inline const QColor progressTrack {0xE6, 0xEB, 0xF2};

inline const QColor pageBackground {0xF4, 0xF6, 0xF9};
inline const QColor cardBorder {0xE3, 0xE8, 0xEF};
inline const QColor inputFill {0xF7, 0xF9, 0xFC};
inline const QColor inputBorder {0xDC, 0xE3, 0xEC};
inline const QColor outlinedBorder {0xC9, 0xD4, 0xE3};
inline const QColor bodyText {0x1A, 0x1A, 0x1A};
inline const QColor groupLabel {0x8A, 0x94, 0xA0};
inline const QColor disabledText {0xA8, 0xB0, 0xBA};
} // namespace palette

// The widest a page's content column gets, in logical pixels.
inline constexpr int maxContentWidth = 820;
// From this window width on, a window counts as wide.
inline constexpr int wideScreenWidth = 900;
// How long theme changes (chip looks, tab switches) animate, in milliseconds.
inline constexpr int themeAnimationMs = 200;

// The application theme: one palette and one style sheet for the whole program. The style
// sheet styles widgets by class and by object name / dynamic property (the names below), so
// screens mark a widget's role instead of styling it themselves.
struct AppTheme
{
    QPalette palette;
    QString styleSheet;
};

AppTheme buildAppTheme();

// Roles that the style sheet knows, set with QWidget::setObjectName or as the "role" property.
namespace role {
inline constexpr const char *property = "role";
inline constexpr const char *card = "card"; // white, flat, radius 10, 1-px border
inline constexpr const char *appBar = "appBar";
inline constexpr const char *appBarTitle = "appBarTitle";
inline constexpr const char *outlined = "outlined"; // QPushButton: outlined button
inline constexpr const char *filled = "filled"; // QPushButton: filled navy button
inline constexpr const char *text = "text"; // QPushButton/QToolButton: flat text button
inline constexpr const char *danger = "danger"; // QPushButton: text button in required red
inline constexpr const char *fab = "fab"; // floating extended button, white on navy
inline constexpr const char *filterChip = "filterChip"; // a list's filter; "selected": filled navy
inline constexpr const char *groupLabel = "groupLabel"; // small bold grey capitals
inline constexpr const char *stateTag = "stateTag"; // orange pill; "completed": green
inline constexpr const char *secondary = "secondary"; // grey hint and subtitle text
inline constexpr const char *listTitle = "listTitle"; // 14.5 medium #1A1A1A
inline constexpr const char *page = "page"; // page background
} // namespace role

// Marks a widget with a role of the style sheet (and re-polishes it).
void setRole(QWidget *widget, const char *roleName);
// Sets a flag property that theme rules are keyed by (such as "empty"), re-polishing the
// widget only when the flag changes.
void setStyleFlag(QWidget *widget, const char *name, bool on);

// Whether the window that shows the widget is at least wideScreenWidth wide.
bool isWideScreen(const QWidget *widget);
bool isWideScreenWidth(qreal windowWidth);

// A font of the application font family at the given point-like pixel size and weight.
QFont appFont(qreal pixelSize, int weight = 400);
