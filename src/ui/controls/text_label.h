#pragma once

#include "ui/kit/icons.h"

#include <QColor>
#include <QLabel>
#include <QString>

class QFrame;
class QVBoxLayout;

// The small label builders that the lists and cards of the screens share.

// A plain-text label in the application font at the size (logical pixels), weight and colour,
// greyed when disabled.
QLabel *textLabel(const QString &text, qreal size, int weight, const QColor &colour,
                  QWidget *parent = nullptr);

// The same with its colour in the palette instead of a style sheet of its own: cheap to make
// by the hundred (the cards of a section) and to recolour. Inside a widget whose style sheet
// rule sets a text colour for labels the palette does not show: use textLabel there.
QLabel *plainLabel(const QString &text, qreal size, int weight, const QColor &colour,
                   QWidget *parent = nullptr);
void setLabelColour(QLabel *label, const QColor &colour);

// An icon of the set as a label of a fixed square size.
QLabel *iconLabel(Icon icon, int size, const QColor &colour, QWidget *parent = nullptr);

// "{count} {word}(s)", as the lists count sections, topics, vessels and findings.
QString countText(qsizetype count, const QString &word);

// A thin horizontal line in the card border colour, 1 pixel high.
QFrame *divider();

// A title above a grey subtitle (none when empty), both wrapping: the text block of a card row.
QVBoxLayout *titleBlock(const QString &title, qreal titleSize, const QString &subtitle);
