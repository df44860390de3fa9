#pragma once

#include "template.h"

#include <QString>

#include <optional>

// The most a template may hold. Templates travel between computers as files; beyond these
// bounds the pages and lists built from one would hold the window for minutes, so a template
// over any of them is neither imported nor loaded.
namespace templatelimits {

inline constexpr qint64 maxBytes = 16 * 1024 * 1024; // its file
inline constexpr int maxNameLength = 200;
// A label, hint, option, code, section title, form code, rule value or lookup entry.
inline constexpr int maxTextLength = 2000;
// Topics of one section; also the sections and the header fields of a template.
inline constexpr int maxSectionTopics = 2000;
inline constexpr int maxTopics = 20000; // over all sections
// Options of a topic; also its rules, each lookup list and the categories with subcategories.
inline constexpr int maxOptions = 500;

// The message naming the limit that a template file of this size breaks; none within it.
std::optional<QString> sizeBreach(qint64 bytes);
// The message naming the first limit the template breaks, its identifiers (isValidId, the
// logo's included) checked too; none when it keeps them all.
std::optional<QString> breach(const Template &tmpl);

} // namespace templatelimits
