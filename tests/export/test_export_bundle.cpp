/*
 * Checks how an inspection is turned into the data for an exported report: which photos each scope
 * loads, how they are scaled, and the exact texts, rows and file name that get printed. The photo
 * tests fill a store and run the asynchronous build, then look at the finished bundle and at the
 * store's read counts. The text tests construct a bundle directly from an inspection, with no
 * store at all. Functions ending in _data supply rows to the test of the same name, which fetches
 * each column by name and type. Tests edit their own sample inspection before building the bundle
 * that is checked.
 */
#include "export/export_bundle.h"
#include "export_fixture.h"
#include "store/store_error.h"

#include <QImage>
#include <QMutex>
#include <QTest>

using namespace exportfixture;

namespace {

// Returns a copy, so the result does not depend on the inspection staying alive. An unknown id
// gives a default topic rather than a failure, so a mistyped id shows up only as a wrong text in
// the calling test.
TopicDef topicOf(const Inspection &in, const QString &topicId)
{
    for (const SectionDef &s : in.tmpl.sections) {
        for (const TopicDef &t : s.topics) {
            if (t.id == topicId)
                return t;
        }
    }
    return {};
}

// Keeps the order of the topics, so comparing the result also checks the print order.
QStringList topicIds(const QList<TopicDef> &topics)
{
    QStringList ids;
    for (const TopicDef &t : topics)
        ids.append(t.id);
    return ids;
}

// Decodes the bytes to learn the real size, as a cross-check on the width and height a photo
// claims for itself. Bytes that cannot be decoded give 0 x 0. An orientation tag is not applied
// here, so a turned photo passes only if its pixels were turned.
QSize imageSize(const QByteArray &bytes)
{
    return QImage::fromData(bytes).size();
}

// Looks only at the leading marker bytes, which tells JPEG from PNG but does not show that the
// rest can be decoded.
bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF");
}

// The JPEG with an EXIF orientation that turns it a quarter clockwise (orientation 6).
QByteArray turnedJpeg(const QByteArray &jpeg)
{
    // The literal is split into pieces because a hex escape takes in every hex digit that follows:
    // joined to the piece before it, the E of Exif would become part of the escape.
    static const char exif[] = "\xFF\xE1\x00\x22"
                               "Exif\x00\x00"
                               "MM\x00\x2A\x00\x00\x00\x08"
                               "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                               "\x00\x00\x00\x00";
    // The segment goes in right behind the two-byte start marker of the JPEG. The length is passed
    // explicitly because the data contains zero bytes, and one is subtracted to leave out the
    // literal's own terminator.
    return jpeg.left(2) + QByteArray(exif, sizeof(exif) - 1) + jpeg.mid(2);
}

// Blocks until the build is done, so the store and anything the progress callback captures by
// reference outlive the work. The wait runs no event loop, so the build must be able to finish
// without one on this thread. A failed build throws from here.
ExportBundle buildFrom(PhotoStore &store, const Inspection &in, ExportScope scope,
                       ExportBundle::Progress progress = {})
{
    QFuture<ExportBundle> future = ExportBundle::build(store.repository(), in, scope, std::move(progress));
    future.waitForFinished();
    return future.result();
}

} // namespace

// Lets the scope be a column of the test data tables, which hold their cells as meta-type values.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ExportScope)

class TestExportBundle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected order is topics, then findings, then jobs. The id of the missing photo is
    // listed too, because the list is made from the inspection alone, before the store is asked.
    // Switching jobs off removes the job photo even in the full scope.
    void photoIdsOfEachScope_data()
    {
        QTest::addColumn<ExportScope>("scope");
        QTest::addColumn<bool>("jobsEnabled");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("full") << ExportScope::full << true
                              << QStringList({sharedPhotoId, portraitPhotoId, findingPhotoId, missingPhotoId,
                                              jobPhotoId});
        QTest::newRow("full without jobs")
            << ExportScope::full << false
            << QStringList({sharedPhotoId, portraitPhotoId, findingPhotoId, missingPhotoId});
        QTest::newRow("sections only")
            << ExportScope::sectionsOnly << true << QStringList({sharedPhotoId, portraitPhotoId});
        QTest::newRow("findings only")
            << ExportScope::findingsOnly << true << QStringList({findingPhotoId, missingPhotoId});
    }

    // Each id once, first use first; only what the scope can print is read from the store.
    void photoIdsOfEachScope()
    {
        QFETCH(ExportScope, scope);
        QFETCH(bool, jobsEnabled);
        QFETCH(QStringList, ids);
        const Inspection in = sampleInspection(jobsEnabled);
        QCOMPARE(ExportBundle::photoIdsFor(in, scope), ids);

        PhotoStore store;
        store.putSamplePhotos();
        const ExportBundle bundle = buildFrom(store, in, scope);
        for (const QString &id :
             {sharedPhotoId, portraitPhotoId, findingPhotoId, jobPhotoId, missingPhotoId}) {
            // An id in the scope is read exactly once, even when several topics use it, and an id
            // outside the scope is not read at all. The missing photo is therefore asked for once
            // in the scopes that list it, yet never appears in the bundle.
            QCOMPARE(store.reads(id), ids.contains(id) ? 1 : 0);
            QCOMPARE(bundle.photos().contains(id), ids.contains(id) && id != missingPhotoId);
        }
        // The logo is loaded in every scope, although it is not among the ids from photoIdsFor.
        QVERIFY(bundle.logo().has_value());
        QCOMPARE(bundle.scope(), scope);
        QCOMPARE(bundle.inspection(), in);
    }

    void photosArePrepared()
    {
        PhotoStore store;
        store.putSamplePhotos();
        const QByteArray notAnImage = QByteArrayLiteral("these bytes are no picture");
        // Replaces the sample job photo with bytes that cannot be decoded, to reach the fallback
        // checked below.
        store.put(jobPhotoId, notAnImage);
        QList<std::pair<int, int>> steps;
        // The callback may run on another thread than the test, so the list is guarded while steps
        // are added. It is read without the lock only after buildFrom has returned.
        QMutex mutex;
        const ExportBundle bundle
            = buildFrom(store, sampleInspection(), ExportScope::full, [&](int done, int total) {
                  QMutexLocker lock(&mutex);
                  steps.append({done, total});
              });

        // Photos are limited to a width of 640 and keep their proportions: 1280 x 960 is halved to
        // 640 x 480. A photo that is already narrower keeps its size, however tall it is.
        const ExportPhoto shared = bundle.photos().value(sharedPhotoId); // 1280 x 960
        QCOMPARE(QSize(shared.width, shared.height), QSize(640, 480));
        QCOMPARE(imageSize(shared.bytes), QSize(640, 480));
        QVERIFY(isJpeg(shared.bytes));
        const ExportPhoto portrait = bundle.photos().value(portraitPhotoId); // 500 x 800, not enlarged
        QCOMPARE(QSize(portrait.width, portrait.height), QSize(500, 800));
        QCOMPARE(imageSize(portrait.bytes), QSize(500, 800));
        // The logo has a smaller limit of 320: 800 x 200 is scaled by 0.4 to 320 x 80. It goes in
        // as PNG and comes out as JPEG.
        const ExportPhoto logo = *bundle.logo(); // PNG 800 x 200
        QCOMPARE(QSize(logo.width, logo.height), QSize(320, 80));
        QVERIFY(isJpeg(logo.bytes));
        const ExportPhoto job = bundle.photos().value(jobPhotoId);
        // Bytes that are no picture are kept unchanged instead of failing the build, with 640 x
        // 480 as the assumed size.
        QCOMPARE(job, (ExportPhoto {notAnImage, 640, 480, {}}));

        // Four photos and the logo, the missing photo counted as done.
        const QList<std::pair<int, int>> expected = {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}};
        // The comparison includes the order, so progress has to be reported one step at a time
        // with a rising count and a fixed total.
        QCOMPARE(steps, expected);

        // Two answers share one photo; both print it.
        const Inspection &in = bundle.inspection();
        QCOMPARE(bundle.topicPhotos(topicOf(in, certificatesTopicId)),
                 QList<ExportPhoto>({shared, portrait}));
        QCOMPARE(bundle.topicPhotos(topicOf(in, hatchTopicId)), QList<ExportPhoto>({shared}));
        QCOMPARE(bundle.topicPhotos(topicOf(in, mooringTopicId)), QList<ExportPhoto>());
        // The result follows the order of the ids asked for, and an id without a loaded photo is
        // passed over, so three ids give two photos.
        QCOMPARE(bundle.photosFor({missingPhotoId, jobPhotoId, sharedPhotoId}),
                 QList<ExportPhoto>({job, shared}));
    }

    void largePhotoIsReduced()
    {
        PhotoStore store;
        // 640 / 4000 is 0.16, and 3000 x 0.16 gives the expected height of 480.
        store.put(sharedPhotoId, imageBytes(4000, 3000));
        store.put(portraitPhotoId, imageBytes(1001, 333)); // height 212.9 rounds to 213
        const ExportBundle bundle = buildFrom(store, sampleInspection(), ExportScope::sectionsOnly);
        const ExportPhoto large = bundle.photos().value(sharedPhotoId);
        QCOMPARE(QSize(large.width, large.height), QSize(640, 480));
        const ExportPhoto odd = bundle.photos().value(portraitPhotoId);
        QCOMPARE(QSize(odd.width, odd.height), QSize(640, 213));
        QCOMPARE(imageSize(odd.bytes), QSize(640, 213));
        QVERIFY(!bundle.logo()); // the logo is not in this store
    }

    // The orientation a camera records is applied before the width is limited.
    void turnedPhotoIsReducedUpright()
    {
        PhotoStore store;
        store.put(sharedPhotoId, turnedJpeg(imageBytes(1280, 960)));
        store.put(portraitPhotoId, turnedJpeg(imageBytes(600, 400)));
        const ExportBundle bundle = buildFrom(store, sampleInspection(), ExportScope::sectionsOnly);
        const ExportPhoto large = bundle.photos().value(sharedPhotoId);
        // Upright, 1280 x 960 becomes 960 x 1280, and 1280 x 640 / 960 is 853.3, rounded to 853.
        // Limiting the width before turning would give 480 x 640 instead.
        QCOMPARE(QSize(large.width, large.height), QSize(640, 853));
        QCOMPARE(imageSize(large.bytes), QSize(640, 853));
        // Turned to 400 x 600, this one is under the limit, so it is turned but not scaled.
        const ExportPhoto small = bundle.photos().value(portraitPhotoId);
        QCOMPARE(QSize(small.width, small.height), QSize(400, 600));
    }

    // A default inspection has nothing to load. The future must already be finished when build
    // returns, which is why it is checked without waiting, and progress is never reported, not
    // even as zero of zero.
    void nothingToLoadFinishesAtOnce()
    {
        Inspection in;
        PhotoStore store;
        bool called = false;
        QFuture<ExportBundle> future = ExportBundle::build(store.repository(), in, ExportScope::full,
                                                           [&](int, int) { called = true; });
        QVERIFY(future.isFinished());
        QVERIFY(!called);
        QVERIFY(future.result().photos().isEmpty());
    }

    // A failed read is not treated like a missing photo: it ends the whole build instead of being
    // passed over. The exception travels in the future and is thrown again by the wait. Build is
    // called outside the macro, so a throw from build itself would not satisfy this test.
    void storeFailureReachesTheCaller()
    {
        PhotoStore store;
        store.putSamplePhotos();
        store.storage().failReads(true);
        QFuture<ExportBundle> future
            = ExportBundle::build(store.repository(), sampleInspection(), ExportScope::full);
        QVERIFY_THROWS_EXCEPTION(StoreError, future.waitForFinished());
    }

    // A time of midnight is taken as no time, so only the day is printed. A skipped topic and one
    // without an answer each print a fixed text, and neither counts as answered.
    void answerText_data()
    {
        QTest::addColumn<QString>("topicId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("answered");
        QTest::newRow("choice") << certificatesTopicId << QStringLiteral("Yes") << true;
        QTest::newRow("date") << surveyTopicId << QStringLiteral("05 Mar 2026") << true;
        QTest::newRow("date and time") << drillTopicId << QStringLiteral("04 Mar 2026 09:30") << true;
        QTest::newRow("date and time at midnight")
            << crewChangeTopicId << QStringLiteral("06 Mar 2026") << true;
        QTest::newRow("range") << dockTopicId << QStringLiteral("01 Feb 2026 - 10 Feb 2026") << true;
        QTest::newRow("with a finding") << hatchTopicId << QStringLiteral("No") << true;
        QTest::newRow("skipped") << ballastTopicId << QStringLiteral("Skipped / N/A") << false;
        QTest::newRow("no answer") << mooringTopicId << QStringLiteral("Not answered") << false;
        QTest::newRow("no code") << generalTopicId << QStringLiteral("Good") << true;
    }

    void answerText()
    {
        QFETCH(QString, topicId);
        QFETCH(QString, text);
        QFETCH(bool, answered);
        const Inspection in = sampleInspection();
        const ExportBundle bundle(in, ExportScope::full);
        QCOMPARE(bundle.answerText(topicOf(in, topicId)), text);
        QCOMPARE(bundle.isAnswered(topicOf(in, topicId)), answered);
    }

    // A value of nothing but spaces counts as no answer, but a value that has content is printed
    // with its outer spaces. A bar makes even a text value a range, here with a start and no end,
    // so one day is printed. A date that cannot be read falls back to the raw value, while an
    // unreadable range gives an empty text. A number is left alone even if it looks like a date.
    void answerTextOfOddValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank, not skipped")
            << int(FieldType::text) << QStringLiteral("   ") << false << QStringLiteral("Not answered");
        QTest::newRow("value wins over skip")
            << int(FieldType::text) << QStringLiteral("x") << true << QStringLiteral("x");
        QTest::newRow("text not trimmed")
            << int(FieldType::text) << QStringLiteral(" a b ") << false << QStringLiteral(" a b ");
        QTest::newRow("bar in a text") << int(FieldType::text) << QStringLiteral("2026-03-05|") << false
                                       << QStringLiteral("05 Mar 2026");
        QTest::newRow("range of nothing")
            << int(FieldType::dateRange) << QStringLiteral("soon") << false << QString();
        QTest::newRow("date that is no date")
            << int(FieldType::date) << QStringLiteral("March") << false << QStringLiteral("March");
        QTest::newRow("date and time that is no date")
            << int(FieldType::dateTime) << QStringLiteral("noon") << false << QStringLiteral("noon");
        QTest::newRow("number") << int(FieldType::number) << QStringLiteral("2026-03-05") << false
                                << QStringLiteral("2026-03-05");
    }

    void answerTextOfOddValues()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(bool, skipped);
        QFETCH(QString, text);
        Inspection in = sampleInspection();
        // The index relies on the topic order of the sample's second section. The reference
        // changes the inspection itself, so the type and the answer are both in place before the
        // bundle is built.
        TopicDef &topic = in.tmpl.sections[1].topics[2]; // mooring, no answer
        topic.type = FieldType(type);
        Answer &answer = in.answerFor(topic.id);
        answer.value = value;
        answer.skipped = skipped;
        const ExportBundle bundle(in, ExportScope::full);
        QCOMPARE(bundle.answerText(topic), text);
    }

    // Remarks are independent of the answer: the skipped ballast topic still has its remarks
    // printed. Comparing with a null string also accepts an empty one, since QString treats them
    // as equal.
    void remarks()
    {
        const Inspection in = sampleInspection();
        const ExportBundle bundle(in, ExportScope::full);
        QCOMPARE(bundle.remarksText(topicOf(in, certificatesTopicId)),
                 QStringLiteral("All originals on board"));
        QCOMPARE(bundle.remarksText(topicOf(in, ballastTopicId)), QStringLiteral("Tanks full"));
        QCOMPARE(bundle.remarksText(topicOf(in, mooringTopicId)), QString());
    }

    void topicsAndSectionsToPrint()
    {
        Inspection in = sampleInspection();
        SectionDef open;
        open.id = QStringLiteral("section-open");
        open.number = 4;
        open.title = QStringLiteral("Open");
        TopicDef onlyRemarks;
        onlyRemarks.id = QStringLiteral("topic-remarks-only");
        open.topics = {onlyRemarks};
        in.tmpl.sections.append(open);
        // Remarks alone do not make a topic answered, so this section must disappear once
        // unanswered topics are left out.
        in.answerFor(onlyRemarks.id).remarks = QStringLiteral("remarks are no answer");

        const ExportBundle all(in, ExportScope::full);
        QCOMPARE(all.sectionsToPrint().size(), 3); // the section without topics is left out
        QCOMPARE(topicIds(all.topicsFor(in.tmpl.sections[1])),
                 QStringList({hatchTopicId, ballastTopicId, mooringTopicId, generalTopicId}));

        in.tmpl.settings.includeUnansweredInExport = false;
        const ExportBundle answeredOnly(in, ExportScope::full);
        QVERIFY(!answeredOnly.includeUnanswered());
        // The skipped ballast topic stays although isAnswered is false for it; only mooring, which
        // was neither answered nor skipped, is dropped.
        QCOMPARE(topicIds(answeredOnly.topicsFor(in.tmpl.sections[1])),
                 QStringList({hatchTopicId, ballastTopicId, generalTopicId}));
        const QList<SectionDef> sections = answeredOnly.sectionsToPrint();
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections[0].title, QStringLiteral("Documents"));
        QCOMPARE(sections[1].title, QStringLiteral("Deck"));
    }

    // A field with no value normally gives no row, but certain labels keep an empty one, such as
    // Place in the sample.
    void headerRows()
    {
        Inspection in = sampleInspection();
        QCOMPARE(ExportBundle(in, ExportScope::full).headerRows(),
                 QList<QStringList>({
                     {QStringLiteral("Vessel"), QStringLiteral("M/V Alpha")},
                     {QStringLiteral("Date"), QStringLiteral("05 Mar 2026 - 07 Mar 2026")},
                     {QStringLiteral("Place"), QString()},
                     {QStringLiteral("Arrival"), QStringLiteral("05 Mar 2026 14:07")},
                     {QStringLiteral("Master"), QStringLiteral("J. Smith")},
                 }));

        // Each call adds a field to the same inspection, with an id made from the label so that
        // values do not collide. An empty value is not stored at all, which tests a missing entry
        // rather than an empty one.
        auto addField = [&in](const QString &label, FieldType type, const QString &value,
                              std::optional<QString> vesselKey = {}) {
            TopicDef f;
            f.id = QStringLiteral("extra-") + label;
            f.label = label;
            f.type = type;
            f.vesselKey = std::move(vesselKey);
            in.tmpl.initialFields.append(f);
            if (!value.isEmpty())
                in.initialData.insert(f.id, value);
        };
        // Rows are driven by the field list, so the sample's values that remain in initialData no
        // longer show up.
        in.tmpl.initialFields.clear();
        addField(QStringLiteral("Superintendent(s)"), FieldType::text, QString());
        addField(QStringLiteral("master"), FieldType::text, QString()); // kept only with the exact label
        // This field and the next have a value but also a vessel key, and the expected rows
        // contain neither.
        addField(QStringLiteral("Manager"), FieldType::text, QStringLiteral("Acme"),
                 QStringLiteral("managedBy"));
        addField(QStringLiteral("P&I"), FieldType::text, QStringLiteral("Club"), QStringLiteral("pi"));
        // A timestamp in a plain text field is still printed as a date.
        addField(QStringLiteral("Built"), FieldType::text, QStringLiteral("2011-06-01T00:00:00.000"));
        addField(QStringLiteral("Boarded"), FieldType::dateTime, QStringLiteral("2026-03-05T00:00:00.000"));
        addField(QStringLiteral("Left"), FieldType::dateTime, QStringLiteral("at noon"));
        // Only a truly empty value drops the row: two spaces are kept and printed as they are.
        addField(QStringLiteral("Note"), FieldType::text, QStringLiteral("  "));
        QCOMPARE(ExportBundle(in, ExportScope::full).headerRows(),
                 QList<QStringList>({
                     {QStringLiteral("Superintendent(s)"), QString()},
                     {QStringLiteral("Built"), QStringLiteral("01 Jun 2011")},
                     {QStringLiteral("Boarded"), QStringLiteral("05 Mar 2026")},
                     {QStringLiteral("Left"), QStringLiteral("at noon")},
                     {QStringLiteral("Note"), QStringLiteral("  ")},
                 }));
    }

    // The sections-only report shares title, form line and revision with the full one. The
    // findings-only report has its own form number, issue and revision, and no introduction.
    void scopeTexts_data()
    {
        QTest::addColumn<ExportScope>("scope");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<bool>("intro");
        QTest::newRow("full") << ExportScope::full << QStringLiteral("Hullmark Report 17.1")
                              << QStringLiteral(
                                     "Form No: 17.1      Issue B date: 31/12/2018      Authorized By: MD")
                              << QStringLiteral("Rev.02 dd 31.05.2023") << true;
        QTest::newRow("sections only")
            << ExportScope::sectionsOnly << QStringLiteral("Hullmark Report 17.1")
            << QStringLiteral("Form No: 17.1      Issue B date: 31/12/2018      Authorized By: MD")
            << QStringLiteral("Rev.02 dd 31.05.2023") << true;
        QTest::newRow("findings only")
            << ExportScope::findingsOnly << QStringLiteral("Hullmark Report 17.2")
            << QStringLiteral("Form No: 17.2      Issue A date: 31/12/2018      Authorized By: MD")
            << QStringLiteral("Rev.03 dd 27.07.2026") << false;
    }

    void scopeTexts()
    {
        QFETCH(ExportScope, scope);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(QString, footer);
        QFETCH(bool, intro);
        const ExportBundle bundle(sampleInspection(), scope);
        QCOMPARE(bundle.titleWithForm(), title);
        QCOMPARE(bundle.headerLine(), header);
        QCOMPARE(bundle.footerRevision(), footer);
        QCOMPARE(bundle.introText().has_value(), intro);
        // The findings heading is left out where the whole report consists of findings, and jobs
        // are printed only in the full scope.
        QCOMPARE(bundle.showFindingsHeading(), scope != ExportScope::findingsOnly);
        QCOMPARE(bundle.includeJobs(), scope == ExportScope::full);
    }

    // A blank setting removes its whole part, label and separator included, so with issue and
    // authorization blank only the form number is left of the header line.
    void blankSettingTexts()
    {
        Inspection in = sampleInspection();
        TemplateSettings &s = in.tmpl.settings;
        s.exportIssueInfo = QStringLiteral("  ");
        s.exportAuthorizedBy = QString();
        s.exportRevision = QString();
        s.exportIntro = QStringLiteral(" \n ");
        ExportBundle bundle(in, ExportScope::full);
        QCOMPARE(bundle.headerLine(), QStringLiteral("Form No: 17.1"));
        QCOMPARE(bundle.footerRevision(), QString());
        QVERIFY(!bundle.introText());

        // The reference still points into the inspection, so these edits reach the second bundle.
        // The gap in the expected header is seven spaces: six from the separator and one from the
        // value.
        s.exportIssueInfo = QStringLiteral(" Issue C ");
        s.exportIntro = QStringLiteral(" Line one\n\nLine three ");
        bundle = ExportBundle(in, ExportScope::full);
        QCOMPARE(bundle.headerLine(), QStringLiteral("Form No: 17.1       Issue C ")); // joined untrimmed
        QCOMPARE(bundle.introText(), std::optional<QString>(s.exportIntro));
    }

    void findingAndJobTexts()
    {
        const Inspection in = sampleInspection();
        const ExportBundle bundle(in, ExportScope::full);
        // Outer spaces are gone from the description in this row, whereas topicFindingLine below
        // prints the same finding with an extra space on each side.
        QCOMPARE(bundle.findingRows(in.findings[0]),
                 QList<QStringList>({
                     {QStringLiteral("Description"), QStringLiteral("Corroded hatch seal")},
                     {QStringLiteral("Notes"), QStringLiteral("Seal torn at the forward end.")},
                     {QStringLiteral("Type"), QStringLiteral("Non-conformity")},
                     {QStringLiteral("Category"), QStringLiteral("Deck")},
                     {QStringLiteral("Subcategory"), QStringLiteral("Hatches")},
                     {QStringLiteral("Topic"), QStringLiteral("2.1")},
                     {QStringLiteral("Department"), QStringLiteral("Deck")},
                     {QStringLiteral("Due Date"), QStringLiteral("01 Apr 2026")},
                     // That day has passed.
                     {QStringLiteral("Status"), QStringLiteral("Overdue since 01 Apr 2026")},
                 }));
        // A finding always gives the same nine rows here, even with an empty due date; mid(7)
        // picks the last two.
        QCOMPARE(bundle.findingRows(in.findings[1]).size(), 9);
        QCOMPARE(bundle.findingRows(in.findings[1]).mid(7),
                 QList<QStringList>({{QStringLiteral("Due Date"), QString()},
                                     {QStringLiteral("Status"), QStringLiteral("Open")}}));

        QCOMPARE(bundle.jobRows(in.jobs[0]),
                 QList<QStringList>({
                     {QStringLiteral("Job Type"), QStringLiteral("Repair")},
                     {QStringLiteral("Topic"), QStringLiteral("2.1")},
                     {QStringLiteral("Due Date"), QStringLiteral("15 Apr 2026")},
                     {QStringLiteral("Department"), QStringLiteral("Deck")},
                     {QStringLiteral("Vessel"), QStringLiteral("M/V Alpha")},
                     {QStringLiteral("Status"), QStringLiteral("Open")},
                     {QStringLiteral("Description"), QStringLiteral("Order two seals.")},
                 }));
        // Works on a copy because the inspection is const. Unlike findings, jobs leave out rows
        // without content, and a description of only spaces counts as none, so just the status
        // remains.
        Job done = in.jobs[1];
        done.completed = true;
        done.description = QStringLiteral("   ");
        QCOMPARE(bundle.jobRows(done),
                 QList<QStringList>({{QStringLiteral("Status"), QStringLiteral("Completed")}}));

        QCOMPARE(bundle.topicFindingLine(in.findings[0]),
                 QStringLiteral("Finding:  Corroded hatch seal   (due 01 Apr 2026)"));
        // Without a due date the part in brackets is left out altogether.
        QCOMPARE(bundle.topicFindingLine(in.findings[1]), QStringLiteral("Finding: Oil stain on deck"));
        QCOMPARE(bundle.topicJobLine(in.jobs[0]),
                 QStringLiteral("Job: Replace hatch seal  (due 15 Apr 2026)"));
    }

    // The skipped and the unanswered topic do not count, so 9 topics give 7 answered. The line
    // does not follow the scope: the findings-only report still counts topics and jobs. The job
    // count goes away only when jobs are disabled in the settings.
    void summaryLine()
    {
        Inspection in = sampleInspection();
        QCOMPARE(ExportBundle(in, ExportScope::findingsOnly).summaryLine(),
                 QStringLiteral("Answered 7 of 9 topics  -  2 finding(s)  -  2 job(s)  -  Draft"));
        in.tmpl.settings.jobsEnabled = false;
        in.completed = true;
        QCOMPARE(ExportBundle(in, ExportScope::full).summaryLine(),
                 QStringLiteral("Answered 7 of 9 topics  -  2 finding(s)  -  Completed"));
    }

    // The name uses one day: the earlier end of a range, even if it was given backwards. Without a
    // readable start it falls back to the day of creation, 2026-03-04, and not to the end of the
    // range. Characters outside a small set are removed from the vessel name and runs of white
    // space become one space, so "M/V Alpha" gives "MV Alpha". If nothing is left, the vessel part
    // goes together with its separator.
    void fileBaseName_data()
    {
        QTest::addColumn<ExportScope>("scope");
        QTest::addColumn<QString>("vessel");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("sample") << ExportScope::full << QStringLiteral("M/V Alpha")
                                << QStringLiteral("2026-03-05T00:00:00.000|2026-03-07T00:00:00.000")
                                << QStringLiteral("Hullmark Report 17.1 - MV Alpha - 2026-03-05");
        QTest::newRow("findings only") << ExportScope::findingsOnly << QStringLiteral("Alpha")
                                       << QStringLiteral("2026-03-05T00:00:00.000")
                                       << QStringLiteral("Hullmark Report 17.2 - Alpha - 2026-03-05");
        QTest::newRow("punctuation only")
            << ExportScope::full << QStringLiteral("./*?") << QStringLiteral("2026-03-05T00:00:00.000")
            << QStringLiteral("Hullmark Report 17.1 - 2026-03-05");
        QTest::newRow("range given backwards")
            << ExportScope::full << QStringLiteral("Alpha")
            << QStringLiteral("2026-03-09T00:00:00.000|2026-03-02T00:00:00.000")
            << QStringLiteral("Hullmark Report 17.1 - Alpha - 2026-03-02");
        QTest::newRow("range without start")
            << ExportScope::full << QStringLiteral("Alpha") << QStringLiteral("|2026-03-07T00:00:00.000")
            << QStringLiteral("Hullmark Report 17.1 - Alpha - 2026-03-04");
        QTest::newRow("no date: created") << ExportScope::full << QStringLiteral("Alpha") << QString()
                                          << QStringLiteral("Hullmark Report 17.1 - Alpha - 2026-03-04");
        QTest::newRow("white space and other scripts")
            << ExportScope::full << QString::fromUtf8("  Sea \t\n Star_2-B Ærø ") << QStringLiteral("garbage")
            << QStringLiteral("Hullmark Report 17.1 - Sea Star_2-B r - 2026-03-04");
    }

    void fileBaseName()
    {
        QFETCH(ExportScope, scope);
        QFETCH(QString, vessel);
        QFETCH(QString, date);
        QFETCH(QString, name);
        Inspection in = sampleInspection();
        // Inserting under the sample's field ids replaces the values already there, so the rest of
        // the inspection, including its creation day, stays the same for each row.
        in.initialData.insert(QStringLiteral("field-vessel"), vessel);
        in.initialData.insert(QStringLiteral("field-date"), date);
        QCOMPARE(ExportBundle(in, scope).fileBaseName(), name);
    }
};

// Runs without a GUI application, which is enough because QImage needs none. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestExportBundle)
#include "test_export_bundle.moc"
