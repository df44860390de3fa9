#pragma once

#include "state/backup_restore.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class ModalDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The questions and the progress of backing up and restoring, as the admin area shows them.

// A dialog shown while a long operation runs: a line of text over a bar, and "Cancel" when the
// operation can stop. The bar moves to and fro until a share is known.
struct ProgressDialog
{
    QPointer<ModalDialog> dialog;
    QPointer<QLabel> text;
    QPointer<QProgressBar> bar;
    QPointer<QPushButton> cancel; // none when the operation cannot stop

    void setProgress(int done, int total, const QString &line);
    // Closes the dialog, when it is still open.
    void close();
};

ProgressDialog showProgress(QWidget *parent, const QString &title, const QString &line, bool cancellable);

// What the backup holds, one line each: its date and program, the counts, and the files that
// are kept aside on restore.
QStringList backupSummaryLines(const BackupSummary &summary);

// Shows what the backup holds and asks how to restore it: "Add what is missing", "Replace
// everything" (asking once more, naming the folder the current data goes to) or "Cancel"
// (none).
QFuture<std::optional<RestoreMode>> askRestoreMode(QWidget *parent, BackupSummary summary);

// The question asked before "Replace everything", naming the folder the data folder goes to.
QString replaceQuestionText(const QString &keptFolder);
