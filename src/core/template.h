#pragma once

#include "date_time.h"
#include "lookups.h"
#include "section_def.h"
#include "template_settings.h"

#include <optional>

// An inspection form: header fields and numbered sections of topics.
struct Template
{
    QString id;
    QString name = QStringLiteral("Untitled");
    QString formCode;
    std::optional<QString> logoPhotoId;
    QList<TopicDef> initialFields;
    QList<SectionDef> sections;
    Lookups lookups;
    TemplateSettings settings;
    DateTime createdAt = DateTime::now();
    DateTime updatedAt = DateTime::now();

    // Throws FormatError when the object is not a readable template.
    static Template fromJson(const JsonReader &json);
    static Template fromJson(const boost::json::object &object) { return fromJson(JsonReader(object)); }
    boost::json::object toJson() const;

    // A deep copy with a new id and name (the source's when not given), the source's
    // createdAt and updatedAt set to now.
    Template copy(const std::optional<QString> &newId = {}, const std::optional<QString> &newName = {}) const;

    // Topics over all sections; header fields do not count.
    int topicCount() const;

    friend bool operator==(const Template &, const Template &) = default;
};
