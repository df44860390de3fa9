#pragma once

#include "app/quit_questions.h"

// The desktop's quit questions: a warning message box with the three answers, and the system's
// folder dialog.
class DialogQuitQuestions : public QuitQuestions
{
public:
    QuitChoice ask(const QString &reason, bool offerCopy) override;
    QString pickFolder() override;
};
