#pragma once

#include <QByteArray>

#include <sodium.h>

// The SHA-256 of bytes given piece by piece, so that a file of any size is hashed in bounded
// memory.
class Sha256Hasher
{
public:
    Sha256Hasher();

    void add(const char *data, qsizetype length);
    // The digest as 64 lower-case hexadecimal digits; starts the hasher afresh.
    QByteArray hexDigest();

    // The digest of the bytes as hexDigest gives it.
    static QByteArray hexOf(const QByteArray &bytes);

private:
    crypto_hash_sha256_state m_state;
};
