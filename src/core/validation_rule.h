#pragma once

#include "json_reader.h"

#include <boost/json/object.hpp>

#include <optional>

// An answer-dependent demand of a topic: remarks, a finding or a photo, either whenever the
// answer equals a value or for every answer.
struct ValidationRule
{
    std::optional<QString> whenValueEquals;
    bool requireRemarks = false;
    bool requireFinding = false;
    bool requirePhoto = false;

    static ValidationRule fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    // The rule applies to every answer when it names no value, else to exactly that value
    // (case-sensitive, not trimmed).
    bool appliesTo(const QString &value) const { return !whenValueEquals || *whenValueEquals == value; }

    friend bool operator==(const ValidationRule &, const ValidationRule &) = default;
};
