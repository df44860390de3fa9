/*
 * Loads the inspections, reduces each to a summary and writes it as a row of one JSON array or as
 * a tab-separated line. Text lines go out as the loop makes them, while JSON rows are gathered and
 * written once at the end, so JSON mode prints an array even when there are no inspections.
 */
#include "cli/list_command.h"

#include "cli/data_folder.h"
#include "core/file_name_parts.h"
#include "core/inspection.h"
#include "core/inspection_summary.h"
#include "core/json_writer.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace {

QString statusOf(const InspectionSummary &summary)
{
    return summary.completed ? QStringLiteral("completed") : QStringLiteral("draft");
}

// One field of a line: tabs and line breaks would split it.
QString field(const QString &text)
{
    QString flat = text;
    for (QChar &c : flat) {
        // Each such character becomes one space, so a carriage return with a line feed leaves two.
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return flat;
}

} // namespace

int listInspections(DataFolder &folder, bool json, QTextStream &out)
{
    // Blocks until loading is finished and rethrows its failure, so nothing has been printed by
    // then.
    const QList<Inspection> inspections = folder.repository().loadInspections().result();
    boost::json::array rows;
    for (const Inspection &inspection : inspections) {
        const InspectionSummary summary = InspectionSummary::of(inspection);
        const QString day = fileNameDay(inspection); // the first day, yyyy-MM-dd
        if (json) {
            boost::json::object row;
            row["id"] = jsonText(summary.id);
            row["vessel"] = jsonText(summary.vessel);
            row["date"] = jsonText(day);
            row["template"] = jsonText(summary.templateName);
            row["status"] = jsonText(statusOf(summary));
            // The counts stay separate numbers here; the text line joins them, as in 3/10.
            row["answered"] = summary.answered;
            row["total"] = summary.topicCount;
            rows.emplace_back(std::move(row));
            continue;
        }
        out << field(summary.id) << '\t' << field(summary.vessel) << '\t' << day << '\t'
            << field(summary.templateName) << '\t' << statusOf(summary) << '\t' << summary.answered << '/'
            << summary.topicCount << '\n';
    }
    if (json)
        out << QString::fromUtf8(writeJsonIndented(rows)) << '\n';
    return 0;
}
