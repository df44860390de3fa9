/*
 * Answers from the full record once it is in memory and from the stored summary until then, and
 * orders entries for the lists.
 */
#include "state/inspection_entry.h"

#include "store/repository.h"

#include <algorithm>
#include <utility>

InspectionEntry::InspectionEntry(QString key, InspectionSummary summary)
    : m_key(std::move(key))
    , m_summary(std::move(summary))
{ }

// The record must not be null. m_key is declared before m_record, so the id is read before the
// move empties the pointer.
InspectionEntry::InspectionEntry(std::shared_ptr<Inspection> record)
    : m_key(Repository::inspectionKey(record->id))
    , m_record(std::move(record))
{ }

InspectionSummary InspectionEntry::summary() const
{
    return m_record ? InspectionSummary::of(*m_record) : m_summary;
}

bool InspectionEntry::isCopy() const
{
    return Repository::isInspectionCopy(m_key, id());
}

void InspectionEntry::sortNewestFirst(QList<std::shared_ptr<InspectionEntry>> &entries)
{
    // The pointers are moved in here, which leaves nulls in entries until the last loop refills
    // every place.
    QList<std::pair<qint64, std::shared_ptr<InspectionEntry>>> keyed;
    keyed.reserve(entries.size());
    for (std::shared_ptr<InspectionEntry> &entry : entries)
        keyed.append({entry->updatedAt().toMicrosSinceEpoch(), std::move(entry)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return b.first < a.first; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        entries[i] = std::move(keyed[i].second);
}
