/*
 * Asks, in blocking dialogs, what to do when changes cannot be written at quit. saveBeforeQuit()
 * calls ask() after a failed flush and repeats it until an answer ends its loop; saveCopy makes it
 * call pickFolder(), where an empty path leads back to ask(). No state is kept between calls.
 */
#include "app/dialog_quit_questions.h"

#include "ui/kit/theme.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

QuitChoice DialogQuitQuestions::ask(const QString &reason, bool offerCopy)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Hullmark"),
                    QStringLiteral("Some changes could not be saved: %1").arg(reason));
    // The reason is error text: as plain text, a "<" in it is shown, not read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(
        offerCopy ? QStringLiteral("A copy elsewhere holds the inspections with unsaved changes; "
                                   "changes to templates are kept only by trying again.")
                  : QStringLiteral("Try again once the data folder can be written."));
    QPushButton *tryAgain = box.addButton(QStringLiteral("Try again"), QMessageBox::AcceptRole);
    QPushButton *copy = offerCopy
        ? box.addButton(QStringLiteral("Save a copy elsewhere..."), QMessageBox::ActionRole)
        : nullptr;
    QPushButton *quit = box.addButton(QStringLiteral("Quit without saving"), QMessageBox::DestructiveRole);
    setRole(quit, role::danger);
    box.setDefaultButton(tryAgain);
    // Escape and the window's close button ask to try again: leaving goes only through the red button.
    box.setEscapeButton(tryAgain);
    box.exec();
    if (box.clickedButton() == quit)
        return QuitChoice::quitWithoutSaving;
    // clickedButton() may return null, which would equal a copy button that was not offered, hence
    // the null test first.
    if (copy && box.clickedButton() == copy)
        return QuitChoice::saveCopy;
    return QuitChoice::tryAgain;
}

QString DialogQuitQuestions::pickFolder()
{
    return QFileDialog::getExistingDirectory(
        nullptr, QStringLiteral("Save a copy of the unsaved inspections"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}
