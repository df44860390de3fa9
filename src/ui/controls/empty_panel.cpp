/*
 * Builds a fixed column of icon, heading and optional message, with no state kept after the
 * constructor.
 */
#include "ui/controls/empty_panel.h"

#include "ui/controls/text_label.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
const QColor iconColour(0xC3, 0xCC, 0xD8);
}

EmptyPanel::EmptyPanel(Icon icon, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(10);
    // Equal stretch above and below keeps the group in the middle of the free space.
    layout->addStretch(1);
    // The layout centres the icon itself, while the labels below take the full width and centre
    // their text, so that long lines can wrap.
    layout->addWidget(iconLabel(icon, 56, iconColour, this), 0, Qt::AlignHCenter);
    QLabel *heading = textLabel(title, 17, 600, palette::labelText, this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    // An empty message gets no label, which would otherwise add its spacing and push the group off
    // centre.
    if (!message.isEmpty()) {
        QLabel *text = textLabel(message, 13.5, 400, palette::secondaryText, this);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    layout->addStretch(1);
}
