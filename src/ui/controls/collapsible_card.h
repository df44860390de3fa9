#pragma once

#include "ui/controls/card.h"

class QLabel;
class RowButton;

// A card whose header row (a title above a grey subtitle, and an arrow) opens and closes the
// body below it. The header is one button for the keyboard and screen readers.
class CollapsibleCard : public Card
{
    Q_OBJECT
public:
    CollapsibleCard(const QString &title, const QString &subtitle, QWidget *body, bool expanded,
                    QWidget *parent = nullptr);

    bool isExpanded() const;
    RowButton *header() const { return m_header; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void show(bool expanded);

    RowButton *m_header;
    QLabel *m_arrow;
    QWidget *m_body;
};
