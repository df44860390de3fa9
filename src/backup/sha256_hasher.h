#pragma once

#include <QByteArray>

#include <sodium.h>

// The SHA-256 of bytes given piece by piece, so that a file of any size is hashed in bounded
// memory. Where the processor has SHA extensions it hashes with them (sha256_hardware.h), at a
// fraction of the cost; elsewhere libsodium hashes.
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
    // The running state where the processor hashes.
    struct Blocks
    {
        quint32 state[8];
        unsigned char pending[64]; // the bytes of the block not yet whole
        qsizetype pendingLength;
        quint64 length; // of all the bytes added
    };

    void start();

    bool m_hardware;
    Blocks m_blocks;
    crypto_hash_sha256_state m_sodium;
};
