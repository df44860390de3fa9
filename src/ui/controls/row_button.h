#pragma once

#include <QAbstractButton>

class QHBoxLayout;

// A row of a card or list that acts as one button: its own children show it, it paints only
// the hover, focus and press shade. Its text is the button's text, for the keyboard and screen
// readers; nothing of it is drawn.
class RowButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RowButton(const QString &text, QWidget *parent = nullptr);

    QHBoxLayout *row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
};
