/*
 * Builds the data the report tests work on and reads finished packages back. sampleInspection() is
 * the base, and signedInspection() and withOneFinding() copy it and change a few members, so an
 * edit to the sample reaches the tests of all three. An inspection refers to its photos by id
 * alone; a PhotoStore has to be filled with putSamplePhotos(), and putSignatures() for the signed
 * variant, before a report can find the pictures. On the output side unzip() unpacks an archive
 * into memory, entryData() picks one part by name and xmlProblem() checks that part as XML.
 */
#include "export_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QXmlStreamReader>

#include <utility>

#include <zip.h>

namespace exportfixture {

namespace {

// Without a vesselKey the member becomes an empty optional, so a field carries a key only where
// the caller names one, as the sample does with "name" and "imo".
TopicDef field(const QString &id, const QString &label, FieldType type, std::optional<QString> vesselKey = {})
{
    TopicDef f;
    f.id = id;
    f.label = label;
    f.type = type;
    f.vesselKey = std::move(vesselKey);
    return f;
}

// Starts from field() and adds the code. A choice topic gets the options Yes and No, so a sample
// answer to such a topic has to be one of these two words; other types keep an empty option list.
TopicDef topic(const QString &id, const QString &code, const QString &label, FieldType type)
{
    TopicDef t = field(id, label, type);
    t.code = code;
    if (type == FieldType::choice)
        t.options = {QStringLiteral("Yes"), QStringLiteral("No")};
    return t;
}

// Stamps every answer with the same fixed local time, so reports do not vary with the moment of
// the run. Remarks and the skipped flag are set by the caller on the returned object, before it is
// inserted.
Answer answer(const QString &topicId, const QString &value, QStringList photoIds = {})
{
    Answer a;
    a.topicId = topicId;
    a.value = value;
    a.photoIds = std::move(photoIds);
    a.answeredAt = DateTime::local(QDate(2026, 3, 5), 10, 0);
    return a;
}

// Returns an optional so that the result can go straight into a dueDate or a status row.
std::optional<DateTime> day(int y, int m, int d)
{
    return DateTime::local(QDate(y, m, d));
}

} // namespace

// Adds the sign-off data to a copy of the sample, which has jobs enabled by default. The role text
// of each signature repeats an entry of signOffRoles letter for letter; rename a role in both
// lists, or a signature names a role that the template does not have.
Inspection signedInspection()
{
    Inspection in = sampleInspection();
    in.tmpl.settings.signOffRoles = {QStringLiteral("Attending superintendent"), QStringLiteral("Master"),
                                     QStringLiteral("Chief engineer")};
    // This local date hides the helper day() for the rest of the function.
    const QDate day(2026, 3, 5);
    in.signatures = {{QStringLiteral("Attending superintendent"), QStringLiteral("J. Smith"), signatureOneId,
                      DateTime::local(day, 16, 20)},
                     {QStringLiteral("Master"), QStringLiteral("A. Master"), signatureTwoId,
                      DateTime::local(day, 16, 25)}};
    // Captions are keyed by photo id and not by answer, so this one belongs to the photo under
    // both topics that use it, 1.1 and 2.1.
    in.photoCaptions.insert(sharedPhotoId, QStringLiteral("Hatch seal,\nforward end"));
    in.photoCaptions.insert(findingPhotoId, QStringLiteral("Seal torn"));
    return in;
}

// Assembles the template first and copies it into the inspection when it is complete. Answers,
// header values, findings and jobs are tied to it by id strings alone, so a mistyped id raises no
// error here and just leaves the topic or field without data.
Inspection sampleInspection(bool jobsEnabled)
{
    Template t;
    t.id = QStringLiteral("template-fixture");
    t.name = QStringLiteral("Fixture Form");
    t.formCode = QStringLiteral("17.1");
    t.logoPhotoId = logoPhotoId;
    t.settings.jobsEnabled = jobsEnabled;
    t.settings.includeUnansweredInExport = true;
    t.settings.exportIntro = QStringLiteral("This report covers the inspection of the vessel.\n\n"
                                            "Findings are listed at the end.");
    // Place and Flag get no entry in initialData below, which leaves two header fields without a
    // value.
    t.initialFields = {
        field(QStringLiteral("field-vessel"), QStringLiteral("Vessel"), FieldType::dropdown,
              QStringLiteral("name")),
        field(QStringLiteral("field-imo"), QStringLiteral("IMO Number"), FieldType::text,
              QStringLiteral("imo")),
        field(QStringLiteral("field-date"), QStringLiteral("Date"), FieldType::dateRange),
        field(QStringLiteral("field-place"), QStringLiteral("Place"), FieldType::text),
        field(QStringLiteral("field-flag"), QStringLiteral("Flag"), FieldType::text),
        field(QStringLiteral("field-arrival"), QStringLiteral("Arrival"), FieldType::dateTime),
        field(QStringLiteral("field-master"), QStringLiteral("Master"), FieldType::text),
    };

    // Topic codes are plain text and are not derived from the section number. Renumbering a
    // section means editing its topics and the topicCode of the finding and the job as well.
    SectionDef documents;
    documents.id = QStringLiteral("section-documents");
    documents.number = 1;
    documents.title = QStringLiteral("Documents");
    documents.topics = {
        topic(certificatesTopicId, QStringLiteral("1.1"), QStringLiteral("Certificates valid"),
              FieldType::choice),
        topic(surveyTopicId, QStringLiteral("1.2"), QStringLiteral("Last survey"), FieldType::date),
        topic(drillTopicId, QStringLiteral("1.3"), QStringLiteral("Last fire drill"), FieldType::dateTime),
        topic(crewChangeTopicId, QStringLiteral("1.4"), QStringLiteral("Crew change"), FieldType::dateTime),
        topic(dockTopicId, QStringLiteral("1.5"), QStringLiteral("Dry dock period"), FieldType::dateRange),
    };
    SectionDef deck;
    deck.id = QStringLiteral("section-deck");
    deck.number = 2;
    deck.title = QStringLiteral("Deck");
    deck.topics = {
        topic(hatchTopicId, QStringLiteral("2.1"), QStringLiteral("Hatch covers tight"), FieldType::choice),
        topic(ballastTopicId, QStringLiteral("2.2"), QStringLiteral("Ballast tanks"), FieldType::text),
        topic(mooringTopicId, QStringLiteral("2.3"), QStringLiteral("Mooring lines"), FieldType::choice),
        topic(generalTopicId, QString(), QStringLiteral("General condition"), FieldType::multiline),
    };
    SectionDef engine;
    engine.id = QStringLiteral("section-engine");
    engine.number = 3;
    engine.title = QStringLiteral("Engine");
    // The sections are copied here; a later change to documents, deck or engine would not reach
    // the template.
    t.sections = {documents, deck, engine};

    Inspection in;
    in.id = QStringLiteral("inspection-fixture");
    in.templateId = t.id;
    in.tmpl = t;
    in.createdAt = DateTime::local(QDate(2026, 3, 4), 8, 15);
    in.updatedAt = in.createdAt;
    in.initialData.insert(QStringLiteral("field-vessel"), QStringLiteral("M/V Alpha"));
    in.initialData.insert(QStringLiteral("field-imo"), QStringLiteral("9876543"));
    // A date range is one string: start and end in ISO form, joined by a bar, here 5 to 7 March
    // 2026.
    in.initialData.insert(QStringLiteral("field-date"),
                          QStringLiteral("2026-03-05T00:00:00.000|2026-03-07T00:00:00.000"));
    // The minute 07 shows whether a printed time keeps its leading zero.
    in.initialData.insert(QStringLiteral("field-arrival"), QStringLiteral("2026-03-05T14:07:00.000"));
    in.initialData.insert(QStringLiteral("field-master"), QStringLiteral("J. Smith"));

    Answer certificates
        = answer(certificatesTopicId, QStringLiteral("Yes"), {sharedPhotoId, portraitPhotoId});
    // The blanks at both ends let a test see whether remarks are trimmed for print; the finding
    // title and the job description below have them for the same check.
    certificates.remarks = QStringLiteral("  All originals on board  ");
    in.answers.insert(certificatesTopicId, certificates);
    in.answers.insert(surveyTopicId, answer(surveyTopicId, QStringLiteral("2026-03-05T00:00:00.000")));
    in.answers.insert(drillTopicId, answer(drillTopicId, QStringLiteral("2026-03-04T09:30:00.000")));
    // Same type as the drill above but at midnight, so the two cover a dateTime with and without a
    // time of day.
    in.answers.insert(crewChangeTopicId,
                      answer(crewChangeTopicId, QStringLiteral("2026-03-06T00:00:00.000")));
    in.answers.insert(dockTopicId,
                      answer(dockTopicId, QStringLiteral("2026-02-01T00:00:00.000|2026-02-10T00:00:00.000")));
    in.answers.insert(hatchTopicId, answer(hatchTopicId, QStringLiteral("No"), {sharedPhotoId}));
    // This topic has an entry with an empty value, while topic 2.3 has no entry at all; a report
    // meets both kinds of unanswered topic.
    Answer ballast = answer(ballastTopicId, QString());
    ballast.skipped = true;
    ballast.remarks = QStringLiteral("Tanks full");
    in.answers.insert(ballastTopicId, ballast);
    in.answers.insert(generalTopicId, answer(generalTopicId, QStringLiteral("Good")));

    Finding hatch;
    hatch.id = QStringLiteral("finding-hatch");
    hatch.topicId = hatchTopicId;
    hatch.topicCode = QStringLiteral("2.1");
    hatch.type = QStringLiteral("Non-conformity");
    hatch.category = QStringLiteral("Deck");
    hatch.subcategory = QStringLiteral("Hatches");
    hatch.title = QStringLiteral(" Corroded hatch seal ");
    hatch.findingDate = DateTime::local(QDate(2026, 3, 5), 11, 20);
    hatch.dueDate = day(2026, 4, 1);
    hatch.department = QStringLiteral("Deck");
    hatch.vessel = QStringLiteral("M/V Alpha");
    hatch.notes = QStringLiteral("Seal torn at the forward end.");
    hatch.photoIds = {findingPhotoId};
    Finding stain;
    stain.id = QStringLiteral("finding-stain");
    stain.title = QStringLiteral("Oil stain on deck");
    stain.photoIds = {missingPhotoId};
    // withOneFinding() takes the second entry, so the stain has to stay at index 1.
    in.findings = {hatch, stain};

    Job seal;
    seal.id = QStringLiteral("job-seal");
    seal.topicId = hatchTopicId;
    seal.topicCode = QStringLiteral("2.1");
    seal.jobType = QStringLiteral("Repair");
    seal.title = QStringLiteral("Replace hatch seal");
    seal.dueDate = day(2026, 4, 15);
    seal.department = QStringLiteral("Deck");
    seal.vessel = QStringLiteral("M/V Alpha");
    seal.description = QStringLiteral("  Order two seals.  ");
    seal.photoIds = {jobPhotoId};
    Job paint;
    paint.id = QStringLiteral("job-paint");
    paint.title = QStringLiteral("Paint bulwark");
    // The jobs are filled in even when jobsEnabled is false, so a report without them shows the
    // effect of the setting and not a lack of data.
    in.jobs = {seal, paint};
    return in;
}

// Call it from a _data function, since it adds the column and its rows to the current test table.
// The due dates lie in 2020 and 2999, far enough from the present that the expected text does not
// depend on the day of the run.
void addFindingStatusRows()
{
    QTest::addColumn<FindingStatusCase>("state");
    const std::optional<DateTime> past = day(2020, 1, 15);
    const QString overdue = QStringLiteral("Overdue since 15 Jan 2020");
    QTest::newRow("open without due date") << FindingStatusCase {false, std::nullopt, QStringLiteral("Open")};
    QTest::newRow("open, due later") << FindingStatusCase {false, day(2999, 6, 30), QStringLiteral("Open")};
    QTest::newRow("open, due date passed") << FindingStatusCase {false, past, overdue};
    // A time of day on the due date must not change the text: 13:45 on 15 January reads the same
    // as the date alone.
    QTest::newRow("open, due at a time of a passed day")
        << FindingStatusCase {false, DateTime::local(QDate(2020, 1, 15), 13, 45), overdue};
    // Closed takes precedence over a passed due date.
    QTest::newRow("closed, due date passed") << FindingStatusCase {true, past, QStringLiteral("Closed")};
    QTest::newRow("closed without due date")
        << FindingStatusCase {true, std::nullopt, QStringLiteral("Closed")};
}

Inspection withOneFinding(const FindingStatusCase &state)
{
    Inspection in = sampleInspection();
    // A copy, because the list it comes from is replaced below. Clearing its photos removes the id
    // that is never stored, so only the state differs between rows.
    Finding finding = in.findings.at(1);
    finding.photoIds.clear();
    finding.closed = state.closed;
    finding.dueDate = state.dueDate;
    in.findings = {finding};
    return in;
}

// Paints just a fill and no text; text would need a QGuiApplication, while the report generator
// starts only a QCoreApplication.
QByteArray imageBytes(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0x1B, 0x3A, 0x6B));
    gradient.setColorAt(1, QColor(0xE8, 0x87, 0x1A));
    painter.fillRect(image.rect(), gradient);
    // Ends painting before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The repository is built on *m_storage, so m_storage has to be declared first: members are
// initialised in declaration order, and the other way round a null pointer would be dereferenced.
// Destruction runs in reverse, so the repository goes before its storage.
PhotoStore::PhotoStore()
    : m_storage(
        std::make_unique<testsupport::MemoryStorage>(testsupport::MemoryStorage::Completion::onWorker))
    , m_repository(std::make_unique<Repository>(*m_storage))
{ }

// Writes to the storage directly and takes the key from Repository::photoKey(), the same key that
// reads() asks for.
void PhotoStore::put(const QString &photoId, const QByteArray &bytes)
{
    m_storage->put(Repository::photoKey(photoId), bytes);
}

// The sizes have to agree with those noted beside the photo ids in the header.
void PhotoStore::putSamplePhotos()
{
    put(sharedPhotoId, imageBytes(1280, 960));
    put(portraitPhotoId, imageBytes(500, 800));
    put(findingPhotoId, imageBytes(640, 480));
    put(jobPhotoId, imageBytes(320, 240));
    put(logoPhotoId, imageBytes(800, 200, "PNG"));
}

void PhotoStore::putSignatures()
{
    for (const QString &id : {signatureOneId, signatureTwoId}) {
        QImage strokes(300, 100, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so the fill is what makes the background transparent.
        strokes.fill(Qt::transparent);
        // Draws a sawtooth: y climbs from 50 at x = 20 to 69 at x = 39, then drops back to 50 at x
        // = 40, well inside the height of 100.
        for (int x = 20; x < 280; ++x)
            strokes.setPixelColor(x, 50 + (x % 20), Qt::black);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        strokes.save(&buffer, "PNG");
        put(id, png);
    }
}

int PhotoStore::reads(const QString &photoId) const
{
    return m_storage->readCount(Repository::photoKey(photoId));
}

// Stops at the first entry it cannot stat, open or read in full and returns those before it, so
// the list can be shorter than the archive's directory.
QList<ZipEntry> unzip(const QByteArray &archive)
{
    QList<ZipEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads the bytes in place, so the archive has
    // to outlive the zip handle, as it does within this function.
    zip_source_t *source
        = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return entries;
    }
    // ZIP_CHECKCONS makes libzip refuse an archive whose headers contradict each other, and the
    // result is then empty.
    zip_t *zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!zip) {
        // A successful open takes over the source, a failed one leaves it with the caller, so it
        // is freed by hand only on this path.
        zip_source_free(source);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0)
            break;
        ZipEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.deflated = stat.comp_method == ZIP_CM_DEFLATE;
        entry.data.resize(qsizetype(stat.size));
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file)
            break;
        const zip_int64_t read = zip_fread(file, entry.data.data(), stat.size);
        zip_fclose(file);
        // Catches a short read as well as the -1 that zip_fread returns on error.
        if (read != zip_int64_t(stat.size))
            break;
        entries.append(entry);
    }
    // Closes the handle without writing, and every break above ends up here.
    zip_discard(zip);
    return entries;
}

// The first match wins. An entry without data gives the same result as a name that does not occur;
// look at the list itself to tell them apart.
QByteArray entryData(const QList<ZipEntry> &entries, const QString &name)
{
    for (const ZipEntry &entry : entries) {
        if (entry.name == name)
            return entry.data;
    }
    return {};
}

QString xmlProblem(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // atEnd() also turns true after an error, so the loop ends on malformed input, and hasError()
    // then tells the two endings apart.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return QStringLiteral("line %1 column %2: %3")
            .arg(QString::number(reader.lineNumber()), QString::number(reader.columnNumber()),
                 reader.errorString());
    return {};
}

} // namespace exportfixture
