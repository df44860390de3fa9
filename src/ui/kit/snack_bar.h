#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;

// The transient message at the foot of the window: shown for four seconds, one at a time; a
// new message takes the place of the one shown.
//
// It never covers what a page shows at its foot: a page keeps a room for it (newRoom()) above
// its bottom bar, or at its foot when it has none, which the message widens while it is shown,
// so the page's scrolling part makes way rather than passing under it. Without a room in
// sight it stands at the foot of the window, above a floating button.
class SnackBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int durationMs = 4000;

    explicit SnackBar(QWidget *parent);

    // With an action text, a button at the end runs the action and hides the message.
    // onDismissed runs when the message goes without its action: it runs out, is hidden or is
    // replaced.
    void showMessage(const QString &text, const QString &actionText = {},
                     const std::function<void()> &action = {}, const std::function<void()> &onDismissed = {});
    QPushButton *actionButton() const { return m_action; }
    // The message shown now, or empty text.
    QString message() const;
    // Hides the message when it runs out; tests make it come due at once.
    QTimer &hideTimer() { return m_timer; }

    // An empty strip of no height, for a page's layout: where the message stands while the
    // strip is in sight.
    static QWidget *newRoom(QWidget *parent = nullptr);

    // Stands in the room in sight, or at the window's foot: again after a page came up.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void leaveRoom();
    QWidget *roomInSight() const;

    QLabel *m_text;
    QPushButton *m_action;
    std::function<void()> m_onAction;
    std::function<void()> m_onDismissed;
    QTimer m_timer;
    QPointer<QWidget> m_room; // the room taken now
};
