#pragma once

#include "core/topic_status.h"
#include "ui/page.h"

#include <QPointer>

class InspectionController;
class ScrollColumn;
struct Inspection;
struct SectionDef;

// The overview of an open inspection: the header card (vessel, dates, progress), one row per
// section with its count and mark, the way into the topics, the unanswered list and the status
// legend. Rebuilds after every change of the inspection (once shown again when hidden).
class SectionsScreen : public Page
{
    Q_OBJECT
public:
    SectionsScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    // The mark of a section: no topics, not answered; any topic with an issue, issue; all
    // answered, answered; some answered, the skipped mark (partly done); else not answered.
    static TopicStatus sectionMark(const Inspection &inspection, const SectionDef &section);
    // answered / total in whole percent, halves away from zero; 0 when there is no topic.
    static int percent(int answered, int total);

protected:
    void rebuild() override;

private:
    QWidget *headerCard(const Inspection &inspection);
    QWidget *sectionTile(const Inspection &inspection, const SectionDef &section);
    void openSection(const QString &sectionId, const QString &topicId = {});
    void continueInspection();
    void editDetails();
    void openSearch();
    void openUnanswered();

    QPointer<InspectionController> m_controller;
    ScrollColumn *m_list;
};
