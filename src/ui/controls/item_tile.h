#pragma once

#include "ui/kit/icons.h"

#include <QColor>
#include <QFrame>

class QLabel;

// A record raised on a topic (a finding, a job) as a row of its card: the icon in its colour,
// the title over a grey subtitle (left out when empty), and an arrow; a click or Enter opens
// it. The setters change only what differs, so a card refreshes its rows in place.
class ItemTile : public QFrame
{
    Q_OBJECT
public:
    ItemTile(Icon icon, const QColor &colour, const QString &title, const QString &subtitle,
             QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setTexts(const QString &title, const QString &subtitle);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};
