/*
 * Builds the dialogs of backing up and restoring from ModalDialog. The progress dialog is returned
 * to the caller at once as a set of guarded pointers, and the caller moves and closes it. The
 * restore question is a coroutine instead: it shows the summary lines, awaits a button and, for a
 * full replacement, awaits a second confirmation before it gives the mode.
 */
#include "ui/screens/admin/backup_dialogs.h"

#include "core/date_time.h"
#include "core/dates.h"
#include "state/future_coroutine.h"
#include "ui/controls/text_label.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *messageLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // By default QLabel guesses whether a text is rich, and a name with HTML in it would be drawn
    // as markup.
    label->setTextFormat(Qt::PlainText); // names of files and folders come from the disk
    label->setWordWrap(true);
    label->setFont(appFont(14.5));
    setRole(label, role::secondary);
    return label;
}

} // namespace

// Each widget is tested by itself, as progress may still arrive after the user has closed the
// dialog and the pointers have turned null.
void ProgressDialog::setProgress(int done, int total, const QString &line)
{
    if (text)
        text->setText(line);
    if (bar) {
        // The range goes first, as QProgressBar ignores a value beyond its maximum: with the total
        // grown from 100 to 150, a value of 120 would be dropped under the old range. A total of 0
        // brings back the moving bar.
        bar->setRange(0, total);
        bar->setValue(done);
    }
}

// An invalid QVariant stands for no answer, as it does for "Cancel" in askRestoreMode. May be
// called again, or after the dialog is destroyed, when it does nothing.
void ProgressDialog::close()
{
    if (dialog)
        dialog->finishWith(QVariant());
}

// Does not wait: ask's future is dropped and the caller must call close when the work ends. The
// label and the bar are children of the dialog, so their pointers turn null with it. Without
// cancellable the cancel pointer stays null and must not be connected.
ProgressDialog showProgress(QWidget *parent, const QString &title, const QString &line, bool cancellable)
{
    ProgressDialog shown;
    auto *dialog = new ModalDialog(parent, title);
    shown.dialog = dialog;
    shown.text = messageLabel(line, dialog);
    shown.text->setObjectName(QStringLiteral("progressText"));
    dialog->content()->addWidget(shown.text);
    shown.bar = new QProgressBar(dialog);
    // An equal minimum and maximum of 0 make QProgressBar show a busy bar, until setProgress gives
    // a total.
    shown.bar->setRange(0, 0);
    shown.bar->setTextVisible(false);
    // The bar shows no text, so a screen reader needs a name for it.
    shown.bar->setAccessibleName(title);
    dialog->content()->addWidget(shown.bar);
    if (cancellable)
        shown.cancel = dialog->addButton(QStringLiteral("Cancel"), role::text);
    dialog->setMinimumWidth(400);
    (void)dialog->ask();
    return shown;
}

// Gives two lines, or three when files are to be kept aside; the names of those are one entry with
// line breaks inside, and so one label in the dialog.
QStringList backupSummaryLines(const BackupSummary &summary)
{
    QStringList lines;
    // Turned to local time, so that the user reads the date by this computer's clock.
    const QString made = formatDateTime(DateTime::fromQDateTime(summary.createdAt.toLocalTime()));
    lines.append(summary.programVersion.isEmpty()
                     ? QStringLiteral("Made on %1.").arg(made)
                     : QStringLiteral("Made on %1 by version %2.").arg(made, summary.programVersion));
    // A backup without a fleet says "no fleet", which keeps it apart from one whose fleet holds no
    // vessels.
    QStringList counts {countText(summary.inspections, QStringLiteral("inspection")),
                        countText(summary.templates, QStringLiteral("template")),
                        summary.hasFleet ? countText(summary.vessels, QStringLiteral("vessel"))
                                         : QStringLiteral("no fleet"),
                        countText(summary.photos, QStringLiteral("photo"))};
    // Left out at 0. The plural changes two words: 1 gives "1 copy of a record", 3 gives "3 copies
    // of records".
    if (summary.copies > 0)
        counts.append(summary.copies == 1 ? QStringLiteral("1 copy of a record")
                                          : QStringLiteral("%1 copies of records").arg(summary.copies));
    lines.append(counts.join(QStringLiteral(", ")) + QLatin1Char('.'));
    if (!summary.keptAside.isEmpty())
        lines.append(QStringLiteral("Not photos, so kept aside in the conflicts folder:\n")
                     + summary.keptAside.join(QLatin1Char('\n')));
    return lines;
}

QString replaceQuestionText(const QString &keptFolder)
{
    return QStringLiteral("The current data folder is kept as %1.").arg(keptFolder);
}

QFuture<std::optional<RestoreMode>> askRestoreMode(QWidget *parent, BackupSummary summary)
{
    auto *dialog = new ModalDialog(parent, QStringLiteral("Restore from a backup"));
    dialog->setObjectName(QStringLiteral("restoreSummary"));
    for (const QString &line : backupSummaryLines(summary)) {
        QLabel *label = textLabel(line, 14.5, 400, palette::bodyText);
        label->setWordWrap(true);
        dialog->content()->addWidget(label);
    }
    QLabel *how = messageLabel(
        QStringLiteral("Add what is missing: what this computer lacks is added; of a record on both, the "
                       "newer stays and the other is kept in the conflicts folder. Nothing is deleted.\n"
                       "Replace everything: the current data folder is kept beside it, and the backup "
                       "takes its place."),
        dialog);
    dialog->content()->addSpacing(6);
    dialog->content()->addWidget(how);
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"), role::text);
    QPushButton *replace = dialog->addButton(QStringLiteral("Replace everything"), role::danger);
    QPushButton *add = dialog->addButton(QStringLiteral("Add what is missing"), role::text);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(QVariant()); });
    // The mode travels as an int in the QVariant. Even a mode of value 0 makes a valid variant, so
    // it cannot be mistaken for the invalid one of "Cancel".
    QObject::connect(replace, &QPushButton::clicked, dialog,
                     [dialog] { dialog->finishWith(int(RestoreMode::replaceAll)); });
    QObject::connect(add, &QPushButton::clicked, dialog,
                     [dialog] { dialog->finishWith(int(RestoreMode::addMissing)); });
    // The parent may be destroyed while the question is open; the raw pointer must not be used for
    // the second question then.
    const QPointer<QWidget> owner(parent);
    const QVariant answer = co_await dialog->ask();
    if (!answer.isValid() || !owner)
        co_return std::nullopt;
    const auto mode = RestoreMode(answer.toInt());
    if (mode == RestoreMode::addMissing)
        co_return mode;
    // The second question is for replacing only, as adding deletes nothing. The folder's name is
    // worked out for the moment of asking.
    const QFuture<std::optional<bool>> confirmed
        = askConfirmation(parent,
                          {QStringLiteral("Replace everything?"),
                           replaceQuestionText(BackupRestore::keptFolderName(QDateTime::currentDateTime())),
                           QStringLiteral("Cancel"), QStringLiteral("Replace everything"), true});
    // Only an explicit yes passes: both an empty optional and false differ from true.
    if (co_await confirmed != true)
        co_return std::nullopt;
    co_return mode;
}
