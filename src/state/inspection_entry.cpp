#include "state/inspection_entry.h"

#include "store/repository.h"

InspectionEntry::InspectionEntry(QString key, InspectionSummary summary)
    : m_key(std::move(key))
    , m_summary(std::move(summary))
{ }

InspectionEntry::InspectionEntry(std::shared_ptr<Inspection> record)
    : m_key(Repository::inspectionKey(record->id))
    , m_record(std::move(record))
{ }

InspectionSummary InspectionEntry::summary() const
{
    return m_record ? InspectionSummary::of(*m_record) : m_summary;
}
