#pragma once

#include "date_time.h"
#include "json_reader.h"
#include "register_item.h"

#include <boost/json/object.hpp>

struct Inspection;

// What the inspection lists and the findings register show of an inspection, without its
// template copy and answers: the figures are taken from the full record by of().
struct InspectionSummary
{
    QString id;
    QString templateName;
    QString vessel; // the header value of the vessel
    QString date; // the header value of the date, as stored
    int answered = 0; // Inspection::totalAnswered
    int topicCount = 0; // Template::topicCount of the inspection's template
    int findingCount = 0;
    bool completed = false;
    DateTime updatedAt;
    // The findings and jobs, for the fleet's register.
    QList<RegisterItem> registerItems;

    static InspectionSummary of(const Inspection &inspection);

    // The form kept in the summary cache. fromJson throws FormatError for an object that is
    // not a summary.
    static InspectionSummary fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    friend bool operator==(const InspectionSummary &, const InspectionSummary &) = default;
};
