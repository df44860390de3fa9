#pragma once

#include <QtGlobal>

// The CRC-32 of the zip format (polynomial 0xEDB88320), continued over bytes given piece by
// piece: start with 0 and pass each result back in.
quint32 crc32Update(quint32 crc, const char *data, qsizetype length);
