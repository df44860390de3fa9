#pragma once

#include <QFrame>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;

// The transient message at the foot of the window: shown for four seconds, one at a time; a
// new message takes the place of the one shown.
class SnackBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int durationMs = 4000;

    explicit SnackBar(QWidget *parent);

    // With an action text, a button at the end runs the action and hides the message.
    void showMessage(const QString &text, const QString &actionText = {},
                     const std::function<void()> &action = {});
    QPushButton *actionButton() const { return m_action; }
    // The message shown now, or empty text.
    QString message() const;
    // Hides the message when it runs out; tests make it come due at once.
    QTimer &hideTimer() { return m_timer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLabel *m_text;
    QPushButton *m_action;
    std::function<void()> m_onAction;
    QTimer m_timer;
};
