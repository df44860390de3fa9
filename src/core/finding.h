#pragma once

#include "date_time.h"
#include "json_reader.h"

#include <QStringList>

#include <boost/json/object.hpp>

#include <optional>

// An observation raised during an inspection, from a topic or on its own (empty topicId).
struct Finding
{
    QString id;
    QString topicId;
    QString topicCode;
    QString type;
    QString category;
    QString subcategory;
    QString title;
    std::optional<DateTime> findingDate;
    std::optional<DateTime> dueDate;
    QString department;
    QString vessel;
    QString notes;
    QStringList photoIds;
    bool closed = false;

    static Finding fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    friend bool operator==(const Finding &, const Finding &) = default;
};
