#pragma once

#include <QFrame>

class QVBoxLayout;

// A white, flat card with a rounded 1-pixel border, as the theme draws it. Put it in a list
// through Card::inList, which adds the card's outer margins (12 left and right, 6 above and
// below). A clickable card reports a click anywhere on it that no child button took, and is a
// Tab stop that Enter or Space clicks.
class Card : public QFrame
{
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);

    // The card's own column, with inner spacing 14 by default.
    QVBoxLayout *content() const { return m_content; }

    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

    // The card wrapped in its outer margins, for a list column: 12 left and right, the given
    // space above and below (6 unless a list sets its rows closer).
    static QWidget *inList(Card *card, int vertical = 6);

Q_SIGNALS:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    QVBoxLayout *m_content;
    bool m_clickable = false;
    bool m_pressed = false;
};
