#include "ui/controls/validation_notice.h"

#include "ui/controls/labeled_field.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Lays out the widget's ancestors now, from the innermost out, so that their sizes (and the
// scrolling range) take in what was added under it.
void layOutAncestors(QWidget *widget)
{
    for (QWidget *w = widget; w != nullptr; w = w->parentWidget())
        QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
}

QScrollArea *scrollAreaOf(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    }
    return nullptr;
}

} // namespace

// The box's colours are the theme's rules for the object name "validationNotice".
ValidationNotice::ValidationNotice(const QStringList &messages, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMessages(messages);
}

void ValidationNotice::setMessages(const QStringList &messages)
{
    if (m_box != nullptr && messages == m_messages)
        return;
    m_messages = messages;
    if (m_box == nullptr && messages.isEmpty()) {
        // Nothing made until there is something to show: most answers have no messages.
        showMessages();
        return;
    }
    if (m_box == nullptr) {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 10, 0, 0);
        outer->setSpacing(0);
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("validationNotice"));
        outer->addWidget(box);
        m_box = box;
        m_rows = new QVBoxLayout(box);
        m_rows->setContentsMargins(12, 10, 12, 10);
        m_rows->setSpacing(6);
    }
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *part = row->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item;
    }
    for (const QString &message : messages) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *icon = new QLabel(m_box);
        icon->setPixmap(iconPixmap(Icon::warning, 16, palette::issueOrange, devicePixelRatioF()));
        icon->setFixedSize(16, 16);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new QLabel(message, m_box);
        text->setWordWrap(true);
        text->setFont(appFont(12.5));
        text->setTextFormat(Qt::PlainText);
        row->addWidget(text, 1, Qt::AlignTop);
        m_rows->addLayout(row);
    }
    showMessages();
    updateGeometry();
}

void ValidationNotice::showMessages()
{
    // Not yet in a window, a notice with messages is shown with its parent; showing it now
    // would make it a window of its own.
    if (m_messages.isEmpty())
        setVisible(false);
    else if (!isWindow())
        setVisible(true);
}

QSize ValidationNotice::sizeHint() const
{
    return m_messages.isEmpty() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize ValidationNotice::minimumSizeHint() const
{
    return m_messages.isEmpty() ? QSize(0, 0) : QWidget::minimumSizeHint();
}

void ValidationNotice::reveal(LabeledField *firstInvalid)
{
    // Rows and marks made just now are shown, and their layouts asked for, only when the
    // event loop next runs: wait for that, then lay out at once and scroll.
    QMetaObject::invokeMethod(
        this,
        [notice = QPointer<ValidationNotice>(this), field = QPointer<LabeledField>(firstInvalid)] {
            QWidget *rows = notice->m_box != nullptr ? notice->m_box : notice.data();
            layOutAncestors(rows);
            if (field)
                layOutAncestors(field);
            layOutAncestors(rows);
            constexpr int margin = 16;
            if (QScrollArea *area = scrollAreaOf(notice)) {
                if (notice->isVisible())
                    area->ensureWidgetVisible(notice, 0, margin);
                // The field last: when both do not fit, the field (with its message) wins.
                if (field)
                    area->ensureWidgetVisible(field, 0, margin);
            }
            if (field)
                field->focusTarget()->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}
