#include "cli/folder_check.h"

#include "state/error_text.h"
#include "store/repository.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

const QString photoPrefix = QStringLiteral("photo/");

// Notes the photos a record names, each for the first record in key order that names it.
void noteNamed(QMap<QString, QString> &named, const QString &recordKey, const QStringList &photoIds)
{
    for (const QString &id : photoIds) {
        const QString key = Repository::photoKey(id);
        const auto found = named.find(key);
        if (found == named.end())
            named.insert(key, recordKey);
        else if (recordKey < found.value())
            found.value() = recordKey;
    }
}

QStringList photosOf(const Inspection &inspection)
{
    QStringList ids = inspection.allPhotoIds();
    if (inspection.tmpl.logoPhotoId)
        ids.append(*inspection.tmpl.logoPhotoId);
    return ids;
}

QStringList photosOf(const Template &tmpl)
{
    return tmpl.logoPhotoId ? QStringList {*tmpl.logoPhotoId} : QStringList();
}

// One inspection file as the check sees it: the photos its record names, or why it holds none.
struct ScannedFile
{
    QString key;
    bool gone = false; // removed since it was listed: no problem
    QString problem;
    bool copy = false;
    QStringList photoIds;
};

ScannedFile scan(const QString &key, const std::optional<QByteArray> &bytes)
{
    ScannedFile file;
    file.key = key;
    if (!bytes) {
        file.gone = true;
        return file;
    }
    try {
        // Read as the start reads it; only the photo ids are kept, so memory stays small.
        const Inspection inspection = Repository::inspectionFromBytes(*bytes);
        file.copy = Repository::isInspectionCopy(key, inspection.id);
        file.photoIds = photosOf(inspection);
    } catch (...) {
        file.problem = errorText(std::current_exception());
    }
    return file;
}

// Every inspection file, each decoded on the thread pool as soon as the store's thread has read
// it: reading and decoding overlap, and no record is held longer than its scan.
QList<ScannedFile> scanInspections(Storage &storage)
{
    const QStringList keys = storage.listKeys(QStringLiteral("inspection/")).result();
    QList<QFuture<ScannedFile>> scans;
    scans.reserve(keys.size());
    for (const QString &key : keys) {
        if (!storage.isUsableKey(key)) {
            scans.append(QtFuture::makeReadyFuture(
                ScannedFile {key,
                             false,
                             QStringLiteral("Its name cannot be a file name of the data folder."),
                             false,
                             {}}));
            continue;
        }
        scans.append(storage.readBytes(key)
                         .then(QtFuture::Launch::Async,
                               [key](const std::optional<QByteArray> &bytes) { return scan(key, bytes); })
                         .onFailed([key](const std::exception &) {
                             // A file that cannot be read (no permission): left as it is, named.
                             return ScannedFile {key, false, errorText(std::current_exception()), false, {}};
                         }));
    }
    QList<ScannedFile> files;
    files.reserve(scans.size());
    for (const QFuture<ScannedFile> &future : scans)
        files.append(future.result());
    return files;
}

} // namespace

FolderCheck FolderCheck::run(Repository &repository)
{
    // The templates are read while the inspections are.
    QFuture<Repository::TemplateFiles> templateReading = repository.loadTemplateFiles();
    const QList<ScannedFile> inspections = scanInspections(repository.storage());
    const Repository::TemplateFiles templates = templateReading.result();
    const QStringList photoKeys = repository.storage().listKeys(photoPrefix).result();

    FolderCheck check;
    check.templates = int(templates.templates.size());
    check.photos = int(photoKeys.size());
    check.unreadable = templates.unreadable;
    QMap<QString, QString> named; // photo key: the record key naming it
    for (const ScannedFile &file : inspections) {
        if (file.gone)
            continue;
        if (!file.problem.isEmpty()) {
            check.unreadable.append({file.key, file.problem});
            continue;
        }
        noteNamed(named, file.key, file.photoIds);
        if (file.copy)
            check.copies.append(file.key);
        else
            ++check.inspections;
    }
    std::sort(check.unreadable.begin(), check.unreadable.end(),
              [](const UnreadableFile &a, const UnreadableFile &b) { return a.key < b.key; });

    for (const Template &tmpl : templates.templates)
        noteNamed(named, Repository::templateKey(tmpl.id), photosOf(tmpl));
    for (const Repository::TemplateCopy &copy : templates.copies) {
        noteNamed(named, copy.key, photosOf(copy.tmpl));
        check.copies.append(copy.key);
    }
    check.copies.sort();

    const QSet<QString> stored(photoKeys.cbegin(), photoKeys.cend());
    for (const QString &key : photoKeys) {
        if (!named.contains(key))
            check.unnamedPhotos.append(key);
    }
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        if (!stored.contains(it.key()))
            check.missingPhotos.append({it.key(), it.value()});
    }
    return check;
}

void FolderCheck::print(QTextStream &out, const Storage &storage) const
{
    const auto name = [&storage](const QString &key) { return storage.fileNameOf(key); };
    for (const UnreadableFile &file : unreadable)
        out << "unreadable: " << name(file.key) << ": " << file.reason << '\n';
    for (const QString &key : copies)
        out << "copy found: " << name(key) << '\n';
    for (const QString &key : unnamedPhotos)
        out << "photo no record names: " << name(key) << '\n';
    for (const MissingPhoto &photo : missingPhotos)
        out << "photo missing: " << name(photo.photoKey) << ", named by " << name(photo.recordKey) << '\n';
    if (allWell()) {
        out << "All is well: " << inspections << " inspections, " << templates << " templates, " << photos
            << " photos.\n";
    } else {
        const qsizetype problems
            = unreadable.size() + copies.size() + unnamedPhotos.size() + missingPhotos.size();
        out << problems << (problems == 1 ? " problem found.\n" : " problems found.\n");
    }
}
