// The Word export of a full inspection of the built form: every topic answered, 60 findings,
// 100 photos of 4000 x 3000 pixels in the store. Measures the bundle (loading and reducing
// the photos) and the report itself, and gives the size of the file.

#include "core/dates.h"
#include "export/docx_exporter.h"
#include "export/export_bundle.h"
#include "store/f171_form.h"
#include "store/repository.h"
#include "store/storage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

constexpr int photoCount = 100;
constexpr int findingCount = 60;

// The store in memory, its operations run in order on one worker thread like the file store.
class MemoryStorage : public Storage
{
public:
    MemoryStorage() { m_worker.setMaxThreadCount(1); }
    ~MemoryStorage() override { m_worker.waitForDone(); }

    QFuture<void> init() override
    {
        return run([] {});
    }
    QFuture<std::optional<QString>> readString(const QString &key) override
    {
        return run([this, key]() -> std::optional<QString> {
            QMutexLocker lock(&m_mutex);
            if (!m_files.contains(key))
                return std::nullopt;
            return QString::fromUtf8(m_files.value(key));
        });
    }
    QFuture<void> writeString(const QString &key, const QString &text) override
    {
        return writeBytes(key, text.toUtf8());
    }
    QFuture<std::optional<QByteArray>> readBytes(const QString &key) override
    {
        return run([this, key]() -> std::optional<QByteArray> {
            QMutexLocker lock(&m_mutex);
            if (!m_files.contains(key))
                return std::nullopt;
            return m_files.value(key);
        });
    }
    QFuture<void> writeBytes(const QString &key, const QByteArray &bytes) override
    {
        return run([this, key, bytes] {
            QMutexLocker lock(&m_mutex);
            m_files.insert(key, bytes);
        });
    }
    QFuture<void> remove(const QString &key) override
    {
        return run([this, key] {
            QMutexLocker lock(&m_mutex);
            m_files.remove(key);
        });
    }
    QFuture<QStringList> listKeys(const QString &prefix) override
    {
        return run([this, prefix] {
            QMutexLocker lock(&m_mutex);
            QStringList keys;
            for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
                if (it.key().startsWith(prefix))
                    keys.append(it.key());
            }
            keys.sort();
            return keys;
        });
    }
    QString describeLocation() const override { return QStringLiteral("memory"); }

private:
    template<typename F> auto run(F f) -> QFuture<std::invoke_result_t<F &>>
    {
        using T = std::invoke_result_t<F &>;
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        m_worker.start([promise, f = std::move(f)]() mutable {
            if constexpr (std::is_void_v<T>)
                f();
            else
                promise->addResult(f());
            promise->finish();
        });
        return future;
    }

    QMutex m_mutex;
    QHash<QString, QByteArray> m_files;
    QThreadPool m_worker;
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
            storage.writeBytes(Repository::photoKey(photoIds.last()), pictures[i % pictures.size()])
                .waitForFinished();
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
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void bundleBuild(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QFuture<ExportBundle> future = ExportBundle::build(f.repository, f.inspection, ExportScope::full);
        future.waitForFinished();
        benchmark::DoNotOptimize(future.result().photos().size());
    }
    state.counters["photos"] = double(photoCount);
    state.counters["topics"] = double(f.topics);
}
BENCHMARK(bundleBuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void docxBuild(benchmark::State &state)
{
    Fixture &f = fixture();
    QFuture<ExportBundle> future = ExportBundle::build(f.repository, f.inspection, ExportScope::full);
    future.waitForFinished();
    const ExportBundle bundle = future.result();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray docx = DocxExporter::build(bundle);
        size = docx.size();
        benchmark::DoNotOptimize(docx.data());
    }
    state.counters["fileKiB"] = double(size) / 1024.0;
}
BENCHMARK(docxBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
