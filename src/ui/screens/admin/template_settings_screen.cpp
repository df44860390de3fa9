/*
 * Builds a scrolling column of cards for one template's settings, logo and sign-off roles, and
 * keeps the cards in step with the stored template. The constructor creates the cards once, then
 * rebuild() writes the current values into them, and the editor's changed signal brings it back
 * after later changes. User actions travel the other way: signals of the switches, slider, fields
 * and buttons call the TemplateEditor. Text fields stand outside this loop, as they get their text
 * when created and rebuild() leaves them alone, so typing is not disturbed. The build methods must
 * run before rebuild(), which uses the widgets they create without null checks.
 */
#include "ui/screens/admin/template_settings_screen.h"

#include "core/template.h"
#include "core/template_limits.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/template_editor.h"
#include "ui/controls/card.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/line_field.h"
#include "ui/controls/photo_thumb.h"
#include "ui/controls/reorder_list.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/step_slider.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/icons.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int logoSide = 64;

QLabel *heading(const QString &text)
{
    return textLabel(text, 14, 700, palette::bodyText);
}

// Wraps, since these explanations can be longer than a card is wide. Callers keep the returned
// label when its text follows a setting, as with the paging line.
QLabel *greyText(const QString &text)
{
    QLabel *label = textLabel(text, 12.5, 400, palette::secondaryText);
    label->setWordWrap(true);
    return label;
}

// A switch row: the title above its subtitle at the left, the switch at the right.
QHBoxLayout *switchRow(const QString &title, QLabel *subtitle, ToggleSwitch *toggle)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *titleLabel = textLabel(title, 14.5, 600, palette::bodyText);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitle);
    // The stretch gives the texts the spare width, which keeps the switch at the right edge
    // however short the title is.
    row->addLayout(texts, 1);
    // The visible title is a separate label with no link to the switch, so the switch carries the
    // title itself, also for screen readers.
    toggle->setText(title);
    toggle->setAccessibleName(title);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Grows the text box with its text from one line up to the given number, then scrolls.
void fitLines(QPlainTextEdit *edit, int maxLines)
{
    // The layout of a QPlainTextEdit reports its height in lines, not pixels, and wrapped lines
    // count. With maxLines 6, an empty text gives 1, three lines give 3, and nine lines give 6,
    // with the rest reached by scrolling.
    const int lines = std::clamp(int(std::ceil(edit->document()->documentLayout()->documentSize().height())),
                                 1, maxLines);
    const QMargins margins = edit->contentsMargins();
    // Turns lines into pixels. With a line spacing of 16, a document margin of 4 and frame margins
    // of 1, three lines need 48 + 8 + 2 = 58.
    const int height = lines * edit->fontMetrics().lineSpacing() + int(2 * edit->document()->documentMargin())
        + margins.top() + margins.bottom(); // the margins hold the frame: border and padding
    edit->setFixedHeight(height);
    // Below the largest size every line is shown; the bar would only scroll by a margin.
    edit->setVerticalScrollBarPolicy(lines < maxLines ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

} // namespace

TemplateSettingsScreen::TemplateSettingsScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl,
                                               QWidget *parent)
    : Page(app, parent)
    , m_editor(new TemplateEditor(state(), std::move(tmpl), this))
{
    // The shared pointer was moved into the editor by the initializer list, so the template has to
    // be read through the editor from here on.
    appBar()->setTitle(titleFor(m_editor->tmpl().name));

    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    layout->addWidget(buildLogoCard());
    layout->addWidget(buildJobsCard());
    layout->addWidget(buildExportCard());
    layout->addWidget(buildHeaderFooterCard());
    layout->addWidget(buildSignOffCard());
    layout->addWidget(buildPagingCard());
    auto *list = new ScrollColumn(8, 24);
    list->setColumn(column);
    setBody(list);
    // The first fill. It has to follow the cards, because the switches, the slider and several
    // labels are created without a value.
    rebuild();
    rebuildOn(m_editor, &TemplateEditor::changed);
}

QString TemplateSettingsScreen::titleFor(const QString &templateName)
{
    return QStringLiteral("Settings - %1").arg(templateName);
}

QString TemplateSettingsScreen::bubbleText(int topicsPerPage)
{
    return topicsPerPage == 0 ? QStringLiteral("Whole section") : QString::number(topicsPerPage);
}

// Zero and anything below read as the whole section; 5 gives "5 topic(s) per page."
QString TemplateSettingsScreen::pagingText(int topicsPerPage)
{
    return topicsPerPage > 0 ? QStringLiteral("%1 topic(s) per page.").arg(topicsPerPage)
                             : QStringLiteral("The whole section scrolls on one page (fastest).");
}

// A reference into the editor's template, not a copy. Code that waits for a dialog takes its own
// copy of what it needs, as editSignOffRole() does.
const TemplateSettings &TemplateSettingsScreen::settings() const
{
    return m_editor->tmpl().settings;
}

// ---- Cards --------------------------------------------------------------------------------

QWidget *TemplateSettingsScreen::buildLogoCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("logoCard"));
    card->content()->setSpacing(8);
    card->content()->addWidget(heading(QStringLiteral("Logo")));
    card->content()->addWidget(greyText(QStringLiteral(
        "Printed above the title of the Word and PDF reports, and in the page header of the PDF.")));

    // Kept as a member because showLogo() later inserts the thumbnail in front of the two buttons.
    m_logoRow = new QHBoxLayout;
    m_logoRow->setContentsMargins(0, 4, 0, 0);
    m_logoRow->setSpacing(12);
    m_removeLogo = new QPushButton(QStringLiteral("Remove"));
    setRole(m_removeLogo, role::outlined);
    m_removeLogo->setCursor(Qt::PointingHandCursor);
    // Does nothing while the page is busy, so a removal cannot cut into a logo pick that is still
    // waiting.
    connect(m_removeLogo, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            (void)m_editor->removeLogo();
    });
    // Has no text yet: showLogo() names it "Upload logo" or "Change", depending on whether the
    // template has a logo.
    m_pickLogo = new QPushButton(makeIcon(Icon::photoLibrary, Qt::white), QString());
    setRole(m_pickLogo, role::filled);
    m_pickLogo->setIconSize(QSize(20, 20));
    m_pickLogo->setCursor(Qt::PointingHandCursor);
    // The connection drops the future that pickLogo() returns, so pickLogo() must catch and report
    // its own errors.
    connect(m_pickLogo, &QPushButton::clicked, this, &TemplateSettingsScreen::pickLogo);
    m_logoRow->addWidget(m_removeLogo, 0, Qt::AlignVCenter);
    m_logoRow->addWidget(m_pickLogo, 0, Qt::AlignVCenter);
    m_logoRow->addStretch(1);
    card->content()->addLayout(m_logoRow);
    return Card::inList(card);
}

QWidget *TemplateSettingsScreen::buildJobsCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("jobsCard"));
    m_jobs = new ToggleSwitch;
    // The request goes straight to the editor; rebuild() then sets the switch from what the
    // template holds.
    connect(m_jobs, &ToggleSwitch::toggleRequested, m_editor, &TemplateEditor::setJobsEnabled);
    card->content()->addLayout(switchRow(
        QStringLiteral("Enable Jobs"),
        greyText(QStringLiteral("Shows the Jobs tab and the \"Create Job\" button in inspections of this "
                                "template. Applies to inspections started from now on.")),
        m_jobs));
    return Card::inList(card);
}

QWidget *TemplateSettingsScreen::buildExportCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("exportCard"));
    m_unanswered = new ToggleSwitch;
    connect(m_unanswered, &ToggleSwitch::toggleRequested, m_editor,
            &TemplateEditor::setIncludeUnansweredInExport);
    // Empty here, because the wording depends on the setting and rebuild() writes it.
    m_unansweredSubtitle = greyText(QString());
    card->content()->addLayout(switchRow(QStringLiteral("Print unanswered topics in the export"),
                                         m_unansweredSubtitle, m_unanswered));
    return Card::inList(card);
}

QWidget *TemplateSettingsScreen::buildHeaderFooterCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("headerFooterCard"));
    QVBoxLayout *content = card->content();
    content->setSpacing(8);
    content->addWidget(heading(QStringLiteral("Export header & footer")));
    content->addWidget(greyText(
        QStringLiteral("Controlled-document fields. \"Form No\" is added automatically. The report "
                       "(17.1) and the findings list (17.2) each have their own Issue and Revision.")));
    content->addSpacing(6);

    // The label is also the key under which field() finds the widget, so the labels on this card
    // must differ from one another.
    content->addWidget(
        settingField(QStringLiteral("Report (17.1) - issue info"), &TemplateSettings::exportIssueInfo));
    content->addWidget(
        settingField(QStringLiteral("Report (17.1) - revision"), &TemplateSettings::exportRevision));
    content->addWidget(settingField(QStringLiteral("Findings (17.2) - issue info"),
                                    &TemplateSettings::exportIssueInfoFindings));
    content->addWidget(settingField(QStringLiteral("Findings (17.2) - revision"),
                                    &TemplateSettings::exportRevisionFindings));
    content->addWidget(
        settingField(QStringLiteral("Header - authorized by"), &TemplateSettings::exportAuthorizedBy));
    // The line count of 6 selects the growing text box; the fields above use the default of 1 and
    // become single-line edits.
    content->addWidget(
        settingField(QStringLiteral("Report (17.1) - intro text"), &TemplateSettings::exportIntro, 6));
    return Card::inList(card);
}

QWidget *TemplateSettingsScreen::buildPagingCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("pagingCard"));
    card->content()->setSpacing(8);
    card->content()->addWidget(heading(QStringLiteral("Topics per page")));
    m_pagingLine = greyText(QString());
    card->content()->addWidget(m_pagingLine);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // Position 0 stands for the whole section on one page, so the slider has one more position
    // than maxTopicsPerPage.
    m_slider = new StepSlider(0, maxTopicsPerPage);
    m_slider->setAccessibleName(QStringLiteral("Topics per page"));
    m_bubble = textLabel(QString(), 13, 600, Qt::white);
    m_bubble->setObjectName(QStringLiteral("sliderBubble"));
    m_bubble->setAlignment(Qt::AlignCenter);
    m_bubble->setMinimumWidth(36);
    // The style is bound to the object name set above; if one changes, the other must follow or
    // the bubble loses its background.
    m_bubble->setStyleSheet(QStringLiteral("QLabel#sliderBubble { color: white; background: %1;"
                                           " border-radius: 10px; padding: 3px 10px; }")
                                .arg(palette::brandNavy.name()));
    row->addWidget(m_slider, 1);
    row->addWidget(m_bubble, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);

    // Every position shows at once; only a settled value is stored.
    connect(m_slider, &QSlider::valueChanged, this, &TemplateSettingsScreen::showPaging);
    connect(m_slider, &StepSlider::valueCommitted, m_editor, &TemplateEditor::setTopicsPerPage);
    return Card::inList(card);
}

QWidget *TemplateSettingsScreen::buildSignOffCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("signOffCard"));
    QVBoxLayout *content = card->content();
    content->setSpacing(8);
    content->addWidget(heading(QStringLiteral("Sign-off")));
    content->addWidget(greyText(QStringLiteral(
        "Who signs the report, in order. The export page shows a row to sign for each, and both "
        "reports end with their signatures. None: the reports have no sign-off.")));

    m_signOffList = new ReorderList;
    m_signOffList->setObjectName(QStringLiteral("Sign-off roles"));
    m_signOffList->setAccessibleName(QStringLiteral("Sign-off roles"));
    // The order of these two calls must match editRoleButton = 0 and deleteRoleButton = 1, which
    // the click handler below compares with the button's index.
    m_signOffList->addRowButton(Icon::edit, QStringLiteral("Edit"), palette::accentBlue);
    m_signOffList->addRowButton(Icon::deleteBin, QStringLiteral("Delete"), palette::requiredRed);
    content->addWidget(m_signOffList);
    m_signOffEmpty = greyText(QStringLiteral("Nothing in this list yet."));
    content->addWidget(m_signOffEmpty);
    connect(m_signOffList->rows(), &ReorderListModel::moved, this,
            [this](int from, int to) { (void)m_editor->moveSignOffRole(from, to); });
    // Edit opens a dialog first, while Delete goes to the editor at once without a question.
    connect(m_signOffList, &ReorderList::buttonClicked, this, [this](int row, int button) {
        if (button == editRoleButton)
            (void)editSignOffRole(row);
        else if (button == deleteRoleButton)
            (void)m_editor->removeSignOffRole(row);
    });

    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    m_signOffField = new LineField;
    m_signOffField->setPlaceholderText(QStringLiteral("Add a role, e.g. Master"));
    m_signOffField->setAccessibleName(QStringLiteral("Add a sign-off role"));
    // The same limit applies in the dialog of editSignOffRole(), so a role cannot be typed longer
    // in one place than in the other.
    m_signOffField->setMaxLength(templatelimits::maxTextLength);
    auto *add = new QPushButton(QStringLiteral("Add"));
    setRole(add, role::filled);
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &TemplateSettingsScreen::addSignOffRole);
    // Enter in the field does the same as a click on "Add".
    connect(m_signOffField, &QLineEdit::returnPressed, this, &TemplateSettingsScreen::addSignOffRole);
    addRow->addWidget(m_signOffField, 1);
    addRow->addWidget(add);
    content->addLayout(addRow);
    return Card::inList(card);
}

// Adds the typed role with outer spaces removed; a blank entry is ignored. The list must not hold
// a role twice, because showSignOffRoles() tells rows apart by the role text. The comparison is
// exact: with "Master" listed, " Master " is refused but "master" is accepted.
void TemplateSettingsScreen::addSignOffRole()
{
    const QString role = m_signOffField->text().trimmed();
    if (role.isEmpty())
        return;
    if (settings().signOffRoles.contains(role)) {
        // Returns without clearing the field, so the user can correct the text instead of typing
        // it again.
        showSnackBar(QStringLiteral("\"%1\" is in the list already.").arg(role));
        return;
    }
    m_signOffField->clear();
    (void)m_editor->addSignOffRole(role);
}

QFuture<void> TemplateSettingsScreen::editSignOffRole(int row)
{
    // A copy, taken before the coroutine waits, so later changes to the template do not reach it.
    // A row outside the list ends the call before a dialog opens.
    const QStringList roles = settings().signOffRoles;
    if (row < 0 || row >= roles.size())
        co_return;
    // Remembered so that the editor can compare it with the row once the dialog closes; the row
    // number alone could by then point at another role.
    const QString before = roles.at(row);
    TextQuestion question;
    question.title = QStringLiteral("Edit");
    question.label = QStringLiteral("Role");
    question.initialText = before;
    question.acceptText = QStringLiteral("Save");
    question.maxLength = templatelimits::maxTextLength;
    // The coroutine is suspended here while the user types. No value means the dialog was left
    // without accepting, and nothing is changed.
    const std::optional<QString> answer = co_await askText(this, question);
    // The list may have changed while the dialog was open: only the same role is replaced.
    if (answer)
        (void)m_editor->replaceSignOffRole(row, before, *answer);
}

void TemplateSettingsScreen::showSignOffRoles()
{
    // A role is named once in the list, so it tells its row apart.
    QList<ReorderEntry> rows;
    for (const QString &role : settings().signOffRoles)
        rows.append({role, role, {}, {}});
    m_signOffList->setEntries(rows);
    // Either the list or the "Nothing in this list yet." line is visible, depending on whether
    // there are roles.
    m_signOffList->setVisible(!rows.isEmpty());
    m_signOffEmpty->setVisible(rows.isEmpty());
}

// The pointer to member names the setting, so the same code reads the starting text and stores
// edits for whichever setting is passed. One line or fewer gives a QLineEdit; more gives a text
// box that grows to that many lines.
QWidget *TemplateSettingsScreen::settingField(const QString &label, QString TemplateSettings::*setting,
                                              int lines)
{
    QWidget *field = nullptr;
    const QString &text = settings().*setting;
    if (lines <= 1) {
        auto *edit = new QLineEdit(text);
        edit->setClearButtonEnabled(false);
        // Only the user's edits: the field is never set while it is shown.
        connect(edit, &QLineEdit::textEdited, this,
                [this, setting](const QString &typed) { m_editor->setSettingText(setting, typed); });
        field = edit;
    } else {
        auto *edit = new QPlainTextEdit;
        edit->setPlainText(text);
        // Tab moves on to the next field instead of putting a tab character into the text.
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // The size also changes when a new width wraps the text differently, so this covers
        // resizing as well as typing. The box is the context object, which ends the connection
        // when the box is destroyed.
        connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, edit,
                [edit, lines] { fitLines(edit, lines); });
        // The text was set before the connection above existed, so the first height has to be
        // worked out by hand.
        fitLines(edit, lines);
        // Connected after the text is in: what follows are the user's edits.
        connect(edit, &QPlainTextEdit::textChanged, this,
                [this, edit, setting] { m_editor->setSettingText(setting, edit->toPlainText()); });
        field = edit;
    }
    field->setObjectName(label);
    // A second field with the same label would replace the first one here.
    m_fields.insert(label, field);
    return new LabeledField(label, field);
}

// ---- Showing --------------------------------------------------------------------------------

void TemplateSettingsScreen::rebuild()
{
    const TemplateSettings &current = settings();
    m_jobs->setChecked(current.jobsEnabled);
    m_unanswered->setChecked(current.includeUnansweredInExport);
    m_unansweredSubtitle->setText(current.includeUnansweredInExport
                                      ? QStringLiteral("They appear with a \"Not answered\" mark.")
                                      : QStringLiteral("They are left out of the file completely."));
    // While the user holds the handle, the slider, line and bubble are left alone; otherwise an
    // unrelated change to the template would pull the handle back to the stored count.
    if (!m_slider->isSliderDown()) {
        // A stored count above the range puts the slider at its end; the line keeps the count.
        // Set quietly: a value shown is not a value chosen.
        const QSignalBlocker quiet(m_slider);
        // A stored 35 puts the slider and bubble at 20, while the line still says "35 topic(s) per
        // page."
        m_slider->setValue(std::clamp(current.topicsPerPage, 0, maxTopicsPerPage));
        // Called directly because the blocked signal cannot do it, and with the stored count
        // rather than the clamped one. It must follow setValue(), since the bubble reads the
        // slider's position.
        showPaging(current.topicsPerPage);
    }
    showLogo();
    showSignOffRoles();
}

// Brings the thumbnail in line with the template's logo. With the same photo id the existing
// thumbnail stays, so changes to other settings do not recreate it; a new id replaces it, and no
// logo removes it.
void TemplateSettingsScreen::showLogo()
{
    const std::optional<QString> &logo = m_editor->tmpl().logoPhotoId;
    const QString shown = m_logoThumb != nullptr ? m_logoThumb->photoId() : QString();
    if (!logo || *logo != shown) {
        // Deleting the widget also takes it out of the row. The pointer must then be cleared,
        // because the test below and the next call read it. With no thumbnail yet, the delete does
        // nothing.
        delete m_logoThumb;
        m_logoThumb = nullptr;
    }
    if (logo && m_logoThumb == nullptr) {
        m_logoThumb = new PhotoThumb(repository(), *logo, logoSide, PhotoThumb::Fit::cover);
        m_logoThumb->setAccessibleName(QStringLiteral("Logo"));
        // Index 0 puts the thumbnail before "Remove" and "Change". Adding it to the row also gives
        // it a parent widget, which then owns it.
        m_logoRow->insertWidget(0, m_logoThumb, 0, Qt::AlignVCenter);
    }
    m_removeLogo->setVisible(logo.has_value());
    m_pickLogo->setText(logo ? QStringLiteral("Change") : QStringLiteral("Upload logo"));
}

// During a drag both texts follow the slider: at 7 they read "7 topic(s) per page." and "7". They
// can differ when rebuild() passes a stored count beyond the slider's range.
void TemplateSettingsScreen::showPaging(int count)
{
    m_pagingLine->setText(pagingText(count));
    m_bubble->setText(bubbleText(m_slider->value()));
}

// ---- Changes --------------------------------------------------------------------------------

QFuture<void> TemplateSettingsScreen::pickLogo()
{
    // A second click while a pick is running ends here, before another guard or file choice is
    // started.
    if (isBusy())
        co_return;
    // Lives in the coroutine's frame, so it lasts through the wait below and is released on every
    // way out, including the error path.
    const BusyGuard busy(*this, m_pickLogo);
    LogoChange change = LogoChange::cancelled;
    try {
        // Both choosing and storing failures surface here as exceptions. A changed logo needs no
        // further step, as the editor's changed signal leads to showLogo().
        change = co_await m_editor->pickLogo();
    } catch (...) {
        // The user may have left the page during the wait, and a message is shown only if the page
        // is still on display.
        if (isShown())
            showSnackBar(
                QStringLiteral("Could not add the logo: %1").arg(errorText(std::current_exception())));
        co_return;
    }
    // A cancelled choice stays silent; a file that is not an image is an ordinary result here, not
    // an exception.
    if (isShown() && change == LogoChange::notAnImage)
        showSnackBar(QStringLiteral("That file is not an image."));
}
