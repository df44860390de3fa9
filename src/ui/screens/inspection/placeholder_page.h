#pragma once

#include "ui/icons.h"
#include "ui/page.h"

// A page that names what it will hold and holds nothing yet: the pages of answering,
// searching and listing that are still to come stand in the inspection's navigation with it.
class PlaceholderPage : public Page
{
    Q_OBJECT
public:
    PlaceholderPage(HullmarkApp &app, const QString &title, Icon icon, const QString &message,
                    QWidget *parent = nullptr);
};
