#include "ui/controls/validation_notice.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ValidationNotice::ValidationNotice(const QStringList &messages, QWidget *parent)
    : QWidget(parent)
    , m_empty(messages.isEmpty())
{
    if (m_empty) {
        setVisible(false);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return;
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(0);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("validationNotice"));
    box->setStyleSheet(
        QStringLiteral("QFrame#validationNotice { background: #FFF4E5; border: 1px solid #F3D3A4;"
                       " border-radius: 8px; }"
                       "QFrame#validationNotice QLabel { background: transparent; border: none; }"));
    outer->addWidget(box);

    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(6);
    for (const QString &message : messages) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *icon = new QLabel(box);
        icon->setPixmap(iconPixmap(Icon::warning, 16, palette::issueOrange, devicePixelRatioF()));
        icon->setFixedSize(16, 16);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new QLabel(message, box);
        text->setWordWrap(true);
        text->setFont(appFont(12.5));
        text->setStyleSheet(QStringLiteral("color: #8A5A12;"));
        text->setTextFormat(Qt::PlainText);
        row->addWidget(text, 1, Qt::AlignTop);
        rows->addLayout(row);
    }
}

QSize ValidationNotice::sizeHint() const
{
    return m_empty ? QSize(0, 0) : QWidget::sizeHint();
}

QSize ValidationNotice::minimumSizeHint() const
{
    return m_empty ? QSize(0, 0) : QWidget::minimumSizeHint();
}
