/*
 * Shows a template's sections and the topics of the chosen one, and lets both be added, deleted
 * and reordered. The choice is kept as a section id in m_chosen, and chosenIndex() turns it into a
 * position when one is needed, so it survives moves. Changes go to the TemplateEditor, whose
 * changed signal leads to rebuild(), which fills both lists from the template again. Methods that
 * ask a question or open a page are coroutines: they hold on to ids across the wait, because
 * positions and references may no longer fit when they go on.
 */
#include "ui/screens/admin/structure_editor_screen.h"

#include "core/template.h"
#include "core/template_limits.h"
#include "core/template_rules.h"
#include "state/future_coroutine.h"
#include "state/template_editor.h"
#include "ui/controls/card.h"
#include "ui/controls/group_label.h"
#include "ui/controls/reorder_list.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/admin/topic_editor_screen.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The number under which the topic list reports its one row button; it must match the order of the
// addRowButton() calls.
enum { deleteTopicButton = 0 };

QString sectionText(const SectionDef &section)
{
    // Section 3 with the title Deck reads "3. Deck". The title is put in last, so a percent sign
    // followed by a digit inside it is not taken for a placeholder.
    return QStringLiteral("%1. %2").arg(section.number).arg(section.title);
}

QLabel *greyLine(const QString &text)
{
    QLabel *label = textLabel(text, 12.5, 400, palette::secondaryText);
    label->setWordWrap(true);
    return label;
}

} // namespace

StructureEditorScreen::StructureEditorScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl,
                                             QWidget *parent)
    : Page(app, parent)
    , m_editor(new TemplateEditor(state(), std::move(tmpl), this))
{
    appBar()->setTitle(titleFor(m_editor->tmpl().name));

    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);

    // Side by side on a wide window (the chosen section's topics stay at the top), one above
    // the other on a narrow one.
    m_split = new QBoxLayout(QBoxLayout::TopToBottom);
    m_split->setContentsMargins(0, 0, 0, 0);
    m_split->setSpacing(0);
    auto *sectionsColumn = new QVBoxLayout;
    sectionsColumn->setContentsMargins(0, 0, 0, 0);
    sectionsColumn->setSpacing(0);
    auto *detailColumn = new QVBoxLayout;
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    // The stretch factors share out the width when the columns stand side by side: of 1000 pixels
    // the sections get about 400 and the topics about 600, as far as their minimum sizes allow.
    m_split->addLayout(sectionsColumn, 2);
    m_split->addLayout(detailColumn, 3);
    layout->addLayout(m_split);
    layout->addStretch(1);

    sectionsColumn->addWidget(new GroupLabel(QStringLiteral("Sections")));
    auto *sectionsCard = new Card;
    sectionsCard->setObjectName(QStringLiteral("sectionsCard"));
    sectionsCard->content()->setContentsMargins(0, 6, 0, 6);
    sectionsCard->content()->setSpacing(0);
    m_sections = new ReorderList;
    m_sections->setObjectName(QStringLiteral("sections"));
    m_sections->setAccessibleName(QStringLiteral("Sections"));
    sectionsCard->content()->addWidget(m_sections);
    m_sectionsEmpty = greyLine(QStringLiteral("No section yet. Add one with \"Add section\"."));
    m_sectionsEmpty->setContentsMargins(16, 8, 16, 8);
    sectionsCard->content()->addWidget(m_sectionsEmpty);
    sectionsColumn->addWidget(Card::inList(sectionsCard));
    m_addSectionBelow
        = new QPushButton(makeIcon(Icon::add, palette::accentBlue), QStringLiteral("Add section"));
    setRole(m_addSectionBelow, role::text);
    m_addSectionBelow->setCursor(Qt::PointingHandCursor);
    // Hidden until resizeEvent() finds too little room beside the column for the floating button.
    m_addSectionBelow->hide();
    auto *below = new QHBoxLayout;
    below->setContentsMargins(12, 0, 12, 4);
    below->addWidget(m_addSectionBelow);
    below->addStretch(1);
    sectionsColumn->addLayout(below);
    sectionsColumn->addStretch(1);

    m_chooseHint = greyLine(QStringLiteral("Choose a section to see its topics."));
    m_chooseHint->setContentsMargins(16, 8, 16, 0);
    m_topicsLabel = new GroupLabel(QStringLiteral("Topics"));
    detailColumn->addWidget(m_topicsLabel);
    detailColumn->addWidget(m_chooseHint);

    // The chosen section: its topics and its bar.
    auto *detailCard = new Card;
    detailCard->setObjectName(QStringLiteral("sectionCard"));
    detailCard->content()->setSpacing(6);
    m_detailTitle = textLabel(QString(), 15, 600, palette::bodyText);
    m_detailTitle->setWordWrap(true);
    m_detailSubtitle = textLabel(QString(), 12.5, 400, palette::secondaryText);
    detailCard->content()->addWidget(m_detailTitle);
    detailCard->content()->addWidget(m_detailSubtitle);
    m_topics = new ReorderList;
    m_topics->setObjectName(QStringLiteral("topics"));
    m_topics->setAccessibleName(QStringLiteral("Topics"));
    m_topics->setLeadColumn(true);
    m_topics->setOpenable(true);
    m_topics->addRowButton(Icon::deleteBin, QStringLiteral("Delete topic"), palette::requiredRed);
    detailCard->content()->addWidget(m_topics);
    m_noTopics = greyLine(QStringLiteral("No topic yet."));
    detailCard->content()->addWidget(m_noTopics);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 4, 0, 0);
    m_addTopic = new QPushButton(makeIcon(Icon::add, palette::accentBlue), QStringLiteral("Add topic"));
    setRole(m_addTopic, role::text);
    m_deleteSection
        = new QPushButton(makeIcon(Icon::deleteBin, palette::requiredRed), QStringLiteral("Delete section"));
    setRole(m_deleteSection, role::danger);
    for (QPushButton *button : {m_addTopic, m_deleteSection})
        button->setCursor(Qt::PointingHandCursor);
    bar->addWidget(m_addTopic);
    bar->addStretch(1);
    bar->addWidget(m_deleteSection);
    detailCard->content()->addLayout(bar);
    m_detail = Card::inList(detailCard);
    detailColumn->addWidget(m_detail);
    detailColumn->addStretch(1);

    m_scroll = new ScrollColumn(8, 88); // room for the floating button
    m_scroll->setColumn(column);
    setBody(m_scroll);

    auto *add = new QPushButton(makeIcon(Icon::add, Qt::white), QStringLiteral("Add section"));
    setRole(add, role::fab);
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &StructureEditorScreen::addSection);
    // Both buttons start the same method; resizeEvent() shows one of them at a time.
    connect(m_addSectionBelow, &QPushButton::clicked, this, &StructureEditorScreen::addSection);
    setFloatingButton(add);

    // A section move goes straight to the editor, as two positions are all it needs. A topic move
    // passes through moveTopic(), which adds the chosen section.
    connect(m_sections->rows(), &ReorderListModel::moved, m_editor, &TemplateEditor::moveSection);
    // The current row decides the choice, whether it was reached by mouse or by keys. An invalid
    // index, as when the list loses its current row, leaves the choice alone; rebuild() drops it
    // if the section is gone.
    connect(m_sections->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    chooseSection(current.data(ReorderListModel::IdRole).toString());
            });
    // A section clicked, or Enter on it, shows its topics; moving through the sections by the
    // keys leaves the list in view.
    connect(m_sections, &QAbstractItemView::clicked, this, &StructureEditorScreen::showChosenTopics);
    connect(m_sections, &QAbstractItemView::activated, this, &StructureEditorScreen::showChosenTopics);
    connect(m_topics->rows(), &ReorderListModel::moved, this, &StructureEditorScreen::moveTopic);
    connect(m_topics, &ReorderList::opened, this, &StructureEditorScreen::openTopic);
    connect(m_topics, &ReorderList::buttonClicked, this, [this](int row, int button) {
        if (button == deleteTopicButton)
            deleteTopic(row);
    });
    connect(m_addTopic, &QPushButton::clicked, this, &StructureEditorScreen::addTopic);
    connect(m_deleteSection, &QPushButton::clicked, this, &StructureEditorScreen::deleteSection);
    // The first filling, done once all the widgets it shows, hides and fills exist.
    rebuild();
    rebuildOn(m_editor, &TemplateEditor::changed);
}

void StructureEditorScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    const QBoxLayout::Direction direction
        = isWideScreen(this) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_split->direction() != direction)
        m_split->setDirection(direction);
    // The floating button stays in the free space beside the column; where there is none it
    // would cover the rows' buttons, and "Add section" sits below the sections instead.
    QPushButton *floating = floatingButton();
    // The room on one side is half of what the column leaves free, and the button needs its own
    // width plus 16 on either side. With a window of 1200, a column of 800 and a button of 140,
    // 200 is at least 172 and the button floats; in a window of 1100 only 150 is left and the
    // lower button is shown. A window narrower than the column gives a negative number, so nothing
    // floats.
    const bool floats = (width() - maxContentWidth) / 2 >= floating->sizeHint().width() + 2 * 16;
    floating->setVisible(floats);
    m_addSectionBelow->setVisible(!floats);
}

void StructureEditorScreen::showChosenTopics()
{
    // One above the other, the chosen section's topics come after all the sections: they are
    // brought to the top of the view, laid out as they are now (the choice has just changed
    // them).
    if (m_split->direction() != QBoxLayout::TopToBottom || m_detail->isHidden())
        return;
    // A layout change normally reaches the scroll area later, through a posted event. Activating
    // the layout and sending the request directly makes the scroll range fit the new content now;
    // otherwise the value set below could be cut off at the old maximum.
    QWidget *content = m_scroll->widget();
    content->layout()->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
    // The label's distance from the top of the content is the scroll value that brings it to the
    // top of the view. If too little content follows it, the scroll bar stops at its maximum and
    // the label stays lower.
    m_scroll->verticalScrollBar()->setValue(m_topicsLabel->mapTo(content, QPoint()).y());
}

QString StructureEditorScreen::titleFor(const QString &templateName)
{
    return QStringLiteral("Structure - %1").arg(templateName);
}

QString StructureEditorScreen::topicSubtitle(const TopicDef &topic)
{
    // A topic whose type is labelled Text shows "Text", or "Text  -  has rules" when
    // hasDemandingRule() holds for it.
    return fieldTypeLabel(topic.type)
        + (hasDemandingRule(topic) ? QStringLiteral("  -  has rules") : QString());
}

// ---- Showing --------------------------------------------------------------------------------

int StructureEditorScreen::chosenIndex() const
{
    // Searched anew on each call, because adding, moving and deleting sections shifts the
    // positions. The result is -1 when no section has the chosen id, and callers must check for
    // that before using it as an index.
    const QList<SectionDef> &sections = m_editor->tmpl().sections;
    for (qsizetype i = 0; i < sections.size(); ++i)
        if (sections[i].id == m_chosen)
            return int(i);
    return -1;
}

void StructureEditorScreen::chooseSection(const QString &sectionId)
{
    // Ends the round trip between the two methods: rebuild() sets the current row, its
    // currentChanged signal comes back here with the id already chosen, and without this check it
    // would rebuild again.
    if (m_chosen == sectionId)
        return;
    m_chosen = sectionId;
    rebuild();
}

void StructureEditorScreen::rebuild()
{
    QList<ReorderEntry> sections;
    for (const SectionDef &section : m_editor->tmpl().sections)
        sections.append({section.id,
                         sectionText(section),
                         countText(section.topics.size(), QStringLiteral("topic")),
                         {}});
    m_sections->setEntries(sections);
    m_sections->setVisible(!sections.isEmpty());
    m_sectionsEmpty->setVisible(sections.isEmpty());

    // Looked up after the sections were read, so a choice whose section was deleted is noticed
    // here and forgotten. The topics card is then hidden, and the hint appears if other sections
    // remain.
    const int chosen = chosenIndex();
    if (chosen < 0)
        m_chosen.clear();
    m_chooseHint->setVisible(chosen < 0 && !sections.isEmpty());
    m_topicsLabel->setVisible(!sections.isEmpty());
    m_detail->setVisible(chosen >= 0);
    if (chosen >= 0) {
        // The index is taken after setEntries(), so it refers to the new rows. When the chosen
        // section has moved, its new row becomes the current one.
        const QModelIndex shown = m_sections->rows()->index(chosen);
        if (m_sections->currentIndex() != shown)
            m_sections->setCurrentIndex(shown);
    }
    // Stays empty when no section is chosen, which clears the topics of the section shown before.
    QList<ReorderEntry> topics;
    if (chosen >= 0) {
        const SectionDef &section = m_editor->tmpl().sections[chosen];
        m_detailTitle->setText(sectionText(section));
        m_detailSubtitle->setText(countText(section.topics.size(), QStringLiteral("topic")));
        for (const TopicDef &topic : section.topics)
            topics.append({topic.id, topic.label, topicSubtitle(topic), topic.code});
    }
    m_topics->setEntries(topics);
    m_topics->setVisible(!topics.isEmpty());
    m_noTopics->setVisible(topics.isEmpty());
}

// ---- Changes --------------------------------------------------------------------------------

void StructureEditorScreen::moveTopic(int from, int to)
{
    // The positions count within the chosen section, so without one there is nothing they could
    // refer to.
    if (chosenIndex() >= 0)
        (void)m_editor->moveTopic(m_chosen, from, to);
}

QFuture<void> StructureEditorScreen::addSection()
{
    TextQuestion question;
    question.title = QStringLiteral("New section");
    question.label = QStringLiteral("Section title");
    question.acceptText = QStringLiteral("Save");
    question.maxLength = templatelimits::maxTextLength;
    const std::optional<QString> answer = co_await askText(this, question);
    // A dialog left without an answer and a title of blanks both end here, with no section added.
    const QString title = answer ? answer->trimmed() : QString();
    if (title.isEmpty())
        co_return;
    // Waits for the editor to give the id of the new section and makes it the chosen one.
    m_chosen = co_await m_editor->addSection(title);
    // Setting m_chosen changes nothing on the screen by itself. If the id is not in the template,
    // this call also clears the choice again.
    rebuild();
}

QFuture<void> StructureEditorScreen::deleteSection()
{
    const int chosen = chosenIndex();
    if (chosen < 0)
        co_return;
    // Copied because another section may be chosen while the question is open; the one deleted is
    // the one the question described.
    const QString sectionId = m_chosen;
    // A reference into the template's list, which may change during the wait, so it is read only
    // for the question's text and not after it.
    const SectionDef &section = m_editor->tmpl().sections[chosen];
    Confirmation question;
    question.title = QStringLiteral("Delete this section?");
    question.message = QStringLiteral("Section %1 and its %2 topic(s) will be removed from the template.")
                           .arg(section.number)
                           .arg(section.topics.size());
    question.confirmText = QStringLiteral("Delete");
    question.destructive = true;
    const std::optional<bool> confirmed = co_await askConfirmation(this, question);
    if (!confirmed.value_or(false))
        co_return;
    // Cleared before the deletion, so that the refresh it causes finds no chosen section and hides
    // the topics card.
    m_chosen.clear();
    (void)m_editor->deleteSection(sectionId);
}

QFuture<void> StructureEditorScreen::addTopic()
{
    if (chosenIndex() < 0)
        co_return;
    // The id is copied, so the new topic is opened in the section it was added to even if the
    // choice changes during the wait.
    const QString sectionId = m_chosen;
    // The topic's editor opens once the topic is stored: a topic whose write failed is gone.
    const QString topicId = co_await m_editor->addTopic(sectionId);
    // An empty id means there is no topic to open.
    if (!topicId.isEmpty())
        co_await editTopic(sectionId, topicId);
}

QFuture<void> StructureEditorScreen::openTopic(int row)
{
    const int chosen = chosenIndex();
    // The row comes from the list on the screen, so it is checked against the template as it is
    // now before it is used as an index.
    if (chosen < 0 || row < 0 || row >= m_editor->tmpl().sections[chosen].topics.size())
        co_return;
    const SectionDef &section = m_editor->tmpl().sections[chosen];
    // Both ids are copied into the parameters of editTopic(), so nothing refers into the
    // template's lists while the topic page is open.
    co_await editTopic(section.id, section.topics[row].id);
}

QFuture<void> StructureEditorScreen::editTopic(QString sectionId, QString topicId)
{
    const QString section = sectionId;
    const QString topic = topicId;
    // addTopic() gets here only after a wait, and by then this page may no longer be the one
    // shown; no topic page is opened in that case.
    if (!isShown())
        co_return;
    // Goes on when the topic page is done. That page works on the same shared template, so its
    // changes are already there for the refresh, and renumber() comes last because it acts on the
    // codes typed on that page.
    co_await app().navigator().push(new TopicEditorScreen(app(), m_editor->sharedTemplate(), section, topic));
    // The topic editor changed the template through its own editor.
    scheduleRebuild();
    // A code typed in the form "{section}.{position}" takes the topic's place.
    co_await m_editor->renumber();
}

QFuture<void> StructureEditorScreen::deleteTopic(int row)
{
    const int chosen = chosenIndex();
    if (chosen < 0 || row < 0 || row >= m_editor->tmpl().sections[chosen].topics.size())
        co_return;
    // Both ids are copied before the question. The row number could stand for another topic once
    // the question is answered, so the deletion goes by ids.
    const QString sectionId = m_chosen;
    const TopicDef &topic = m_editor->tmpl().sections[chosen].topics[row];
    const QString topicId = topic.id;
    Confirmation question;
    question.title = QStringLiteral("Delete this topic?");
    question.message
        = QStringLiteral("\"%1\" will be removed from the template. Inspections already started are "
                         "not affected - each one keeps its own copy.")
              .arg(topic.label);
    question.confirmText = QStringLiteral("Delete");
    question.destructive = true;
    // Only an explicit yes goes on; a question closed without an answer leaves the topic in place.
    const std::optional<bool> confirmed = co_await askConfirmation(this, question);
    if (!confirmed.value_or(false))
        co_return;
    (void)m_editor->deleteTopic(sectionId, topicId);
}
