/*
 * Opens the pickers without blocking: each returns a QFuture at once, which later yields the
 * choice, or nullopt when the user cancels. The three file pickers only configure a QFileDialog
 * and leave the rest to askFile(), which ties a promise to the dialog's finished signal. The date
 * and time pickers put an editor into a ModalDialog and translate its QVariant answer into an
 * optional.
 */
#include "ui/kit/desktop_platform.h"

#include "ui/kit/icons.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_edit.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLocale>
#include <QPromise>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextCharFormat>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// Fixed, so that the calendar's names of months and days do not follow the system's language.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Runs a file dialog window-modal and yields its one selected file, or none.
QFuture<std::optional<QString>> askFile(QFileDialog *dialog)
{
    // Shared because a QPromise cannot be copied and has to outlive this function; the slot below
    // holds it. If the dialog is destroyed before it finishes, the promise goes with it, and its
    // destructor cancels the future, which then ends without a result.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int code) {
        // Read here, while the dialog still exists: it deletes itself after closing.
        const QStringList files = dialog->selectedFiles();
        // The result code is tested as well as the list, because a cancelled dialog can still
        // report a selection.
        promise->addResult(code == QDialog::Accepted && !files.isEmpty()
                               ? std::optional<QString>(files.first())
                               : std::nullopt);
        // Ends the future, so the result has to be added before this.
        promise->finish();
    });
    // open() returns at once, unlike exec(), which would run an event loop of its own here.
    dialog->open();
    return promise->future();
}

QString filter(const QString &label, const QString &extension)
{
    // The extension comes without its dot: "Report" and "pdf" give "Report (*.pdf)".
    return QStringLiteral("%1 (*.%2)").arg(label, extension);
}

} // namespace

QFuture<std::optional<QString>> DesktopPlatform::openFile(QWidget *parent, const QString &filterLabel,
                                                          const QString &extension)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Open"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Accepts one file that is already there.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter(filterLabel, extension));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return askFile(dialog);
}

QFuture<std::optional<QString>> DesktopPlatform::saveFileLocation(QWidget *parent,
                                                                  const QString &suggestedName,
                                                                  const QString &filterLabel,
                                                                  const QString &extension)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Save"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Unlike ExistingFile, this allows a name that does not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter(filterLabel, extension));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(suggestedName);
    return askFile(dialog);
}

QFuture<std::optional<QString>> DesktopPlatform::chooseFolder(QWidget *parent, const QString &start)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Choose a folder"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The path yielded is that of a folder, through the same askFile() as for files.
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // An empty start means the user's documents folder.
    dialog->setDirectory(start.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                         : start);
    return askFile(dialog);
}

QFuture<std::optional<QDate>> DesktopPlatform::pickDate(QWidget *parent, QDate first, QDate last,
                                                        QDate initial)
{
    auto *dialog = new ModalDialog(parent, QStringLiteral("Select date"));
    auto *calendar = new QCalendarWidget(dialog);
    // The grid of days is the calendar's Tab stop.
    if (auto *days = calendar->findChild<QAbstractItemView *>())
        days->setAccessibleName(QStringLiteral("Date"));
    calendar->setLocale(english);
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The range comes before the selection: the calendar keeps the selected date within its range,
    // so an initial date before first becomes first, and one after last becomes last.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setMinimumSize(360, 300);
    // Weekends in the ordinary text colour; the month arrows from the application's icons.
    QTextCharFormat weekday;
    weekday.setForeground(palette::bodyText);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekday);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekday);
    // This name and the one below are those Qt gives its own buttons inside the calendar. Should
    // one not be found, the calendar just keeps its standard arrow.
    if (auto *previous = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(makeIcon(Icon::arrowBack, Qt::white));
    if (auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(makeIcon(Icon::chevronRight, Qt::white));
    dialog->content()->addWidget(calendar);
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"), role::text);
    QPushButton *ok = dialog->addButton(QStringLiteral("OK"), role::text);
    // An invalid QVariant stands for no choice; the continuation at the end turns it into nullopt.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(QVariant()); });
    // The date is read at the click, so it is the one selected then and not the initial one.
    QObject::connect(ok, &QPushButton::clicked, dialog,
                     [dialog, calendar] { dialog->finishWith(calendar->selectedDate()); });
    // Double-clicking a day, or pressing Enter on it, chooses it without the OK button.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog,
                     [dialog](QDate date) { dialog->finishWith(date); });
    // Runs once the dialog has its answer; the caller sees only the optional date, never the
    // QVariant.
    return dialog->ask().then([](const QVariant &answer) {
        return answer.isValid() ? std::optional<QDate>(answer.toDate()) : std::nullopt;
    });
}

QFuture<std::optional<QTime>> DesktopPlatform::pickTime(QWidget *parent, QTime initial)
{
    auto *dialog = new ModalDialog(parent, QStringLiteral("Select time"));
    auto *edit = new TimeEdit(initial, dialog);
    edit->setFont(appFont(22));
    dialog->content()->addWidget(edit);
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"), role::text);
    QPushButton *ok = dialog->addButton(QStringLiteral("OK"), role::text);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(QVariant()); });
    // Like the date, the time is read when OK is clicked. Cancel gives an invalid QVariant, so
    // midnight, a valid QTime, is not mistaken for no answer.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, edit] { dialog->finishWith(edit->time()); });
    // Lets the user type a time straight away, without first moving to the field.
    edit->setFocus();
    return dialog->ask().then([](const QVariant &answer) {
        return answer.isValid() ? std::optional<QTime>(answer.toTime()) : std::nullopt;
    });
}

void DesktopPlatform::openWithDefaultProgram(const QString &path)
{
    // A local file URL: the path is never read as a command or an address.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
