#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QKeyEvent;

// The options of an answer as a wrapping row of chips, 8 apart. The chip whose option equals
// the value exactly is selected. Tapping the selected chip reports empty text (the answer is
// taken back), tapping another reports its option. "Yes" chips are brand navy, "No" chips
// required red (in any case), others secondary text.
//
// For the keyboard the row is one stop of the Tab chain (the selected chip, else the one last
// focused, else the first; a click focuses any chip): on a focused chip 1 to 9 pick the n-th option, 0, Delete or
// Backspace take the answer back, the arrow keys move between the chips and Enter picks the
// focused one. Keys report as a tap does, but never take back an answer by picking it again.
class ChoiceButtons : public QWidget
{
    Q_OBJECT
public:
    using OnChange = std::function<void(const QString &)>;

    ChoiceButtons(const QStringList &options, const QString &value, OnChange onChange,
                  QWidget *parent = nullptr);

    QString value() const { return m_value; }
    // Shows another value, the chips that change playing their change of look; nothing
    // happens when it is equal.
    void setValue(const QString &value);

    // The chips in option order.
    QList<QAbstractButton *> chips() const { return m_chips; }

    // A key pressed on the card that holds the row, which has the focus after Page Down:
    // the number keys, 0, Delete and Backspace act as on the row's Tab stop, and an arrow
    // moves the focus into the row. False for any other key.
    bool takeKey(const QKeyEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tap(const QString &option);
    void report(const QString &value);
    bool handleKey(int chip, const QKeyEvent *event);
    void setTabStop(int chip);
    void continueLookChange();

    QStringList m_options;
    QString m_value;
    OnChange m_onChange;
    QList<QAbstractButton *> m_chips;
    int m_tabStop = -1;
    bool m_painted = false;
};
