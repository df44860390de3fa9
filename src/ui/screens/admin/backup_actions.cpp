/*
 * Runs the admin area's backup work as coroutines that alternate between questions to the user and
 * the work of BackupRestore or AutoBackup. Backing up goes from the save dialog to a cancellable
 * progress dialog; restoring checks the picked archive, asks for the mode with the summary in hand
 * and only then restores. After an answer the page must still be shown, or the flow stops.
 * Failures of the check, the backup and the restore are caught here and told on the page's snack
 * bar.
 */
#include "ui/screens/admin/backup_actions.h"

#include "state/app_state.h"
#include "state/auto_backup.h"
#include "state/backup_restore.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "ui/controls/text_label.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/page.h"
#include "ui/kit/platform.h"
#include "ui/screens/admin/backup_dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

// The page is the parent as well as the reference, so this object goes when the page does;
// m_backups is a child in turn and goes with this object.
BackupActions::BackupActions(Page &page)
    : QObject(&page)
    , m_page(page)
    , m_backups(new BackupRestore(page.state(), this))
{ }

// Looked up on each call rather than kept, since a rebuild makes the page's column anew and a
// stored pointer would dangle. Gives null when the page holds no such card.
QWidget *BackupActions::card() const
{
    return m_page.findChild<QWidget *>(QStringLiteral("backupCard"));
}

QFuture<void> BackupActions::backUp()
{
    // Lives in the coroutine's frame, so it lasts across the awaits and ends at whichever
    // co_return is reached.
    const Page::BusyGuard busy(m_page, card());
    const QFuture<std::optional<QString>> picked
        = m_page.app().platform().saveFileLocation(&m_page, backupFileName(QDateTime::currentDateTime()),
                                                   QStringLiteral("Backup"), QStringLiteral("zip"));
    const std::optional<QString> destination = co_await picked;
    if (!destination || !m_page.isShown())
        co_return;
    ProgressDialog progress
        = showProgress(&m_page, QStringLiteral("Back up everything"), QStringLiteral("Backing up..."), true);
    // The dialog is the connection's context, so no progress arrives once it is destroyed. The
    // lambda holds its own copy of the struct, whose guarded pointers turn null with the widgets.
    connect(m_backups, &BackupRestore::progress, progress.dialog.data(),
            [progress](int done, int total) mutable {
                progress.setProgress(done, total,
                                     QStringLiteral("Backing up... %1 of %2 files").arg(done).arg(total));
            });
    // The click only asks the worker to stop; the flow still goes on from the await below, where
    // result.cancelled tells how it ended.
    connect(progress.cancel.data(), &QPushButton::clicked, m_backups, &BackupRestore::cancel);
    // Escape closes the dialog: the backup stops too.
    connect(progress.dialog.data(), &QDialog::rejected, m_backups, &BackupRestore::cancel);
    BackupResult result;
    try {
        result = co_await m_backups->backUp(*destination);
    } catch (...) {
        progress.close();
        m_page.showSnackBar(QStringLiteral("Could not back up: %1").arg(errorText(std::current_exception())));
        m_page.scheduleRebuild();
        co_return;
    }
    progress.close();
    m_page.scheduleRebuild();
    const QString name = QFileInfo(*destination).fileName();
    // Tested first: a cancelled backup with nothing left out would otherwise be reported as a
    // finished one.
    if (result.cancelled) {
        m_page.showSnackBar(QStringLiteral("Backup cancelled"));
    } else if (result.leftOut.isEmpty()) {
        m_page.showSnackBar(QStringLiteral("Backed up to %1").arg(name));
    } else {
        QStringList names;
        for (const BackupLeftOut &file : std::as_const(result.leftOut))
            names.append(file.path);
        // Both values go into one arg call, which fills the markers in a single pass. With chained
        // calls a file named "a%2.zip" would have its own "%2" replaced by the list.
        m_page.showSnackBar(QStringLiteral("Backed up to %1. Left out, as they cannot be read: %2")
                                .arg(name, names.join(QStringLiteral(", "))));
    }
}

QFuture<void> BackupActions::restore()
{
    const Page::BusyGuard busy(m_page, card());
    const QFuture<std::optional<QString>> picked
        = m_page.app().platform().openFile(&m_page, QStringLiteral("Backup"), QStringLiteral("zip"));
    const std::optional<QString> archive = co_await picked;
    if (!archive || !m_page.isShown())
        co_return;
    ProgressDialog checking = showProgress(&m_page, QStringLiteral("Restore from a backup"),
                                           QStringLiteral("Checking the backup..."), false);
    BackupSummary summary;
    try {
        summary = co_await m_backups->check(*archive);
    } catch (...) {
        checking.close();
        m_page.showSnackBar(QStringLiteral("Could not restore: %1").arg(errorText(std::current_exception())));
        m_page.scheduleRebuild();
        co_return;
    }
    // Closed before the question opens, so that the two dialogs do not stack.
    checking.close();
    const QFuture<std::optional<RestoreMode>> asked = askRestoreMode(&m_page, summary);
    const std::optional<RestoreMode> mode = co_await asked;
    // No mode covers both "Cancel" and a declined second confirmation; the restore has not begun
    // at this point.
    if (!mode || !m_page.isShown()) {
        m_page.scheduleRebuild();
        co_return;
    }
    // Offers no "Cancel", and unlike in backUp the dialog's rejected signal is not connected:
    // closing it would not stop the restore.
    ProgressDialog restoring = showProgress(&m_page, QStringLiteral("Restore from a backup"),
                                            QStringLiteral("Restoring the backup..."), false);
    RestoreOutcome outcome;
    try {
        outcome = co_await m_backups->restore(*archive, *mode);
    } catch (...) {
        restoring.close();
        m_page.showSnackBar(QStringLiteral("Could not restore: %1").arg(errorText(std::current_exception())));
        m_page.scheduleRebuild();
        co_return;
    }
    restoring.close();
    m_page.scheduleRebuild();
    // The folder's name is taken from the outcome, not from the question, which worked out its own
    // from the time at which it was asked.
    if (*mode == RestoreMode::replaceAll) {
        m_page.showSnackBar(QStringLiteral("Backup restored. The previous data folder is kept as %1.")
                                .arg(outcome.keptFolder));
    } else if (outcome.keptAside == 0) {
        m_page.showSnackBar(
            QStringLiteral("Added %1 from the backup").arg(countText(outcome.added, QStringLiteral("file"))));
    } else {
        m_page.showSnackBar(QStringLiteral("Added %1 from the backup; %2 kept in the conflicts folder")
                                .arg(countText(outcome.added, QStringLiteral("file")),
                                     countText(outcome.keptAside, QStringLiteral("other version"))));
    }
}

QFuture<void> BackupActions::setUpAutomatic()
{
    // Without an automatic backup in the state there is nothing to set up, so this returns before
    // the page is made busy.
    AutoBackup *automatic = m_page.state().autoBackup();
    if (automatic == nullptr)
        co_return;
    const Page::BusyGuard busy(m_page, card());
    const QFuture<std::optional<QString>> picked
        = m_page.app().platform().chooseFolder(&m_page, automatic->folder());
    const std::optional<QString> folder = co_await picked;
    if (!folder || !m_page.isShown())
        co_return;
    // The folder is only held in a local until the count is known too: giving up at either
    // question, or typing a bad count, leaves the old setup as it was.
    TextQuestion question;
    question.title = QStringLiteral("Automatic backup");
    question.label = QStringLiteral("How many backups to keep");
    question.initialText = QString::number(automatic->keep());
    question.acceptText = QStringLiteral("Save");
    question.digitsKeyboard = true;
    question.maxLength = 3;
    const QFuture<std::optional<QString>> asked = askText(&m_page, question);
    const std::optional<QString> answer = co_await asked;
    if (!answer || !m_page.isShown())
        co_return;
    bool number = false;
    // toInt gives 0 and clears the flag when the text is no number. So " 7 " is trimmed and gives
    // 7, "abc" fails the flag, and "0" is a number but fails the test for 1 or more.
    const int keep = answer->trimmed().toInt(&number);
    if (!number || keep < 1) {
        m_page.showSnackBar(QStringLiteral("Type how many backups to keep: 1 or more"));
        co_return;
    }
    // Must come before runIfDue, so that the first backup runs with the new folder and count.
    automatic->setUp(*folder, keep);
    m_page.scheduleRebuild();
    m_page.showSnackBar(QStringLiteral("Automatic backups go to %1").arg(QDir::toNativeSeparators(*folder)));
    // The day's first, when none was written today.
    (void)automatic->runIfDue(AutoBackup::Moment::start);
}

void BackupActions::turnOffAutomatic()
{
    if (AutoBackup *automatic = m_page.state().autoBackup()) {
        // The count is passed back unchanged, so that setUpAutomatic can offer it again as the
        // initial text.
        automatic->setUp(QString(), automatic->keep());
        m_page.scheduleRebuild();
        m_page.showSnackBar(QStringLiteral("Automatic backups are off"));
    }
}
