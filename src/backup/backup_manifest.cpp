/*
 * Converts a backup's manifest to and from JSON and judges whether a path may name a file inside
 * the data folder. Reading goes from the outside in: the text must parse, the format name must
 * match and the version must be known before the other members are taken. The first problem ends
 * the reading with a StoreError, so a caller gets a whole manifest or none. The path check returns
 * its finding as text instead of throwing, because its callers build different sentences around
 * it.
 */
#include "backup/backup_manifest.h"

#include "store/store_error.h"

#include <boost/json.hpp>

#include <QSet>

namespace {

constexpr int maxNameBytes = 255;

[[noreturn]] void refuse(const QString &problem)
{
    throw StoreError(QStringLiteral("The backup's manifest %1.").arg(problem));
}

// Points into the byte array without copying, so the array must outlive the view. The temporaries
// in toJson last until the end of their statement, by which time Boost.JSON has copied the text.
boost::json::string_view view(const QByteArray &utf8)
{
    return {utf8.constData(), size_t(utf8.size())};
}

QString textOf(const boost::json::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The reference points into the object and is valid only as long as the object is.
const boost::json::value &member(const boost::json::object &object, const char *name)
{
    const boost::json::value *value = object.if_contains(name);
    if (!value)
        refuse(QStringLiteral("has no \"%1\"").arg(QLatin1String(name)));
    return *value;
}

QString textMember(const boost::json::object &object, const char *name)
{
    const boost::json::string *text = member(object, name).if_string();
    if (!text)
        refuse(QStringLiteral("has a \"%1\" that is no text").arg(QLatin1String(name)));
    return textOf(*text);
}

// A whole number within qint64 that is not negative.
std::optional<qint64> countOf(const boost::json::value &value)
{
    // The parser stores a whole number as int64 when it fits and as uint64 above that, so
    // 9223372036854775808 reaches the second test and fails its bound. A number written as 12.0 is
    // a double and passes neither.
    if (const std::int64_t *number = value.if_int64(); number && *number >= 0)
        return qint64(*number);
    if (const std::uint64_t *number = value.if_uint64(); number && *number <= std::uint64_t(INT64_MAX))
        return qint64(*number);
    return std::nullopt;
}

bool isHexDigest(const QByteArray &text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        // Upper-case digits are refused because the digest is later compared as text, byte by
        // byte.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

BackupFile fileOf(const boost::json::value &value, qsizetype index)
{
    const boost::json::object *object = value.if_object();
    // The message counts from 1 and gives a position because no path is known yet.
    if (!object)
        refuse(QStringLiteral("lists a file (number %1) that is no object").arg(index + 1));
    BackupFile file;
    file.path = textMember(*object, "path");
    if (const std::optional<QString> problem = backupPathProblem(file.path))
        refuse(QStringLiteral("lists \"%1\", whose name %2").arg(file.path, *problem));
    const std::optional<qint64> size = countOf(member(*object, "size"));
    if (!size)
        refuse(QStringLiteral("gives \"%1\" a size that is no whole number of bytes").arg(file.path));
    file.size = *size;
    // Characters outside Latin-1 do not survive as hexadecimal digits, so such a text fails the
    // check below.
    file.sha256 = textMember(*object, "sha256").toLatin1();
    if (!isHexDigest(file.sha256))
        refuse(QStringLiteral("gives \"%1\" a checksum that is no SHA-256").arg(file.path));
    return file;
}

} // namespace

QByteArray BackupManifest::toJson() const
{
    boost::json::array list;
    list.reserve(size_t(files.size()));
    for (const BackupFile &file : files) {
        boost::json::object entry;
        entry["path"] = view(file.path.toUtf8());
        entry["size"] = std::int64_t(file.size);
        entry["sha256"] = view(file.sha256);
        list.emplace_back(std::move(entry));
    }
    boost::json::object manifest;
    manifest["format"] = view(formatName.toUtf8());
    manifest["formatVersion"] = formatVersion;
    manifest["programVersion"] = view(programVersion.toUtf8());
    // Qt::ISODate drops the milliseconds, so a time of 10:15:30.700 comes back from fromJson as
    // 10:15:30.
    manifest["createdAt"] = view(createdAt.toUTC().toString(Qt::ISODate).toUtf8());
    manifest["files"] = std::move(list);
    const std::string text = boost::json::serialize(manifest);
    return QByteArray(text.data(), qsizetype(text.size()));
}

BackupManifest BackupManifest::fromJson(QByteArrayView text, const QString &expectedFormat)
{
    boost::json::error_code error;
    const boost::json::value value
        = boost::json::parse(boost::json::string_view(text.data(), size_t(text.size())), error);
    if (error)
        refuse(QStringLiteral("is no valid JSON (%1)").arg(QString::fromStdString(error.message())));
    const boost::json::object *object = value.if_object();
    if (!object)
        refuse(QStringLiteral("is no JSON object"));

    // Looked up without member(), so that a manifest with no format, or one that is no text, gets
    // the same "no Hullmark backup" message as a foreign format.
    const boost::json::value *formatValue = object->if_contains("format");
    const boost::json::string *formatText = formatValue ? formatValue->if_string() : nullptr;
    if (!formatText || textOf(*formatText) != expectedFormat)
        throw StoreError(
            QStringLiteral("This file is no Hullmark backup: its manifest names the format \"%1\".")
                .arg(formatText ? textOf(*formatText) : QString()));
    BackupManifest manifest;
    manifest.formatName = expectedFormat;
    // The version is settled before the members below are read: a newer format may have changed
    // them, and the user should then hear of the newer version, not of a missing member.
    const std::optional<qint64> version = countOf(member(*object, "formatVersion"));
    if (!version || *version < 1)
        refuse(QStringLiteral("has a \"formatVersion\" that is no version of the format"));
    if (*version > currentFormatVersion)
        throw StoreError(QStringLiteral("This backup was made by a newer version of Hullmark (backup format "
                                        "version %1); this version reads format version %2 and older.")
                             .arg(*version)
                             .arg(currentFormatVersion));
    // The cast cannot overflow, as the value lies between 1 and currentFormatVersion here.
    manifest.formatVersion = int(*version);
    manifest.programVersion = textMember(*object, "programVersion");
    manifest.createdAt = QDateTime::fromString(textMember(*object, "createdAt"), Qt::ISODate);
    if (!manifest.createdAt.isValid())
        refuse(QStringLiteral("has a \"createdAt\" that is no date and time"));
    manifest.createdAt = manifest.createdAt.toUTC();

    const boost::json::array *files = member(*object, "files").if_array();
    if (!files)
        refuse(QStringLiteral("has a \"files\" that is no list"));
    manifest.files.reserve(qsizetype(files->size()));
    QSet<QString> paths;
    for (const boost::json::value &entry : *files) {
        // Each pass appends one file, so the list's size is the index of the entry being read.
        BackupFile file = fileOf(entry, manifest.files.size());
        if (paths.contains(file.path))
            refuse(QStringLiteral("lists \"%1\" twice").arg(file.path));
        // The manifest cannot state its own checksum, since writing it in would change the bytes
        // it covers.
        if (file.path == entryName)
            refuse(QStringLiteral("lists itself"));
        paths.insert(file.path);
        manifest.files.append(std::move(file));
    }
    return manifest;
}

std::optional<QString> backupPathProblem(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("is empty");
    if (path.contains(QLatin1Char('\\')))
        return QStringLiteral("holds a backslash");
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("is an absolute path");
    // Catches "C:x.json", which has neither a backslash nor a leading slash and would pass the
    // tests above.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return QStringLiteral("starts with a drive letter");
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("holds a control character");
    }
    const QStringList names = path.split(QLatin1Char('/'));
    for (const QString &name : names) {
        if (name == QLatin1String(".."))
            return QStringLiteral("goes outside the folder with \"..\"");
        // Splitting yields an empty name for a doubled slash ("photos//a.jpg") and for one at the
        // end ("photos/").
        if (name.isEmpty() || name == QLatin1String("."))
            return QStringLiteral("has an empty part");
        // The limit counts UTF-8 bytes, not characters: 128 times "é" is 256 bytes and is refused.
        if (name.toUtf8().size() > maxNameBytes)
            return QStringLiteral("is longer than file systems allow");
    }
    return std::nullopt;
}
