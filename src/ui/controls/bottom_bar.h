#pragma once

#include <QWidget>

class QPushButton;

// The strip fixed at the bottom of a page, outside its scrolling part: one button (or row)
// as wide as the content column, on white with a thin line above. The snack bar's room is
// just above it.
class BottomBar : public QWidget
{
    Q_OBJECT
public:
    explicit BottomBar(QWidget *content, QWidget *parent = nullptr);

    // A filled button of the bar's look, with an accessible name.
    static QPushButton *filledButton(const QString &text);
    // A page body: the scrolling part above a bottom bar holding the content.
    static QWidget *pageBody(QWidget *scrolling, QWidget *content);
};
