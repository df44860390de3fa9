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
    bool same = runs.size() == m_runs.size() && text == m_text;
    for (qsizetype i = 0; same && i < runs.size(); ++i)
        same = runs.at(i).text == m_runs.at(i).text && runs.at(i).colour == m_runs.at(i).colour;
    if (same)
        return;
    m_runs = runs;
    m_text = text;
    m_cachedWidth = -1;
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
    if (width != m_cachedWidth) {
        QTextLayout layout;
        m_cachedHeight = layOut(width, layout);
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

QSize TextRuns::sizeHint() const
{
    const int width = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text))) + 1;
    return QSize(width, heightForWidth(width));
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
