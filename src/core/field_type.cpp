/*
 * Translates field types to stored ids and display labels, and ids back to types, through one
 * shared table.
 */
#include "field_type.h"

#include <array>

namespace {
struct FieldTypeName
{
    FieldType type;
    const char *id;
    const char *label;
};

// Looked up by the numeric value of the type, so the rows must follow the order of the
// enumerators, without gaps.
constexpr std::array<FieldTypeName, 8> names {{
    {FieldType::text, "text", "Text"},
    {FieldType::multiline, "multiline", "Long text"},
    {FieldType::number, "number", "Number"},
    {FieldType::date, "date", "Date"},
    {FieldType::dateTime, "dateTime", "Date and time"},
    {FieldType::dateRange, "dateRange", "Date range"},
    {FieldType::dropdown, "dropdown", "Dropdown"},
    {FieldType::choice, "choice", "Multiple choice"},
}};
} // namespace

FieldType fieldTypeFromId(const std::optional<QString> &name)
{
    if (name) {
        for (const auto &n : names) {
            if (*name == QLatin1String(n.id))
                return n.type;
        }
    }
    // A missing or unknown id reads as text, so the lookup never fails.
    return FieldType::text;
}

QString fieldTypeId(FieldType type)
{
    return QString::fromLatin1(names[std::size_t(type)].id);
}

QString fieldTypeLabel(FieldType type)
{
    return QString::fromLatin1(names[std::size_t(type)].label);
}
