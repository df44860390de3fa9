#pragma once

#include "date_time.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include <optional>

// The stored form: no whitespace, non-ASCII as UTF-8, only the escapes JSON requires.
QByteArray writeJsonCompact(const boost::json::value &value);
// The exchange form: indented by two spaces per level, empty arrays and objects as [] and {}.
QByteArray writeJsonIndented(const boost::json::value &value);

// Small builders for toJson.
boost::json::string jsonText(const QString &text);
boost::json::value jsonText(const std::optional<QString> &text); // null when none
boost::json::array jsonTexts(const QStringList &texts);
boost::json::string jsonDateTime(const DateTime &value);
boost::json::value jsonDateTime(const std::optional<DateTime> &value); // null when none
