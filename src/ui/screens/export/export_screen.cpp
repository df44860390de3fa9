/*
 * Shows the state of an inspection and offers what can be done with it at the end: choosing a
 * scope, signing off, exporting, sending it as a file and marking it completed. The page is not
 * updated piece by piece; rebuild() makes a new column from the controller's inspection and the
 * few values kept here, namely the scope, the progress text and the names typed but not yet
 * signed. The actions are coroutines that mostly hold a BusyGuard while they wait. Buttons take
 * their enabled state when built, so an action has to rebuild after the busy state changes.
 */
#include "ui/screens/export/export_screen.h"

#include "core/dates.h"
#include "core/inspection.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/findings_sheet.h"
#include "state/future_coroutine.h"
#include "state/inspection_controller.h"
#include "state/signature_asker.h"
#include "ui/controls/busy_spinner.h"
#include "ui/controls/card.h"
#include "ui/controls/line_field.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/platform.h"
#include "ui/kit/theme.h"
#include "ui/screens/home/inspection_file_flow.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A label and its value at the right end.
QWidget *summaryRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(textLabel(label, 13.5, 400, palette::labelText));
    layout->addStretch(1);
    QLabel *text = textLabel(value, 13.5, 600, palette::bodyText);
    text->setObjectName(label);
    layout->addWidget(text);
    return row;
}

} // namespace

// The scroll column is made once and stays the body of the page; each rebuild only gives it new
// content.
ExportScreen::ExportScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
    , m_list(new ScrollColumn(8, 24))
{
    appBar()->setTitle(QStringLiteral("Export"));
    setBody(m_list);
    rebuildOn(controller, &InspectionController::changed);
    // Built when first shown: opening an inspection shows its overview, not this tab.
    scheduleRebuild();
}

// Ignored while busy, so the choice shown cannot drift from the export that is running. Choosing
// the current scope again does nothing, which also saves a rebuild.
void ExportScreen::setScope(ExportScope scope)
{
    if (isBusy() || scope == m_scope)
        return;
    m_scope = scope;
    rebuild();
}

void ExportScreen::rebuild()
{
    // Queued or late calls may come when the controller is gone. The other methods that wait can
    // therefore end with rebuild() without testing for it.
    if (!m_controller)
        return;
    const Inspection &inspection = m_controller->inspection();
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    layout->addWidget(summaryCard());

    QLabel *heading = textLabel(QStringLiteral("What to include"), 14, 700, palette::bodyText);
    heading->setContentsMargins(16, 14, 16, 4);
    layout->addWidget(heading);
    layout->addWidget(scopeCard(ExportScope::full, QStringLiteral("Full report"),
                                QStringLiteral("Everything: answers, findings, jobs and photos.")));
    layout->addWidget(
        scopeCard(ExportScope::sectionsOnly, QStringLiteral("Sections only"),
                  QStringLiteral("The filled form only, without the findings and jobs lists.")));
    layout->addWidget(scopeCard(ExportScope::findingsOnly, QStringLiteral("Findings only"),
                                QStringLiteral("Only the findings, with their photos.")));

    // The card appears only when the template names roles that must sign.
    if (!inspection.tmpl.settings.signOffRoles.isEmpty())
        layout->addWidget(signOffCard());

    // The progress text doubles as the switch for this row: an empty text means that no export is
    // reporting.
    if (!m_progress.isEmpty())
        layout->addWidget(progressRow());

    auto *buttons = new QWidget;
    auto *buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(12, 10, 12, 0);
    buttonColumn->setSpacing(10);
    auto *pdf = new QPushButton(makeIcon(Icon::pictureAsPdf, Qt::white), QStringLiteral("Export as PDF"));
    setRole(pdf, role::filled);
    pdf->setObjectName(QStringLiteral("exportPdf"));
    pdf->setMinimumHeight(44);
    pdf->setIconSize(QSize(20, 20));
    pdf->setCursor(Qt::PointingHandCursor);
    // Read once, when the button is made. A change of the busy state shows only after the next
    // rebuild.
    pdf->setEnabled(!isBusy());
    connect(pdf, &QPushButton::clicked, this, [this] { exportAs(ExportFormat::pdf); });
    buttonColumn->addWidget(pdf);
    auto *word = new QPushButton(makeIcon(Icon::description, palette::brandNavy),
                                 QStringLiteral("Export as Word (.docx)"));
    setRole(word, role::outlined);
    word->setObjectName(QStringLiteral("exportWord"));
    word->setIconSize(QSize(20, 20));
    word->setCursor(Qt::PointingHandCursor);
    word->setEnabled(!isBusy());
    connect(word, &QPushButton::clicked, this, [this] { exportAs(ExportFormat::docx); });
    buttonColumn->addWidget(word);
    QLabel *note
        = textLabel(QStringLiteral("The Word file opens and edits normally in MS Word. Photos appear under "
                                   "the topic they belong to."),
                    12, 400, palette::secondaryText);
    note->setWordWrap(true);
    buttonColumn->addWidget(note);
    // Another computer's Hullmark opens it with its photos (a copy found in the data folder
    // is no inspection to send).
    if (canSendInspection(*this, m_controller->sharedInspection())) {
        auto *send
            = new QPushButton(makeIcon(Icon::upload, palette::brandNavy), QStringLiteral("Send as file..."));
        setRole(send, role::outlined);
        send->setObjectName(QStringLiteral("sendAsFile"));
        send->setIconSize(QSize(20, 20));
        send->setCursor(Qt::PointingHandCursor);
        send->setEnabled(!isBusy());
        connect(send, &QPushButton::clicked, this, &ExportScreen::sendAsFile);
        buttonColumn->addWidget(send);
    }
    // For the office that follows the findings up: one row each, in a spreadsheet.
    if (!inspection.findings.isEmpty()) {
        auto *sheet = new QPushButton(makeIcon(Icon::download, palette::brandNavy),
                                      QStringLiteral("Findings as spreadsheet..."));
        setRole(sheet, role::outlined);
        sheet->setObjectName(QStringLiteral("findingsSheet"));
        sheet->setIconSize(QSize(20, 20));
        sheet->setCursor(Qt::PointingHandCursor);
        sheet->setEnabled(!isBusy());
        connect(sheet, &QPushButton::clicked, this, &ExportScreen::exportFindingsSheet);
        buttonColumn->addWidget(sheet);
    }
    // A copy found in the data folder is only shown and exported, never changed.
    if (!m_controller->readOnly()) {
        // The same button goes both ways; its icon and text name the action that a click will
        // take, not the present state.
        const bool completed = inspection.completed;
        auto *complete = new QPushButton(
            makeIcon(completed ? Icon::lockOpen : Icon::lock, palette::brandNavy),
            completed ? QStringLiteral("Reopen as draft") : QStringLiteral("Mark inspection as completed"));
        setRole(complete, role::outlined);
        complete->setObjectName(QStringLiteral("completion"));
        complete->setIconSize(QSize(20, 20));
        complete->setCursor(Qt::PointingHandCursor);
        connect(complete, &QPushButton::clicked, this, &ExportScreen::toggleCompleted);
        buttonColumn->addWidget(complete);
    }
    layout->addWidget(buttons);
    // The new column is handed over only when it is complete.
    m_list->setColumn(column);
}

QWidget *ExportScreen::summaryCard()
{
    const Inspection &inspection = m_controller->inspection();
    // This count decides the headline: at 0 the card says the inspection is ready, and from 1 on
    // it gives the number. It is a notice only and does not disable the export buttons.
    const int unanswered = int(inspection.unansweredTopics().size());
    auto *card = new Card;
    card->setObjectName(QStringLiteral("exportSummary"));
    card->content()->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    if (unanswered > 0) {
        top->addWidget(iconLabel(Icon::info, 22, palette::issueOrange), 0, Qt::AlignTop);
        top->addWidget(textLabel(QStringLiteral("%1 topic(s) still unanswered.").arg(unanswered), 15, 600,
                                 palette::bodyText),
                       1);
    } else {
        top->addWidget(iconLabel(Icon::checkCircle, 22, palette::answeredGreen), 0, Qt::AlignTop);
        top->addWidget(
            textLabel(QStringLiteral("Inspection is ready to export."), 15, 600, palette::bodyText), 1);
    }
    card->content()->addLayout(top);
    // States what the template's setting does with unanswered topics, so the user knows before
    // exporting whether they will be printed or left out.
    QLabel *line
        = textLabel(inspection.tmpl.settings.includeUnansweredInExport
                        ? QStringLiteral("Unanswered topics will be printed with a \"Not answered\" mark.")
                        : QStringLiteral("Unanswered topics will be left out of the file."),
                    12.5, 400, palette::secondaryText);
    line->setWordWrap(true);
    card->content()->addWidget(line);
    card->content()->addWidget(divider());
    card->content()->addWidget(summaryRow(
        QStringLiteral("Answers"),
        QStringLiteral("%1 of %2").arg(inspection.totalAnswered()).arg(inspection.tmpl.topicCount())));
    card->content()->addWidget(
        summaryRow(QStringLiteral("Findings"), QString::number(inspection.findings.size())));
    // With jobs turned off in the template the row is left out, instead of showing a count of 0.
    if (inspection.tmpl.settings.jobsEnabled)
        card->content()->addWidget(
            summaryRow(QStringLiteral("Jobs"), QString::number(inspection.jobs.size())));
    // Signature images are among the photo ids but are not photos to the user, so they are taken
    // off: 12 ids with 2 signatures are shown as 10.
    card->content()->addWidget(
        summaryRow(QStringLiteral("Photos"),
                   QString::number(inspection.allPhotoIds().size() - inspection.signaturePhotoIds().size())));
    return Card::inList(card);
}

QWidget *ExportScreen::scopeCard(ExportScope scope, const QString &title, const QString &subtitle)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("scopeCard"));
    card->setAccessibleName(title);
    // While busy the card neither reacts nor looks available, in line with setScope(), which would
    // ignore the choice.
    card->setClickable(!isBusy());
    card->setEnabled(!isBusy());
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *radio = new QRadioButton;
    radio->setObjectName(title);
    radio->setAccessibleName(title);
    // The mark comes from m_scope, so the choice survives the rebuild that replaces the radio
    // button.
    radio->setChecked(scope == m_scope);
    radio->setCursor(Qt::PointingHandCursor);
    // The card is the Tab stop that reads the option and chooses it; a second stop on its
    // radio would only repeat it.
    radio->setFocusPolicy(Qt::NoFocus);
    row->addWidget(radio, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(title, 14.5, 600, palette::bodyText));
    QLabel *sub = textLabel(subtitle, 12.5, 400, palette::secondaryText);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    card->content()->addLayout(row);
    // Chosen after the click has been handled: the card is rebuilt.
    const auto choose = [this, scope] {
        QMetaObject::invokeMethod(
            this, [this, scope] { setScope(scope); }, Qt::QueuedConnection);
    };
    // Both the card and its radio lead to the same choice. Should a click reach both, the second
    // call finds the scope already set and returns.
    connect(card, &Card::clicked, this, choose);
    connect(radio, &QRadioButton::clicked, this, choose);
    return Card::inList(card, 4);
}

QString ExportScreen::signedText(const DateTime &signedAt)
{
    return QStringLiteral("Signed ") + formatDateTime(signedAt);
}

// Finds the name to show for a role, in this order: the name in its signature, the text typed on
// this page, and for a master's role the name given in the inspection's initial data. Used both to
// fill the field and as the name that is signed with.
QString ExportScreen::signerName(const QString &role) const
{
    const Inspection &inspection = m_controller->inspection();
    if (const Signature *signature = inspection.signatureFor(role))
        return signature->name;
    // An entry counts even when its text is empty. A name the user has cleared stays cleared,
    // instead of being filled in again from the initial data.
    if (auto typed = m_typedNames.constFind(role); typed != m_typedNames.cend())
        return *typed;
    // The role needs only to contain the word, in any case, so "Ship's Master" qualifies. Other
    // roles have no default name.
    if (!role.contains(QLatin1String("master"), Qt::CaseInsensitive))
        return {};
    for (const TopicDef &field : inspection.tmpl.initialFields) {
        // The field's label, by contrast, must be the whole word once trimmed: " master " matches
        // and "Master's phone" does not. The first match is used, even if its value is empty.
        if (field.label.trimmed().compare(QLatin1String("Master"), Qt::CaseInsensitive) == 0)
            return inspection.initialData.value(field.id).trimmed();
    }
    return {};
}

QWidget *ExportScreen::signOffCard()
{
    const Inspection &inspection = m_controller->inspection();
    // Signing needs the pad the window gives, and a record that takes changes.
    const bool canSign = state().signatureAsker() != nullptr && !m_controller->readOnly() && !isBusy();
    // The widgets recorded here belong to the column that is being replaced, so the maps are
    // filled anew, one entry per role.
    m_nameFields.clear();
    m_signButtons.clear();
    m_signedLabels.clear();
    auto *card = new Card;
    card->setObjectName(QStringLiteral("signOffCard"));
    card->content()->setSpacing(8);
    card->content()->addWidget(textLabel(QStringLiteral("Sign-off"), 14.5, 700, palette::bodyText));
    for (const QString &role : inspection.tmpl.settings.signOffRoles) {
        const Signature *signature = inspection.signatureFor(role);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        QLabel *roleLabel = textLabel(role, 13.5, 600, palette::labelText);
        roleLabel->setWordWrap(true);
        texts->addWidget(roleLabel);
        // Filled through signerName(), so text typed before a rebuild appears again in the new
        // field.
        auto *name = new LineField(signerName(role));
        name->setObjectName(QStringLiteral("signOffName"));
        name->setFont(appFont(15));
        name->setPlaceholderText(QStringLiteral("Name"));
        name->setAccessibleName(QStringLiteral("Name of %1").arg(role));
        name->setReadOnly(m_controller->readOnly());
        // textEdited is sent for the user's typing only, not when code sets the text. A default
        // name is therefore not recorded as typed.
        connect(name, &QLineEdit::textEdited, this,
                [this, role](const QString &text) { m_typedNames.insert(role, text); });
        texts->addWidget(name);
        // The green colour goes by the signature itself, while the text also needs its time.
        QLabel *signedLine
            = textLabel(signature && signature->signedAt ? signedText(*signature->signedAt)
                                                         : QStringLiteral("Not signed"),
                        12.5, 400, signature ? palette::answeredGreen : palette::secondaryText);
        signedLine->setObjectName(QStringLiteral("signOffState"));
        texts->addWidget(signedLine);
        row->addLayout(texts, 1);
        auto *sign = new QPushButton(signature ? QStringLiteral("Sign again") : QStringLiteral("Sign"));
        setRole(sign, signature ? role::outlined : role::filled);
        // The outlined look sets its own size; the filled one takes the same, and both are as
        // wide as the wider text, so that the name fields line up and keep their width once signed.
        sign->setFont(appFont(15, 600));
        // Measured with the button's own font, so the font has to be set first. The width is that
        // of the longer text, whichever text this button shows.
        sign->setMinimumWidth(QFontMetrics(sign->font()).horizontalAdvance(QStringLiteral("Sign again"))
                              + 34);
        sign->setObjectName(QStringLiteral("signOffSign"));
        sign->setAccessibleName(QStringLiteral("Sign as %1").arg(role));
        sign->setCursor(Qt::PointingHandCursor);
        sign->setEnabled(canSign);
        if (state().signatureAsker() == nullptr)
            sign->setToolTip(QStringLiteral("No signature pad is available."));
        // Written with this-> because the local variable sign, the button, hides the method of the
        // same name.
        connect(sign, &QPushButton::clicked, this, [this, role] { (void)this->sign(role); });
        row->addWidget(sign, 0, Qt::AlignVCenter);
        card->content()->addLayout(row);
        m_nameFields.insert(role, name);
        m_signButtons.insert(role, sign);
        m_signedLabels.insert(role, signedLine);
    }
    return Card::inList(card);
}

// Asks for a signature, stores it under the role and redraws the card. The role is taken by value,
// as the coroutine goes on after the button that started it has been replaced.
QFuture<void> ExportScreen::sign(QString role)
{
    SignatureAsker *asker = state().signatureAsker();
    if (asker == nullptr || !m_controller || m_controller->readOnly() || isBusy())
        co_return;
    // Settled before the pad opens, so the name shown there is the one stored with the signature.
    const QString name = signerName(role).trimmed();
    bool signedNow = false;
    {
        // The block ends the busy state before the rebuild below. Were the guard still alive then,
        // the new buttons would be built disabled.
        const BusyGuard busy(*this, m_signButtons.value(role));
        const QImage signature = co_await asker->askSignature(role, name);
        if (!signature.isNull() && m_controller) { // a null image: the signer cancelled
            try {
                // signedNow is set only after the controller has finished without throwing. After
                // a failure or a cancelled pad the typed name is kept for the next try.
                co_await m_controller->sign(role, name, signature);
                signedNow = true;
            } catch (...) {
                showSnackBar(QStringLiteral("Could not sign: %1").arg(errorText(std::current_exception())));
            }
        }
    }
    if (signedNow)
        m_typedNames.remove(role); // the signature holds the name now
    rebuild();
}

QWidget *ExportScreen::progressRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(18, 10, 18, 0);
    layout->setSpacing(10);
    layout->addWidget(new BusySpinner(16));
    QLabel *text = textLabel(m_progress, 13, 400, palette::secondaryText);
    text->setObjectName(QStringLiteral("exportProgress"));
    layout->addWidget(text, 1);
    return row;
}

// Each new text rebuilds the page, which shows the row and also draws the buttons in their present
// busy state. Reports that give the same text twice, such as "Building the PDF...", cost only one
// rebuild.
void ExportScreen::setProgress(const QString &text)
{
    if (text == m_progress)
        return;
    m_progress = text;
    rebuild();
}

QFuture<void> ExportScreen::toggleCompleted()
{
    if (!m_controller || m_controller->readOnly())
        co_return;
    // The target state is fixed here, before the question, so the answer applies to what the user
    // was asked.
    const bool complete = !m_controller->inspection().completed;
    const InspectionController::OpenItems open = m_controller->openItems();
    // Open items do not prevent completion; they only bring up a question. Reopening is never
    // questioned, and neither is completing with both counts at 0.
    if (complete && (open.requiredUnanswered > 0 || open.ruleNotices > 0)) {
        const Confirmation question {
            QStringLiteral("Complete the inspection?"),
            QStringLiteral("%1 required topic(s) unanswered, %2 rule notice(s) open. Complete anyway?")
                .arg(open.requiredUnanswered)
                .arg(open.ruleNotices),
            QStringLiteral("Cancel"), QStringLiteral("Complete")};
        const std::optional<bool> confirmed = co_await askConfirmation(this, question);
        // The question may stay open for long, so the controller and the page are tested again. A
        // missing answer counts as no.
        if (confirmed != true || !m_controller || !isShown())
            co_return;
    }
    m_controller->setCompleted(complete);
    rebuild();
}

QFuture<void> ExportScreen::sendAsFile()
{
    if (isBusy() || !m_controller)
        co_return;
    // The buttons are built disabled while the page is busy, and enabled again after.
    const QFuture<void> sending = sendInspectionAsFile(this, m_controller->sharedInspection(), nullptr);
    // Comes after the sending has started, so that the new buttons are built with the busy state
    // it has set.
    rebuild();
    co_await sending;
    // Builds the page once more when the sending is over, which brings the buttons back.
    rebuild();
}

// Asks where to save, writes the findings there and offers to open the result. The page counts as
// busy from before the dialog until the file is written or has failed.
QFuture<void> ExportScreen::exportFindingsSheet()
{
    if (isBusy() || !m_controller)
        co_return;
    {
        // No particular button is named; the rebuild that follows disables the buttons that depend
        // on the busy state.
        const BusyGuard busy(*this, nullptr);
        rebuild(); // the buttons disabled meanwhile
        HullmarkApp *window = &app();
        const QFuture<std::optional<QString>> choosing
            = window->platform().saveFileLocation(this, findingsSheetName(m_controller->inspection()),
                                                  QStringLiteral("Spreadsheet"), QStringLiteral("xlsx"));
        const std::optional<QString> chosen = co_await choosing;
        // Without a chosen path nothing is written and no message appears. The controller is
        // tested again because the dialog may have outlasted it.
        if (chosen && m_controller) {
            const QString path = *chosen;
            try {
                co_await saveFindingsSheet(m_controller->inspection(), path);
                // The action captures the window and the path, not this page, so it does not need
                // the page to be there when it is clicked.
                app().showSnackBar(QStringLiteral("Findings saved as %1").arg(QFileInfo(path).fileName()),
                                   QStringLiteral("Open"),
                                   [window, path] { window->platform().openWithDefaultProgram(path); });
            } catch (...) {
                showSnackBar(QStringLiteral("Could not save the findings: %1")
                                 .arg(errorText(std::current_exception())));
            }
        }
    }
    // Outside the block, and so after the guard has ended, for the buttons to be built enabled
    // again.
    rebuild();
}

QString ExportScreen::progressText(ExportFormat format, const ExportProgress &progress)
{
    switch (progress.phase) {
    case ExportPhase::preparingPhotos:
        // A count is shown only when there is something to count: 3 of 10 photos gives "Preparing
        // photos... 3 of 10", while a total of 0 leaves out the numbers.
        return progress.photosTotal > 0 ? QStringLiteral("Preparing photos... %1 of %2")
                                              .arg(progress.photosDone)
                                              .arg(progress.photosTotal)
                                        : QStringLiteral("Preparing photos...");
    case ExportPhase::building:
        return format == ExportFormat::pdf ? QStringLiteral("Building the PDF...")
                                           : QStringLiteral("Building the Word file...");
    }
    // Reached only by a phase value that has no case above; the empty text then shows no progress
    // row.
    return {};
}

// Runs one export in the chosen format and reports its outcome. runExport() does the work and
// calls back for the save dialog and for progress; this method supplies both callbacks, holds the
// busy state and cleans up the progress row at the end.
QFuture<void> ExportScreen::exportAs(ExportFormat format)
{
    if (isBusy() || !m_controller)
        co_return;
    {
        // The scopes and buttons are built disabled while the page is busy.
        const BusyGuard busy(*this, nullptr);
        // Becomes null when the page is destroyed, which the two callbacks test before they use
        // it. The window is captured separately as the fallback.
        const QPointer<ExportScreen> self(this);
        HullmarkApp *window = &app();
        // The scope and format are copied into the run as it is put together, and saveNow() is
        // called at that moment, before the export starts.
        ExportRun run {&repository(), m_controller->sharedInspection(), m_scope, format,
                       m_controller->saveNow(),
                       // The dialog opens over this page, or over the window once the page is gone.
                       [self, window](const QString &name, const QString &label, const QString &extension) {
                           QWidget *parent = self ? static_cast<QWidget *>(self.data()) : window;
                           return window->platform().saveFileLocation(parent, name, label, extension);
                       },
                       [self, format](const ExportProgress &progress) {
                           if (self)
                               self->setProgress(progressText(format, progress));
                       }};
        const QFuture<SaveResult> running = runExport(std::move(run));
        try {
            const SaveResult result = co_await running;
            // Messages are given only while the page is shown; a user who has moved on is not
            // interrupted.
            if (isShown()) {
                // Cleared before the message, so a rebuild in the meantime does not bring the
                // progress row back.
                m_progress.clear();
                // Opening is offered only for a saved file with a known path. Other outcomes show
                // just their message.
                if (result.outcome == SaveOutcome::saved && result.path) {
                    const QString path = *result.path;
                    app().showSnackBar(result.message(), QStringLiteral("Open"),
                                       [window, path] { window->platform().openWithDefaultProgram(path); });
                } else {
                    showSnackBar(result.message());
                }
            }
        } catch (...) {
            if (isShown())
                showSnackBar(QStringLiteral("Export failed: %1").arg(errorText(std::current_exception())));
        }
    }
    // Cleared here as well for the paths that skip the line above, such as a failure. The text
    // must be empty before the rebuild, or the spinner row would be drawn again; the guard has
    // ended by now, so the buttons come back enabled.
    m_progress.clear();
    rebuild();
}
