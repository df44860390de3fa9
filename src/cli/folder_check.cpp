#include "cli/folder_check.h"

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

} // namespace

FolderCheck FolderCheck::run(Repository &repository)
{
    // Both kinds of record are read at once: the store's thread reads while the pool decodes.
    QFuture<Repository::TemplateFiles> templateReading = repository.loadTemplateFiles();
    QFuture<Repository::InspectionFiles> inspectionReading = repository.loadInspectionFiles();
    QFuture<QStringList> photoListing = repository.storage().listKeys(photoPrefix);
    const Repository::TemplateFiles templates = templateReading.result();
    const Repository::InspectionFiles inspections = inspectionReading.result();
    const QStringList photoKeys = photoListing.result();

    FolderCheck check;
    check.templates = int(templates.templates.size());
    check.inspections = int(inspections.inspections.size());
    check.photos = int(photoKeys.size());
    check.unreadable = templates.unreadable + inspections.unreadable;
    std::sort(check.unreadable.begin(), check.unreadable.end(),
              [](const UnreadableFile &a, const UnreadableFile &b) { return a.key < b.key; });

    QMap<QString, QString> named; // photo key: the record key naming it
    for (const Template &tmpl : templates.templates)
        noteNamed(named, Repository::templateKey(tmpl.id), photosOf(tmpl));
    for (const Repository::TemplateCopy &copy : templates.copies) {
        noteNamed(named, copy.key, photosOf(copy.tmpl));
        check.copies.append(copy.key);
    }
    for (const Inspection &inspection : inspections.inspections)
        noteNamed(named, Repository::inspectionKey(inspection.id), photosOf(inspection));
    for (const Repository::InspectionCopy &copy : inspections.copies) {
        noteNamed(named, copy.key, photosOf(copy.inspection));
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
