#pragma once

#include "ui/controls/card.h"

// A card that explains the four status marks, one row per status.
class StatusLegend : public Card
{
    Q_OBJECT
public:
    explicit StatusLegend(QWidget *parent = nullptr);
};
