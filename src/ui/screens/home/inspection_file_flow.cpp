/*
 * Carries inspections between computers as files, as coroutines that run on behalf of a page.
 * Sending asks for a place and writes the file; opening reads a file, asks what to do when the
 * inspection clashes with one held here, and adds it. Both turn away while the page is busy and
 * hold a busy guard until they end, so two such flows do not overlap on one page. A cancelled
 * dialog ends the flow silently, while success and failure of the file work show in a snack bar.
 */
#include "ui/screens/home/inspection_file_flow.h"

#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/inspection_entry.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/page.h"
#include "ui/kit/platform.h"
#include "ui/kit/theme.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

bool canSendInspection(const Page &page, const std::shared_ptr<Inspection> &inspection)
{
    // Compares the pointers, not the contents: a copy with equal data is not found, only the very
    // record that an entry holds.
    for (const std::shared_ptr<InspectionEntry> &entry : page.state().inspections()) {
        if (entry->record() == inspection)
            return true;
    }
    return false;
}

QFuture<void> sendInspectionAsFile(Page *page, std::shared_ptr<Inspection> inspection, QWidget *button)
{
    if (page->isBusy())
        co_return;
    // The window and the state are fetched before the first wait, so the later steps need not go
    // through the page.
    HullmarkApp *window = &page->app();
    AppState *state = &page->state();
    // Lives until the coroutine ends, so every way out, a cancelled picker or an exception
    // included, releases the page. It must come after the isBusy test above.
    const Page::BusyGuard busy(*page, button);
    const QFuture<std::optional<QString>> picking = window->platform().saveFileLocation(
        page, inspectionFileName(*inspection), inspectionFileFilterLabel, inspectionFileExtension);
    const std::optional<QString> path = co_await picking;
    if (!path)
        co_return;
    // A failure of the awaited write is thrown again at co_await, which is why the wait itself
    // stands inside the try.
    try {
        const QFuture<void> sending = sendInspectionFile(state, inspection, *path);
        co_await sending;
        window->showSnackBar(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(*path)));
    } catch (...) {
        window->showSnackBar(
            QStringLiteral("Could not send the inspection: %1").arg(errorText(std::current_exception())));
    }
}

QFuture<void> openInspectionFile(Page *page, std::optional<QString> path)
{
    if (page->isBusy() || page->state().readOnly())
        co_return;
    // The page may be gone after a wait; this pointer then turns null, where the plain one would
    // dangle.
    const QPointer<Page> self(page);
    HullmarkApp *window = &page->app();
    AppState *state = &page->state();
    const Page::BusyGuard busy(*page, nullptr);
    // A dropped file comes with its path and skips the picker; the menu passes none.
    if (!path) {
        const QFuture<std::optional<QString>> picking
            = window->platform().openFile(page, inspectionFileFilterLabel, inspectionFileExtension);
        path = co_await picking;
        if (!path)
            co_return;
    }
    try {
        const QFuture<InspectionFileContents> reading = readInspectionFileAsync(*path);
        const InspectionFileContents received = co_await reading;
        // Stands when nothing clashes, as then no question is asked.
        ReceivedInspectionChoice choice = ReceivedInspectionChoice::keepBoth;
        if (receivedInspectionClashes(*state, received)) {
            // The question needs a page on screen as its parent. Without one the flow stops and
            // nothing is added, rather than choosing for the user.
            if (!self || !self->isShown())
                co_return;
            const QFuture<std::optional<ReceivedInspectionChoice>> asking
                = askReplaceOrKeepBoth(self, received.inspection);
            const std::optional<ReceivedInspectionChoice> chosen = co_await asking;
            // Cancel leaves the inspections here as they were, since adding starts only below.
            if (!chosen)
                co_return;
            choice = *chosen;
        }
        const QFuture<ReceivedInspection> adding = addReceivedInspection(state, received, choice);
        const ReceivedInspection added = co_await adding;
        window->showSnackBar(added.message());
    } catch (...) {
        window->showSnackBar(QStringLiteral("Could not open %1: %2")
                                 .arg(QDir::toNativeSeparators(*path), errorText(std::current_exception())));
    }
}

QFuture<std::optional<ReceivedInspectionChoice>> askReplaceOrKeepBoth(QWidget *parent,
                                                                      const Inspection &received)
{
    auto *dialog = new ModalDialog(parent, QStringLiteral("This inspection is here already"));
    auto *message = new QLabel(
        QStringLiteral("This computer holds the inspection of %1 already. Replace it with the received one "
                       "(the one here is kept in the conflicts folder), or keep both as separate "
                       "inspections.")
            .arg(inspectionNameForMessages(received)),
        dialog);
    // The name comes from the received file, so it is shown literally; a QLabel would otherwise
    // render text that looks like markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setFont(appFont(14.5));
    setRole(message, role::secondary);
    dialog->content()->addWidget(message);
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"), role::text);
    QPushButton *keepBoth = dialog->addButton(QStringLiteral("Keep both"), role::text);
    QPushButton *replace = dialog->addButton(QStringLiteral("Replace"), role::text);
    // An invalid QVariant stands for Cancel. The other two buttons send an int, which is valid
    // even when it is 0, so no choice is mistaken for a cancel.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(QVariant()); });
    QObject::connect(keepBoth, &QPushButton::clicked, dialog,
                     [dialog] { dialog->finishWith(int(ReceivedInspectionChoice::keepBoth)); });
    QObject::connect(replace, &QPushButton::clicked, dialog,
                     [dialog] { dialog->finishWith(int(ReceivedInspectionChoice::replace)); });
    // Turns the dialog's answer back into the enum, or into nullopt for an invalid one. The ints
    // sent above come from the same enum, so the cast restores the value.
    return dialog->ask().then([](const QVariant &answer) {
        return answer.isValid() ? std::optional(ReceivedInspectionChoice(answer.toInt())) : std::nullopt;
    });
}
