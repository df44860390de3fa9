/*
 * Shows one topic of an open inspection: its title and status, answer, remarks, messages, photos,
 * and rows for its findings and jobs. Input goes out through the controller, and the widgets
 * follow the data through refresh(). That takes a snapshot with read(), compares it with m_shown,
 * the one before, and updates the parts that differ. Opening a finding, a job or the topic's own
 * page is left to the receivers of the card's signals. The constructor builds the widgets without
 * data and ends with the first refresh().
 */
#include "ui/screens/inspection/topic_card.h"

#include "core/inspection.h"
#include "state/answer_validation.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/inspection_controller.h"
#include "ui/controls/answer_control.h"
#include "ui/controls/choice_buttons.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/item_tile.h"
#include "ui/controls/multi_line_field.h"
#include "ui/controls/photo_strip.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/text_label.h"
#include "ui/controls/text_runs.h"
#include "ui/controls/validation_notice.h"
#include "ui/kit/focus_order.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/screens/photos/photo_markup_dialog.h"
#include "ui/screens/records/record_text.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor titleColour {0x16, 0x21, 0x3A};
const QColor optionalRemarksColour {0x5A, 0x66, 0x75};

QPushButton *actionButton(Icon icon, const QColor &colour, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(makeIcon(icon, colour), text, parent);
    setRole(button, role::text);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    // Keeps Enter pressed elsewhere in a dialog from triggering one of these buttons.
    button->setAutoDefault(false);
    return button;
}

// The clipboard holds a picture and no text (a text is pasted as text).
bool clipboardHasImageOnly()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // Some programs offer copied content, such as table cells, both as text and as a picture; that
    // counts as text here.
    return mime != nullptr && mime->hasImage() && !mime->hasText();
}

} // namespace

// The controller must exist here, since the photo strip and the job button ask it directly. The
// later entry points test m_controller first, as it may be gone by then.
TopicCard::TopicCard(InspectionController *controller, const TopicDef &topic, Title title, QWidget *parent)
    : Card(parent)
    , m_controller(controller)
    , m_topic(topic)
    , m_titleKind(title)
{
    setObjectName(QStringLiteral("topicCard"));
    m_column = content();
    m_column->setContentsMargins(14, 12, 14, 14);
    // The gaps are added one by one with addSpacing(), so a part that is hidden or empty leaves no
    // extra layout spacing behind.
    m_column->setSpacing(0);
    // With code "3.2" and label "Hull" the name is "3.2 Hull"; without a code it is the label
    // alone, with no leading space.
    setAccessibleName(m_topic.code.isEmpty() ? m_topic.label
                                             : m_topic.code + QStringLiteral(" ") + m_topic.label);
    // A Tab stop of its own, read as its title, status and answer; Page Down lands here.
    setFocusPolicy(Qt::TabFocus);

    buildTitle(m_column);
    m_column->addSpacing(12);
    // Shown by refresh(). Typed text is written after a pause, a pick at once.
    m_answerControl = answercontrol::make(
        m_topic, QString(), answercontrol::Place::topicCard,
        [this](const QString &value, bool typed) {
            // The flag is turned round on the way: a pick comes with typed false and passes true,
            // typed text passes false.
            if (m_controller)
                m_controller->setValue(m_topic, value, !typed);
        },
        this);
    // Ctrl+V of a picture in a text field adds it as a photo.
    if (qobject_cast<QLineEdit *>(m_answerControl) || qobject_cast<QPlainTextEdit *>(m_answerControl))
        m_answerControl->installEventFilter(this);
    m_answerControl->setAccessibleName(m_topic.label); // the answer is read by its question
    m_column->addWidget(m_answerControl);

    // Without remarks both m_remarks and m_remarksLabel stay null, which is why refresh() and
    // setReadOnly() test them.
    if (m_topic.allowRemarks) {
        m_column->addSpacing(12);
        // The wording is only a start: refresh() changes it to "required", in orange, when the
        // current answer calls for remarks.
        m_remarksLabel
            = plainLabel(QStringLiteral("Remarks (optional)"), 12.5, 600, optionalRemarksColour, this);
        m_column->addWidget(m_remarksLabel);
        m_column->addSpacing(5);
        m_remarks = new MultiLineField(QString(), 2, 5, this);
        m_remarks->setFont(appFont(15));
        m_remarks->setPlaceholderText(QStringLiteral("Enter remarks..."));
        m_remarks->setAccessibleName(QStringLiteral("Remarks"));
        m_remarks->installEventFilter(this);
        connect(m_remarks, &MultiLineField::edited, this, [this](const QString &text) {
            if (m_controller)
                m_controller->setRemarks(m_topic, text);
        });
        m_column->addWidget(m_remarks);
    }

    m_notice = new ValidationNotice({}, this);
    m_column->addWidget(m_notice);
    m_column->addSpacing(14);

    m_photos = new PhotoStrip(
        m_controller->repository(), {}, [this] { return addPhotos(); },
        [this](const QString &id) { return removePhoto(id); }, QStringLiteral("Photos"), this);
    m_photos->setOnDropFiles([this](const QStringList &paths) { return addFiles(paths); });
    m_photos->setOnMarkUp([this](const QString &id) { return markUpPhoto(id); });
    m_photos->setOnCaptionChanged([this](const QString &photoId, const QString &caption) {
        if (m_controller)
            m_controller->setPhotoCaption(photoId, caption);
    });
    m_column->addWidget(m_photos);

    m_column->addSpacing(8);
    m_column->addWidget(divider());
    m_column->addSpacing(4);
    // On a narrow card the actions wrap rather than squeeze their texts.
    auto *actionRow = new QWidget(this);
    auto *actions = new FlowLayout(actionRow, 4, 0);
    actions->setContentsMargins(0, 0, 0, 0);
    m_addFinding
        = actionButton(Icon::warning, palette::issueOrange, QStringLiteral("Add Finding"), actionRow);
    connect(m_addFinding, &QPushButton::clicked, this, &TopicCard::addFinding);
    actions->addWidget(m_addFinding);
    // Asked once for the button: without jobs m_createJob stays null, and a later change of the
    // setting neither adds nor removes it on this card.
    if (m_controller->jobsEnabled()) {
        m_createJob = actionButton(Icon::build, palette::accentBlue, QStringLiteral("Create Job"), actionRow);
        connect(m_createJob, &QPushButton::clicked, this, &TopicCard::addJob);
        actions->addWidget(m_createJob);
    }
    m_skipToggle = actionButton(Icon::skip, palette::brandNavy, QStringLiteral("Skip for now"), actionRow);
    m_skipToggle->setToolTip(QStringLiteral("Leave this topic for later - it stays in the unanswered list"));
    connect(m_skipToggle, &QPushButton::clicked, this, &TopicCard::toggleSkip);
    actions->addWidget(m_skipToggle);
    m_column->addWidget(actionRow);

    // m_shown is still empty, so this first run sets each part whatever its value.
    refresh();
}

void TopicCard::buildTitle(QVBoxLayout *column)
{
    // The whole row, text and mark and the space between, is what a tap opens.
    m_titleRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_title = new TextRuns(appFont(15, 600), 1.35, m_titleRow);
    // Up to three coloured runs in one text: a required topic with code "2.1" and label "Anchor"
    // reads "2.1  Anchor *".
    QList<TextRuns::Run> runs;
    if (!m_topic.code.isEmpty())
        runs.append({m_topic.code + QStringLiteral("  "), palette::accentBlue});
    runs.append({m_topic.label, titleColour});
    if (m_topic.required)
        runs.append({QStringLiteral(" *"), palette::requiredRed});
    m_title->setRuns(runs);
    row->addWidget(m_title, 1);
    m_mark = new StatusDot(TopicStatus::notAnswered, 20, m_titleRow);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    // Only this kind of title gets the event filter, so on other cards a click on the row does not
    // reach eventFilter().
    if (m_titleKind == Title::opensTopic) {
        m_titleRow->setCursor(Qt::PointingHandCursor);
        m_titleRow->setToolTip(QStringLiteral("Open this topic on its own page"));
        m_titleRow->installEventFilter(this);
    }
    column->addWidget(m_titleRow);
}

QWidget *TopicCard::buildSkippedBanner()
{
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("skippedBanner")); // the theme's look
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(iconLabel(Icon::skip, 18, palette::mutedGrey, banner), 0, Qt::AlignTop);
    auto *text
        = new QLabel(QStringLiteral("Skipped for now. It stays in the \"unanswered topics\" list so you can "
                                    "come back to it."),
                     banner);
    text->setFont(appFont(12.5));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    QPushButton *answerNow
        = actionButton(Icon::undo, palette::brandNavy, QStringLiteral("Answer now"), banner);
    // actionButton() sets an icon in any case; this button shows its text only.
    answerNow->setIcon(QIcon());
    connect(answerNow, &QPushButton::clicked, this, &TopicCard::unskip);
    row->addWidget(answerNow, 0, Qt::AlignVCenter);
    return banner;
}

// Copies all that the card displays into one comparable value. It uses m_controller unchecked, so
// the caller tests it first, as refresh() does.
TopicCard::Shown TopicCard::read() const
{
    Shown shown;
    const Inspection &inspection = m_controller->inspection();
    shown.status = inspection.statusOf(m_topic.id);
    // A topic without an answer record leaves value, remarks and photo ids empty, which the rules
    // below then judge as a blank answer.
    if (const Answer *answer = inspection.existingAnswer(m_topic.id)) {
        shown.value = answer->value;
        shown.remarks = answer->remarks;
        shown.photoIds = answer->photoIds;
    }
    shown.remarksRequired = answervalidation::remarksRequired(m_topic, shown.value);
    shown.notices = answervalidation::validationErrors(inspection, m_topic);
    for (const Finding &finding : inspection.findings) {
        if (finding.topicId != m_topic.id)
            continue;
        const RecordText text = RecordText::of(finding);
        // Only the id and the two texts are kept, so a change to a finding that alters neither
        // text is no change for the card.
        shown.findings.append({finding.id, text.title, text.summary});
    }
    // With jobs off the list stays empty, so existing jobs of the topic get no rows.
    if (!m_controller->jobsEnabled())
        return shown;
    for (const Job &job : inspection.jobs) {
        if (job.topicId != m_topic.id)
            continue;
        const RecordText text = RecordText::of(job);
        shown.jobs.append({job.id, text.title, text.summary});
    }
    return shown;
}

void TopicCard::refresh()
{
    if (!m_controller)
        return;
    const Shown now = read();
    const bool first = !m_shown;
    // The default value is never really compared: when first is true, each test below is decided
    // before it looks at before.
    const Shown before = m_shown.value_or(Shown());
    if (first || now.status != before.status) {
        m_mark->setStatus(now.status);
        showSkipped(now.status == TopicStatus::skipped);
    }
    // Compared with the last snapshot, not with the control's text. Say the user has typed "abc"
    // and it is not stored yet when a new photo causes a refresh: the stored value is the same in
    // both snapshots, so the control is left alone and "abc" stays.
    if (first || now.value != before.value)
        answercontrol::show(m_answerControl, now.value);
    if (m_remarks != nullptr && (first || now.remarks != before.remarks))
        m_remarks->setModelText(now.remarks);
    if (m_remarksLabel != nullptr && (first || now.remarksRequired != before.remarksRequired)) {
        m_remarksLabel->setText(now.remarksRequired ? QStringLiteral("Remarks (required)")
                                                    : QStringLiteral("Remarks (optional)"));
        setLabelColour(m_remarksLabel, now.remarksRequired ? palette::issueOrange : optionalRemarksColour);
    }
    if (first || now.notices != before.notices)
        m_notice->setMessages(now.notices);
    if (first || now.photoIds != before.photoIds)
        m_photos->setPhotoIds(now.photoIds);
    // Captions are not part of the snapshot, so they are passed on at each refresh, after the ids
    // they belong to.
    if (m_controller)
        m_photos->setCaptions(m_controller->photoCaptions(now.photoIds));
    // Goes before the jobs, whose rows are placed below the findings box when there is one.
    if (first || now.findings != before.findings)
        showItems(m_findingRows, now.findings, Icon::warning, palette::issueOrange, 12, m_photos,
                  &TopicCard::editFinding);
    // If the jobs box came first, directly under the photos, a findings box made later is inserted
    // right after the photos and so pushes the jobs down. Findings stand above jobs either way.
    if (first || now.jobs != before.jobs)
        showItems(m_jobRows, now.jobs, Icon::build, palette::accentBlue, 8,
                  m_findingRows.box != nullptr ? m_findingRows.box : m_photos, &TopicCard::editJob);
    // For the keyboard and screen readers: the card reads "Answered, No", and widgets made
    // since (a photo, a finding row, the skipped banner) take their places in the Tab chain.
    if (first || now.status != before.status || now.value != before.value)
        setAccessibleDescription(now.value.isEmpty()
                                     ? StatusDot::statusName(now.status)
                                     : StatusDot::statusName(now.status) + QStringLiteral(", ") + now.value);
    // A changed value is not in this test, since it adds no widget, so an answer being typed does
    // not reorder the Tab chain.
    if (!first
        && (now.status != before.status || now.photoIds != before.photoIds || now.findings != before.findings
            || now.jobs != before.jobs))
        orderFocusByLayout(this);
    m_shown = now;
    // Comes last so that, on the first refresh of a locked and skipped topic, the banner already
    // exists and its button is hidden with the others.
    setReadOnly(m_controller->locked());
}

// Locks the inputs and hides the buttons that change something. The rows of findings and jobs are
// left as they are and can still be clicked.
void TopicCard::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    answercontrol::setReadOnly(m_answerControl, readOnly);
    if (m_remarks != nullptr)
        m_remarks->setReadOnly(readOnly);
    m_photos->setReadOnly(readOnly);
    // m_createJob is null when jobs are off, so the loop below tests each entry.
    QList<QPushButton *> actions {m_addFinding, m_createJob, m_skipToggle};
    if (m_skippedBanner != nullptr)
        actions.append(m_skippedBanner->findChildren<QPushButton *>());
    for (QPushButton *action : actions) {
        if (action != nullptr)
            action->setVisible(!readOnly);
    }
}

// Swaps the answer control for the banner and back. Both stay in the column and only their
// visibility changes; the banner is built the first time the topic is skipped.
void TopicCard::showSkipped(bool skipped)
{
    // Built showing the answer control and "Skip for now".
    if (skipped == m_showsSkipped)
        return;
    m_showsSkipped = skipped;
    if (skipped && m_skippedBanner == nullptr) {
        m_skippedBanner = buildSkippedBanner();
        // Inserting at the answer control's own index puts the banner directly above it, so it
        // appears in the same place when the control hides.
        m_column->insertWidget(m_column->indexOf(m_answerControl), m_skippedBanner);
    }
    if (m_skippedBanner != nullptr)
        m_skippedBanner->setVisible(skipped);
    // The focus leaves a control before it hides, to the card.
    QWidget *focus = QApplication::focusWidget();
    // Left to itself, Qt would hand the focus of a hidden widget on to another one in the Tab
    // chain, and the keyboard user would lose the card.
    if (skipped && focus != nullptr && (focus == m_answerControl || m_answerControl->isAncestorOf(focus)))
        setFocus();
    m_answerControl->setVisible(!skipped);
    m_skipToggle->setText(skipped ? QStringLiteral("Un-skip") : QStringLiteral("Skip for now"));
    m_skipToggle->setIcon(makeIcon(skipped ? Icon::undo : Icon::skip, palette::brandNavy));
    m_skipToggle->setToolTip(
        skipped ? QStringLiteral("Bring this topic back to answer it")
                : QStringLiteral("Leave this topic for later - it stays in the unanswered list"));
}

void TopicCard::toggleSkip()
{
    if (!m_controller)
        return;
    // Goes by the status last shown, the one the button's text was set from, so a press does what
    // the button says.
    if (m_shown && m_shown->status == TopicStatus::skipped)
        unskip();
    else
        m_controller->skipTopic(m_topic);
}

void TopicCard::unskip()
{
    if (m_controller)
        m_controller->unskipTopic(m_topic);
}

// Photos are added and removed in the controller's context: closing the page does not cut
// them half way. The card only reports the failure while it exists.
QFuture<void> TopicCard::addPhotos()
{
    // A finished future instead of a default one, so whoever waits for it is not left with a
    // future that holds no result.
    if (!m_controller)
        return QtFuture::makeReadyFuture();
    return m_controller->addPhotosToTopic(m_topic);
}

QFuture<void> TopicCard::removePhoto(QString photoId)
{
    if (!m_controller)
        return QtFuture::makeReadyFuture();
    return m_controller->removePhotoFromTopic(m_topic, photoId);
}

QFuture<void> TopicCard::markUpPhoto(QString photoId)
{
    if (!m_controller)
        return QtFuture::makeReadyFuture();
    // Held weakly because the controller calls the editor in its own time, when the window may be
    // closed; the dialog then gets a null parent.
    const QPointer<QWidget> window = this->window();
    const InspectionController::MarkUp editor
        = [window](const QImage &photo) { return PhotoMarkupDialog::edit(window, photo); };
    // Tells the controller which record holds the photo: the answer of this topic, found by the
    // topic's id.
    const InspectionController::PhotoPlace place {InspectionController::PhotoPlace::Record::answer,
                                                  m_topic.id};
    // The continuation only drops the text result to fit QFuture<void>. If marking up fails, it is
    // skipped and the exception travels on in the returned future.
    return m_controller->markUpPhoto(place, photoId, editor).then([](const QString &) {});
}

QFuture<void> TopicCard::addFiles(QStringList paths)
{
    if (!m_controller)
        return QtFuture::makeReadyFuture();
    return m_controller->addPhotoFilesToTopic(m_topic, paths);
}

// Reports its own failure, unlike the other photo methods, because the key handlers that start it
// drop the returned future.
QFuture<void> TopicCard::pasteImage()
{
    if (!m_controller)
        co_return;
    // Taken before the wait, so a later change of the clipboard does not change which picture is
    // added.
    const QImage image = QGuiApplication::clipboard()->image();
    try {
        co_await m_controller->addImageToTopic(m_topic, image);
    } catch (...) {
        if (HullmarkApp *app = HullmarkApp::of(this))
            app->showSnackBar(
                QStringLiteral("Could not add the photo: %1").arg(errorText(std::current_exception())));
    }
}

bool TopicCard::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release and only inside the row, so pressing the title and dragging off it
    // cancels the click.
    if (watched == m_titleRow && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_titleRow->rect().contains(mouse->position().toPoint())
            && requestTopic())
            return true;
    }
    // A text field takes Ctrl+V as a paste of text; a picture alone on the clipboard is a photo.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)
        && clipboardHasImageOnly()) {
        pasteImage();
        // Returning true stops the event here; the text field would otherwise handle the paste as
        // well.
        return true;
    }
    return Card::eventFilter(watched, event);
}

// The result tells the event handlers whether the click or key was used. When it is false they let
// the event go on its normal way.
bool TopicCard::requestTopic()
{
    if (m_titleKind != Title::opensTopic)
        return false;
    Q_EMIT topicRequested(m_topic.id);
    return true;
}

// Keys that a child ignores also arrive here, hence the hasFocus() tests: Enter opens the topic
// only when the card itself has the focus. The keypad modifier is masked out so that the keypad's
// Enter counts like Return, while Ctrl+Enter or Shift+Enter does not.
void TopicCard::keyPressEvent(QKeyEvent *event)
{
    // Enter on the card itself opens it as the title does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && hasFocus() && requestTopic()) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste) && clipboardHasImageOnly()) {
        event->accept();
        pasteImage();
        return;
    }
    // Page Down leaves the focus on the card: its keys answer through the choice row.
    if (auto *choices = qobject_cast<ChoiceButtons *>(m_answerControl);
        choices != nullptr && hasFocus() && choices->isVisible() && choices->takeKey(event)) {
        // Reached only while the choice row is visible, so on a skipped topic, where the banner
        // stands in its place, a key press does not pick an answer.
        event->accept();
        return;
    }
    Card::keyPressEvent(event);
}

// Rows are kept by record id: a changed record changes its texts, and only a record added,
// removed or moved remakes the rows.
void TopicCard::showItems(ItemRows &rows, const QList<ItemShown> &items, Icon icon, const QColor &colour,
                          int spacing, QWidget *after, void (TopicCard::*open)(const QString &))
{
    QStringList ids;
    for (const ItemShown &item : items)
        ids.append(item.id);
    // The ids come from the "recordId" property that each tile is given below, so the tiles
    // themselves are the record of what is on screen.
    QStringList shownIds;
    for (const ItemTile *tile : std::as_const(rows.tiles))
        shownIds.append(tile->property("recordId").toString());
    if (ids != shownIds) {
        // Made for the first record only: with nothing to show and nothing shown before, both id
        // lists are empty and this block is not entered.
        if (rows.box == nullptr) {
            rows.box = new QWidget(this);
            auto *box = new QVBoxLayout(rows.box);
            box->setContentsMargins(0, spacing, 0, 0);
            box->setSpacing(0);
            m_column->insertWidget(m_column->indexOf(after) + 1, rows.box);
        }
        for (ItemTile *tile : std::as_const(rows.tiles)) {
            // The focus moves to the card before its tile goes, so the keyboard stays on this
            // topic.
            if (tile->hasFocus())
                setFocus();
            tile->hide();
            // Deleted later, not at once, since the change may have been set off by this tile's
            // own click, whose signal is then still running.
            tile->deleteLater();
        }
        rows.tiles.clear();
        for (const ItemShown &item : items) {
            auto *tile = new ItemTile(icon, colour, item.title, item.subtitle, rows.box);
            tile->setProperty("recordId", item.id);
            // The lambda outlives the list, so it keeps a copy of the id alone. The record is
            // looked up when the row is clicked, which gives its current content.
            const QString id = item.id;
            connect(tile, &ItemTile::clicked, this, [this, open, id] { (this->*open)(id); });
            rows.box->layout()->addWidget(tile);
            rows.tiles.append(tile);
        }
    }
    // By now there is one tile per item in the same order, whether the rows were kept or remade,
    // so the index fits both.
    for (qsizetype i = 0; i < items.size(); ++i)
        rows.tiles.at(i)->setTexts(items.at(i).title, items.at(i).subtitle);
    // An emptied box is hidden, not deleted: its top margin disappears with it, and it still marks
    // the place below which the job rows go.
    if (rows.box != nullptr)
        rows.box->setVisible(!items.isEmpty());
}

void TopicCard::addFinding()
{
    // The second argument tells the receiver a new record (true) from an existing one (false, as
    // in editFinding()).
    if (m_controller)
        Q_EMIT findingRequested(m_controller->newFindingFor(m_topic), true);
}

void TopicCard::editFinding(const QString &findingId)
{
    if (!m_controller)
        return;
    // Searched afresh, as the row knows only the id. If the finding has been removed in the
    // meantime, nothing is emitted.
    for (const Finding &finding : m_controller->inspection().findings) {
        if (finding.id == findingId) {
            Q_EMIT findingRequested(finding, false);
            return;
        }
    }
}

// Reached through the "Create Job" button, which exists only when jobs were enabled as the card
// was built.
void TopicCard::addJob()
{
    if (m_controller)
        Q_EMIT jobRequested(m_controller->newJobFor(m_topic), true);
}

void TopicCard::editJob(const QString &jobId)
{
    if (!m_controller)
        return;
    // Works like editFinding(): the job goes out as the inspection holds it now, and an id no
    // longer found does nothing.
    for (const Job &job : m_controller->inspection().jobs) {
        if (job.id == jobId) {
            Q_EMIT jobRequested(job, false);
            return;
        }
    }
}
