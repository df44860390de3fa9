#pragma once

#include "ui/kit/icons.h"

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

// The bar at the top of every page: navy, a leading button (back) at the start, the title
// centred in the whole bar, action buttons at the end, all in white.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int height = 56;

    explicit AppBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // A title with a line of small text below it, both centred; either can be set again.
    void setTitle(const QString &title, const QString &subtitle);
    QString subtitle() const;
    // Replaces the plain title by a widget of the page's own (owned by the bar).
    void setTitleWidget(QWidget *widget);
    QWidget *titleWidget() const { return m_titleWidget; }

    // Shows or hides the back arrow; clicking it emits backRequested.
    void setBackVisible(bool visible);
    QToolButton *backButton() const { return m_back; }

    // Adds an icon button at the end of the bar (after those added before) and returns it.
    QToolButton *addAction(Icon icon, const QString &toolTip);
    // Removes every action button.
    void clearActions();

    // A small mark before the action buttons (such as "Not saved"); empty text hides it.
    void setMark(const QString &text);
    QString mark() const;
    QList<QToolButton *> actions() const { return m_actions; }

Q_SIGNALS:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    QToolButton *m_back;
    QLabel *m_title;
    QLabel *m_subtitle = nullptr;
    QWidget *m_titleWidget;
    QLabel *m_mark;
    QList<QToolButton *> m_actions;
};
