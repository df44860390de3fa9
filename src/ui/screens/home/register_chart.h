#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

// The small chart over the findings register: the open findings per category as bars, the
// largest first, each with its category and count. A click on a bar (or Enter on the one the
// arrow keys chose) asks to filter the register to that category; on the chosen one, to show
// every category again.
class RegisterChart : public QWidget
{
    Q_OBJECT
public:
    // Bars drawn at most; the categories after them are left out.
    static constexpr int maxBars = 6;

    explicit RegisterChart(QWidget *parent = nullptr);

    // The bars and the category chosen (empty for none); nothing happens when both are equal.
    void setBars(const QList<std::pair<QString, int>> &bars, const QString &chosen);
    const QList<std::pair<QString, int>> &bars() const { return m_bars; }
    // The bar at a point of the widget, -1 for none.
    int barAt(const QPoint &point) const;
    QRect barRow(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The category to filter to; empty to show every category again.
    void categoryPicked(const QString &category);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void pick(int index);

    QList<std::pair<QString, int>> m_bars;
    QString m_chosen;
    int m_hover = -1;
    int m_current = 0; // the bar the keyboard is on
};
