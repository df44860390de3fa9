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
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(5);

    auto *row = new QHBoxLayout;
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
