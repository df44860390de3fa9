#pragma once

#include <QLabel>

// The heading of a group of a list: the text in capitals, small (11), bold, grey #8A94A0,
// letter spacing 0.6. Placed 16 from the start edge with room above it.
class GroupLabel : public QLabel
{
    Q_OBJECT
public:
    explicit GroupLabel(const QString &text, QWidget *parent = nullptr);
};
