/*
 * Gathers what a report prints from one inspection and prepares its photos. build() lists the
 * photo ids the scope needs, then a Loader fetches and shrinks them one by one, passing from the
 * store's I/O thread to the thread pool and back, and delivers the bundle through a QFuture. From
 * then on the bundle only answers questions: which sections and topics to print, and the text of
 * answers, rows, dates and signatures. Scope and template settings steer both halves, so they must
 * agree: a photo that was not listed at the start cannot be shown later.
 */
#include "export_bundle.h"

#include "core/dates.h"
#include "core/file_name_parts.h"
#include "core/finding_overdue.h"
#include "store/photo_service.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <exception>
#include <memory>

namespace {

const QString findingsOnlyForm = QStringLiteral("17.2");
const QString sectionsForm = QStringLiteral("17.1");

// Appends the ids not seen yet, skipping empty ones (they name no photo).
void collect(QStringList &ids, QSet<QString> &seen, const QStringList &more)
{
    // The list keeps the order in which ids were first met, and the set makes the test quick. A
    // photo shared by an answer and a finding is therefore loaded once and counted once in the
    // progress.
    for (const QString &id : more) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
}

// A stored date-time shown as "dd MMM yyyy", with " HH:mm" when it has a time of day.
QString dateWithOptionalTime(const DateTime &value)
{
    return hasTimeOfDay(value) ? formatDateTime(value) : formatDate(value);
}

QString findingStatus(const Finding &finding)
{
    // Tested before the due date, so a closed finding is never reported as overdue.
    if (finding.closed)
        return QStringLiteral("Closed");
    if (isFindingOverdue(finding))
        return QStringLiteral("Overdue since ") + formatDate(finding.dueDate);
    return QStringLiteral("Open");
}

QString dueSuffix(const std::optional<DateTime> &due)
{
    // The leading spaces belong to the suffix, so a title without a due date ends without trailing
    // blanks.
    return due ? QStringLiteral("  (due ") + formatDate(due) + QLatin1Char(')') : QString();
}

} // namespace

// The state of one build: photos are loaded and prepared strictly one after another, each
// step starting when the one before has finished, so the fields need no lock.
struct ExportBundle::Loader
{
    Loader(Repository &repo, ExportBundle start, QStringList photoIds, std::optional<QString> logo,
           Progress report)
        : repository(repo)
        , bundle(std::move(start))
        , ids(std::move(photoIds))
        , logoId(std::move(logo))
        , progress(std::move(report))
    { }

    // The logo counts as one more step after the photos: 3 ids and a logo make 4.
    int total() const { return int(ids.size()) + (logoId ? 1 : 0); }

    // Ends the chain. Each caller returns straight after it, so no further step starts, and the
    // exception reaches whoever reads the future's result.
    void fail(std::exception_ptr error)
    {
        promise.setException(error);
        promise.finish();
    }

    // Loads the next photo through the repository; its future completes on the store's
    // I/O thread, where the continuation hands the bytes to the thread pool, whose task
    // prepares them and starts the next step. Nothing waits and no event loop is needed.
    static void step(const std::shared_ptr<Loader> &loader)
    {
        // Cancelling is noticed only between photos, so one already being loaded or prepared is
        // completed first. The promise must still be finished, or anyone waiting on the future
        // would wait on.
        if (loader->promise.isCanceled()) {
            loader->promise.finish();
            return;
        }
        // Moving the bundle out is allowed because no step follows. With nothing to load this is
        // reached on the first call, so the future is already finished when build() returns it.
        if (loader->done == loader->total()) {
            loader->promise.addResult(std::move(loader->bundle));
            loader->promise.finish();
            return;
        }
        // The count of finished steps is also the index of the next one. With 3 ids and a logo, 0
        // to 2 pick the ids and 3 picks the logo.
        const bool isLogo = loader->done == loader->ids.size();
        const QString id = isLogo ? *loader->logoId : loader->ids.at(loader->done);
        QFuture<std::optional<QByteArray>> load;
        // The call itself may throw before there is a future to carry the error; catching it here
        // makes both kinds of failure arrive through the promise.
        try {
            load = loader->repository.loadPhoto(id);
        } catch (...) {
            loader->fail(std::current_exception());
            return;
        }
        // The continuation takes the future and not its value, so it also runs when the load
        // failed; one taking the value would be skipped and the promise never finished. If the
        // load has already completed, Launch::Sync runs it at once on the current thread.
        load.then(QtFuture::Launch::Sync, [loader, id, isLogo](QFuture<std::optional<QByteArray>> loaded) {
            std::optional<QByteArray> bytes;
            try {
                loaded.waitForFinished(); // finished already; rethrows the store's failure
                // A cancelled load can finish with neither a result nor an exception, and result()
                // may only be called when there is one.
                if (loaded.resultCount() == 0)
                    throw StoreError(QStringLiteral("The photo could not be read."));
                bytes = loaded.result();
            } catch (...) {
                loader->fail(std::current_exception());
                return;
            }
            // Decoding and scaling are slow, so they leave the store's thread free for other
            // reads. The captured pointer keeps the loader alive until the task ends.
            QThreadPool::globalInstance()->start([loader, id, isLogo, bytes = std::move(bytes)] {
                try {
                    // A photo without bytes is not an error: it is left out, the step still
                    // counts, and photosFor() and signOffRows() pass over the gap.
                    if (bytes) {
                        ExportPhoto photo = prepare(*bytes, isLogo ? logoMaxWidth : photoMaxWidth);
                        if (isLogo)
                            loader->bundle.m_logo = std::move(photo);
                        else
                            loader->bundle.m_photos.insert(id, std::move(photo));
                    }
                    ++loader->done;
                    loader->promise.setProgressValue(loader->done);
                    // Called on a pool thread, so a receiver that updates widgets must switch to
                    // the GUI thread itself. An exception thrown by it fails the whole build.
                    if (loader->progress)
                        loader->progress(loader->done, loader->total());
                } catch (...) { // nothing may escape a pool task
                    loader->fail(std::current_exception());
                    return;
                }
                // Runs only after the count has gone up, or the same photo would load again. The
                // stack does not grow with the number of photos, because each one is prepared in a
                // fresh pool task.
                step(loader);
            });
        });
    }

    // Held by reference, so the repository must outlive the whole load and not just the call to
    // build().
    Repository &repository;
    ExportBundle bundle;
    QStringList ids;
    std::optional<QString> logoId;
    Progress progress;
    int done = 0;
    QPromise<ExportBundle> promise;
};

ExportBundle::ExportBundle(Inspection inspection, ExportScope scope, QHash<QString, ExportPhoto> photos,
                           std::optional<ExportPhoto> logo)
    : m_inspection(std::move(inspection))
    , m_scope(scope)
    , m_photos(std::move(photos))
    , m_logo(std::move(logo))
{ }

QFuture<ExportBundle> ExportBundle::build(Repository &repository, const Inspection &inspection,
                                          ExportScope scope, Progress progress)
{
    std::optional<QString> logoId = inspection.tmpl.logoPhotoId;
    // An empty id names no photo; left in place it would add a step to the total and ask the store
    // for nothing.
    if (logoId && logoId->isEmpty())
        logoId.reset();
    // The bundle receives its own copy of the inspection, so the caller may change or drop the
    // original while photos load. Once build() returns, only the lambdas of the step in progress
    // own the loader.
    auto loader
        = std::make_shared<Loader>(repository, ExportBundle(inspection, scope),
                                   photoIdsFor(inspection, scope), std::move(logoId), std::move(progress));
    QFuture<ExportBundle> future = loader->promise.future();
    // Starting the promise and setting its range come before the first step, which may already
    // deliver the result and finish.
    loader->promise.start();
    loader->promise.setProgressRange(0, loader->total());
    Loader::step(loader);
    return future;
}

QStringList ExportBundle::photoIdsFor(const Inspection &inspection, ExportScope scope)
{
    QStringList ids;
    QSet<QString> seen;
    // The scope tests mirror those of the layout: topic photos unless findings only, finding
    // photos unless sections only, job photos in full scope with jobs enabled. A part added to the
    // report needs its ids collected here too.
    if (scope != ExportScope::findingsOnly) {
        for (const SectionDef &section : inspection.tmpl.sections) {
            for (const TopicDef &topic : section.topics) {
                // Answers are reached through the template's topics, which gives a fixed order and
                // leaves out answers to topics the template does not contain.
                if (const Answer *answer = inspection.existingAnswer(topic.id))
                    collect(ids, seen, answer->photoIds);
            }
        }
    }
    if (scope != ExportScope::sectionsOnly) {
        for (const Finding &finding : inspection.findings)
            collect(ids, seen, finding.photoIds);
    }
    if (scope == ExportScope::full && inspection.tmpl.settings.jobsEnabled) {
        for (const Job &job : inspection.jobs)
            collect(ids, seen, job.photoIds);
    }
    // Signatures are collected in every scope, because the sign-off block depends only on the
    // template's roles.
    for (const QString &role : inspection.tmpl.settings.signOffRoles) {
        if (const Signature *signature = inspection.signatureFor(role))
            collect(ids, seen, {signature->photoId});
    }
    return ids;
}

ExportPhoto ExportBundle::prepare(const QByteArray &bytes, int maxWidth)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // Makes read() apply the stored orientation, so the width compared further down is that of the
    // upright picture.
    reader.setAutoTransform(true);
    // Let the decoder reduce a large photo while reading (a JPEG decodes at 1/2, 1/4 or 1/8 of
    // its size far faster than in full), then scale smoothly to the exact size. The size to
    // ask for is that of the stored image, before its orientation turns it.
    if (const QSize stored = reader.size(); stored.isValid()) {
        // This flag is part of both the 90 and the 270 degree turn, mirrored or not, so it covers
        // each case in which width and height change places.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = turned ? stored.transposed() : stored;
        if (upright.width() > maxWidth) {
            // With maxWidth 1000, a stored 4000 x 3000 photo that needs turning is 3000 x 4000
            // upright; the target is 1000 x 1333 and the decoder is asked for 1333 x 1000. The
            // minimum of 1 matters for thin strips: 5000 x 2 would come out at 0.4 and round to a
            // height of 0.
            const QSize target(maxWidth,
                               qMax(1, qRound(double(upright.height()) * maxWidth / upright.width())));
            reader.setScaledSize(turned ? target.transposed() : target);
            reader.setQuality(100); // smooth, not fast, scaling after decoding
        }
    }
    QImage image = reader.read();
    // Bytes that cannot be decoded are passed on unchanged with a nominal size, as the real one is
    // unknown, so one unreadable picture does not stop the report.
    if (image.isNull())
        return ExportPhoto {bytes, photoMaxWidth, 480, {}};

    if (image.width() > maxWidth) { // a codec that could not tell its size beforehand
        const int height = qMax(1, qRound(double(image.height()) * maxWidth / image.width()));
        image = image.scaled(maxWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A transparent logo goes onto the white page; a photo the codec refuses fails the build
    // with the store's StoreError.
    const QByteArray encoded = encodeJpeg(image, jpegQuality);
    // The size is taken after turning and scaling, so it matches the encoded bytes. The caption
    // stays empty until photosFor() fills it in.
    return ExportPhoto {encoded, image.width(), image.height(), {}};
}

QString ExportBundle::formNumber() const
{
    // Full and sections-only reports share one number. It goes into the header line, the title
    // and, through the title, the file name.
    return m_scope == ExportScope::findingsOnly ? findingsOnlyForm : sectionsForm;
}

QString ExportBundle::titleWithForm() const
{
    return QStringLiteral("Hullmark Report ") + formNumber();
}

QString ExportBundle::headerLine() const
{
    const TemplateSettings &s = tmpl().settings;
    const QStringList parts = {
        QStringLiteral("Form No: ") + formNumber(),
        m_scope == ExportScope::findingsOnly ? s.exportIssueInfoFindings : s.exportIssueInfo,
        s.exportAuthorizedBy,
    };
    // Blank parts are dropped before joining, so an unset setting leaves no doubled gap. The form
    // number is never blank and always comes first.
    QStringList kept;
    for (const QString &part : parts) {
        if (!isBlank(part))
            kept.append(part);
    }
    return kept.join(QStringLiteral("      "));
}

QString ExportBundle::footerRevision() const
{
    const TemplateSettings &s = tmpl().settings;
    return m_scope == ExportScope::findingsOnly ? s.exportRevisionFindings : s.exportRevision;
}

std::optional<QString> ExportBundle::introText() const
{
    const QString &intro = tmpl().settings.exportIntro;
    if (m_scope == ExportScope::findingsOnly || isBlank(intro))
        return std::nullopt;
    // Returned with its line breaks, which the exporter uses to split it into paragraphs.
    return intro;
}

bool ExportBundle::includeUnanswered() const
{
    return tmpl().settings.includeUnansweredInExport;
}

bool ExportBundle::includeJobs() const
{
    return m_scope == ExportScope::full && tmpl().settings.jobsEnabled;
}

bool ExportBundle::showFindingsHeading() const
{
    return m_scope != ExportScope::findingsOnly;
}

QList<TopicDef> ExportBundle::topicsFor(const SectionDef &section) const
{
    if (includeUnanswered())
        return section.topics;
    QList<TopicDef> topics;
    for (const TopicDef &topic : section.topics) {
        // The inspection's status decides here and not isAnswered(), which looks only at the
        // value.
        if (m_inspection.statusOf(topic.id) != TopicStatus::notAnswered)
            topics.append(topic);
    }
    return topics;
}

QList<SectionDef> ExportBundle::sectionsToPrint() const
{
    QList<SectionDef> sections;
    for (const SectionDef &section : tmpl().sections) {
        // Drops a section with no topics left to print, so no heading stands alone. The others
        // keep their own numbers, so the printed numbering may have gaps.
        if (!topicsFor(section).isEmpty())
            sections.append(section);
    }
    return sections;
}

bool ExportBundle::isAnswered(const TopicDef &topic) const
{
    const Answer *answer = m_inspection.existingAnswer(topic.id);
    return answer && !isBlank(answer->value);
}

QString ExportBundle::answerText(const TopicDef &topic) const
{
    const Answer *answer = m_inspection.existingAnswer(topic.id);
    // An answer record may exist just for its remarks or photos, so a blank value without the
    // skipped flag still counts as unanswered. If a value is present it wins over the flag.
    if (!answer || (isBlank(answer->value) && !answer->skipped))
        return notAnsweredText;
    const QString &value = answer->value;
    if (isBlank(value))
        return skippedText;
    // Tested before the single-date types, so a value in range form is shown as a range whatever
    // the topic's type.
    if (topic.type == FieldType::dateRange || isDateRangeValue(value))
        return formatDateRange(value);
    if (topic.type == FieldType::dateTime) {
        const std::optional<DateTime> parsed = parseDate(value);
        // Text that does not parse as a date is printed as it was entered, so nothing the user
        // typed is lost.
        return parsed ? dateWithOptionalTime(*parsed) : value;
    }
    if (topic.type == FieldType::date) {
        const std::optional<DateTime> parsed = parseDate(value);
        return parsed ? formatDate(parsed) : value;
    }
    return value;
}

QString ExportBundle::remarksText(const TopicDef &topic) const
{
    const Answer *answer = m_inspection.existingAnswer(topic.id);
    return answer ? answer->remarks.trimmed() : QString();
}

QList<ExportPhoto> ExportBundle::topicPhotos(const TopicDef &topic) const
{
    const Answer *answer = m_inspection.existingAnswer(topic.id);
    return answer ? photosFor(answer->photoIds) : QList<ExportPhoto>();
}

QList<ExportPhoto> ExportBundle::photosFor(const QStringList &ids) const
{
    QList<ExportPhoto> photos;
    for (const QString &id : ids) {
        auto it = m_photos.constFind(id);
        if (it != m_photos.constEnd()) {
            photos.append(*it);
            // Set on the copy in the returned list; the stored photo keeps its empty caption, and
            // so signature pictures, which signOffRows() copies directly, have none.
            photos.last().caption = captionOf(id);
        }
    }
    return photos;
}

QString ExportBundle::captionOf(const QString &photoId) const
{
    // Stored captions are one line already; a file edited by hand may hold breaks.
    return m_inspection.photoCaptions.value(photoId).simplified();
}

QList<SignOffRow> ExportBundle::signOffRows() const
{
    QList<SignOffRow> rows;
    for (const QString &role : tmpl().settings.signOffRoles) {
        // A role without a signature still gets a row, with empty name, picture and date, so that
        // the printed report has a place to sign by hand.
        SignOffRow row;
        row.role = role;
        if (const Signature *signature = m_inspection.signatureFor(role)) {
            row.name = signature->name.trimmed();
            if (auto it = m_photos.constFind(signature->photoId); it != m_photos.constEnd())
                row.signature = *it;
            if (signature->signedAt)
                row.signedText = QStringLiteral("Signed ") + formatDateTime(signature->signedAt);
        }
        rows.append(row);
    }
    return rows;
}

QList<QStringList> ExportBundle::headerRows() const
{
    static const QStringList hiddenVesselKeys
        = {QStringLiteral("imo"), QStringLiteral("managedBy"), QStringLiteral("pi")};
    // Compared with the label's exact text, so renaming one of these fields in a template makes
    // its row disappear when it is empty.
    static const QStringList keptWhenEmpty
        = {QStringLiteral("Vessel"), QStringLiteral("Date"), QStringLiteral("Place"),
           QStringLiteral("Superintendent(s)"), QStringLiteral("Master")};
    QList<QStringList> rows;
    for (const TopicDef &field : tmpl().initialFields) {
        if (field.vesselKey && hiddenVesselKeys.contains(*field.vesselKey))
            continue;
        QString value = m_inspection.initialData.value(field.id);
        if (value.isEmpty() && !keptWhenEmpty.contains(field.label))
            continue;
        if (field.type == FieldType::dateRange || isDateRangeValue(value)) {
            value = formatDateRange(value);
        } else if (!isBlank(value)) {
            // Parsing is tried for every field type, since the type only decides whether a time
            // may be shown. A value that does not parse is printed unchanged.
            const std::optional<DateTime> parsed = parseDate(value);
            if (parsed)
                value
                    = field.type == FieldType::dateTime ? dateWithOptionalTime(*parsed) : formatDate(parsed);
        }
        rows.append({field.label, value});
    }
    return rows;
}

QList<QStringList> ExportBundle::findingRows(const Finding &finding) const
{
    // Empty values keep their row, unlike in jobRows(), so the table of each finding has the same
    // shape.
    return {
        {QStringLiteral("Description"), finding.title.trimmed()},
        {QStringLiteral("Notes"), finding.notes.trimmed()},
        {QStringLiteral("Type"), finding.type},
        {QStringLiteral("Category"), finding.category},
        {QStringLiteral("Subcategory"), finding.subcategory},
        {QStringLiteral("Topic"), finding.topicCode},
        {QStringLiteral("Department"), finding.department},
        {QStringLiteral("Due Date"), formatDate(finding.dueDate)},
        {QStringLiteral("Status"), findingStatus(finding)},
    };
}

QList<QStringList> ExportBundle::jobRows(const Job &job) const
{
    QList<QStringList> rows;
    auto addIf = [&rows](const QString &label, const QString &value) {
        if (!value.isEmpty())
            rows.append({label, value});
    };
    addIf(QStringLiteral("Job Type"), job.jobType);
    addIf(QStringLiteral("Topic"), job.topicCode);
    addIf(QStringLiteral("Due Date"), formatDate(job.dueDate));
    addIf(QStringLiteral("Department"), job.department);
    addIf(QStringLiteral("Vessel"), job.vessel);
    // Added without the test for emptiness because there is always a status; a job with no other
    // details still gets a one-row table.
    rows.append(
        {QStringLiteral("Status"), job.completed ? QStringLiteral("Completed") : QStringLiteral("Open")});
    addIf(QStringLiteral("Description"), job.description.trimmed());
    return rows;
}

QString ExportBundle::summaryLine() const
{
    const QString separator = QStringLiteral("  -  ");
    // The counts cover the whole inspection whatever the scope, giving for example "Answered 12 of
    // 40 topics  -  3 finding(s)  -  Draft". The job count depends on the jobs setting alone, so a
    // sections-only report can show it too.
    QString line = QStringLiteral("Answered %1 of %2 topics")
                       .arg(m_inspection.totalAnswered())
                       .arg(tmpl().topicCount())
        + separator + QStringLiteral("%1 finding(s)").arg(m_inspection.findings.size());
    if (tmpl().settings.jobsEnabled)
        line += separator + QStringLiteral("%1 job(s)").arg(m_inspection.jobs.size());
    line += separator + (m_inspection.completed ? QStringLiteral("Completed") : QStringLiteral("Draft"));
    return line;
}

QString ExportBundle::topicFindingLine(const Finding &finding) const
{
    return QStringLiteral("Finding: ") + finding.title + dueSuffix(finding.dueDate);
}

QString ExportBundle::topicJobLine(const Job &job) const
{
    return QStringLiteral("Job: ") + job.title + dueSuffix(job.dueDate);
}

QString ExportBundle::fileBaseName() const
{
    const QString vessel = fileNameVessel(m_inspection);
    const QString dateText = fileNameDay(m_inspection);

    QStringList parts = {titleWithForm()};
    // An empty vessel is left out before joining, so the name never holds two separators in a row.
    if (!vessel.isEmpty())
        parts.append(vessel);
    parts.append(dateText);
    // Runs of white space become one space (the ends are never blank here).
    return parts.join(QStringLiteral(" - ")).simplified();
}
