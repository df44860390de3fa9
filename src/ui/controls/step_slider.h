#pragma once

#include <QSlider>

// A horizontal slider of whole steps in brand navy. It tells its owner when the user has
// settled on a value (valueCommitted): at every change made by the keys, the wheel or a click
// on the groove, and once when a drag ends somewhere new, so that a drag stores one value and
// not every position it passes. The wheel moves it only while it has the keyboard focus: a
// wheel turned over a page scrolls the page. A value the owner sets with setValue counts as
// settled too: set the first one before connecting.
class StepSlider : public QSlider
{
    Q_OBJECT
public:
    StepSlider(int minimum, int maximum, QWidget *parent = nullptr);

Q_SIGNALS:
    void valueCommitted(int value);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_dragStart = 0;
};
