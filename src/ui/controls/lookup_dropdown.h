#pragma once

#include <QComboBox>
#include <QStringList>

#include <functional>

// A dropdown over a list of texts in the input look. Its entries are the items, plus the
// value as the last entry when it is not empty and not among them (a stored value that has
// left the list is still shown). With an empty value nothing is selected and the hint shows.
// A pick of the user is reported through the callback; the dropdown shows the value it was
// built with until its owner rebuilds it. Its list opens under the box (or over it) in the
// body text colour, whatever the box shows.
class LookupDropdown : public QComboBox
{
    Q_OBJECT
public:
    using OnChange = std::function<void(const QString &)>;

    LookupDropdown(const QString &value, const QStringList &items, OnChange onChange,
                   const QString &hint = {}, bool enabled = true, QWidget *parent = nullptr);

    // Entries told apart by a key (a record id), shown by their text: two entries of the same
    // text stay two choices. The pick reports the key; the current key selects the shown entry.
    struct Entry
    {
        QString key;
        QString text;
    };
    // The value shown (empty for none).
    QString value() const { return m_value; }
    // Shows another value (a value not among the items becomes the last entry); nothing
    // happens when it is equal. Not for keyed dropdowns.
    void setValue(const QString &value);

    // The list shows up to 8 entries and stays inside the window.
    void showPopup() override;
    // Shows the entry of another key (none when no entry has it) in a keyed dropdown.
    void setKey(const QString &key);

    static LookupDropdown *keyed(const QString &currentKey, const QList<Entry> &entries, OnChange onPick,
                                 const QString &hint = {});

protected:
    // The wheel of a mouse passing over the dropdown while scrolling the page changes nothing.
    void wheelEvent(QWheelEvent *event) override;
    // Enter opens the list, as Space and Alt+Down do.
    void keyPressEvent(QKeyEvent *event) override;

    void paintEvent(QPaintEvent *event) override;

private:
    OnChange m_onChange;
    QStringList m_items;
    QString m_value;
    int m_shown = -1; // the entry shown until the owner rebuilds
};
