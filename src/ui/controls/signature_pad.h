#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

// The box a person signs in with the mouse, a pen or a finger. Strokes are drawn smooth, and
// a pen's pressure makes its line thicker or thinner. The signature comes out trimmed to the
// strokes with a small margin, on a transparent background, at twice the box's scale so that
// it prints sharp.
class SignaturePad : public QWidget
{
    Q_OBJECT
public:
    explicit SignaturePad(QWidget *parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }
    void clear();
    // The strokes as an ARGB32 image, trimmed; a null image when nothing was drawn.
    QImage signature() const;

    QSize sizeHint() const override { return QSize(480, 200); }
    QSize minimumSizeHint() const override { return QSize(280, 140); }

Q_SIGNALS:
    // A stroke was started or the pad cleared.
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Point
    {
        QPointF position;
        qreal pressure = 1; // 1 for the mouse and a finger
    };
    using Stroke = QList<Point>;

    void begin(QPointF position, qreal pressure);
    void extend(QPointF position, qreal pressure);
    void end();
    // The box around the last steps of the stroke under way, for a repaint of just those.
    QRect recentArea() const;
    static void paintStroke(QPainter &painter, const Stroke &stroke);
    static QRectF strokeBounds(const Stroke &stroke);

    QList<Stroke> m_strokes;
    bool m_drawing = false;
};
