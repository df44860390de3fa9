/*
 * Caps the width of one child and centres it: the child takes the free width first, and the
 * stretches beside it share what is left beyond the cap.
 */
#include "ui/kit/content_width.h"

#include "ui/kit/theme.h"

#include <QHBoxLayout>

ContentWidth::ContentWidth(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    child->setMaximumWidth(maxContentWidth);
    QSizePolicy policy = child->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    child->setSizePolicy(policy);
    layout->addStretch(0);
    layout->addWidget(child, 1);
    layout->addStretch(0);
    // Read once, here: give the child its vertical policy before wrapping it.
    setSizePolicy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
}
