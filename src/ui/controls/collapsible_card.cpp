/*
 * Puts a checkable header row above a body widget and shows or hides the body as the header is
 * toggled. The header's checked state is the only record of being expanded; the body and the arrow
 * follow it.
 */
#include "ui/controls/collapsible_card.h"

#include "ui/controls/row_button.h"
#include "ui/controls/text_label.h"
#include "ui/kit/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CollapsibleCard::CollapsibleCard(const QString &title, const QString &subtitle, QWidget *body, bool expanded,
                                 QWidget *parent)
    : Card(parent)
    , m_header(new RowButton(title))
    , m_arrow(iconLabel(Icon::expandMore, 24, palette::mutedGrey))
    , m_body(body)
{
    content()->setContentsMargins(6, 6, 6, 6);
    content()->setSpacing(0);
    m_header->setCheckable(true);
    m_header->row()->setContentsMargins(8, 8, 8, 8);
    m_header->row()->addLayout(titleBlock(title, 15, subtitle), 1);
    m_header->row()->addWidget(m_arrow, 0, Qt::AlignVCenter);
    content()->addWidget(m_header);
    // The body joins the layout before show() runs: making a widget without a parent visible would
    // open it as a window.
    content()->addWidget(body);
    // Set before toggled is connected, so the initial state emits no expandedChanged; show() is
    // therefore called directly.
    m_header->setChecked(expanded);
    show(expanded);
    connect(m_header, &QAbstractButton::toggled, this, [this](bool on) {
        show(on);
        Q_EMIT expandedChanged(on);
    });
}

bool CollapsibleCard::isExpanded() const
{
    return m_header->isChecked();
}

void CollapsibleCard::show(bool expanded)
{
    m_body->setVisible(expanded);
    m_arrow->setPixmap(iconPixmap(expanded ? Icon::expandLess : Icon::expandMore, 24, palette::mutedGrey,
                                  qGuiApp->devicePixelRatio()));
}
