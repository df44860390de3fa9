#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>

class Storage;

// The small settings of the store, each one text file beside the records: the generation of
// the built-in content, the admin PIN record and the hidden admin button, and the place an
// unreadable fleet file is kept. Nothing else reads or writes these keys. Futures complete on
// the store's I/O thread; failures arrive as StoreError.
class SettingsStore
{
public:
    static inline const QString seedVersionKey = QStringLiteral("seed_version");
    static inline const QString adminPinKey = QStringLiteral("admin_pin");
    static inline const QString adminHiddenKey = QStringLiteral("admin_hidden");
    // A fleet file that cannot be read is kept under this key and a time stamp.
    static inline const QString unreadableFleetKey = QStringLiteral("fleet.json.unreadable-");

    explicit SettingsStore(Storage &storage);

    // The stored generation; 0 when absent or not a decimal integer as it stands (no blanks
    // or line breaks around it).
    QFuture<int> seedVersion();
    QFuture<void> setSeedVersion(int version);

    // The stored PIN record, or none.
    QFuture<std::optional<QString>> adminPin();
    // None removes the record.
    QFuture<void> setAdminPin(const std::optional<QString> &record);

    // Only the exact text "true" hides the button.
    QFuture<bool> adminHidden();
    QFuture<void> setAdminHidden(bool hidden);

    // Keeps the fleet file's bytes under unreadableFleetKey and the time, so that the built-in
    // fleet that replaces an unreadable file loses no vessel the user entered. A missing file
    // or an empty list is nothing to keep.
    QFuture<void> keepUnreadableFleet(const QDateTime &at);

    // The text of the seed version as stored, parsed as seedVersion does.
    static int parseSeedVersion(const std::optional<QString> &text);

private:
    Storage &m_storage;
};
