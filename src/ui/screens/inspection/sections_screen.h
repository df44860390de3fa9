#pragma once

#include "core/topic_status.h"
#include "ui/kit/page.h"

#include <QHash>
#include <QPointer>

class InspectionController;
class QLabel;
class ProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class StatusDot;
class ScrollColumn;
struct Inspection;
struct SectionDef;

// The overview of an open inspection: the header card (vessel, dates, progress), one row per
// section with its count and mark, the way into the topics, the unanswered list and the status
// legend. Built once; after every change of the inspection (once shown again when hidden) it
// refreshes the counts, marks and texts in place. A completed inspection is read here as
// everywhere, but its details are not opened for editing.
class SectionsScreen : public Page
{
    Q_OBJECT
public:
    SectionsScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    // The mark of a section: no topics, not answered; any topic with an issue, issue; all
    // answered, answered; some answered, the skipped mark (partly done); else not answered.
    static TopicStatus sectionMark(const Inspection &inspection, const SectionDef &section);

protected:
    void rebuild() override;

private:
    // The parts of a section row that follow the answers.
    struct Tile
    {
        QLabel *count;
        StatusDot *mark;
    };

    QWidget *headerCard(const Inspection &inspection);
    QWidget *sectionTile(const SectionDef &section);
    void refreshHeader(const Inspection &inspection);
    void openSection(const QString &sectionId, const QString &topicId = {});
    void continueInspection();
    void editDetails();
    void openSearch();
    void openUnanswered();

    QPointer<InspectionController> m_controller;
    ScrollColumn *m_list;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_header = nullptr;
    QString m_headerVessel;
    QString m_headerDates;
    bool m_headerLocked = false;
    QToolButton *m_editAction = nullptr;
    QLabel *m_answered = nullptr;
    QLabel *m_percent = nullptr;
    ProgressBar *m_bar = nullptr;
    QHash<QString, Tile> m_tiles;
    QPushButton *m_continue = nullptr;
    QPushButton *m_unanswered = nullptr;
};
