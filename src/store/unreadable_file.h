#pragma once

#include <QString>

// A file of the store that could not be read at start-up: left where it is, untouched, and
// shown to the user with the reason.
struct UnreadableFile
{
    QString key;
    QString reason;
};
