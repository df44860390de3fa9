#include "ui/controls/scroll_column.h"

#include "ui/kit/content_width.h"

#include <QAbstractButton>
#include <QApplication>
#include <QVBoxLayout>

namespace {

// Gives the focus to the widget of the new column that stands for the one that had it: a
// button of the same kind and text, or a widget of the same kind and accessible name (a
// card, a row); else to the column itself.
void moveFocus(const QWidget *focus, QWidget *column)
{
    const auto *button = qobject_cast<const QAbstractButton *>(focus);
    const QString name = focus->accessibleName();
    if (button != nullptr || !name.isEmpty()) {
        for (QWidget *same : column->findChildren<QWidget *>()) {
            if (same->metaObject() != focus->metaObject())
                continue;
            const auto *sameButton = qobject_cast<const QAbstractButton *>(same);
            const bool matches
                = button != nullptr ? sameButton->text() == button->text() : same->accessibleName() == name;
            if (matches) {
                same->setFocus();
                return;
            }
        }
    }
    column->setFocus();
}

} // namespace

ScrollColumn::ScrollColumn(int top, int bottom, QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: Tab walks its contents, which it scrolls into view.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, top, 0, bottom);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    setWidget(content);
}

void ScrollColumn::setColumn(QWidget *column, bool fill)
{
    ContentWidth *old = m_shown;
    // Made in the scrolling content at once: with the application's style sheet each change of
    // parent styles the whole column again.
    m_shown = new ContentWidth(column, widget());
    m_layout->insertWidget(0, m_shown, fill ? 1 : 0);
    // The trailing stretch gives way to a filling column.
    m_layout->setStretch(m_layout->count() - 1, fill ? 0 : 1);
    // Shown now, not after the next layout pass, so the list never looks empty in between
    // (an empty list would take the scroll position back to the top).
    m_shown->show();
    if (old == nullptr)
        return;
    // Hiding the widget with the focus would pass the focus on and scroll to it.
    QWidget *focus = QApplication::focusWidget();
    if (focus != nullptr && old->isAncestorOf(focus))
        moveFocus(focus, m_shown);
    m_layout->removeWidget(old);
    old->hide();
    old->deleteLater();
}

QWidget *ScrollColumn::column() const
{
    return m_shown != nullptr ? m_shown->child() : nullptr;
}

QWidget *ScrollColumn::newColumn(QVBoxLayout **layout)
{
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    if (layout != nullptr)
        *layout = columnLayout;
    return column;
}
