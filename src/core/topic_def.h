#pragma once

#include "field_type.h"
#include "validation_rule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A question of a section, also the record of a template's header field.
struct TopicDef
{
    QString id;
    QString code;
    QString label;
    FieldType type = FieldType::choice;
    QStringList options;
    bool allowRemarks = true;
    bool required = false;
    std::optional<QString> hint;
    QList<ValidationRule> rules;
    std::optional<QString> vesselKey;

    static TopicDef fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    // The field that chooses the vessel.
    bool isVesselSelector() const { return vesselKey == QStringLiteral("name"); }
    // Takes one particular of the chosen vessel (vesselKey names it): filled when a vessel is chosen.
    bool takesVesselParticular() const { return vesselKey && !isVesselSelector(); }

    friend bool operator==(const TopicDef &, const TopicDef &) = default;
};
