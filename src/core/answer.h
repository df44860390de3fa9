#pragma once

#include "date_time.h"
#include "json_reader.h"

#include <QStringList>

#include <boost/json/object.hpp>

#include <optional>

// The answer to one topic of an inspection.
struct Answer
{
    QString topicId;
    QString value;
    QString remarks;
    bool skipped = false;
    QStringList photoIds;
    std::optional<DateTime> answeredAt;

    static Answer fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    // The value is not blank.
    bool hasValue() const;
    // No value, no remarks, no photos and not skipped.
    bool isEmpty() const;

    friend bool operator==(const Answer &, const Answer &) = default;
};
