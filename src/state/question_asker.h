#pragma once

#include <QFuture>
#include <QString>

// A yes-or-no question the state puts to the user before a change that takes something away.
// Tests substitute one that answers in advance.
class QuestionAsker
{
public:
    virtual ~QuestionAsker() = default;

    // True when the user agrees (the yes button), false otherwise (the other button, dismissed).
    virtual QFuture<bool> askYesNo(const QString &question, const QString &yesText) = 0;
};
