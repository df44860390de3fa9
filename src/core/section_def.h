#pragma once

#include "topic_def.h"

// A numbered section of a template and its topics.
struct SectionDef
{
    QString id;
    int number = 0;
    QString title;
    QList<TopicDef> topics;

    static SectionDef fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    friend bool operator==(const SectionDef &, const SectionDef &) = default;
};
