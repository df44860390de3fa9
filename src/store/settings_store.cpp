/*
 * Reads and writes small settings as strings under fixed keys, and copies an unreadable fleet file
 * to a key of its own. The class caches nothing: each call goes to the Storage, which must outlive
 * this object. For the seed version and the hidden flag, absent or malformed text gives 0 or
 * false, not a failure.
 */
#include "store/settings_store.h"

#include "core/format_error.h"
#include "core/json_reader.h"
#include "store/repository.h"
#include "store/storage.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

constexpr auto direct = QtFuture::Launch::Sync;

// Text that does not parse is not an empty list, so it counts as worth keeping.
bool isEmptyJsonList(const QByteArray &bytes)
{
    try {
        const boost::json::value value = parseJson(bytes);
        return value.is_array() && value.as_array().empty();
    } catch (const FormatError &) {
        return false;
    }
}

} // namespace

SettingsStore::SettingsStore(Storage &storage)
    : m_storage(storage)
{ }

int SettingsStore::parseSeedVersion(const std::optional<QString> &text)
{
    // toLongLong would accept blanks around the number, so the pattern rejects them first.
    static const QRegularExpression integer(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!text || !integer.match(*text).hasMatch())
        return 0;
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok);
    if (!ok)
        return 0;
    // Numbers beyond int but within 64 bits are clamped: "3000000000" gives 2147483647. Longer
    // ones fail in toLongLong and give 0.
    return int(
        std::clamp<qlonglong>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QFuture<int> SettingsStore::seedVersion()
{
    return m_storage.readString(seedVersionKey).then(direct, &SettingsStore::parseSeedVersion);
}

QFuture<void> SettingsStore::setSeedVersion(int version)
{
    return m_storage.writeString(seedVersionKey, QString::number(version));
}

QFuture<std::optional<QString>> SettingsStore::adminPin()
{
    return m_storage.readString(adminPinKey);
}

QFuture<void> SettingsStore::setAdminPin(const std::optional<QString> &record)
{
    if (!record)
        return m_storage.remove(adminPinKey);
    return m_storage.writeString(adminPinKey, *record);
}

QFuture<bool> SettingsStore::adminHidden()
{
    return m_storage.readString(adminHiddenKey).then(direct, [](const std::optional<QString> &text) {
        return text == QStringLiteral("true");
    });
}

QFuture<void> SettingsStore::setAdminHidden(bool hidden)
{
    return m_storage.writeString(adminHiddenKey, hidden ? QStringLiteral("true") : QStringLiteral("false"));
}

QFuture<void> SettingsStore::keepUnreadableFleet(const QDateTime &at)
{
    const QString key = unreadableFleetKey + at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The continuation may run after this method has returned, so it holds the Storage and the key
    // rather than this object.
    Storage &storage = m_storage;
    return m_storage.readBytes(Repository::fleetKey)
        .then(direct,
              [&storage, key](const std::optional<QByteArray> &bytes) {
                  if (!bytes || isEmptyJsonList(*bytes))
                      return QtFuture::makeReadyFuture();
                  return storage.writeBytes(key, *bytes);
              })
        .unwrap();
}
