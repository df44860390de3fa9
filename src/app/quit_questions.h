#pragma once

#include <QString>

// The user's answer when changes cannot be written at quit.
enum class QuitChoice { tryAgain, saveCopy, quitWithoutSaving };

// The questions asked at quit when changes cannot be written. On the desktop they are a message
// box and a folder dialog; tests answer in advance.
class QuitQuestions
{
public:
    virtual ~QuitQuestions() = default;

    // Asks what to do about the changes that could not be written, for the reason given;
    // saveCopy is offered only when offerCopy is set (inspections are unsaved).
    virtual QuitChoice ask(const QString &reason, bool offerCopy) = 0;
    // The folder for copies of the unsaved inspections; empty when the user cancels.
    virtual QString pickFolder() = 0;
};
