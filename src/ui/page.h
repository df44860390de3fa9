#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

class AppBar;
class AppState;
class HullmarkApp;
class QVBoxLayout;
class Repository;

// One page of the navigation stack: an app bar above the page's body, and an optional
// floating button at the bottom right. Pages keep no data of their own: they read the shared
// objects of the application and rebuild when these notify.
class Page : public QWidget
{
    Q_OBJECT
public:
    explicit Page(HullmarkApp &app, QWidget *parent = nullptr);
    ~Page() override;

    HullmarkApp &app() const { return m_app; }
    AppState &state() const;
    Repository &repository() const;

    AppBar *appBar() const { return m_appBar; }
    // The page's content below the bar; replaces (and deletes later) the previous body.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    // Hides the app bar (a page that shows only a progress indicator).
    void setAppBarVisible(bool visible);

    // A floating button kept 16 pixels from the bottom right corner, above the body (owned).
    void setFloatingButton(QPushButton *button);
    QPushButton *floatingButton() const { return m_fab; }

    // Whether the page is still on the navigation stack. A step that follows an awaited
    // operation acts (shows a message, opens a page) only while this holds.
    bool isShown() const;

    // Pops this page off the navigation stack with the result its pusher awaits.
    void leave(const QVariant &result = {});

    // A transient message at the foot of the window.
    void showSnackBar(const QString &text) const;

    // Rebuilds the page once, after the current event has been handled, when the notifier
    // emits changed(). Several notifications in one event give one rebuild, and no widget is
    // deleted while its own signal is being handled. A hidden page (one under the top page)
    // rebuilds when it is shown again.
    template<class Notifier> void rebuildOn(Notifier *notifier)
    {
        connect(notifier, &Notifier::changed, this, &Page::scheduleRebuild);
    }
    void scheduleRebuild();

protected:
    // Re-reads the shared objects and rebuilds the body. Called by scheduleRebuild.
    virtual void rebuild() { }
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeFloatingButton();
    void runScheduledRebuild();

    HullmarkApp &m_app;
    AppBar *m_appBar;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    QPointer<QPushButton> m_fab;
    bool m_rebuildScheduled = false;
    bool m_rebuildWhenShown = false;
};
