#pragma once

// Shared fixture of the report tests: a small inspection that touches every printing rule,
// a store in memory to hold its photos, and a reader of ZIP packages.

#include "core/inspection.h"
#include "store/repository.h"
#include "support/memory_storage.h"

#include <QByteArray>

#include <memory>
#include <utility>

namespace exportfixture {

// Photo ids of the sample inspection.
inline const QString sharedPhotoId = QStringLiteral("photo-shared"); // 1280 x 960, on two answers
inline const QString portraitPhotoId = QStringLiteral("photo-portrait"); // 500 x 800, on "1.1"
inline const QString findingPhotoId = QStringLiteral("photo-finding"); // 640 x 480, on the topic finding
inline const QString jobPhotoId = QStringLiteral("photo-job"); // 320 x 240, on the topic job
inline const QString logoPhotoId = QStringLiteral("photo-logo"); // 800 x 200, the template logo
inline const QString missingPhotoId
    = QStringLiteral("photo-missing"); // on the standalone finding, never stored

// Topic ids of the sample inspection, in template order.
inline const QString certificatesTopicId
    = QStringLiteral("topic-certificates"); // "1.1" choice "Yes", remarks, 2 photos
inline const QString surveyTopicId = QStringLiteral("topic-survey"); // "1.2" date 2026-03-05
inline const QString drillTopicId = QStringLiteral("topic-drill"); // "1.3" dateTime 2026-03-04 09:30
inline const QString crewChangeTopicId = QStringLiteral("topic-crew-change"); // "1.4" dateTime at midnight
inline const QString dockTopicId = QStringLiteral("topic-dock"); // "1.5" dateRange
inline const QString hatchTopicId
    = QStringLiteral("topic-hatch"); // "2.1" choice "No", shared photo, finding, job
inline const QString ballastTopicId = QStringLiteral("topic-ballast"); // "2.2" skipped, remarks only
inline const QString mooringTopicId = QStringLiteral("topic-mooring"); // "2.3" no answer
inline const QString generalTopicId = QStringLiteral("topic-general"); // no code, multiline "Good"

// The sample inspection of vessel "M/V Alpha", dated 05 Mar 2026 - 07 Mar 2026:
// - header fields Vessel, IMO Number (vesselKey "imo"), Date (range), Place (empty),
//   Flag (empty), Arrival (dateTime 2026-03-05 14:07), Master;
// - section 1 "Documents" (topics 1.1 to 1.5), section 2 "Deck" (2.1 to 2.3 and a topic
//   without code), section 3 "Engine" without topics;
// - findings: "Corroded hatch seal" on topic 2.1 (due 01 Apr 2026, one photo) and
//   "Oil stain on deck" without topic (its photo is missing from the store);
// - jobs: "Replace hatch seal" on topic 2.1 (due 15 Apr 2026, one photo) and "Paint
//   bulwark" without topic and without optional fields;
// - the template's jobsEnabled as given, includeUnansweredInExport true, logo set,
//   a two-paragraph introduction, a draft (not completed).
Inspection sampleInspection(bool jobsEnabled = true);

// The sample inspection signed off: roles "Attending superintendent", "Master" and "Chief
// engineer"; the first signed by "J. Smith" on 05 Mar 2026 16:20 (signatureOneId), the second
// by "A. Master" at 16:25 (signatureTwoId), the third unsigned. Captions: the shared photo's
// written with a line break, as a file edited by hand may hold it ("Hatch seal,\nforward
// end"), and the finding photo's ("Seal torn").
inline const QString signatureOneId = QStringLiteral("photo-signature-1");
inline const QString signatureTwoId = QStringLiteral("photo-signature-2");
Inspection signedInspection();

// A finding's state and the "Status" row both reports print for it.
struct FindingStatusCase
{
    bool closed = false;
    std::optional<DateTime> dueDate;
    QString status;
};
// The rows of a test over the finding states, in the column "state".
void addFindingStatusRows();
// The sample inspection with one finding (no topic, no photos) in the given state.
Inspection withOneFinding(const FindingStatusCase &state);

// A JPEG (or any Qt-writable format) of the given size with a gradient, so that it does
// not compress to nothing.
QByteArray imageBytes(int width, int height, const char *format = "JPEG");

// A repository over a store in memory whose operations complete on its worker thread, as
// those of the file store do on the I/O thread.
class PhotoStore
{
public:
    PhotoStore();

    testsupport::MemoryStorage &storage() { return *m_storage; }
    Repository &repository() { return *m_repository; }

    // Stores bytes under a photo id, as savePhoto would, but with the id given.
    void put(const QString &photoId, const QByteArray &bytes);
    // The photos of sampleInspection(), all but missingPhotoId.
    void putSamplePhotos();
    // The two signatures of signedInspection(): transparent PNGs of 300 x 100 with a stroke.
    void putSignatures();
    int reads(const QString &photoId) const;

private:
    std::unique_ptr<testsupport::MemoryStorage> m_storage;
    std::unique_ptr<Repository> m_repository;
};

// One entry of a ZIP archive.
struct ZipEntry
{
    QString name;
    QByteArray data;
    bool deflated = false;
};

// The entries of a ZIP archive in archive order; empty when the bytes are no archive.
QList<ZipEntry> unzip(const QByteArray &archive);
// The data of the named entry; empty when there is none.
QByteArray entryData(const QList<ZipEntry> &entries, const QString &name);

// Why the bytes are not well-formed XML, or "" when they are.
QString xmlProblem(const QByteArray &xml);

} // namespace exportfixture

Q_DECLARE_METATYPE(exportfixture::FindingStatusCase)
