/*
 * Flattens the findings and jobs of an inspection into self-contained rows, derives a row's status
 * for a given day, and converts rows to and from JSON. registerItemsOf resolves vessel, template
 * name and topic label while the inspection is at hand, so the status functions need only the row
 * and a day. toJson omits empty texts, absent dates and a false done, so fromJson must go on
 * accepting rows without them.
 */
#include "register_item.h"

#include "dates.h"
#include "file_name_parts.h"
#include "inspection.h"
#include "json_writer.h"

#include <QHash>

namespace {

// The labels of the form's topics by id, for the records raised on them.
QHash<QString, QString> topicLabels(const Template &form)
{
    QHash<QString, QString> labels;
    // insert replaces, so if a topic id occurs twice the later label wins.
    for (const SectionDef &section : form.sections)
        for (const TopicDef &topic : section.topics)
            labels.insert(topic.id, topic.label);
    return labels;
}

// Reads an ISO date that may be absent. Empty text gives nullopt, but text that is no real day,
// such as 2024-02-30, fails with the path of the key.
std::optional<QDate> storedDay(const JsonReader &json, std::string_view key)
{
    const QString text = json.text(key);
    if (text.isEmpty())
        return std::nullopt;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        JsonReader::fail(json.pathOf(key), "is not a date");
    return day;
}

} // namespace

QList<RegisterItem> registerItemsOf(const Inspection &inspection)
{
    QList<RegisterItem> items;
    // Leaves before the label hash is built, which an inspection without records does not need.
    if (inspection.findings.isEmpty() && inspection.jobs.isEmpty())
        return items;
    const QString vessel = inspection.headerValue(HeaderValue::vessel);
    // Text that does not parse gives an invalid QDate, which the rows carry as "no inspection
    // day".
    const QDate day = QDate::fromString(fileNameDay(inspection), Qt::ISODate);
    const QHash<QString, QString> labels = topicLabels(inspection.tmpl);
    items.reserve(inspection.findings.size() + inspection.jobs.size());
    // Fills in what findings and jobs have in common. The record's own vessel goes before the
    // inspection's, and a topic id that the form does not contain gives an empty topicText.
    const auto common = [&](RegisterItem::Kind kind, const QString &id, const QString &recordVessel,
                            const QString &topicId) {
        RegisterItem item;
        item.kind = kind;
        item.id = id;
        item.vessel = recordVessel.isEmpty() ? vessel : recordVessel;
        item.inspectionDate = day;
        item.templateName = inspection.tmpl.name;
        item.topicText = labels.value(topicId);
        return item;
    };
    for (const Finding &finding : inspection.findings) {
        RegisterItem item = common(RegisterItem::Kind::finding, finding.id, finding.vessel, finding.topicId);
        item.topicCode = finding.topicCode;
        item.title = finding.title;
        item.category = finding.category;
        item.subcategory = finding.subcategory;
        item.type = finding.type;
        item.department = finding.department;
        item.dueDate = dayOf(finding.dueDate);
        item.done = finding.closed;
        item.notes = finding.notes;
        items.append(std::move(item));
    }
    for (const Job &job : inspection.jobs) {
        RegisterItem item = common(RegisterItem::Kind::job, job.id, job.vessel, job.topicId);
        item.topicCode = job.topicCode;
        item.title = job.title;
        item.type = job.jobType;
        item.department = job.department;
        item.dueDate = dayOf(job.dueDate);
        item.done = job.completed;
        item.notes = job.description;
        items.append(std::move(item));
    }
    return items;
}

bool isRegisterOverdue(const RegisterItem &item, const QDate &today)
{
    // The comparison is strict: an item due on 10 May is still open that day and overdue from 11
    // May. The optional is tested before it is dereferenced, and an invalid date never makes an
    // item overdue.
    return !item.done && item.dueDate && item.dueDate->isValid() && *item.dueDate < today;
}

QString registerStatus(const RegisterItem &item, const QDate &today)
{
    // Tested before the due date, so an item finished late reads as closed or completed, not as
    // overdue.
    if (item.done)
        return item.kind == RegisterItem::Kind::job ? QStringLiteral("Completed") : QStringLiteral("Closed");
    return isRegisterOverdue(item, today) ? QStringLiteral("Overdue") : QStringLiteral("Open");
}

RegisterItem RegisterItem::fromJson(const JsonReader &json)
{
    RegisterItem item;
    const QString kind = json.text("kind");
    // A finding needs no assignment because it is the default kind; any other text, the empty one
    // included, fails.
    if (kind == QStringLiteral("job"))
        item.kind = Kind::job;
    else if (kind != QStringLiteral("finding"))
        JsonReader::fail(json.pathOf("kind"), "is not a finding or job");
    item.id = json.requiredText("id");
    item.vessel = json.text("vessel");
    // Absence becomes an invalid QDate here, while dueDate below keeps it as nullopt.
    item.inspectionDate = storedDay(json, "inspectionDate").value_or(QDate());
    item.templateName = json.text("templateName");
    item.topicCode = json.text("topicCode");
    item.topicText = json.text("topicText");
    item.title = json.text("title");
    item.category = json.text("category");
    item.subcategory = json.text("subcategory");
    item.type = json.text("type");
    item.department = json.text("department");
    item.dueDate = storedDay(json, "dueDate");
    item.done = json.boolean("done", false);
    item.notes = json.text("notes");
    return item;
}

boost::json::object RegisterItem::toJson() const
{
    boost::json::object o;
    o["kind"] = kind == Kind::job ? "job" : "finding";
    o["id"] = jsonText(id);
    // Empty texts are left out: the cache holds twenty thousand of these in a large fleet.
    const auto put = [&o](std::string_view key, const QString &text) {
        if (!text.isEmpty())
            o[key] = jsonText(text);
    };
    put("vessel", vessel);
    if (inspectionDate.isValid())
        put("inspectionDate", inspectionDate.toString(Qt::ISODate));
    put("templateName", templateName);
    put("topicCode", topicCode);
    put("topicText", topicText);
    put("title", title);
    put("category", category);
    put("subcategory", subcategory);
    put("type", type);
    put("department", department);
    // A due date that is set but invalid is left out like a missing one.
    if (dueDate && dueDate->isValid())
        put("dueDate", dueDate->toString(Qt::ISODate));
    // Written only when true, to match the false that fromJson falls back to.
    if (done)
        o["done"] = true;
    put("notes", notes);
    return o;
}
