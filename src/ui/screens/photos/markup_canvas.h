#pragma once

#include "ui/screens/photos/photo_mark.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <optional>

// The photo with the marks drawn over it, fitted into the widget. Mouse, pen and finger draw
// with the chosen tool, colour and width; the marks are kept in the photo's own pixels. A
// pointer move repaints only the area it changed: the photo comes from a copy scaled once to
// the widget's size, and only the marks over that area are painted again.
class MarkupCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit MarkupCanvas(const QImage &photo, QWidget *parent = nullptr);

    void setTool(PhotoMark::Kind tool) { m_tool = tool; }
    PhotoMark::Kind tool() const { return m_tool; }
    void setColour(const QColor &colour) { m_colour = colour; }
    void setThick(bool thick) { m_thick = thick; }

    const QImage &photo() const { return m_photo; }
    const QList<PhotoMark> &marks() const { return m_marks; }
    bool hasMarks() const { return !m_marks.isEmpty(); }
    bool canUndo() const { return !m_marks.isEmpty(); }
    bool canRedo() const { return !m_undone.isEmpty(); }
    void undo();
    void redo();
    // Puts a label with the text at the point of the photo (where the text tool was pressed).
    void addLabel(QPointF photoPoint, const QString &text);

    // Where a point of the widget falls on the photo, and the reverse for an area.
    QPointF toPhoto(QPointF widgetPoint) const;
    QRectF toWidget(const QRectF &photoArea) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(320, 200); }

Q_SIGNALS:
    void marksChanged();
    // The text tool was pressed at the point of the photo: the text is asked for there.
    void labelRequested(QPointF photoPoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    bool event(QEvent *event) override;

private:
    void press(QPointF widgetPoint);
    void move(QPointF widgetPoint);
    void release();
    void addMark(const PhotoMark &mark);
    void rescale();
    // The widget area a mark covers, rounded out to whole pixels.
    QRect widgetArea(const PhotoMark &mark) const;

    QImage m_photo;
    QPixmap m_scaled; // the photo at the widget's size, in device pixels
    qreal m_scale = 1; // widget pixels per photo pixel
    QPointF m_offset; // where the photo's top left is in the widget
    PhotoMark::Kind m_tool = PhotoMark::Kind::pen;
    QColor m_colour;
    bool m_thick = false;
    QList<PhotoMark> m_marks;
    QList<PhotoMark> m_undone; // the marks undo took, the last one first to come back
    std::optional<PhotoMark> m_current; // the mark being drawn
};
