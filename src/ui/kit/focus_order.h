#pragma once

class QWidget;

// Puts the Tab chain of the widgets under root in the order they are laid out (reading order:
// top to bottom in a column, start to end in a row), root first. A widget made after the page
// was built (a card of the next page, a photo added, a finding row) otherwise joins the chain
// at the end of the window's, behind the page's foot buttons. Widgets outside any layout (app
// bar buttons, a floating button) follow the laid-out ones in the order they were made.
void orderFocusByLayout(QWidget *root);
