#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;

// The transient message at the foot of the window: shown for four seconds, one at a time; a
// new message takes the place of the one shown.
class SnackBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int durationMs = 4000;

    explicit SnackBar(QWidget *parent);

    void showMessage(const QString &text);
    // The message shown now, or empty text.
    QString message() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLabel *m_text;
    QTimer m_timer;
};
