#include "backup/sha256_hardware.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sha256_hardware {

#if defined(__x86_64__)

namespace {

alignas(16) constexpr quint32 roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The instructions keep the working variables as two vectors, a b e f and c d g h from the
// highest lane down, and take two rounds' message words plus constants in the low lanes. Vectors
// are named by their lanes from the highest down: dcba holds a in its lowest lane.
__attribute__((target("sha,sse4.1,ssse3"))) void
compressWithShaExtensions(quint32 state[8], const unsigned char *blocks, qsizetype count)
{
    // The message words are big-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        // w[g % 4] holds the message words 4g .. 4g + 3 of the group of four rounds g.
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(blocks + 16 * i)),
                                    byteSwap);
#pragma GCC unroll 16
        for (int group = 0; group < 16; ++group) {
            if (group >= 4) {
                // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16] for t = 4 * group ...
                const __m128i &older = w[group & 3]; // W[t-16 ..]
                const __m128i &old = w[(group + 1) & 3]; // W[t-12 ..]
                const __m128i &recent = w[(group + 2) & 3]; // W[t-8 ..]
                const __m128i &latest = w[(group + 3) & 3]; // W[t-4 ..]
                __m128i next = _mm_sha256msg1_epu32(older, old);
                next = _mm_add_epi32(next, _mm_alignr_epi8(latest, recent, 4)); // + W[t-7 ..]
                w[group & 3] = _mm_sha256msg2_epu32(next, latest);
            }
            __m128i words = _mm_add_epi32(
                w[group & 3], _mm_load_si128(reinterpret_cast<const __m128i *>(roundConstants + 4 * group)));
            // Two rounds make the new a b e f of the old c d g h; the old a b e f become c d g h.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
            words = _mm_shuffle_epi32(words, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

} // namespace

bool available()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1")
            && __builtin_cpu_supports("ssse3");
    }();
    return has;
}

void compress(quint32 state[8], const unsigned char *blocks, qsizetype count)
{
    compressWithShaExtensions(state, blocks, count);
}

#else

bool available()
{
    return false;
}

void compress(quint32 *, const unsigned char *, qsizetype)
{
    Q_UNREACHABLE();
}

#endif

} // namespace sha256_hardware
