#pragma once

#include "core/template.h"
#include "store/io_storage.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QTemporaryDir>

#include <memory>

// Waits for a store future and gives its result; a failure is thrown as itself.
template<typename T> T await(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// A store over a fresh temporary folder, initialised; its caches beside it.
struct TempStore
{
    QTemporaryDir dir;
    std::unique_ptr<IoStorage> storage;

    TempStore()
        : storage(std::make_unique<IoStorage>(dir.filePath(QStringLiteral("hullmark")),
                                              dir.filePath(QStringLiteral("cache"))))
    {
        await(storage->init());
    }

    QString root() const { return dir.filePath(QStringLiteral("hullmark")); }
    QString file(const QString &name) const { return root() + QLatin1Char('/') + name; }
    QString photoFile(const QString &name) const { return root() + QStringLiteral("/photos/") + name; }
    QString cacheFile(const QString &name) const { return dir.filePath(QStringLiteral("cache/")) + name; }
};

// Every identifier of a template: its own, then those of header fields, sections and topics.
inline QStringList idsOf(const Template &t)
{
    QStringList ids {t.id};
    for (const TopicDef &f : t.initialFields)
        ids.append(f.id);
    for (const SectionDef &s : t.sections) {
        ids.append(s.id);
        for (const TopicDef &topic : s.topics)
            ids.append(topic.id);
    }
    return ids;
}

// The template with the identifiers of another one, for comparing everything else.
inline Template withIdsOf(Template t, const Template &source)
{
    t.id = source.id;
    for (qsizetype i = 0; i < t.initialFields.size(); ++i)
        t.initialFields[i].id = source.initialFields[i].id;
    for (qsizetype s = 0; s < t.sections.size(); ++s) {
        t.sections[s].id = source.sections[s].id;
        for (qsizetype i = 0; i < t.sections[s].topics.size(); ++i)
            t.sections[s].topics[i].id = source.sections[s].topics[i].id;
    }
    t.updatedAt = source.updatedAt;
    return t;
}

inline QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
