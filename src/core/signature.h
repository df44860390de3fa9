#pragma once

#include "date_time.h"
#include "json_reader.h"

#include <boost/json/object.hpp>

#include <optional>

// One sign-off of an inspection: who signed in which role, and the PNG photo of the signature.
struct Signature
{
    QString role;
    QString name;
    QString photoId;
    std::optional<DateTime> signedAt;

    static Signature fromJson(const JsonReader &json);
    static Signature fromJson(const boost::json::object &object) { return fromJson(JsonReader(object)); }
    boost::json::object toJson() const;

    friend bool operator==(const Signature &, const Signature &) = default;
};
