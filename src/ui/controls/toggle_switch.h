#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a round knob, navy when on. It shows the value its
// owner gives it and never flips by itself: a click or the space key asks for the other
// value through toggleRequested, and the owner sets what it settled on with setChecked.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

Q_SIGNALS:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
};
