/*
 * Lays out and paints text whose runs have their own colours, and tells layouts its height for a
 * width. setRuns joins the runs into one text, so lines wrap across run borders, and drops the
 * cached sizes. layOut does the line breaking for both measuring and painting, which keeps the two
 * in step.
 */
#include "ui/controls/text_runs.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

TextRuns::TextRuns(const QFont &font, qreal lineHeight, QWidget *parent)
    : QWidget(parent)
    , m_font(font)
    , m_lineHeight(lineHeight)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextRuns::setRuns(const QList<Run> &runs)
{
    QString text;
    for (const Run &run : runs)
        text += run.text;
    // The joined text alone is not enough: "A1" + "x" and "A" + "1x" join alike but may colour
    // differently. The count is compared first so that the loop stays within m_runs.
    bool same = runs.size() == m_runs.size() && text == m_text;
    for (qsizetype i = 0; same && i < runs.size(); ++i)
        same = runs.at(i).text == m_runs.at(i).text && runs.at(i).colour == m_runs.at(i).colour;
    if (same)
        return;
    m_runs = runs;
    m_text = text;
    // The old sizes must be gone before updateGeometry makes the layouts ask again.
    m_cachedHeights.fill({});
    m_cachedHint = QSize();
    setAccessibleName(text);
    updateGeometry();
    update();
}

int TextRuns::layOut(int width, QTextLayout &layout) const
{
    layout.setText(m_text);
    layout.setFont(m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    int start = 0;
    for (const Run &run : m_runs) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = int(run.text.size());
        range.format.setForeground(run.colour);
        formats.append(range);
        start += int(run.text.size());
    }
    layout.setFormats(formats);
    const qreal lineSpacing = QFontMetricsF(m_font).height() * m_lineHeight;
    const qreal leading = lineSpacing - QFontMetricsF(m_font).height();
    // Half the extra line spacing goes above the text: with a font height of 20 and a factor of
    // 1.5 the spacing is 30, the first line starts at 5, and three lines return 90.
    qreal y = leading / 2;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += lineSpacing;
    }
    layout.endLayout();
    return int(std::ceil(y - leading / 2));
}

int TextRuns::heightForWidth(int width) const
{
    for (const CachedHeight &cached : m_cachedHeights) {
        if (cached.width == width)
            return cached.height;
    }
    QTextLayout layout;
    const int height = layOut(width, layout);
    // Slots are reused in turn, so a fifth width overwrites the oldest.
    m_cachedHeights[m_nextCached] = {width, height};
    m_nextCached = (m_nextCached + 1) % m_cachedHeights.size();
    return height;
}

QSize TextRuns::sizeHint() const
{
    if (!m_cachedHint.isValid()) {
        // The width of the whole text on one line, rounded up with a pixel to spare so that
        // rounding does not wrap it.
        const int width = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text))) + 1;
        QTextLayout layout;
        m_cachedHint = QSize(width, layOut(width, layout));
    }
    return m_cachedHint;
}

QSize TextRuns::minimumSizeHint() const
{
    return QSize(0, QFontMetrics(m_font).height());
}

void TextRuns::paintEvent(QPaintEvent *)
{
    QTextLayout layout;
    layOut(width(), layout);
    QPainter painter(this);
    layout.draw(&painter, QPointF(0, 0));
}
