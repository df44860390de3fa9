#pragma once

#include "core/inspection.h"
#include "core/inspection_summary.h"

#include <QFuture>

#include <memory>

// One stored inspection as AppState lists it: the summary the lists show and, once it has
// been opened (or was started in this run), its full record. Records of inspections nobody
// opened stay on disk, so that a large store costs little memory.
class InspectionEntry
{
public:
    // An inspection known by its summary, its record in the file under the store key.
    InspectionEntry(QString key, InspectionSummary summary);
    // An inspection whose record is in memory.
    explicit InspectionEntry(std::shared_ptr<Inspection> record);

    const QString &key() const { return m_key; }
    const QString &id() const { return m_record ? m_record->id : m_summary.id; }
    // Taken from the record while it is in memory, so that it follows every change.
    InspectionSummary summary() const;
    bool completed() const { return m_record ? m_record->completed : m_summary.completed; }
    // The file is not the record's own but a copy made outside Hullmark: it is listed apart,
    // opened read-only and never written.
    bool isCopy() const;
    DateTime updatedAt() const { return m_record ? m_record->updatedAt : m_summary.updatedAt; }

    // Orders by updatedAt, newest first, keeping the order of equals. Each time stamp is
    // turned into an instant once: that conversion asks the system for the time zone.
    static void sortNewestFirst(QList<std::shared_ptr<InspectionEntry>> &entries);

    // The full record, or nullptr while it has not been read.
    const std::shared_ptr<Inspection> &record() const { return m_record; }
    void setRecord(std::shared_ptr<Inspection> record) { m_record = std::move(record); }
    // The read of the record under way, so that two opens read the file once.
    QFuture<std::shared_ptr<Inspection>> &reading() { return m_reading; }

private:
    QString m_key;
    InspectionSummary m_summary;
    std::shared_ptr<Inspection> m_record;
    QFuture<std::shared_ptr<Inspection>> m_reading;
};
