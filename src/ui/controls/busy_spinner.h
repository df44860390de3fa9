#pragma once

#include <QTimer>
#include <QWidget>

// A small turning arc: work is under way. Turns only while shown.
class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(int side = 16, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};
