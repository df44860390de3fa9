#pragma once

#include "state/question_asker.h"

#include <QPointer>
#include <QWidget>

// The state's yes-or-no questions as the application's confirmation dialog over the window.
// Once the window is gone every question is answered no.
class DialogQuestionAsker : public QuestionAsker
{
public:
    explicit DialogQuestionAsker(QWidget *window);

    QFuture<bool> askYesNo(const QString &question, const QString &yesText) override;

private:
    QPointer<QWidget> m_window;
};
