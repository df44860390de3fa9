#pragma once

#include <QtGlobal>

// SHA-256 blocks hashed by the processor's SHA extensions (x86-64), which Sha256Hasher uses
// where the processor has them; named on its own so that tests can tell which path they check.
namespace sha256_hardware {

// Whether this processor hashes with its SHA extensions; decided once.
bool available();

// Runs the compression of FIPS 180-4 over `count` whole 64-byte blocks, continuing the eight
// words of state. Only where available() holds.
void compress(quint32 state[8], const unsigned char *blocks, qsizetype count);

} // namespace sha256_hardware
