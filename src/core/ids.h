#pragma once

#include <QString>

// A new random version-4 UUID in lower-case canonical form (36 characters, no braces).
QString newId();

// Identifiers name files of the data folder and arrive in files from other computers.
inline constexpr int maxIdLength = 64;

// Whether the text can serve as an identifier: 1 to maxIdLength characters, not "." or "..",
// without path separators, control characters or the characters file systems refuse in a
// name (< > : " | ? *). Every newId() is one.
bool isValidId(const QString &text);
