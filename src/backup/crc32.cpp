#include "backup/crc32.h"

#include <zlib.h>

quint32 crc32Update(quint32 crc, const char *data, qsizetype length)
{
    // zlib's works on several bytes at a time: over ten times a table lookup per byte, and the
    // backup takes it over every byte twice.
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(data), z_size_t(length)));
}
