#pragma once

#include <QWidget>

// Lays one child out at most maxContentWidth wide, centred horizontally; on a narrower
// window the child takes the full width. Its own height is the child's.
class ContentWidth : public QWidget
{
    Q_OBJECT
public:
    explicit ContentWidth(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

private:
    QWidget *m_child;
};
