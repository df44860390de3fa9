/*
 * Hashes a stream along one of two paths, chosen when the hasher is made: the processor's
 * compression or libsodium. On the processor's path add() compresses whole 64-byte blocks and
 * keeps the rest, always under 64 bytes, for the next call. hexDigest() pads and compresses that
 * rest, then resets the state for the next stream.
 */
#include "backup/sha256_hasher.h"

#include "backup/sha256_hardware.h"

#include <cstring>

Sha256Hasher::Sha256Hasher()
    : m_hardware(sha256_hardware::available())
{
    // Safe to call more than once and from any thread; selects the fastest implementation.
    static const int initialised = sodium_init();
    Q_UNUSED(initialised);
    start();
}

void Sha256Hasher::start()
{
    if (!m_hardware) {
        crypto_hash_sha256_init(&m_sodium);
        return;
    }
    static constexpr quint32 initial[8]
        = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(m_blocks.state, initial, sizeof initial);
    m_blocks.pendingLength = 0;
    m_blocks.length = 0;
}

void Sha256Hasher::add(const char *data, qsizetype length)
{
    if (!m_hardware) {
        crypto_hash_sha256_update(&m_sodium, reinterpret_cast<const unsigned char *>(data),
                                  static_cast<unsigned long long>(length));
        return;
    }
    if (length <= 0)
        return;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    m_blocks.length += quint64(length);
    if (m_blocks.pendingLength > 0) {
        // Completes the block begun earlier, since blocks must be compressed in order: with 60
        // bytes pending and 10 given, 4 fill it and 6 go on below.
        const qsizetype taken = qMin<qsizetype>(length, 64 - m_blocks.pendingLength);
        std::memcpy(m_blocks.pending + m_blocks.pendingLength, bytes, size_t(taken));
        m_blocks.pendingLength += taken;
        bytes += taken;
        length -= taken;
        if (m_blocks.pendingLength < 64)
            return;
        sha256_hardware::compress(m_blocks.state, m_blocks.pending, 1);
        m_blocks.pendingLength = 0;
    }
    // Whole blocks are hashed straight from the caller's bytes: 200 bytes make 3 blocks and leave
    // 8 pending.
    const qsizetype whole = length / 64;
    if (whole > 0)
        sha256_hardware::compress(m_blocks.state, bytes, whole);
    m_blocks.pendingLength = length - 64 * whole;
    std::memcpy(m_blocks.pending, bytes + 64 * whole, size_t(m_blocks.pendingLength));
}

QByteArray Sha256Hasher::hexDigest()
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    if (m_hardware) {
        // FIPS 180-4 padding: a one bit, zeros up to 8 bytes short of a block, the length in bits.
        unsigned char tail[128] = {};
        const qsizetype pending = m_blocks.pendingLength;
        std::memcpy(tail, m_blocks.pending, size_t(pending));
        tail[pending] = 0x80;
        // The marker and the length take 9 bytes: 55 pending bytes just fit one block, 56 need a
        // second.
        const qsizetype tailLength = pending < 56 ? 64 : 128;
        const quint64 bits = m_blocks.length * 8;
        // Big-endian, the lowest byte last, as are the state's words in the digest below.
        for (int i = 0; i < 8; ++i)
            tail[tailLength - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
        sha256_hardware::compress(m_blocks.state, tail, tailLength / 64);
        for (int word = 0; word < 8; ++word) {
            for (int i = 0; i < 4; ++i)
                digest[4 * word + i] = static_cast<unsigned char>(m_blocks.state[word] >> (24 - 8 * i));
        }
    } else {
        crypto_hash_sha256_final(&m_sodium, digest);
    }
    start();
    return QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex();
}

QByteArray Sha256Hasher::hexOf(const QByteArray &bytes)
{
    Sha256Hasher hasher;
    hasher.add(bytes.constData(), bytes.size());
    return hasher.hexDigest();
}
