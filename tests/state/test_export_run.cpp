// The export run from the inspection's save to the written file: the phases it tells, in
// order, and where each failure ends it.

#include "state/error_text.h"
#include "state/export_run.h"
#include "state_fixture.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace statefixture;

// Where the run is made to end.
enum class Failure { none, cancelled, inspectionSave, photoRead, fileWrite };

// Declared to the meta-type system so that QVariant, and with it the columns of the data table,
// can carry these enums.
Q_DECLARE_METATYPE(ExportFormat)
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(ExportPhase)

namespace {

// Used both as storage keys and as the answer's photos. Their number, 2, is the count expected at
// the end of the photo phase.
const QStringList photoIds {QStringLiteral("photo-1"), QStringLiteral("photo-2")};

// A whole 64 by 48 image encoded in memory, not just a JPEG header, so it can be decoded. Both
// photo ids get these same bytes.
QByteArray jpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Vessel "MV Alpha", dated 5 March 2026 by its creation; one answered topic with two photos.
std::shared_ptr<Inspection> smallInspection()
{
    auto inspection = std::make_shared<Inspection>();
    inspection->id = QStringLiteral("inspection-1");
    inspection->tmpl
        = templateWith(QStringLiteral("Form"), {topic(QStringLiteral("1.1"), QStringLiteral("Hull"))});
    TopicDef vessel;
    vessel.id = QStringLiteral("h-vessel");
    vessel.label = QStringLiteral("Ship");
    vessel.type = FieldType::dropdown;
    vessel.vesselKey = QStringLiteral("name");
    inspection->tmpl.initialFields = {vessel};
    // Keyed by the field's id. This value is the "MV Alpha" expected in the suggested file name.
    inspection->initialData.insert(vessel.id, QStringLiteral("MV Alpha"));
    Answer &answer = inspection->answerFor(inspection->tmpl.sections.first().topics.first().id);
    answer.value = QStringLiteral("Yes");
    answer.photoIds = photoIds;
    inspection->createdAt = DateTime::local(QDate(2026, 3, 5), 10);
    return inspection;
}

// The phases in the order told, each once.
QList<ExportPhase> phasesOf(const QList<ExportProgress> &told)
{
    // Only neighbours are compared: preparing, preparing, building gives preparing, building. A
    // phase told again after another one would be listed twice and fail the comparison.
    QList<ExportPhase> phases;
    for (const ExportProgress &progress : told) {
        if (phases.isEmpty() || phases.last() != progress.phase)
            phases.append(progress.phase);
    }
    return phases;
}

} // namespace

class TestExportRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void phasesAndEnds_data();
    void phasesAndEnds();
};

// The endings are only beginnings, since the rest may hold a path in a temporary folder that
// differs on each run.
void TestExportRun::phasesAndEnds_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QList<ExportPhase>>("phases");
    QTest::addColumn<QString>("ending"); // the result's message, or "failed: " and the error's start

    const QList<ExportPhase> all {ExportPhase::preparingPhotos, ExportPhase::building};
    const QList<ExportPhase> preparing {ExportPhase::preparingPhotos};
    QTest::newRow("PDF saved") << ExportFormat::pdf << Failure::none << all << "Saved to ";
    QTest::newRow("Word saved") << ExportFormat::docx << Failure::none << all << "Saved to ";
    // Cancelling and a failed write still show both phases, because the place is asked for and
    // written to only once building has been told.
    QTest::newRow("place not chosen") << ExportFormat::pdf << Failure::cancelled << all << "Export cancelled";
    // The first phase is told before the outcome of the save counts, so even this row expects it.
    QTest::newRow("inspection not saved")
        << ExportFormat::pdf << Failure::inspectionSave << preparing << "failed: The disk is full";
    QTest::newRow("photo not read") << ExportFormat::docx << Failure::photoRead << preparing
                                    << "failed: Cannot read ";
    QTest::newRow("file not written")
        << ExportFormat::docx << Failure::fileWrite << all << "failed: Could not save ";
}

void TestExportRun::phasesAndEnds()
{
    QFETCH(ExportFormat, format);
    QFETCH(Failure, failure);
    QFETCH(QList<ExportPhase>, phases);
    QFETCH(QString, ending);

    testsupport::MemoryStorage storage(testsupport::MemoryStorage::Completion::onWorker);
    Repository repository(storage);
    for (const QString &id : photoIds)
        storage.put(Repository::photoKey(id), jpeg());
    storage.failReads(failure == Failure::photoRead);

    QTemporaryDir folder;
    const QString extension = format == ExportFormat::pdf ? QStringLiteral("pdf") : QStringLiteral("docx");
    // No value means the user chose no place. The folder "missing" is never created, so a path
    // inside it is accepted as an answer but cannot be written.
    std::optional<QString> place = folder.filePath(QStringLiteral("report.") + extension);
    if (failure == Failure::cancelled)
        place.reset();
    else if (failure == Failure::fileWrite)
        place = folder.filePath(QStringLiteral("missing/report.") + extension);
    QStringList asked; // suggested name, filter label and extension of each question
    QList<ExportProgress> told;

    ExportRun run;
    run.repository = &repository;
    run.inspection = smallInspection();
    run.format = format;
    // Already finished either way, so the run meets the outcome of the save without a real one
    // taking place.
    run.saved = failure == Failure::inspectionSave ? QtFuture::makeExceptionalFuture(
                    std::make_exception_ptr(StoreError(QStringLiteral("The disk is full"))))
                                                   : QtFuture::makeReadyFuture();
    // Each question adds three strings, so a second question would make the list six long and fail
    // the comparison below.
    run.pick = [&asked, place](const QString &name, const QString &label, const QString &ext) {
        asked << name << label << ext;
        return QtFuture::makeReadyFuture(place);
    };
    run.progress = [&told](const ExportProgress &progress) { told.append(progress); };

    QString end;
    // A result and an exception both become one string, so every row can be checked against its
    // ending in the same way.
    try {
        end = await(runExport(std::move(run))).message();
    } catch (...) {
        end = QStringLiteral("failed: ") + errorText(std::current_exception());
    }
    QVERIFY2(end.startsWith(ending), qPrintable(end));

    QCOMPARE(phasesOf(told), phases);
    QCOMPARE(told.first(), ExportProgress {});
    // The photo count only grows, and reaches all of them before the report is built.
    for (qsizetype i = 1; i < told.size() && told.at(i).phase == ExportPhase::preparingPhotos; ++i)
        QVERIFY(told.at(i).photosDone >= told.at(i - 1).photosDone);
    if (phases.contains(ExportPhase::building)) {
        const auto building = std::find_if(told.cbegin(), told.cend(), [](const ExportProgress &p) {
            return p.phase == ExportPhase::building;
        });
        // Stepping back one entry stays inside the list, as the checks above have shown that it
        // starts with the photo phase.
        QCOMPARE(*(building - 1), (ExportProgress {ExportPhase::preparingPhotos, 2, 2}));
        QCOMPARE(building->photosTotal, 0);
        QCOMPARE(asked,
                 (QStringList {QStringLiteral("Hullmark Report 17.1 - MV Alpha - 2026-03-05.") + extension,
                               extension.toUpper(), extension}));
    } else {
        // A run that fails while preparing must end before the user is asked for a place.
        QVERIFY(asked.isEmpty());
    }

    QFile file(folder.filePath(QStringLiteral("report.") + extension));
    QCOMPARE(file.exists(), failure == Failure::none);
    if (failure == Failure::none) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A Word file is a zip archive, hence the PK signature.
        QCOMPARE(file.read(4), format == ExportFormat::pdf ? QByteArray("%PDF") : QByteArray("PK\x03\x04"));
        // Here the whole message is checked, path included, not just its beginning.
        QCOMPARE(end, QStringLiteral("Saved to ") + file.fileName());
    }
}

QTEST_MAIN(TestExportRun)
#include "test_export_run.moc"
