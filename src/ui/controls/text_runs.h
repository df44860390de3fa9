#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// Wrapping plain text in several colours (a topic's code, its label and the required mark):
// each run is drawn as written, never read as markup or a shortcut mark.
class TextRuns : public QWidget
{
    Q_OBJECT
public:
    struct Run
    {
        QString text;
        QColor colour;
    };

    explicit TextRuns(const QFont &font, qreal lineHeight = 1.0, QWidget *parent = nullptr);

    // Nothing happens when the runs are the same.
    void setRuns(const QList<Run> &runs);
    QString text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int layOut(int width, class QTextLayout &layout) const;

    QFont m_font;
    qreal m_lineHeight;
    QList<Run> m_runs;
    QString m_text;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
