/*
 * Implements a clickable row with an icon, two texts and an arrow. Mouse and keyboard both end in
 * the same clicked signal, and the two labels hold the only copy of the texts, which the getters
 * read back. The accessible name is built from both texts and has to be renewed whenever they
 * change.
 */
#include "ui/controls/item_tile.h"

#include "ui/controls/text_label.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

ItemTile::ItemTile(Icon icon, const QColor &colour, const QString &title, const QString &subtitle,
                   QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("itemTile"));
    setCursor(Qt::PointingHandCursor);
    // Lets the tile take the focus by Tab as well as by click, which keyPressEvent needs to
    // receive keys.
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 6, 4, 6);
    row->setSpacing(10);
    row->addWidget(iconLabel(icon, 18, colour, this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = plainLabel(title, 13.5, 600, palette::bodyText, this);
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    m_subtitle = plainLabel(subtitle, 12, 400, palette::secondaryText, this);
    m_subtitle->setWordWrap(true);
    // The label is created even when empty and only hidden, so setTexts can fill and show it
    // later.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(Icon::chevronRight, 18, palette::mutedGrey, this), 0, Qt::AlignVCenter);
    setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
}

QString ItemTile::title() const
{
    return m_title->text();
}

QString ItemTile::subtitle() const
{
    return m_subtitle->text();
}

// Unchanged texts return early, sparing a new layout. Otherwise the accessible name follows the
// texts: "Pump" and "Open" read as "Pump, Open", and "Pump" alone has no comma.
void ItemTile::setTexts(const QString &title, const QString &subtitle)
{
    if (m_title->text() == title && m_subtitle->text() == subtitle)
        return;
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
}

void ItemTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release, and only inside the tile, so dragging off before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void ItemTile::keyPressEvent(QKeyEvent *event)
{
    // Return, the keypad's Enter and Space all open the tile; other keys go on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}
