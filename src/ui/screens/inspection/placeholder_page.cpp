/*
 * Builds a page whose app bar and empty panel share one title; icon and message go to the panel.
 */
#include "ui/screens/inspection/placeholder_page.h"

#include "ui/app_bar.h"
#include "ui/controls/empty_panel.h"

PlaceholderPage::PlaceholderPage(HullmarkApp &app, const QString &title, Icon icon, const QString &message,
                                 QWidget *parent)
    : Page(app, parent)
{
    appBar()->setTitle(title);
    setBody(new EmptyPanel(icon, title, message));
}
