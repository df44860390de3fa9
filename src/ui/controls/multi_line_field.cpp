/*
 * A plain text edit that reports the user's edits and sets its own height from the wrapped line
 * count. A change of the document's size or of the widget's width runs fitHeight, which turns the
 * count into pixels with heightFor and fixes the height; the size hints repeat the height in
 * force.
 */
#include "ui/controls/multi_line_field.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>

MultiLineField::MultiLineField(const QString &text, int minLines, int maxLines, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_minLines(std::max(1, minLines))
    , m_maxLines(std::max(minLines, maxLines))
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPlainText(text);
    // Only the user's changes: a text set from code does not count.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            Q_EMIT edited(toPlainText());
    });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MultiLineField::fitHeight);
    setFixedHeight(heightFor(m_minLines));
}

void MultiLineField::setModelText(const QString &text)
{
    // A value that arrives while the field has the focus is dropped, not kept for later: the owner
    // has to pass it again once the focus has left.
    if (hasFocus() || text == toPlainText())
        return;
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
}

int MultiLineField::heightFor(int lines) const
{
    const QMargins margins = contentsMargins();
    const qreal line = fontMetrics().lineSpacing();
    // Rounded up so that the last line is not cut: 3 lines of 17 with a document margin of 4 give
    // 59, plus the contents margins.
    return int(std::ceil(lines * line + 2 * document()->documentMargin())) + margins.top() + margins.bottom();
}

void MultiLineField::fitHeight()
{
    // The plain text layout counts its size in lines.
    const int lines = int(document()->documentLayout()->documentSize().height());
    // The scroll bar only once the text is taller than the field may grow.
    setVerticalScrollBarPolicy(lines > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int height = heightFor(std::clamp(lines, m_minLines, m_maxLines));
    // Setting the height sends a resize event, which calls this method again; the comparison ends
    // that round.
    if (height != this->height())
        setFixedHeight(height);
}

QSize MultiLineField::sizeHint() const
{
    return QSize(QPlainTextEdit::sizeHint().width(), height());
}

QSize MultiLineField::minimumSizeHint() const
{
    return QSize(QPlainTextEdit::minimumSizeHint().width(), height());
}

void MultiLineField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}
