#pragma once

#include <QFuture>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

class AppBar;
class AppState;
class QAbstractButton;
class QKeySequence;
class QShortcut;
class HullmarkApp;
class QVBoxLayout;
class Repository;

// One page of the navigation stack: an app bar above the page's body, and an optional
// floating button at the bottom right. Pages keep no data of their own: they read the shared
// objects of the application and rebuild when these notify.
//
// Two kinds of page:
// - Short lists where nobody types (the admin area, the fleet) rebuild their body on each
//   notification: simple, and the scroll column keeps the scroll position and the focus. Each
//   such rebuild() says so in one line.
// - Every other page refreshes in place (the home lists through their row models, the sections
//   overview by updating its tiles).
// - Live pages, where the user types (the topic cards, editors, search), are built once; their
//   rebuild() refreshes in place. Such a page keeps its widgets by record id, recomputes a
//   small state per widget and calls the controls' setters, which do nothing when the value is
//   equal. Text fields (LineField, MultiLineField) report only the user's edits and take the
//   model's text only while they have no focus. No style sheet per widget: colours come from
//   the palette (plainLabel) or from theme rules keyed by a property (setStyleFlag). Never keep
//   a reference to an answer, finding or job across calls: look it up by id, since the next
//   insertion may move it.
class Page : public QWidget
{
    Q_OBJECT
public:
    // Without a parent the page is made a child of the navigator, where it is pushed.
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

    // Whether the page is still on the navigation stack (a page hosted inside another one, a
    // tab of the inspection shell, while its host is). A step that follows an awaited
    // operation acts (shows a message, opens a page) only while this holds.
    bool isShown() const;

    // Makes this page a part of another page (a tab of a frame), which is on the stack in its
    // place: leaving, the "still shown" guard and the leave question go to the host.
    void setHost(Page *host);
    Page *host() const { return m_host; }

    // Pops this page off the navigation stack with the result its pusher awaits, at once.
    void leave(const QVariant &result = {});

    // The leave guard. A page whose guard says it holds unsaved edits asks "Discard changes?"
    // before it leaves, whichever way the user leaves (back button, Alt+Left, Esc, closing the
    // window); without edits it leaves at once.
    using UnsavedEdits = std::function<bool()>;
    void setLeaveGuard(UnsavedEdits hasUnsavedEdits);
    bool hasUnsavedEdits() const;
    // Leaves as the user asked to: yields true when the page left, false when the user chose
    // to keep editing.
    QFuture<bool> requestLeave();
    // Asks the leave question without leaving: true to discard.
    QFuture<bool> confirmDiscard();

    // The busy guard: while a guard lives the page counts as busy, and the button it was
    // given stays disabled (a page that rebuilds meanwhile builds its buttons disabled while
    // isBusy()). Hold one across the awaits of a store operation that a button started.
    class BusyGuard
    {
    public:
        BusyGuard(Page &page, QWidget *button);
        ~BusyGuard();
        BusyGuard(const BusyGuard &) = delete;
        BusyGuard &operator=(const BusyGuard &) = delete;

    private:
        // The count, not the page: a guard may end while its page is being destroyed.
        std::shared_ptr<int> m_busy;
        QPointer<QWidget> m_button;
    };
    bool isBusy() const { return *m_busy > 0; }

    // Keys that act while the focus is inside this page (for a tab page, inside that tab).
    // Bound to a button, they click it while it is visible and enabled, and the button's
    // tooltip names them, so the user learns them where the mouse would go.
    QShortcut *addKeys(const QKeySequence &keys, std::function<void()> action);
    QShortcut *bindKeys(const QKeySequence &keys, QAbstractButton *button);
    // "Save vessel (Ctrl+S)": a tooltip with the keys as the platform writes them.
    static QString withKeys(const QString &tip, const QKeySequence &keys);

    // The widget that takes the focus when the page comes on top (the page itself when none),
    // so the keyboard starts where the work is.
    void setInitialFocus(QWidget *widget);
    void takeFocus();

    // A transient message at the foot of the window.
    void showSnackBar(const QString &text) const;

    // Rebuilds the page once, after the current event has been handled, when the notifier
    // emits the signal. Several notifications in one event give one rebuild, and no widget is
    // deleted while its own signal is being handled. A hidden page (one under the top page)
    // rebuilds when it is shown again.
    template<class Notifier> void rebuildOn(Notifier *notifier, void (Notifier::*signal)())
    {
        connect(notifier, signal, this, &Page::scheduleRebuild);
    }
    void scheduleRebuild();

protected:
    // Re-reads the shared objects and rebuilds the body. Called by scheduleRebuild.
    virtual void rebuild() { }
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Tab and Shift+Tab follow the layout as it is now: rows, cards and fields made or
    // replaced since the page was shown take their place in reading order, not at the end.
    bool focusNextPrevChild(bool next) override;

private:
    void placeFloatingButton();
    void runScheduledRebuild();

    HullmarkApp &m_app;
    QPointer<Page> m_host;
    UnsavedEdits m_unsavedEdits;
    bool m_asking = false;
    std::shared_ptr<int> m_busy = std::make_shared<int>(0);
    AppBar *m_appBar;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    QPointer<QPushButton> m_fab;
    QPointer<QWidget> m_initialFocus;
    bool m_rebuildScheduled = false;
    bool m_rebuildWhenShown = false;
    bool m_focusOrdered = false;
};
