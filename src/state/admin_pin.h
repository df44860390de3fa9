#pragma once

#include <QString>

// The stored admin PIN record. A PIN set by this program is kept as libsodium's Argon2id
// string (salt, parameters and hash in one text, always beginning with "$argon2id$"); earlier
// versions stored the PIN itself. The hashing functions take tens of milliseconds and are
// called off the user-interface thread.
namespace adminpin {

enum class RecordKind {
    hashed, // an Argon2id record
    plain, // a PIN stored in plain text by an earlier version
    invalid, // neither: never matches any entered text
};

RecordKind kindOf(const QString &record);

// A new record for the PIN, with a fresh random salt. Throws StoreError when the hash cannot
// be computed (out of memory).
QString hash(const QString &pin);

// Whether the entered text matches the record, compared without timing leaks. A record
// that is not one this program would write, or that asks for other work limits than ours,
// never matches.
bool matches(const QString &record, const QString &entered);

} // namespace adminpin
