/*
 * Shows one topic of a section at a time and steps through its neighbours. open() checks that the
 * ids still name a topic before it pushes a page; the constructor then copies the whole section,
 * so the steps and the "x of y" count run over that copy. showTopic() is where the card is
 * replaced, and move() decides between a step, leaving the page and doing nothing. A change in the
 * inspection comes in through rebuild(), which refreshes the card in place.
 */
#include "ui/screens/inspection/topic_screen.h"

#include "core/inspection.h"
#include "state/inspection_controller.h"
#include "ui/controls/bottom_bar.h"
#include "ui/controls/scroll_column.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/focus_order.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/inspection/topic_card.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui/screens/records/job_edit_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

namespace {

// Holds the section by value, so the result stays usable whatever later happens to the inspection
// it was read from.
struct TopicPlace
{
    SectionDef section;
    int index = 0;
};

// Both ids must match: a topic id found under another section does not count. The index is
// zero-based within the section.
std::optional<TopicPlace> findTopic(const InspectionController &controller, const QString &sectionId,
                                    const QString &topicId)
{
    for (const SectionDef &section : controller.inspection().tmpl.sections) {
        if (section.id != sectionId)
            continue;
        for (int i = 0; i < section.topics.size(); ++i) {
            if (section.topics.at(i).id == topicId)
                return TopicPlace {section, i};
        }
    }
    return std::nullopt;
}

} // namespace

void TopicScreen::open(Page &from, InspectionController *controller, const QString &sectionId,
                       const QString &topicId)
{
    if (!from.isShown() || controller == nullptr)
        return;
    if (!findTopic(*controller, sectionId, topicId)) {
        from.app().showSnackBar(QStringLiteral("This topic is no longer in the inspection."));
        return;
    }
    from.app().navigator().push(new TopicScreen(from.app(), controller, sectionId, topicId));
}

TopicScreen::TopicScreen(HullmarkApp &app, InspectionController *controller, const QString &sectionId,
                         const QString &topicId, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
{
    // When nothing is found, m_section keeps no topics; showTopic() then returns early and no card
    // is made.
    if (const std::optional<TopicPlace> place = findTopic(*controller, sectionId, topicId)) {
        m_section = place->section;
        m_index = place->index;
    }

    m_list = new ScrollColumn(12, 24);
    QVBoxLayout *columnLayout = nullptr;
    m_column = ScrollColumn::newColumn(&columnLayout);
    columnLayout->setContentsMargins(12, 0, 12, 0);
    m_list->setColumn(m_column);

    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    m_previous = new QPushButton(QStringLiteral("Previous Topic"), row);
    setRole(m_previous, role::outlined);
    m_previous->setAccessibleName(m_previous->text());
    m_previous->setCursor(Qt::PointingHandCursor);
    m_previous->setMinimumHeight(44);
    m_previous->setAutoDefault(false);
    connect(m_previous, &QPushButton::clicked, this, [this] { move(-1); });
    m_next = BottomBar::filledButton(QStringLiteral("Next Topic"));
    m_next->setParent(row);
    m_next->setAutoDefault(false);
    connect(m_next, &QPushButton::clicked, this, [this] { move(+1); });
    buttons->addWidget(m_previous, 1);
    buttons->addWidget(m_next, 1);
    setBody(BottomBar::pageBody(m_list, row));

    // Comes after the buttons and the column are built, because showTopic() writes to all of them.
    showTopic(m_index);
    rebuildOn(controller, &InspectionController::changed);

    // The one card is the page's last: Ctrl+Enter goes on as the forward button. Page Down
    // and Page Up step to the neighbouring topics' cards, but never past the last.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        addKeys(keys, [this] {
            if (m_next->isEnabled())
                m_next->click();
        });
    addKeys(QKeySequence(Qt::Key_PageDown), [this] {
        // Without this check move(+1) on the last topic would leave the page. With 5 topics the
        // last index is 4, and 4 < 4 stops it.
        if (m_index < m_section.topics.size() - 1)
            move(+1);
    });
    // Needs no check of its own: on the first topic the target is -1, which move() ignores.
    addKeys(QKeySequence(Qt::Key_PageUp), [this] { move(-1); });
}

QString TopicScreen::topicId() const
{
    return m_card != nullptr ? m_card->topicId() : QString();
}

void TopicScreen::showTopic(int index)
{
    if (!m_controller || m_section.topics.isEmpty())
        return;
    // The clamp needs at least one topic, which the return above ensures; its upper bound would
    // otherwise be -1, below the lower one.
    m_index = std::clamp(index, 0, int(m_section.topics.size()) - 1);
    const TopicDef &topic = m_section.topics.at(m_index);
    // A topic without a code is headed by its section's title. Index 2 of 7 topics reads "Topic 3
    // of 7".
    appBar()->setTitle(topic.code.isEmpty() ? m_section.title : topic.code,
                       QStringLiteral("Topic %1 of %2").arg(m_index + 1).arg(m_section.topics.size()));
    if (m_card == nullptr || m_card->topicId() != topic.id) {
        // Read before the old card is hidden, since hiding a widget takes the focus away from it.
        QWidget *focus = QApplication::focusWidget();
        const bool focusOnCard
            = m_card != nullptr && focus != nullptr && (focus == m_card || m_card->isAncestorOf(focus));
        if (m_card != nullptr) {
            // Hidden at once so that it takes no room beside the new card; the deletion waits for
            // the event loop, as the step may have begun in an event of the card itself.
            m_card->hide();
            m_card->deleteLater();
        }
        m_card = new TopicCard(m_controller, topic, TopicCard::Title::plain, m_column);
        connect(m_card, &TopicCard::findingRequested, this, &TopicScreen::openFinding);
        connect(m_card, &TopicCard::jobRequested, this, &TopicScreen::openJob);
        m_column->layout()->addWidget(m_card);
        m_card->show();
        m_list->verticalScrollBar()->setValue(0);
        setInitialFocus(m_card);
        // The new card takes the old one's place in the Tab chain, and the keyboard stays on it.
        orderFocusByLayout(this);
        // The focus moves to the card only if the old card had it or nothing has it. A user
        // pressing the forward button again and again keeps the focus on that button.
        if (focusOnCard || (isVisible() && QApplication::focusWidget() == nullptr))
            m_card->setFocus(Qt::OtherFocusReason);
    }
    m_previous->setEnabled(m_index >= 1);
    // On the last topic the same button reads "Done", and its click makes move() leave the page.
    const bool last = m_index >= m_section.topics.size() - 1;
    m_next->setText(last ? QStringLiteral("Done") : QStringLiteral("Next Topic"));
    m_next->setAccessibleName(m_next->text());
    m_next->setToolTip(withKeys(m_next->text(), QKeySequence(Qt::CTRL | Qt::Key_Enter)));
}

void TopicScreen::move(int step)
{
    if (!isShown())
        return;
    // With 3 topics, a step of +1 from index 2 gives 3, which is past the end and leaves the page;
    // a step of -1 from index 0 gives -1 and changes nothing.
    const int target = m_index + step;
    if (target >= m_section.topics.size()) {
        leave();
        return;
    }
    if (target >= 0)
        showTopic(target);
}

void TopicScreen::openFinding(const Finding &finding, bool isNew)
{
    FindingEditScreen::open(*this, m_controller, finding, isNew);
}

void TopicScreen::openJob(const Job &job, bool isNew)
{
    JobEditScreen::open(*this, m_controller, job, isNew);
}

void TopicScreen::rebuild()
{
    // There is no card when the ids named no topic.
    if (m_card != nullptr)
        m_card->refresh();
}
