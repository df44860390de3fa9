/*
 * Declares the record of a job, a plain value that is copied and compared as a whole.
 */
#pragma once

#include "date_time.h"
#include "json_reader.h"

#include <QStringList>

#include <boost/json/object.hpp>

#include <optional>

// A work order raised during an inspection.
struct Job
{
    QString id;
    // Inspection::statusOf matches on this: a job naming a topic marks it as an issue.
    QString topicId;
    QString topicCode;
    QString jobType;
    QString title;
    std::optional<DateTime> dueDate;
    QString department;
    QString vessel;
    QString description;
    QStringList photoIds;
    bool completed = false;

    static Job fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    // Compares every field, the id included.
    friend bool operator==(const Job &, const Job &) = default;
};
