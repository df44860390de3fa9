#pragma once

#include "core/finding.h"
#include "core/job.h"
#include "core/section_def.h"
#include "ui/kit/page.h"

#include <QPointer>

class InspectionController;
class QPushButton;
class ScrollColumn;
class TopicCard;

// One topic of a section on its own page, with steps to the previous and next topic of the
// same section. A live page like the section's: its card is refreshed in place, and a step
// makes the card of the new topic.
class TopicScreen : public Page
{
    Q_OBJECT
public:
    // Pushes the page of that topic of that section; a topic the inspection no longer holds
    // (a list read before its form changed) opens nothing and says so in the snack bar.
    static void open(Page &from, InspectionController *controller, const QString &sectionId,
                     const QString &topicId);

    // The ids name a topic of the inspection's form (open() checks that); otherwise the page
    // stays empty.
    TopicScreen(HullmarkApp &app, InspectionController *controller, const QString &sectionId,
                const QString &topicId, QWidget *parent = nullptr);

    QString topicId() const;
    TopicCard *card() const { return m_card; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }

protected:
    void rebuild() override;

private:
    void showTopic(int index);
    void move(int step);
    void openFinding(const Finding &finding, bool isNew);
    void openJob(const Job &job, bool isNew);

    QPointer<InspectionController> m_controller;
    SectionDef m_section;
    int m_index = 0;
    ScrollColumn *m_list = nullptr;
    QWidget *m_column = nullptr;
    TopicCard *m_card = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
};
