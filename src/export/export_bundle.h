#pragma once

#include "core/inspection.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Repository;

// What a report includes.
enum class ExportScope { full, sectionsOnly, findingsOnly };

// One photo ready for a report: reduced, re-encoded as JPEG (unchanged bytes when they do
// not decode), with the pixel size of the image in bytes.
struct ExportPhoto
{
    QByteArray bytes;
    int width = 0;
    int height = 0;
    QString caption; // printed under the photo; set by photosFor, empty in photos()

    friend bool operator==(const ExportPhoto &, const ExportPhoto &) = default;
};

// One role of the report's sign-off block.
struct SignOffRow
{
    QString role;
    QString name; // empty when unsigned
    std::optional<ExportPhoto> signature; // none when unsigned or its photo did not load
    QString signedText; // "Signed dd MMM yyyy HH:mm", empty when unsigned
};

// The one input of both report writers: the inspection, the scope, every photo the report
// can show already prepared, and the texts both writers share, so that the Word and the
// PDF report print the same content in the same order. Immutable once built.
class ExportBundle
{
public:
    // Called after each prepared photo with the number done and the number to do (the
    // logo counts as one). It runs on a worker thread, never on the thread that called build.
    using Progress = std::function<void(int done, int total)>;

    static inline const QString notAnsweredText = QStringLiteral("Not answered");
    static inline const QString skippedText = QStringLiteral("Skipped / N/A");
    static constexpr int photoMaxWidth = 640;
    static constexpr int logoMaxWidth = 320;
    static constexpr int jpegQuality = 80;

    // Loads the photos the scope can print, one at a time through the repository, and
    // prepares each on the thread pool. The future needs no event loop: it may be awaited
    // with waitForFinished() or continued with .then(context, ...). A failed load or
    // preparation arrives as the exception of the future. The repository must outlive it.
    // The future reports progress as well (progressValue of progressMaximum).
    static QFuture<ExportBundle> build(Repository &repository, const Inspection &inspection,
                                       ExportScope scope, Progress progress = {});

    // The photo ids that build loads for a scope, each once, in first-use order: answer
    // photos (template order, every topic), finding photos, job photos, then the signatures
    // of the template's sign-off roles; the logo is apart.
    static QStringList photoIdsFor(const Inspection &inspection, ExportScope scope);

    ExportBundle() = default;
    // A bundle from parts already prepared (tests and callers that have the photos).
    ExportBundle(Inspection inspection, ExportScope scope, QHash<QString, ExportPhoto> photos = {},
                 std::optional<ExportPhoto> logo = {});

    const Inspection &inspection() const { return m_inspection; }
    const Template &tmpl() const { return m_inspection.tmpl; }
    ExportScope scope() const { return m_scope; }
    // Every photo that was found in the store, by id; ids whose bytes did not load are absent.
    const QHash<QString, ExportPhoto> &photos() const { return m_photos; }
    const std::optional<ExportPhoto> &logo() const { return m_logo; }

    // "17.1", or "17.2" for findingsOnly.
    QString formNumber() const;
    // "Hullmark Report {form}".
    QString titleWithForm() const;
    // Form number, issue text and authorisation, the blank ones left out, six spaces apart.
    QString headerLine() const;
    // The revision text of the scope, as stored (may be empty).
    QString footerRevision() const;
    // The template's introduction, unless findingsOnly or blank.
    std::optional<QString> introText() const;
    bool includeUnanswered() const;
    // Scope full with jobs enabled.
    bool includeJobs() const;
    bool showFindingsHeading() const;

    // The section's topics to print, in template order.
    QList<TopicDef> topicsFor(const SectionDef &section) const;
    // The sections, in order, that have topics to print.
    QList<SectionDef> sectionsToPrint() const;
    // An answer exists and its value is not blank (a skipped topic is not answered).
    bool isAnswered(const TopicDef &topic) const;
    // The answer as printed: "Not answered", "Skipped / N/A", a formatted date or the value.
    QString answerText(const TopicDef &topic) const;
    // The remarks trimmed, or "".
    QString remarksText(const TopicDef &topic) const;
    QList<ExportPhoto> topicPhotos(const TopicDef &topic) const;
    // The prepared photos of the ids, in the given order, skipping those not loaded, each
    // with its caption.
    QList<ExportPhoto> photosFor(const QStringList &ids) const;
    // The photo's caption as printed: one line, trimmed; "" when none.
    QString captionOf(const QString &photoId) const;
    // One row per sign-off role of the template, in order; none when it has no roles.
    QList<SignOffRow> signOffRows() const;

    // [label, value] rows of the report's header table.
    QList<QStringList> headerRows() const;
    // The nine [label, value] rows of a finding, empty values included; the last, "Status", is
    // "Open", "Closed" or "Overdue since {due date}".
    QList<QStringList> findingRows(const Finding &finding) const;
    // The [label, value] rows of a job, each only when its value is present; "Status" always.
    QList<QStringList> jobRows(const Job &job) const;

    // "Answered {n} of {total} topics  -  {k} finding(s)[  -  {j} job(s)]  -  Completed|Draft".
    QString summaryLine() const;
    // "Finding: {title}[  (due dd MMM yyyy)]", printed under its topic.
    QString topicFindingLine(const Finding &finding) const;
    // "Job: {title}[  (due dd MMM yyyy)]", printed under its topic.
    QString topicJobLine(const Job &job) const;

    // The output file name without extension: "Hullmark Report 17.1 - MV Alpha - 2026-03-05".
    QString fileBaseName() const;

private:
    struct Loader;

    // Reduces and re-encodes one photo: at most maxWidth pixels wide (aspect kept, never
    // enlarged), JPEG quality 80. Bytes that do not decode come back unchanged as 640 x 480.
    static ExportPhoto prepare(const QByteArray &bytes, int maxWidth);

    Inspection m_inspection;
    ExportScope m_scope = ExportScope::full;
    QHash<QString, ExportPhoto> m_photos;
    std::optional<ExportPhoto> m_logo;
};
