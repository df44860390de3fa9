#include "ui/screens/admin/template_settings_screen.h"

#include "core/template.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/template_logo.h"
#include "state/template_saver.h"
#include "ui/app_bar.h"
#include "ui/controls/card.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/photo_thumb.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/step_slider.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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
    row->addLayout(texts, 1);
    toggle->setText(title);
    toggle->setAccessibleName(title);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Grows the text box with its text from one line up to the given number, then scrolls.
void fitLines(QPlainTextEdit *edit, int maxLines)
{
    const int lines = std::clamp(int(std::ceil(edit->document()->documentLayout()->documentSize().height())),
                                 1, maxLines);
    const QMargins margins = edit->contentsMargins();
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
    , m_template(std::move(tmpl))
    , m_saver(state().templateSaverFor(m_template))
{
    appBar()->setTitle(titleFor(m_template->name));

    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    layout->addWidget(buildLogoCard());
    layout->addWidget(buildJobsCard());
    layout->addWidget(buildExportCard());
    layout->addWidget(buildHeaderFooterCard());
    layout->addWidget(buildPagingCard());
    auto *list = new ScrollColumn(8, 24);
    list->setColumn(column);
    setBody(list);
}

TemplateSettingsScreen::~TemplateSettingsScreen()
{
    // Leaving writes the last typing at once; a failure is reported by the window.
    (void)m_saver->flush();
}

QString TemplateSettingsScreen::titleFor(const QString &templateName)
{
    return QStringLiteral("Settings - %1").arg(templateName);
}

QString TemplateSettingsScreen::bubbleText(int topicsPerPage)
{
    return topicsPerPage == 0 ? QStringLiteral("Whole section") : QString::number(topicsPerPage);
}

QString TemplateSettingsScreen::pagingText(int topicsPerPage)
{
    return topicsPerPage > 0 ? QStringLiteral("%1 topic(s) per page.").arg(topicsPerPage)
                             : QStringLiteral("The whole section scrolls on one page (fastest).");
}

// ---- Cards --------------------------------------------------------------------------------

QWidget *TemplateSettingsScreen::buildLogoCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("logoCard"));
    card->content()->setSpacing(8);
    card->content()->addWidget(heading(QStringLiteral("Logo")));
    card->content()->addWidget(
        greyText(QStringLiteral("Appears in the header of the exported Word and PDF.")));

    m_logoRow = new QHBoxLayout;
    m_logoRow->setContentsMargins(0, 4, 0, 0);
    m_logoRow->setSpacing(12);
    m_removeLogo = new QPushButton(QStringLiteral("Remove"));
    setRole(m_removeLogo, role::outlined);
    m_removeLogo->setCursor(Qt::PointingHandCursor);
    connect(m_removeLogo, &QPushButton::clicked, this, &TemplateSettingsScreen::removeLogo);
    m_pickLogo = new QPushButton(makeIcon(Icon::photoLibrary, Qt::white), QString());
    setRole(m_pickLogo, role::filled);
    m_pickLogo->setIconSize(QSize(20, 20));
    m_pickLogo->setCursor(Qt::PointingHandCursor);
    connect(m_pickLogo, &QPushButton::clicked, this, &TemplateSettingsScreen::pickLogo);
    m_logoRow->addWidget(m_removeLogo, 0, Qt::AlignVCenter);
    m_logoRow->addWidget(m_pickLogo, 0, Qt::AlignVCenter);
    m_logoRow->addStretch(1);
    card->content()->addLayout(m_logoRow);
    showLogo();
    return Card::inList(card);
}

QWidget *TemplateSettingsScreen::buildJobsCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("jobsCard"));
    m_jobs = new ToggleSwitch;
    m_jobs->setChecked(m_template->settings.jobsEnabled);
    connect(m_jobs, &ToggleSwitch::toggleRequested, this, &TemplateSettingsScreen::setJobsEnabled);
    card->content()->addLayout(switchRow(
        QStringLiteral("Enable Jobs"),
        greyText(QStringLiteral("Jobs are built and ready. Turn this on to show the Jobs tab and the "
                                "\"Create Job\" button. No code changes needed.")),
        m_jobs));
    return Card::inList(card);
}

QWidget *TemplateSettingsScreen::buildExportCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("exportCard"));
    m_unanswered = new ToggleSwitch;
    m_unanswered->setChecked(m_template->settings.includeUnansweredInExport);
    connect(m_unanswered, &ToggleSwitch::toggleRequested, this,
            &TemplateSettingsScreen::setIncludeUnanswered);
    m_unansweredSubtitle = greyText(QString());
    card->content()->addLayout(switchRow(QStringLiteral("Print unanswered topics in the export"),
                                         m_unansweredSubtitle, m_unanswered));
    showUnansweredSubtitle();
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

    TemplateSettings &settings = m_template->settings;
    content->addWidget(settingField(QStringLiteral("Report (17.1) - issue info"), settings.exportIssueInfo,
                                    [&settings](const QString &text) { settings.exportIssueInfo = text; }));
    content->addWidget(settingField(QStringLiteral("Report (17.1) - revision"), settings.exportRevision,
                                    [&settings](const QString &text) { settings.exportRevision = text; }));
    content->addWidget(
        settingField(QStringLiteral("Findings (17.2) - issue info"), settings.exportIssueInfoFindings,
                     [&settings](const QString &text) { settings.exportIssueInfoFindings = text; }));
    content->addWidget(
        settingField(QStringLiteral("Findings (17.2) - revision"), settings.exportRevisionFindings,
                     [&settings](const QString &text) { settings.exportRevisionFindings = text; }));
    content->addWidget(
        settingField(QStringLiteral("Header - authorized by"), settings.exportAuthorizedBy,
                     [&settings](const QString &text) { settings.exportAuthorizedBy = text; }));
    content->addWidget(settingField(
        QStringLiteral("Report (17.1) - intro text"), settings.exportIntro,
        [&settings](const QString &text) { settings.exportIntro = text; }, 6));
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
    m_slider = new StepSlider(0, maxTopicsPerPage);
    m_slider->setAccessibleName(QStringLiteral("Topics per page"));
    // A stored count above the range puts the slider at its end; the line keeps the count.
    m_slider->setValue(std::clamp(m_template->settings.topicsPerPage, 0, maxTopicsPerPage));
    m_bubble = textLabel(QString(), 13, 600, Qt::white);
    m_bubble->setObjectName(QStringLiteral("sliderBubble"));
    m_bubble->setAlignment(Qt::AlignCenter);
    m_bubble->setMinimumWidth(36);
    m_bubble->setStyleSheet(QStringLiteral("QLabel#sliderBubble { color: white; background: %1;"
                                           " border-radius: 10px; padding: 3px 10px; }")
                                .arg(palette::brandNavy.name()));
    row->addWidget(m_slider, 1);
    row->addWidget(m_bubble, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    showPaging();

    // Every position shows at once; only a settled value is stored.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_template->settings.topicsPerPage = value;
        showPaging();
    });
    connect(m_slider, &StepSlider::valueCommitted, this, &TemplateSettingsScreen::setTopicsPerPage);
    return Card::inList(card);
}

QWidget *TemplateSettingsScreen::settingField(const QString &label, const QString &text,
                                              const std::function<void(const QString &)> &write, int lines)
{
    QWidget *field = nullptr;
    if (lines <= 1) {
        auto *edit = new QLineEdit(text);
        edit->setClearButtonEnabled(false);
        // Only the user's edits: the field is never set while it is shown.
        connect(edit, &QLineEdit::textEdited, this, [this, write](const QString &typed) {
            write(typed);
            m_saver->scheduleSave();
        });
        field = edit;
    } else {
        auto *edit = new QPlainTextEdit;
        edit->setPlainText(text);
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, edit,
                [edit, lines] { fitLines(edit, lines); });
        fitLines(edit, lines);
        // Connected after the text is in: what follows are the user's edits.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, write] {
            write(edit->toPlainText());
            m_saver->scheduleSave();
        });
        field = edit;
    }
    field->setObjectName(label);
    m_fields.insert(label, field);
    return new LabeledField(label, field);
}

// ---- What follows a setting -----------------------------------------------------------------

void TemplateSettingsScreen::showLogo()
{
    const std::optional<QString> &logo = m_template->logoPhotoId;
    const QString shown = m_logoThumb != nullptr ? m_logoThumb->photoId() : QString();
    if (!logo || *logo != shown) {
        delete m_logoThumb;
        m_logoThumb = nullptr;
    }
    if (logo && m_logoThumb == nullptr) {
        m_logoThumb = new PhotoThumb(repository(), *logo, logoSide, PhotoThumb::Fit::cover);
        m_logoThumb->setAccessibleName(QStringLiteral("Logo"));
        m_logoRow->insertWidget(0, m_logoThumb, 0, Qt::AlignVCenter);
    }
    m_removeLogo->setVisible(logo.has_value());
    m_pickLogo->setText(logo ? QStringLiteral("Change") : QStringLiteral("Upload logo"));
}

void TemplateSettingsScreen::showUnansweredSubtitle()
{
    m_unansweredSubtitle->setText(m_template->settings.includeUnansweredInExport
                                      ? QStringLiteral("They appear with a \"Not answered\" mark.")
                                      : QStringLiteral("They are left out of the file completely."));
}

void TemplateSettingsScreen::showPaging()
{
    m_pagingLine->setText(pagingText(m_template->settings.topicsPerPage));
    m_bubble->setText(bubbleText(m_slider->value()));
}

// ---- Changes --------------------------------------------------------------------------------

void TemplateSettingsScreen::setJobsEnabled(bool on)
{
    m_template->settings.jobsEnabled = on;
    m_jobs->setChecked(on);
    m_saver->saveNow();
}

void TemplateSettingsScreen::setIncludeUnanswered(bool on)
{
    m_template->settings.includeUnansweredInExport = on;
    m_unanswered->setChecked(on);
    showUnansweredSubtitle();
    m_saver->saveNow();
}

void TemplateSettingsScreen::setTopicsPerPage(int count)
{
    m_template->settings.topicsPerPage = count;
    showPaging();
    m_saver->saveNow();
}

QFuture<void> TemplateSettingsScreen::pickLogo()
{
    if (isBusy())
        co_return;
    const BusyGuard busy(*this, m_pickLogo);
    LogoChange change = LogoChange::cancelled;
    try {
        change = co_await pickTemplateLogo(state(), m_template);
    } catch (...) {
        if (isShown())
            showSnackBar(
                QStringLiteral("Could not add the logo: %1").arg(errorText(std::current_exception())));
        co_return;
    }
    if (!isShown())
        co_return;
    if (change == LogoChange::notAnImage)
        showSnackBar(QStringLiteral("That file is not an image."));
    else if (change == LogoChange::changed)
        showLogo();
}

void TemplateSettingsScreen::removeLogo()
{
    if (isBusy())
        return;
    removeTemplateLogo(state(), m_template);
    showLogo();
}
