/*
 * Turns the inspections' summaries into a flat list of register lines, then sorts, filters and
 * counts them. registerLinesOf() makes each line with its folded search text, which
 * filterRegister() reuses at every search. Sorting reorders the lines themselves, while filtering
 * returns indexes into the list it was given, so a view holds only until that list is sorted or
 * rebuilt.
 */
#include "state/findings_register.h"

#include "state/inspection_entry.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>

QList<RegisterLine> registerLinesOf(const QList<std::shared_ptr<InspectionEntry>> &inspections)
{
    QList<RegisterLine> lines;
    for (const std::shared_ptr<InspectionEntry> &entry : inspections) {
        // Entries that are copies add no lines to the register.
        if (entry->isCopy())
            continue;
        const InspectionSummary summary = entry->summary();
        for (const RegisterItem &item : summary.registerItems)
            lines.append({entry->key(), summary.completed, item, registerSearchText(item)});
    }
    return lines;
}

namespace {

// The sort value of a line's column: a text, or a date (when the column holds dates).
QString sortText(const RegisterItem &item, RegisterColumn column, const QDate &today)
{
    switch (column) {
    case RegisterColumn::vessel:
        return item.vessel;
    case RegisterColumn::templateName:
        return item.templateName;
    case RegisterColumn::topicCode:
        return item.topicCode;
    case RegisterColumn::title:
        return item.title;
    case RegisterColumn::category:
        return item.category;
    case RegisterColumn::subcategory:
        return item.subcategory;
    case RegisterColumn::type:
        return item.type;
    case RegisterColumn::department:
        return item.department;
    case RegisterColumn::status:
        return registerStatus(item, today);
    case RegisterColumn::notes:
        return item.notes;
    case RegisterColumn::inspectionDate:
    case RegisterColumn::dueDate:
        break;
    }
    // The date columns have no text; sortRegisterLines() takes their value from sortDate().
    return {};
}

QDate sortDate(const RegisterItem &item, RegisterColumn column)
{
    if (column == RegisterColumn::inspectionDate)
        return item.inspectionDate;
    // An invalid date stands for a due date that is not set, and the sort treats it as missing.
    return item.dueDate.value_or(QDate());
}

} // namespace

// The line breaks between the fields keep a one-line search from matching across the end of one
// and the start of the next.
QString registerSearchText(const RegisterItem &item)
{
    // Folded once, so that a keystroke compares plain characters.
    return (item.title + QLatin1Char('\n') + item.notes + QLatin1Char('\n') + item.topicText).toCaseFolded();
}

void sortRegisterLines(QList<RegisterLine> &lines, RegisterColumn column, bool descending, const QDate &today)
{
    const bool byDate = column == RegisterColumn::inspectionDate || column == RegisterColumn::dueDate;
    // Keys made once: comparing collation keys is far cheaper than collating each pair.
    struct Keyed
    {
        // Set for an invalid date or a blank text; such lines go last.
        bool missing;
        qint64 day;
        QCollatorSortKey text;
        // The line's index before sorting, used to fetch it once the keys are in order.
        qsizetype at;
    };
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so "Hold 2" comes before "Hold 10".
    collator.setNumericMode(true);
    QList<Keyed> keys;
    keys.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const RegisterItem &item = lines.at(i).item;
        if (byDate) {
            const QDate day = sortDate(item, column);
            keys.append(
                {!day.isValid(), day.isValid() ? day.toJulianDay() : 0, collator.sortKey(QString()), i});
        } else {
            const QString text = sortText(item, column, today);
            keys.append({text.trimmed().isEmpty(), 0, collator.sortKey(text), i});
        }
    }
    // Missing values are settled before the direction is looked at, so they stay at the end when
    // descending too. Descending tests for order > 0 rather than reversing the result, so lines
    // with equal values keep their earlier order both ways.
    std::stable_sort(keys.begin(), keys.end(), [byDate, descending](const Keyed &a, const Keyed &b) {
        if (a.missing != b.missing)
            return b.missing;
        if (a.missing)
            return false;
        const int order = byDate ? (a.day < b.day ? -1 : a.day > b.day ? 1 : 0) : a.text.compare(b.text);
        return descending ? order > 0 : order < 0;
    });
    QList<RegisterLine> sorted;
    sorted.reserve(lines.size());
    // Each index occurs once among the keys, so no line is moved from twice.
    for (const Keyed &key : std::as_const(keys))
        sorted.append(std::move(lines[key.at]));
    lines = std::move(sorted);
}

bool passesRegisterShow(const RegisterItem &item, RegisterShow show, const QDate &today)
{
    switch (show) {
    case RegisterShow::all:
        return true;
    case RegisterShow::open:
        return !item.done;
    case RegisterShow::overdue:
        return isRegisterOverdue(item, today);
    case RegisterShow::done:
        return item.done;
    }
    return true;
}

// The filters run in a fixed order, because each count must ignore the filters that come after it:
// kind, vessel, dates and search narrow everything, the category narrows the counts per show, and
// the show narrows only the lines listed.
RegisterView filterRegister(const QList<RegisterLine> &lines, const RegisterFilter &filter,
                            const QDate &today)
{
    RegisterView view;
    const QString search = filter.search.trimmed().toCaseFolded();
    QHash<QString, int> open;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const RegisterItem &item = lines.at(i).item;
        if (item.kind != filter.kind)
            continue;
        if (!filter.vessel.isEmpty() && item.vessel != filter.vessel)
            continue;
        // Both bounds are inclusive, and an item without a valid date fails as soon as either is
        // set.
        if (filter.from && (!item.inspectionDate.isValid() || item.inspectionDate < *filter.from))
            continue;
        if (filter.to && (!item.inspectionDate.isValid() || item.inspectionDate > *filter.to))
            continue;
        if (!search.isEmpty()) {
            const QString &text = lines.at(i).searchText;
            // A line that carries no search text has it made here.
            if (!(text.isEmpty() ? registerSearchText(item) : text).contains(search))
                continue;
        }
        // Counted before the category filter, so the other categories keep their numbers while one
        // is chosen. Blank categories are gathered under noCategoryLabel, and the filter below
        // matches them by the same label.
        if (!item.done)
            ++open[item.category.trimmed().isEmpty() ? noCategoryLabel : item.category];
        if (!filter.category.isEmpty()
            && (item.category.trimmed().isEmpty() ? noCategoryLabel : item.category) != filter.category)
            continue;
        // Counted whatever show is chosen: of three items that pass, one of them done, "all" gets
        // 3, "open" 2 and "done" 1, even while only the done one is listed.
        for (int s = 0; s < registerShowCount; ++s) {
            if (passesRegisterShow(item, RegisterShow(s), today))
                ++view.counts[s];
        }
        if (passesRegisterShow(item, filter.show, today))
            view.shown.append(i);
    }
    for (auto it = open.cbegin(); it != open.cend(); ++it)
        view.openByCategory.append({it.key(), it.value()});
    // Most open items first, equal counts by name; the hash has no order of its own, so without
    // the name ties could change places between runs.
    std::sort(view.openByCategory.begin(), view.openByCategory.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return view;
}

namespace {

// Collects a field's values for one kind, leaving out blank ones. Values are kept as written and
// compared exactly, as filterRegister() does, so "Deck" and "deck" are two entries; only the
// sorting ignores case.
template<class Field>
QStringList distinct(const QList<RegisterLine> &lines, RegisterItem::Kind kind, Field field)
{
    QStringList values;
    QSet<QString> seen;
    for (const RegisterLine &line : lines) {
        const QString &value = line.item.*field;
        if (line.item.kind == kind && !value.trimmed().isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            values.append(value);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(values.begin(), values.end(), collator);
    return values;
}

} // namespace

QStringList registerVessels(const QList<RegisterLine> &lines, RegisterItem::Kind kind)
{
    return distinct(lines, kind, &RegisterItem::vessel);
}

QStringList registerCategories(const QList<RegisterLine> &lines, RegisterItem::Kind kind)
{
    return distinct(lines, kind, &RegisterItem::category);
}
