#pragma once

#include <QWidget>

// Links second after first in the Tab chain (QWidget::setTabOrder); a test may count the links.
using TabOrderLink = void (*)(QWidget *first, QWidget *second);

// Puts the Tab chain of the widgets under root in the order they are laid out (reading order:
// top to bottom in a column, start to end in a row), root first. A widget made after the page
// was built (a card of the next page, a photo added, a finding row) otherwise joins the chain
// at the end of the window's, behind the page's foot buttons. Widgets outside any layout (app
// bar buttons, a floating button) follow the laid-out ones in the order they were made.
// Linear in the number of widgets; a chain already in that order is left without a link.
void orderFocusByLayout(QWidget *root, TabOrderLink link = &QWidget::setTabOrder);
