#include "backup/sha256_hasher.h"

Sha256Hasher::Sha256Hasher()
{
    // Safe to call more than once and from any thread; selects the fastest implementation.
    static const int initialised = sodium_init();
    Q_UNUSED(initialised);
    crypto_hash_sha256_init(&m_state);
}

void Sha256Hasher::add(const char *data, qsizetype length)
{
    crypto_hash_sha256_update(&m_state, reinterpret_cast<const unsigned char *>(data),
                              static_cast<unsigned long long>(length));
}

QByteArray Sha256Hasher::hexDigest()
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&m_state, digest);
    crypto_hash_sha256_init(&m_state);
    return QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex();
}

QByteArray Sha256Hasher::hexOf(const QByteArray &bytes)
{
    Sha256Hasher hasher;
    hasher.add(bytes.constData(), bytes.size());
    return hasher.hexDigest();
}
