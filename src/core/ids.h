#pragma once

#include <QString>

// A new random version-4 UUID in lower-case canonical form (36 characters, no braces).
QString newId();
