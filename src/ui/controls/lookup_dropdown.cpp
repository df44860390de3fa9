#include "ui/controls/lookup_dropdown.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QWheelEvent>

LookupDropdown::LookupDropdown(const QString &value, const QStringList &items, OnChange onChange,
                               const QString &hint, bool enabled, QWidget *parent)
    : QComboBox(parent)
    , m_onChange(std::move(onChange))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    setFont(appFont(15));
    addItems(items);
    if (!value.isEmpty() && !items.contains(value))
        addItem(value);
    setPlaceholderText(hint);
    if (value.isEmpty())
        setStyleSheet(QStringLiteral("QComboBox { color: %1; }").arg(palette::mutedGrey.name()));
    setCurrentIndex(value.isEmpty() ? -1 : findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    setEnabled(enabled);
    if (!hint.isEmpty())
        setAccessibleDescription(hint);

    // Only the user's pick reports; building the entries above did not. The dropdown goes on
    // showing the value it was given: its owner stores the pick and rebuilds it.
    const int shown = currentIndex();
    connect(this, &QComboBox::activated, this, [this, shown](int index) {
        const QString picked = itemText(index);
        setCurrentIndex(shown);
        const OnChange onChange = m_onChange; // the owner may rebuild and delete this dropdown
        if (onChange)
            onChange(picked);
    });
}

void LookupDropdown::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void LookupDropdown::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    // The theme leaves the arrow area empty: the arrow is drawn here, in muted grey.
    constexpr int arrowSize = 24;
    QPainter painter(this);
    const QColor colour = isEnabled() ? palette::mutedGrey : palette::inputBorder;
    painter.drawPixmap(width() - arrowSize - 8, (height() - arrowSize) / 2,
                       iconPixmap(Icon::arrowDropDown, arrowSize, colour, devicePixelRatioF()));
}
