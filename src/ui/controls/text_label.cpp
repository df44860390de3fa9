/*
 * Builds labels, icons, dividers and title blocks in the application's fonts and colours.
 * textLabel colours through a style sheet, plainLabel through setLabelColour and the palette;
 * titleBlock is put together from textLabel. Widgets made here without a parent get one when the
 * caller places them in a widget's layout.
 */
#include "ui/controls/text_label.h"

#include "ui/kit/theme.h"

#include <QFrame>
#include <QGuiApplication>
#include <QVBoxLayout>

QLabel *textLabel(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(appFont(size, weight));
    // Without this QLabel would guess the format and could read a text with tags as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }"
                                        " QLabel:disabled { color: %2; }")
                             .arg(colour.name(), palette::disabledText.name()));
    return label;
}

QLabel *plainLabel(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(appFont(size, weight));
    label->setTextFormat(Qt::PlainText);
    setLabelColour(label, colour);
    return label;
}

void setLabelColour(QLabel *label, const QColor &colour)
{
    QPalette colours = label->palette();
    if (colours.color(QPalette::Active, QPalette::WindowText) == colour)
        return;
    colours.setColor(QPalette::Active, QPalette::WindowText, colour);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, palette::disabledText);
    label->setPalette(colours);
}

QLabel *iconLabel(Icon icon, int size, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The pixmap is requested at the application's pixel ratio of this moment, while the fixed
    // size below stays in logical pixels.
    label->setPixmap(iconPixmap(icon, size, colour, qGuiApp->devicePixelRatio()));
    label->setFixedSize(size, size);
    return label;
}

QString countText(qsizetype count, const QString &word)
{
    // The count goes in first, as digits, so nothing in the word is taken for a place marker: 3
    // and "topic" give "3 topic(s)".
    return QStringLiteral("%1 %2(s)").arg(count).arg(word);
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(palette::cardBorder.name()));
    return line;
}

QVBoxLayout *titleBlock(const QString &title, qreal titleSize, const QString &subtitle)
{
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *heading = textLabel(title, titleSize, 600, palette::bodyText);
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel *line = textLabel(subtitle, 12.5, 400, palette::secondaryText);
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    return texts;
}
