#pragma once

#include <QScrollArea>

class ContentWidth;
class QVBoxLayout;

// The scrolling body of a page: one column at most the content width wide, centred at the top,
// with free space above and below it. A page that rebuilds replaces only the column: the
// scroll area stays, so the scroll position stays, and the keyboard focus moves to the button
// of the new column that stands for the one that had it.
class ScrollColumn : public QScrollArea
{
    Q_OBJECT
public:
    // top and bottom: the free space above the column and below it (room for a floating
    // button, for instance).
    explicit ScrollColumn(int top = 8, int bottom = 24, QWidget *parent = nullptr);

    // Shows the column in place of the one shown before (deleted later). A filling column (an
    // empty panel) takes all the height the view has, so that it can centre itself in it.
    void setColumn(QWidget *column, bool fill = false);
    QWidget *column() const;

    // A plain column widget with a vertical layout of no margins and no spacing.
    static QWidget *newColumn(QVBoxLayout **layout);

private:
    QVBoxLayout *m_layout;
    ContentWidth *m_shown = nullptr;
};
