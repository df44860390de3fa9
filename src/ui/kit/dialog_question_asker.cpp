/*
 * Shows a yes-or-no question as a confirmation dialog and reduces its optional answer to a bool.
 */
#include "ui/kit/dialog_question_asker.h"

#include "ui/kit/modal_dialog.h"

DialogQuestionAsker::DialogQuestionAsker(QWidget *window)
    : m_window(window)
{ }

QFuture<bool> DialogQuestionAsker::askYesNo(const QString &question, const QString &yesText)
{
    if (!m_window)
        return QtFuture::makeReadyFuture(false);
    const Confirmation confirmation {QString(), question, QStringLiteral("Cancel"), yesText, true};
    return askConfirmation(m_window, confirmation).then([](std::optional<bool> answer) {
        // A dialog left without an answer gives nullopt, which is not equal to true and so counts
        // as no.
        return answer == true;
    });
}
