#include "ui/controls/text_label.h"

#include "ui/theme.h"

#include <QGuiApplication>

QLabel *textLabel(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(appFont(size, weight));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }"
                                        " QLabel:disabled { color: %2; }")
                             .arg(colour.name(), palette::disabledText.name()));
    return label;
}

QLabel *iconLabel(Icon icon, int size, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(iconPixmap(icon, size, colour, qGuiApp->devicePixelRatio()));
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QString countText(qsizetype count, const QString &word)
{
    return QStringLiteral("%1 %2(s)").arg(count).arg(word);
}
