/*
 * Makes an Argon2 record from a PIN and checks entered text against a stored record. A check first
 * sorts the record by its shape: a hashed one goes to libsodium's verifier, a plain one to a
 * constant-time comparison, and an invalid one matches nothing. The UTF-8 bytes of each PIN are
 * wiped when their holder goes out of scope, on a throw as well.
 */
#include "state/admin_pin.h"

#include "store/store_error.h"

#include <QByteArray>

#include <sodium.h>

namespace adminpin {
namespace {

const QLatin1String hashPrefix("$argon2");
constexpr unsigned long long opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// sodium_init gives 1 when the library is already set up, so only a negative result is a failure.
// The static runs it once, even when several pool threads arrive together.
void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StoreError(QStringLiteral("The cryptography library could not be initialised."));
}

// Keeps a secret in memory only as long as needed.
struct SecretBytes
{
    QByteArray bytes;
    explicit SecretBytes(const QString &text)
        : bytes(text.toUtf8())
    { }
    ~SecretBytes() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
};

} // namespace

// The prefix decides first, so a damaged text that begins with it still counts as hashed and is
// never compared as a PIN. "1234" is plain; " 1234" is invalid, as trimming changes it.
RecordKind kindOf(const QString &record)
{
    if (record.startsWith(hashPrefix))
        return RecordKind::hashed;
    // The PIN dialog always stored a trimmed, non-empty text.
    if (record.isEmpty() || record.trimmed() != record)
        return RecordKind::invalid;
    return RecordKind::plain;
}

QString hash(const QString &pin)
{
    initSodium();
    const SecretBytes secret(pin);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.bytes.constData(), quint64(secret.bytes.size()), opsLimit, memLimit)
        != 0)
        throw StoreError(QStringLiteral("Not enough memory to protect the PIN."));
    return QString::fromLatin1(out);
}

bool matches(const QString &record, const QString &entered)
{
    switch (kindOf(record)) {
    case RecordKind::hashed: {
        initSodium();
        // The buffer size counts the closing zero, so a genuine record is shorter than it.
        const QByteArray stored = record.toUtf8();
        // Only records of our own kind and limits are worked on: a record asking for
        // gigabytes or hours of work never gets that far.
        if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES) || stored.contains('\0')
            || crypto_pwhash_str_needs_rehash(stored.constData(), opsLimit, memLimit) != 0)
            return false;
        const SecretBytes secret(entered);
        return crypto_pwhash_str_verify(stored.constData(), secret.bytes.constData(),
                                        quint64(secret.bytes.size()))
            == 0;
    }
    case RecordKind::plain: {
        const SecretBytes stored(record);
        const SecretBytes secret(entered);
        // sodium_memcmp reads the same count from both sides, so the sizes must agree first.
        return stored.bytes.size() == secret.bytes.size()
            && sodium_memcmp(stored.bytes.constData(), secret.bytes.constData(), size_t(stored.bytes.size()))
            == 0;
    }
    case RecordKind::invalid:
        break;
    }
    return false;
}

} // namespace adminpin
