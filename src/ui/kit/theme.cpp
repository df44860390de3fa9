/*
 * Builds the look of the application as a palette and one style sheet, and provides the helpers by
 * which widgets tie into them. Many of the sheet's rules select by dynamic properties: setRole()
 * gives a widget its role, setStyleFlag() switches a state such as invalid or selected, and both
 * restyle a widget that has already been polished. buildAppTheme() only returns the two parts and
 * applies neither. Sizes pass through the same factor of 0.75 in pt() for the sheet and in
 * appFont() for fonts set in code, so equal pixel sizes come out equal.
 */
#include "ui/kit/theme.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QWidget>

namespace {

QString css(const QColor &colour)
{
    // Gives #rrggbb, which drops any alpha: a translucent colour has to be written in the sheet as
    // rgba() instead, as several hover backgrounds are.
    return colour.name(QColor::HexRgb);
}

// Sizes are given in logical pixels; fonts go by points, at 96 logical dots per inch.
QString pt(qreal pixels)
{
    // Three decimals keep quarter and eighth points exact: 17 gives 12.750pt and 14.5 gives
    // 10.875pt. QString::number() writes a decimal point whatever the locale, as a style sheet
    // needs.
    return QString::number(pixels * 0.75, 'f', 3) + QStringLiteral("pt");
}

} // namespace

// The weight is on Qt's scale of 1 to 1000, where 400 is normal and 600 semi-bold; appFont(14,
// 600) gives 10.5 points in semi-bold, in the family of the application font.
QFont appFont(qreal pixelSize, int weight)
{
    QFont font = QApplication::font();
    font.setPointSizeF(pixelSize * 0.75);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

namespace {

// Styles the widget again after a property that the style sheet reads has changed. A widget
// not yet polished takes the property when it is first shown: polishing it now as well would
// style it twice, which costs more than anything else in making a card.
void repolish(QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // The sheet's property selectors are not evaluated again by themselves when a property
    // changes; taking the style off and putting it on makes them match anew.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

// Switches a boolean property that the sheet tests as [name="true"], for example invalid on a
// QLineEdit. The sheet has no rules for "false", so a flag that is off and one that was never set
// look the same.
void setStyleFlag(QWidget *widget, const char *name, bool on)
{
    // An unset property reads as false, so switching off a flag never set returns here and costs
    // no restyling. Callers may therefore set flags on each refresh.
    if (widget->property(name).toBool() == on)
        return;
    widget->setProperty(name, on);
    repolish(widget);
}

// Gives the widget the name that the sheet's role selectors match. Unlike setStyleFlag() it does
// not compare with the old value, so a call on a polished widget restyles it even when the role is
// the same.
void setRole(QWidget *widget, const char *roleName)
{
    widget->setProperty(role::property, QString::fromLatin1(roleName));
    repolish(widget);
}

bool isWideScreenWidth(qreal windowWidth)
{
    return windowWidth >= wideScreenWidth;
}

// Judges by the window, not the widget: a narrow column in a wide window still counts as wide.
// Without a widget the answer is false.
bool isWideScreen(const QWidget *widget)
{
    return widget != nullptr && isWideScreenWidth(widget->window()->width());
}

// Puts the palette and the sheet together. For filled, outlined and app bar buttons the focus
// rules swap padding for border so that nothing moves: a filled button is 32 + 2 x 8 = 48 high,
// and with focus 32 + 2 x 6 + 2 x 2 = 48; a focused outlined one is 30 + 2 x 7 + 2 x 2 = 48.
// Whoever changes a padding there has to change the focus rule of that role too.
AppTheme buildAppTheme()
{
    AppTheme theme;

    // A light scheme around brand navy.
    QPalette &p = theme.palette;
    // setColor() without a group writes the active, inactive and disabled colours alike.
    p.setColor(QPalette::Window, palette::pageBackground);
    p.setColor(QPalette::WindowText, palette::bodyText);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, palette::inputFill);
    p.setColor(QPalette::Text, palette::bodyText);
    p.setColor(QPalette::PlaceholderText, palette::mutedGrey);
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, palette::brandNavy);
    p.setColor(QPalette::Highlight, palette::brandNavy);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, palette::accentBlue);
    p.setColor(QPalette::ToolTipBase, palette::bodyText);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Mid, palette::cardBorder);
    // The disabled colours must follow the lines above, which also write the disabled group and
    // would otherwise overwrite them with the normal ones.
    p.setColor(QPalette::Disabled, QPalette::WindowText, palette::disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, palette::disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, palette::disabledText);

    // The sheet's markers are filled by three chained arg() calls, each taking the lowest numbers
    // still left: nine values for %1 to %9, ten for %10 to %19, two for %20 and %21. So %2 is
    // navy, %13 the literal #E8EEF7 and %17 the size pt(11), that is 8.250pt. A new value needs
    // the next free number and a place at the end of the last call. Chaining works because no
    // inserted value contains a percent sign itself.
    const QString navy = css(palette::brandNavy);
    // Style sheet heights and borders: min-height counts the content only, so an outlined
    // button of 48 is 30 + 2 x 8 padding + 2 x 1 border. Borders are whole pixels, 1.5 drawn as 2,
    // so a focused input takes one pixel of padding less to keep its text where it was.
    theme.styleSheet = QStringLiteral(R"(
QWidget[role="page"], QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }
QWidget[role="appBar"] { background: %2; }
QLabel[role="appBarTitle"] { color: white; font-size: %3; font-weight: 600; }
QWidget[role="appBar"] QToolButton { color: white; border: none; border-radius: 20px; padding: 8px; }
QWidget[role="appBar"] QToolButton:hover { background: rgba(255, 255, 255, 30); }
QWidget[role="appBar"] QToolButton:pressed { background: rgba(255, 255, 255, 55); }
QFrame[role="card"] { background: white; border: 1px solid %4; border-radius: 10px; }
QFrame[role="card"][hovered="true"] { background: #FAFBFD; }
QFrame[role="card"] QLabel { background: transparent; border: none; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox {
    background: %5; border: 1px solid %6; border-radius: 8px; padding: 11px; color: %7;
    selection-background-color: %2; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus {
    border: 1.5px solid %8; padding: 10px; }
QLineEdit:disabled, QComboBox:disabled { color: %9; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox { combobox-popup: 0; }
QComboBox QAbstractItemView { background: white; color: %7; border: 1px solid %6; selection-background-color: %13;
    selection-color: %7; outline: none; padding: 4px 0; }
QComboBox QAbstractItemView::item { background: white; color: %7; padding: 8px 12px; border: none; }
QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover { background: %13; }
QPushButton { border-radius: 8px; padding: 8px 16px; }
QPushButton[role="filled"] { background: %2; color: white; border: none; font-weight: 600; min-height: 32px; }
QPushButton[role="filled"]:hover { background: %8; }
QPushButton[role="filled"]:disabled { background: %10; color: white; }
QPushButton[role="outlined"] { background: transparent; color: %2; border: 1px solid %11;
    min-height: 30px; font-size: %12; font-weight: 600; }
QPushButton[role="outlined"]:hover { background: rgba(27, 58, 107, 14); }
QPushButton[role="outlined"]:disabled { color: %9; border-color: %6; }
QPushButton[role="text"], QToolButton[role="text"] { background: transparent; color: %2; border: none;
    font-weight: 600; padding: 8px 12px; }
QPushButton[role="text"]:hover, QToolButton[role="text"]:hover { background: rgba(27, 58, 107, 14); }
QPushButton[role="danger"] { background: transparent; color: %14; border: none; font-weight: 600; padding: 8px 12px; }
QPushButton[role="danger"]:hover { background: rgba(208, 52, 44, 20); }
QPushButton[role="fab"] { background: %2; color: white; border: none; border-radius: 16px;
    padding: 16px 20px; font-size: %15; font-weight: 600; }
QPushButton[role="fab"]:hover { background: %8; }
QLabel[role="groupLabel"] { color: %16; font-size: %17; font-weight: 700; letter-spacing: 0.6px; }
QLabel[role="secondary"] { color: %18; }
QLabel[role="stateTag"], QFrame[role="card"] QLabel[role="stateTag"] { color: #E8871A;
    background: rgba(232, 135, 26, 31); border: none; border-radius: 8px; padding: 2px 9px; }
QLabel[role="stateTag"][completed="true"], QFrame[role="card"] QLabel[role="stateTag"][completed="true"] {
    color: #1E9E62; background: rgba(30, 158, 98, 31); }
QLabel[role="listTitle"] { color: %7; font-size: %19; font-weight: 500; }
QTabBar { background: %2; }
QTabBar::tab { background: %2; color: rgba(255, 255, 255, 170); padding: 12px 24px; border: none;
    border-bottom: 3px solid transparent; font-weight: 600; font-size: %17; }
QTabBar::tab:selected { color: white; border-bottom: 3px solid white; }
QTabBar::tab:hover { color: white; }
QFrame[role="divider"] { background: %4; max-height: 1px; min-height: 1px; border: none; }
QMenu { background: white; border: 1px solid %4; border-radius: 8px; padding: 6px 0; }
QMenu::item { padding: 9px 28px 9px 16px; color: %7; }
QMenu::item:selected { background: %13; }
QDialog { background: white; }
QProgressBar { background: %20; border: none; border-radius: 3px; max-height: 6px; min-height: 6px; }
QProgressBar::chunk { background: %21; border-radius: 3px; }
QToolTip { background: %7; color: white; border: none; padding: 4px 8px; }
QScrollArea { border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: #C5CDD8; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: #A9B4C2; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: #C5CDD8; border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QComboBox[empty="true"] { color: #9AA3AE; }
QFrame#pickerBox { background: #F7F9FC; border: 1px solid #DCE3EC; border-radius: 8px; }
QFrame#pickerBox:focus { border: 1.5px solid #2E5FA3; }
QFrame#pickerBox QLabel { background: transparent; border: none; color: #1A1A1A; }
QFrame#pickerBox QLabel[empty="true"] { color: #9AA3AE; }
QFrame#pickerBox QToolButton { background: transparent; border: none; border-radius: 12px; padding: 0; }
QFrame#pickerBox QToolButton:hover { background: rgba(27, 58, 107, 20); }
QFrame#validationNotice { background: #FFF4E5; border: 1px solid #F3D3A4; border-radius: 8px; }
QFrame#dataFolderNotice { background: #FFF4E5; border: none; border-bottom: 1px solid #F3D3A4; }
QFrame#dataFolderNotice QLabel { background: transparent; border: none; color: #8A5A12; }
QLabel#readOnlyBanner { background: #D0342C; color: white; padding: 8px 16px; font-weight: 600; }
QFrame#validationNotice QLabel { background: transparent; border: none; color: #8A5A12; }
QFrame#skippedBanner { background: #F1F3F6; border: 1px solid #DCE3EC; border-radius: 8px; }
QFrame#skippedBanner QLabel { background: transparent; border: none; color: #5A6675; }
QScrollArea#photoRow, QScrollArea#photoRow > QWidget > QWidget { background: transparent; }
QScrollArea#unreadableList, QScrollArea#unreadableList > QWidget > QWidget { background: transparent; }
QPushButton[role="text"][compact="true"] { padding: 4px 8px; }
QWidget#progressHeader { background: white; }
QPushButton[role="fab"][issue="true"] { background: #E8871A; }
QPushButton[role="fab"][issue="true"]:hover { background: #D27712; }
QWidget#filterStrip { background: white; }
QFrame#itemTile { border-radius: 8px; }
QFrame#itemTile:hover, QFrame#itemTile:focus { background: rgba(27, 58, 107, 14); }
QPushButton[role="filterChip"] { background: #F2F5F9; color: #41505F; border: 1px solid #DCE3EC;
    border-radius: 8px; padding: 6px 12px; font-size: 9.75pt; font-weight: 600; }
QPushButton[role="filterChip"][selected="true"] { background: #1B3A6B; color: white; border-color: #1B3A6B; }
QLineEdit#searchField { background: transparent; border: none; color: white; font-size: 12pt;
    padding: 4px 0; selection-background-color: rgba(255, 255, 255, 80); }
QFrame[role="card"]:focus { border: 2px solid #2E5FA3; }
QFrame#itemTile:focus { border: 2px solid #2E5FA3; }
QPushButton[role="text"]:focus, QToolButton[role="text"]:focus, QPushButton[role="danger"]:focus,
QPushButton[role="filterChip"]:focus { border: 2px solid #2E5FA3; padding: 6px 10px; }
QPushButton[role="outlined"]:focus { border: 2px solid #2E5FA3; padding: 7px 15px; }
QPushButton[role="filled"]:focus, QPushButton[role="fab"]:focus { border: 2px solid #9DBDEB; padding: 6px 14px; }
QPushButton[role="fab"]:focus { padding: 14px 18px; }
QWidget[role="appBar"] QToolButton:focus { border: 2px solid white; padding: 6px; }
QTabBar::tab:focus { color: white; text-decoration: underline; }
QCheckBox:focus, QRadioButton:focus { background: #E8EEF7; border-radius: 4px; }
QLineEdit[invalid="true"], QPlainTextEdit[invalid="true"], QComboBox[invalid="true"] {
    border: 1.5px solid #D0342C; padding: 10px; }
QFrame#pickerBox[invalid="true"] { border: 1.5px solid #D0342C; }
QLabel#fieldError { color: #D0342C; }
QCalendarWidget QToolButton { color: white; background: transparent; border: 1px solid transparent;
    border-radius: 4px; }
QCalendarWidget QToolButton:hover { color: white; background: rgba(255, 255, 255, 30); }
QCalendarWidget QToolButton:pressed { color: white; background: rgba(255, 255, 255, 55); }
QCalendarWidget QToolButton:focus { color: white; border-color: white; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }
)")
                           .arg(css(palette::pageBackground), navy, pt(17), css(palette::cardBorder),
                                css(palette::inputFill), css(palette::inputBorder), css(palette::bodyText),
                                css(palette::accentBlue), css(palette::mutedGrey))
                           .arg(css(palette::mutedGrey), css(palette::outlinedBorder), pt(15),
                                QStringLiteral("#E8EEF7"), css(palette::requiredRed), pt(14.5),
                                css(palette::groupLabel), pt(11), css(palette::secondaryText), pt(14.5))
                           .arg(css(palette::progressTrack), css(palette::answeredGreen));
    // Where rules of the sheet collide, the more specific wins, and among equals the later one.
    // The invalid rules stand after the :focus rules, so a focused field in error stays red. The
    // stateTag rules are repeated under QFrame[role="card"] because the rule that makes labels in
    // a card transparent would otherwise beat them. QLineEdit#searchField wins over the general
    // input rules by its id, with focus as well, so it shows no border. Some colours are written
    // out, such as #2E5FA3 for focus borders, and do not follow the palette constants.
    return theme;
}
