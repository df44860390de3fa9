#include "ui/controls/labeled_field.h"

#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// A wrapping label that asks for one line's width: a plain wrapping label asks for a quarter of
// 80 characters and would break a label in two beside free space. Narrower, it wraps.
class FieldLabel : public QLabel
{
public:
    FieldLabel(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        // The exact advance, rounded up: at a fractional font size the whole-pixel width is a
        // little short, and the last word would wrap beside free space.
        const int width = qCeil(QFontMetricsF(font()).horizontalAdvance(text())) + margins.left()
            + margins.right() + 2 * margin() + 2;
        return QSize(width, heightForWidth(width));
    }
};

} // namespace

LabeledField::LabeledField(const QString &label, QWidget *child, bool required, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_label(label)
    , m_labelRow(new QHBoxLayout)
    , m_column(new QVBoxLayout(this))
{
    QVBoxLayout *column = m_column;
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(5);

    QHBoxLayout *row = m_labelRow;
    row->setSpacing(0);
    // Labels can be user data (a particular "P&I", a topic title): plain text, wrapped, and no
    // buddy, which would make "&" a keyboard-shortcut marker.
    auto *text = new FieldLabel(label, this);
    text->setFont(appFont(12.5, 600));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(palette::labelText.name()));
    row->addWidget(text);
    if (required) {
        auto *marker = new QLabel(QStringLiteral(" *"), this);
        marker->setFont(appFont(13));
        marker->setStyleSheet(QStringLiteral("color: %1;").arg(palette::requiredRed.name()));
        marker->setAccessibleName(QStringLiteral("required"));
        row->addWidget(marker, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(child);
    if (child->accessibleName().isEmpty())
        child->setAccessibleName(label);
}

void LabeledField::addToLabelRow(QWidget *widget)
{
    // Before the closing stretch, 8 after the label.
    m_labelRow->insertSpacing(m_labelRow->count() - 1, 8);
    m_labelRow->insertWidget(m_labelRow->count() - 1, widget);
}

QString LabeledField::requiredMessage(const QString &label)
{
    return QStringLiteral("%1 is required.").arg(label);
}

void LabeledField::setError(const QString &message)
{
    if (message == m_error)
        return;
    m_error = message;
    // The control and its parts (the two boxes of a range) take the theme's red border.
    setStyleFlag(m_child, "invalid", !message.isEmpty());
    for (QWidget *part : m_child->findChildren<QWidget *>())
        setStyleFlag(part, "invalid", !message.isEmpty());
    if (m_message == nullptr) {
        if (message.isEmpty())
            return;
        m_message = new QLabel(this);
        m_message->setObjectName(QStringLiteral("fieldError"));
        m_message->setTextFormat(Qt::PlainText);
        m_message->setWordWrap(true);
        m_message->setFont(appFont(12.5));
        m_column->addWidget(m_message);
    }
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

QWidget *LabeledField::focusTarget() const
{
    if (m_child->focusPolicy() & Qt::TabFocus)
        return m_child;
    for (QWidget *part : m_child->findChildren<QWidget *>()) {
        if ((part->focusPolicy() & Qt::TabFocus) && part->isEnabled() && !part->isHidden())
            return part;
    }
    return m_child;
}

LabeledField *LabeledField::markFields(const QWidget *form, const QStringList &messages)
{
    LabeledField *first = nullptr;
    qsizetype firstIndex = messages.size();
    for (LabeledField *field : form->findChildren<LabeledField *>()) {
        const qsizetype index = messages.indexOf(requiredMessage(field->label()));
        field->setError(index >= 0 ? messages[index] : QString());
        // A field on its way out (replaced in a rebuild) is hidden and takes no focus.
        if (index >= 0 && index < firstIndex && !field->isHidden()) {
            first = field;
            firstIndex = index;
        }
    }
    return first;
}
