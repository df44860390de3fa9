#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;

// The options of an answer as a wrapping row of chips, 8 apart. The chip whose option equals
// the value exactly is selected. Tapping the selected chip reports empty text (the answer is
// taken back), tapping another reports its option. "Yes" chips are brand navy, "No" chips
// required red (in any case), others secondary text.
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tap(const QString &option);
    void continueLookChange();

    QStringList m_options;
    QString m_value;
    OnChange m_onChange;
    QList<QAbstractButton *> m_chips;
    bool m_painted = false;
};
