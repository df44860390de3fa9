#include "ui/controls/progress_bar.h"

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 1000);
}

void ProgressBar::setProgress(const Progress &progress)
{
    setValue(progress.perMille());
}

QString ProgressBar::answeredText(const Progress &progress)
{
    return QStringLiteral("%1 of %2 answered").arg(progress.answered).arg(progress.total);
}
