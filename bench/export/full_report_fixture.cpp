/*
 * Paints and encodes the pictures, puts them into the storage under photo keys, and fills an
 * inspection whose answers and findings refer to them by id. Only when that inspection is complete
 * is it copied and given captions, roles and signature images, so the order of the steps in the
 * constructor matters. Nothing here is drawn at random: the variety comes from loop indexes.
 * Callers share one long-lived object for each kind of photos, so a change made by one benchmark
 * would be seen by the next.
 */
#include "full_report_fixture.h"

#include "bench_store_files.h"
#include "core/date_time.h"
#include "store/photo_service.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

QByteArray cameraPhoto(int seed)
{
    const int width = FullReportFixture::cameraWidth;
    const int height = FullReportFixture::cameraHeight;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    // The remainder keeps the hue within 0 to 359, as fromHsv requires: seed 9 gives 333 here and
    // 477 % 360 = 117 below.
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 160, 200));
    gradient.setColorAt(1, QColor::fromHsv(seed * 53 % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    // The seed shifts the blocks sideways: for seed 2, block 50 lies at x = 4876 % 4000 = 876, y =
    // 3050 % 3000 = 50. Blocks over the edge are clipped by the painter.
    for (int i = 0; i < 400; ++i) // some detail, so the JPEG is not trivially small
        painter.fillRect((i * 97 + seed * 13) % width, (i * 61) % height, 40, 25,
                         QColor::fromHsv(i % 360, 255, 255));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

QString sampleValue(const TopicDef &topic)
{
    // Without a default label the compiler can warn when a new field type is not handled; the text
    // types leave the switch for the sentence at the end.
    switch (topic.type) {
    case FieldType::date:
        return QStringLiteral("2026-03-05T00:00:00.000");
    case FieldType::dateTime:
        return QStringLiteral("2026-03-05T14:07:00.000");
    case FieldType::dateRange:
        return QStringLiteral("2026-03-05T00:00:00.000|2026-03-07T00:00:00.000");
    case FieldType::number:
        return QStringLiteral("42");
    case FieldType::choice:
    case FieldType::dropdown:
        // The check comes first because first() must not be called on an empty list.
        return topic.options.isEmpty() ? QStringLiteral("Yes") : topic.options.first();
    case FieldType::text:
    case FieldType::multiline:
        break;
    }
    return QStringLiteral("Checked and found in good order.");
}

} // namespace

FullReportFixture::FullReportFixture(BenchPhotos photos)
{
    inspection.tmpl = benchShippedForm();
    // Set before the copy further down, so both inspections carry it.
    inspection.tmpl.settings.jobsEnabled = true;
    inspection.id = QStringLiteral("bench");
    for (const TopicDef &field : inspection.tmpl.initialFields)
        inspection.initialData.insert(field.id,
                                      field.label == QStringLiteral("Vessel") ? QStringLiteral("M/V Alpha")
                                                                              : sampleValue(field));

    // Ten different camera pictures stored under 100 ids: each id is loaded and reduced
    // on its own, as in a real store. Stored ones went through the store's reduction.
    QList<QByteArray> pictures;
    for (int i = 0; i < 10; ++i) {
        const QByteArray camera = cameraPhoto(i);
        // result() waits until the reduction is done, so the pictures are complete before they are
        // stored.
        pictures.append(photos == BenchPhotos::stored ? resizePhoto(camera).result() : camera);
    }
    // One picture stands for all, since each starts at the same camera size.
    photoSize = QImage::fromData(pictures.first()).size();
    QStringList photoIds;
    for (int i = 0; i < photoCount; ++i) {
        photoIds.append(QStringLiteral("bench-photo-%1").arg(i));
        // Ids 7, 17 and so on up to 97 share picture 7.
        storage.put(Repository::photoKey(photoIds.last()), pictures[i % pictures.size()]);
    }

    // One flat list across the sections lets the loops below spread answers, photos and findings
    // by a plain index. It must not be empty, as its size is used as a divisor.
    QList<TopicDef> all;
    for (const SectionDef &section : inspection.tmpl.sections)
        all += section.topics;
    topics = int(all.size());
    for (int i = 0; i < all.size(); ++i) {
        Answer &answer = inspection.answerFor(all[i].id);
        answer.value = sampleValue(all[i]);
        answer.remarks = i % 3 == 0 ? QStringLiteral("Seen on deck with the chief officer.") : QString();
    }
    // 80 photos on answers, spread over the form; 20 on findings.
    for (int i = 0; i < 80; ++i)
        inspection.answerFor(all[(i * 5) % all.size()].id).photoIds.append(photoIds[i]);
    for (int i = 0; i < findingCount; ++i) {
        // Steps of seven scatter the findings over the form and wrap at its end: finding 59 asks
        // for index 413, taken modulo the number of topics.
        const TopicDef &topic = all[(i * 7) % all.size()];
        Finding finding;
        finding.id = QStringLiteral("finding-%1").arg(i);
        finding.topicId = topic.id;
        finding.topicCode = topic.code;
        finding.type = QStringLiteral("Observation");
        finding.category = QStringLiteral("Deck");
        // The label is filled in last, so a percent sign with a digit in it cannot be taken for a
        // place marker.
        finding.title = QStringLiteral("Finding number %1 on %2").arg(i + 1).arg(topic.label);
        finding.notes = QStringLiteral("Noted during the walk-round.");
        finding.dueDate = DateTime::local(QDate(2026, 4, 1));
        // Findings 0 to 19 take photos 80 to 99; with the 80 on answers, each photo is used
        // exactly once.
        if (i < 20)
            finding.photoIds.append(photoIds[80 + i]);
        inspection.findings.append(finding);
    }

    signedInspection = inspection;
    for (int i = 0; i < photoCount; ++i)
        signedInspection.photoCaptions.insert(
            photoIds[i], QStringLiteral("Photo %1: corrosion at the weld seam, port side aft").arg(i + 1));
    signedInspection.tmpl.settings.signOffRoles
        = {QStringLiteral("Attending superintendent"), QStringLiteral("Master")};
    // The count must not exceed the number of roles set above, which at(i) reads below.
    for (int i = 0; i < 2; ++i) {
        // A signature as the pad stores it: strokes on a transparent background, trimmed.
        QImage strokes(600, 180, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it is cleared before painting.
        strokes.fill(Qt::transparent);
        QPainter painter(&strokes);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 4));
        // Nineteen strokes, x from 10 to 550, the last ending at 580. For i = 0 the first runs
        // from (10, 85) to (40, 110); i changes only the starting heights.
        for (int x = 10; x < 580; x += 30)
            painter.drawLine(x, 90 + (x * (i + 3)) % 70 - 35, x + 30, 90 - (x * 7) % 60 + 30);
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // PNG keeps the transparent background, which JPEG cannot.
        strokes.save(&buffer, "PNG");
        const QString id = QStringLiteral("bench-signature-%1").arg(i + 1);
        // A signature image is kept under a photo key like any photo, and the signature entry
        // names it by id.
        storage.put(Repository::photoKey(id), png);
        signedInspection.signatures.append({signedInspection.tmpl.settings.signOffRoles.at(i),
                                            QStringLiteral("Signer %1").arg(i + 1), id,
                                            DateTime::local(QDate(2026, 3, 5), 16, 20 + i)});
    }
}

// Each static is built on the first call that asks for its kind, so a run without the camera case
// never pays for storing those pictures.
FullReportFixture &fullReportFixture(BenchPhotos photos)
{
    if (photos == BenchPhotos::camera) {
        static FullReportFixture camera(BenchPhotos::camera);
        return camera;
    }
    static FullReportFixture stored(BenchPhotos::stored);
    return stored;
}
