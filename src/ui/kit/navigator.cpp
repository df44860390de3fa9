/*
 * Keeps a stack of pages, pairing each entry with a promise that is finished when the entry goes.
 * push() appends the entry and hands out the future, while pop() and replace() go through
 * removeTop(), which finishes the promise. showTop() then brings up whatever is last. back()
 * removes nothing itself: it asks the page, which calls pop() once it may leave.
 */
#include "ui/kit/navigator.h"

#include "ui/kit/app_bar.h"
#include "ui/kit/page.h"

#include <QKeySequence>
#include <QPromise>
#include <QShortcut>

Navigator::Navigator(QWidget *parent)
    : QStackedWidget(parent)
{
    auto *backShortcut = new QShortcut(QKeySequence::Back, this);
    connect(backShortcut, &QShortcut::activated, this, &Navigator::back);
    // Alt+Left everywhere, whatever the platform's own back key is.
    if (!QKeySequence::keyBindings(QKeySequence::Back).contains(QKeySequence(Qt::ALT | Qt::Key_Left))) {
        auto *altLeft = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
        connect(altLeft, &QShortcut::activated, this, &Navigator::back);
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &Navigator::back);
}

Navigator::~Navigator()
{
    // Whoever still awaits a page learns that it left.
    for (Entry &entry : m_entries) {
        entry.result->addResult(QVariant());
        entry.result->finish();
    }
}

QFuture<QVariant> Navigator::push(Page *page)
{
    Entry entry {page, std::make_shared<QPromise<QVariant>>()};
    entry.result->start();
    QFuture<QVariant> future = entry.result->future();
    m_entries.append(entry);
    addWidget(page);
    showTop();
    return future;
}

QFuture<QVariant> Navigator::replace(Page *page)
{
    if (!m_entries.isEmpty())
        removeTop(QVariant());
    return push(page);
}

void Navigator::pop(const Page *page, const QVariant &result)
{
    if (!contains(page))
        return;
    // contains() has shown that the page is in the list, so the loop stops there and leaves an
    // entry for the last removeTop().
    while (!m_entries.isEmpty() && m_entries.last().page != page)
        removeTop(QVariant());
    removeTop(result);
    showTop();
}

void Navigator::back()
{
    if (m_entries.size() > 1 && m_entries.last().page)
        m_entries.last().page->requestLeave();
}

QList<Page *> Navigator::pages() const
{
    QList<Page *> out;
    for (const Entry &entry : m_entries) {
        if (entry.page)
            out.append(entry.page);
    }
    return out;
}

Page *Navigator::top() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().page.data();
}

bool Navigator::contains(const Page *page) const
{
    for (const Entry &entry : m_entries) {
        // A deleted page leaves a null QPointer, which equals a null argument; that match must
        // still count as not found.
        if (entry.page == page)
            return page != nullptr;
    }
    return false;
}

void Navigator::removeTop(const QVariant &result)
{
    // The entry is off the list before its promise finishes, as a continuation may run inside
    // finish() and look at the stack.
    Entry entry = m_entries.takeLast();
    if (entry.page) {
        removeWidget(entry.page);
        entry.page->hide();
        entry.page->deleteLater();
    }
    entry.result->addResult(result);
    entry.result->finish();
}

void Navigator::showTop()
{
    if (Page *page = top()) {
        page->appBar()->setBackVisible(m_entries.size() > 1);
        setCurrentWidget(page);
        page->takeFocus();
    }
}
