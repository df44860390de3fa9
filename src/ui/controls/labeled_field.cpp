#include "ui/controls/labeled_field.h"

#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LabeledField::LabeledField(const QString &label, QWidget *child, bool required, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(5);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *text = new QLabel(label, this);
    text->setFont(appFont(12.5, 600));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(palette::labelText.name()));
    text->setBuddy(child);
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
