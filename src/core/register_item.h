#pragma once

#include "json_reader.h"

#include <QDate>
#include <QList>
#include <QString>

#include <boost/json/object.hpp>

#include <optional>

struct Inspection;

// One finding or job of an inspection as the fleet's register lists it: plain texts, resolved
// from the record and its form when the record is summarised, so that the register needs no
// record in memory. Its status follows the day it is looked at (registerStatus).
struct RegisterItem
{
    enum class Kind { finding, job };

    Kind kind = Kind::finding;
    QString id; // the finding's or job's id in its inspection
    QString vessel; // the vessel the record names, else the inspection's
    QDate inspectionDate; // invalid when the inspection has none
    QString templateName;
    QString topicCode;
    QString topicText; // the label of the topic the record was raised on
    QString title;
    QString category; // findings only
    QString subcategory; // findings only
    QString type; // a finding's type, a job's job type
    QString department;
    std::optional<QDate> dueDate;
    bool done = false; // a finding closed, a job completed
    QString notes; // a finding's notes, a job's description

    // The form kept in the summary cache; fromJson throws FormatError for another object.
    static RegisterItem fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    friend bool operator==(const RegisterItem &, const RegisterItem &) = default;
};

// The findings, then the jobs, of the inspection, each in its order.
QList<RegisterItem> registerItemsOf(const Inspection &inspection);

// "Closed" (a finding) or "Completed" (a job) when done; "Overdue" when open and due before the
// day; else "Open".
QString registerStatus(const RegisterItem &item, const QDate &today);
bool isRegisterOverdue(const RegisterItem &item, const QDate &today);
