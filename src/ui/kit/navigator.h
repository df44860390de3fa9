#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <memory>

class Page;
template<class T> class QPromise;

// The stack of pages of the window. The top page is shown; the pages under it stay alive
// with their state. Pushing yields a future that completes with the page's result when the
// page leaves the stack (an empty QVariant when it left without one).
class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Shows the page on top of the stack (takes ownership).
    QFuture<QVariant> push(Page *page);
    // Puts the page in the place of the top page, which leaves with no result.
    QFuture<QVariant> replace(Page *page);
    // Takes the page, and every page above it, off the stack; the page's pusher gets the
    // result. The pages are deleted once the current event is handled. Does nothing for a
    // page not on the stack.
    void pop(const Page *page, const QVariant &result = {});
    // Asks the top page to leave unless it is the only one (the back action: the back
    // button, Alt+Left and Esc). A page with unsaved edits asks first.
    void back();

    Page *top() const;
    int depth() const { return m_entries.size(); }
    // The pages from the bottom of the stack to the top.
    QList<Page *> pages() const;
    bool contains(const Page *page) const;

private:
    struct Entry
    {
        QPointer<Page> page;
        std::shared_ptr<QPromise<QVariant>> result;
    };

    void removeTop(const QVariant &result);
    void showTop();

    QList<Entry> m_entries;
};
