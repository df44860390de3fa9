#pragma once

#include "core/progress.h"

#include <QProgressBar>
#include <QString>

// The bar of the answering progress: the share answered, without a text of its own, in the
// theme's look (a page may give it another colour or height).
class ProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    void setProgress(const Progress &progress);

    // "{answered} of {total} answered", the line shown with the bar.
    static QString answeredText(const Progress &progress);
};
