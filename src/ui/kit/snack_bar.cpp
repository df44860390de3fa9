#include "ui/kit/snack_bar.h"

#include "ui/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

SnackBar::SnackBar(QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(this))
    , m_action(new QPushButton(this))
{
    setObjectName(QStringLiteral("snackBar"));
    setStyleSheet(QStringLiteral("QFrame#snackBar { background: #2F3640; border-radius: 8px; }"
                                 "QLabel { color: white; background: transparent; }"
                                 "QPushButton { color: #A9C7F5; background: transparent; border: none;"
                                 " font-weight: 600; padding: 4px 8px; }"
                                 "QPushButton:hover { color: white; }"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    m_text->setTextFormat(Qt::PlainText); // messages quote file names and error texts
    m_text->setWordWrap(true);
    m_text->setFont(appFont(14));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text, 1);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setFont(appFont(14, 600));
    m_action->hide();
    layout->addWidget(m_action, 0, Qt::AlignVCenter);
    connect(m_action, &QPushButton::clicked, this, [this] {
        const std::function<void()> action = std::exchange(m_onAction, {});
        m_timer.stop();
        m_text->clear();
        hide();
        if (action)
            action();
    });
    hide();
    m_timer.setSingleShot(true);
    m_timer.setInterval(durationMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_text->clear();
        hide();
    });
    parent->installEventFilter(this);
}

void SnackBar::showMessage(const QString &text, const QString &actionText,
                           const std::function<void()> &action)
{
    m_text->setText(text);
    m_onAction = action;
    m_action->setText(actionText);
    m_action->setAccessibleName(actionText);
    m_action->setVisible(!actionText.isEmpty() && action);
    place();
    show();
    raise();
    m_timer.start();
}

QString SnackBar::message() const
{
    return !isHidden() ? m_text->text() : QString();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && !isHidden())
        place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place()
{
    const QWidget *host = parentWidget();
    const int width = std::min(host->width() - 24, maxContentWidth - 24);
    const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    setGeometry((host->width() - width) / 2, host->height() - height - 12, width, height);
}
