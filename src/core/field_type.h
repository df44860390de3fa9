#pragma once

#include <QString>

#include <optional>

// The answer kinds of a topic, in index order.
enum class FieldType { text, multiline, number, date, dateTime, dateRange, dropdown, choice };

// The kind whose JSON name equals the text exactly; text for any other text and for none.
FieldType fieldTypeFromId(const std::optional<QString> &name);
// The JSON name of a kind ("dateTime").
QString fieldTypeId(FieldType type);
// The name shown to the user ("Date and time").
QString fieldTypeLabel(FieldType type);
