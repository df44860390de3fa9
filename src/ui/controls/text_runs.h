#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <array>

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
    // While a page settles, its layouts ask for the height at a few widths in turn (the
    // natural one, the column's before and after its scroll bar shows): the last few are kept,
    // so that none lays the text out again.
    struct CachedHeight
    {
        int width = -1;
        int height = 0;
    };
    mutable QSize m_cachedHint;
    mutable std::array<CachedHeight, 4> m_cachedHeights;
    mutable std::size_t m_nextCached = 0;
};
