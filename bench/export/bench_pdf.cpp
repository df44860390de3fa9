// The PDF export of a full inspection of the built form: every topic answered, 60 findings,
// 100 photos of 4000 x 3000 pixels in the store. The bundle (loading and reducing the photos)
// is built once outside the measurement; measured are the report's layout and painting, with
// the size of the file and the number of pages.

#include "export/export_bundle.h"
#include "export/pdf_exporter.h"
#include "store/f171_form.h"
#include "store/repository.h"
#include "store/storage.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPromise>

#include <benchmark/benchmark.h>

namespace {

constexpr int photoCount = 100;
constexpr int findingCount = 60;

// The store in memory. Operations complete at once, on the calling thread; the bundle awaits
// them like those of the file store.
class MemoryStorage : public Storage
{
public:
    QFuture<void> init() override { return QtFuture::makeReadyFuture(); }
    QFuture<std::optional<QString>> readString(const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<void> writeString(const QString &, const QString &) override
    {
        return QtFuture::makeReadyFuture();
    }
    QFuture<std::optional<QByteArray>> readBytes(const QString &key) override
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_files.constFind(key);
        return QtFuture::makeReadyFuture(found == m_files.cend() ? std::nullopt
                                                                 : std::optional<QByteArray>(*found));
    }
    QFuture<void> writeBytes(const QString &key, const QByteArray &bytes) override
    {
        QMutexLocker lock(&m_mutex);
        m_files.insert(key, bytes);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> remove(const QString &key) override
    {
        QMutexLocker lock(&m_mutex);
        m_files.remove(key);
        return QtFuture::makeReadyFuture();
    }
    QFuture<QStringList> listKeys(const QString &) override
    {
        return QtFuture::makeReadyFuture(QStringList());
    }
    QString describeLocation() const override { return QStringLiteral("memory"); }

private:
    QMutex m_mutex;
    QHash<QString, QByteArray> m_files;
};

QByteArray cameraPhoto(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 160, 200));
    gradient.setColorAt(1, QColor::fromHsv(seed * 53 % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) // some detail, so the JPEG is not trivially small
        painter.fillRect((i * 97 + seed * 13) % 4000, (i * 61) % 3000, 40, 25,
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
        return topic.options.isEmpty() ? QStringLiteral("Yes") : topic.options.first();
    case FieldType::text:
    case FieldType::multiline:
        break;
    }
    return QStringLiteral("Checked and found in good order.");
}

struct Fixture
{
    MemoryStorage storage;
    Repository repository {storage};
    Inspection inspection;
    std::optional<ExportBundle> bundle;
    int topics = 0;

    Fixture()
    {
        QFile form(f171FormAsset);
        QFile categories(findingCategoriesAsset);
        if (!form.open(QIODevice::ReadOnly) || !categories.open(QIODevice::ReadOnly))
            qFatal("The form assets are missing.");
        inspection.tmpl
            = buildF171Template(QString::fromUtf8(form.readAll()), QString::fromUtf8(categories.readAll()));
        inspection.tmpl.settings.jobsEnabled = true;
        inspection.id = QStringLiteral("bench");
        for (const TopicDef &field : inspection.tmpl.initialFields)
            inspection.initialData.insert(
                field.id,
                field.label == QStringLiteral("Vessel") ? QStringLiteral("M/V Alpha") : sampleValue(field));

        // Ten different camera pictures stored under 100 ids: each id is loaded and reduced
        // on its own, as in a real store.
        QList<QByteArray> pictures;
        for (int i = 0; i < 10; ++i)
            pictures.append(cameraPhoto(i));
        QStringList photoIds;
        for (int i = 0; i < photoCount; ++i) {
            photoIds.append(QStringLiteral("bench-photo-%1").arg(i));
            storage.writeBytes(Repository::photoKey(photoIds.last()), pictures[i % pictures.size()]);
        }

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
            const TopicDef &topic = all[(i * 7) % all.size()];
            Finding finding;
            finding.id = QStringLiteral("finding-%1").arg(i);
            finding.topicId = topic.id;
            finding.topicCode = topic.code;
            finding.type = QStringLiteral("Observation");
            finding.category = QStringLiteral("Deck");
            finding.title = QStringLiteral("Finding number %1 on %2").arg(i + 1).arg(topic.label);
            finding.notes = QStringLiteral("Noted during the walk-round.");
            finding.dueDate = DateTime::local(QDate(2026, 4, 1));
            if (i < 20)
                finding.photoIds.append(photoIds[80 + i]);
            inspection.findings.append(finding);
        }
        QFuture<ExportBundle> future = ExportBundle::build(repository, inspection, ExportScope::full);
        future.waitForFinished();
        bundle = future.result();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void pdfBuild(benchmark::State &state)
{
    Fixture &f = fixture();
    PdfExporter::write(*f.bundle); // the fonts are registered by the first export of a run
    QByteArray pdf;
    for (auto _ : state) {
        pdf = PdfExporter::write(*f.bundle);
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["fileKiB"] = double(pdf.size()) / 1024.0;
    state.counters["pages"] = double(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
    state.counters["topics"] = double(f.topics);
    state.counters["photos"] = double(f.bundle->photos().size());
}
BENCHMARK(pdfBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
