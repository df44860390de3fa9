#include "ui/controls/lookup_dropdown.h"

#include "ui/controls/popup_menu.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

LookupDropdown::LookupDropdown(const QString &value, const QStringList &items, OnChange onChange,
                               const QString &hint, bool enabled, QWidget *parent)
    : QComboBox(parent)
    , m_onChange(std::move(onChange))
    , m_items(items)
    , m_value(value)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    setFont(appFont(15));
    setMaxVisibleItems(8);
    // Entries drawn by the style sheet's item rules (colour and padding), so that the list's
    // height counts the rows as they are drawn.
    setItemDelegate(new QStyledItemDelegate(this));
    addItems(items);
    if (!value.isEmpty() && !items.contains(value))
        addItem(value);
    setPlaceholderText(hint);
    // The hint's grey is the theme's rule for an empty dropdown.
    setStyleFlag(this, "empty", value.isEmpty());
    setCurrentIndex(value.isEmpty() ? -1 : findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    setEnabled(enabled);
    if (!hint.isEmpty())
        setAccessibleDescription(hint);

    // Only the user's pick reports; building the entries above did not. The dropdown goes on
    // showing the value it was given: its owner stores the pick and rebuilds it.
    m_shown = currentIndex();
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant key = itemData(index);
        const QString picked = key.isValid() ? key.toString() : itemText(index);
        setCurrentIndex(m_shown);
        const OnChange onChange = m_onChange; // the owner may rebuild and delete this dropdown
        if (onChange)
            onChange(picked);
    });
}

LookupDropdown *LookupDropdown::keyed(const QString &currentKey, const QList<Entry> &entries, OnChange onPick,
                                      const QString &hint)
{
    QStringList texts;
    for (const Entry &entry : entries)
        texts.append(entry.text);
    auto *dropdown = new LookupDropdown(QString(), texts, std::move(onPick), hint);
    for (int i = 0; i < entries.size(); ++i) {
        dropdown->setItemData(i, entries[i].key);
        if (!currentKey.isEmpty() && entries[i].key == currentKey)
            dropdown->m_shown = i;
    }
    if (dropdown->m_shown >= 0) {
        setStyleFlag(dropdown, "empty", false);
        dropdown->setCurrentIndex(dropdown->m_shown);
    }
    return dropdown;
}

void LookupDropdown::setKey(const QString &key)
{
    m_shown = key.isEmpty() ? -1 : findData(key);
    if (currentIndex() != m_shown)
        setCurrentIndex(m_shown);
    setStyleFlag(this, "empty", m_shown < 0);
}

void LookupDropdown::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    // The extra entry of a value that left the list goes; the new value's comes when needed.
    while (count() > m_items.size())
        removeItem(count() - 1);
    if (!value.isEmpty() && !m_items.contains(value))
        addItem(value);
    m_shown = value.isEmpty() ? -1 : findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(m_shown);
    setStyleFlag(this, "empty", value.isEmpty());
}

void LookupDropdown::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void LookupDropdown::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && isEditable() == false) {
        event->accept();
        showPopup();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void LookupDropdown::showPopup()
{
    QComboBox::showPopup();
    // Qt keeps the list on the screen; it is kept inside the window.
    QWidget *popup = view()->window();
    if (popup == window())
        return;
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    popup->setGeometry(placePopup(popup->geometry(), anchor, windowBounds(this)));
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
