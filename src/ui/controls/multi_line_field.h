#pragma once

#include <QPlainTextEdit>

// A text field of several lines bound to a value that lives elsewhere, like LineField: only
// the user's edits are reported, and setModelText leaves a focused field alone. It grows with
// its text from its least to its most lines, then scrolls.
class MultiLineField : public QPlainTextEdit
{
    Q_OBJECT
public:
    MultiLineField(const QString &text, int minLines, int maxLines, QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setModelText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void edited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Tab moves the focus on, as in the other fields; it does not type a tab.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    void fitHeight();
    int heightFor(int lines) const;

    int m_minLines;
    int m_maxLines;
    bool m_settingText = false;
};
