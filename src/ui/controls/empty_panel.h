#pragma once

#include "ui/kit/icons.h"

#include <QWidget>

// What a list shows when it has nothing to list: a large pale icon, a title and a message,
// centred in the space the panel is given.
class EmptyPanel : public QWidget
{
    Q_OBJECT
public:
    EmptyPanel(Icon icon, const QString &title, const QString &message, QWidget *parent = nullptr);
};
