/*
 * Turns a prepared bundle into builder calls, and the order of those calls is the order on the
 * page. build() creates one builder, hands it by reference to the section, topic, finding, job and
 * sign-off writers, then packs it once at the end. The bundle supplies texts, rows and photos; the
 * code here picks colours, sizes and indents, and lets the scope decide which parts are written.
 * Font sizes are half-points, so 18 prints as 9 pt, and indents are twips, 20 to the point.
 */
#include "docx_exporter.h"

#include "docx_builder.h"

namespace {

// Navy marks topic codes and job lines, amber finding lines, green the tick of an answered topic,
// and grey the secondary text.
const QString navy = QStringLiteral("1B3A6B");
const QString grey = QStringLiteral("6B7785");
const QString amber = QStringLiteral("C97A16");
const QString green = QStringLiteral("1E9E62");

// Widths are upper limits in pixels: a logo 120 wide stays at 120, one 320 wide is shown at 160.
constexpr int logoDisplayWidth = 160;
constexpr int photoDisplayWidth = 260;
constexpr int signatureDisplayWidth = 220;
constexpr int topicIndent = 420;

DocxParagraphFormat format(const std::optional<QString> &color, int sizeHalfPoints, bool italic = false)
{
    DocxParagraphFormat f;
    f.color = color;
    f.sizeHalfPoints = sizeHalfPoints;
    f.italic = italic;
    return f;
}

DocxParagraphFormat heading2()
{
    // Only the style is set, because it supplies the size; the default space of 80 twips still
    // applies after the heading.
    DocxParagraphFormat f;
    f.style = QStringLiteral("Heading2");
    return f;
}

// A line under a topic: remarks, findings, jobs.
DocxParagraphFormat underTopic(const QString &color)
{
    DocxParagraphFormat f = format(color, 18);
    f.indentTwips = topicIndent;
    // Matches the 40 twips after a rich paragraph, so these lines stay close to the topic they
    // belong to.
    f.spaceAfter = 40;
    return f;
}

DocxRun run(const QString &text, bool bold, bool italic = false, const std::optional<QString> &color = {})
{
    DocxRun r;
    r.text = text;
    r.bold = bold;
    r.italic = italic;
    r.color = color;
    return r;
}

void writePhotos(DocxBuilder &builder, const QList<ExportPhoto> &photos, int indentTwips)
{
    // The caption follows its picture at the same indent. An empty list writes nothing, so callers
    // need not check for photos first.
    for (const ExportPhoto &photo : photos) {
        builder.image(photo.bytes, photo.width, photo.height, photoDisplayWidth, indentTwips);
        if (!photo.caption.isEmpty()) {
            DocxParagraphFormat caption = format(grey, 18, true);
            caption.indentTwips = indentTwips;
            builder.paragraph(photo.caption, caption);
        }
    }
}

} // namespace

QByteArray DocxExporter::build(const ExportBundle &bundle)
{
    DocxBuilder builder;
    builder.setHeaderFooter(bundle.headerLine(), bundle.footerRevision());
    if (const auto &logo = bundle.logo())
        builder.image(logo->bytes, logo->width, logo->height, logoDisplayWidth);
    builder.title(bundle.titleWithForm());
    if (bundle.scope() == ExportScope::findingsOnly)
        builder.paragraph(QStringLiteral("Findings List"), format(grey, 22));
    builder.spacer();
    builder.keyValueTable(bundle.headerRows(), 24);
    builder.paragraph(bundle.summaryLine(), format(grey, 18));
    if (const std::optional<QString> intro = bundle.introText()) {
        builder.spacer();
        // A line break inside a run does not start a new line in Word, so each line becomes its
        // own paragraph. Empty lines are kept: "A", blank, "B" gives three paragraphs, the middle
        // one acting as a gap.
        for (const QString &line : intro->split(QLatin1Char('\n'))) {
            DocxParagraphFormat introFormat = format(std::nullopt, 17);
            introFormat.spaceAfter = 60;
            builder.paragraph(line, introFormat);
        }
        builder.spacer();
    }
    // Full scope passes both this test and the next one, so it gets the sections first and the
    // findings after them.
    if (bundle.scope() != ExportScope::findingsOnly)
        writeSections(builder, bundle);
    if (bundle.scope() != ExportScope::sectionsOnly)
        writeFindings(builder, bundle);
    if (bundle.includeJobs())
        writeJobs(builder, bundle);
    writeSignOff(builder, bundle);
    return builder.build();
}

void DocxExporter::writeSections(DocxBuilder &builder, const ExportBundle &bundle)
{
    for (const SectionDef &section : bundle.sectionsToPrint()) {
        // Both markers are filled by one arg() call, so a title that itself contains "%1" is
        // printed as typed. Section 3 titled "Hull" gives "3. Hull".
        builder.heading1(QStringLiteral("%1. %2").arg(QString::number(section.number), section.title));
        for (const TopicDef &topic : bundle.topicsFor(section))
            writeTopic(builder, bundle, topic);
    }
}

void DocxExporter::writeTopic(DocxBuilder &builder, const ExportBundle &bundle, const TopicDef &topic)
{
    const QString answer = bundle.answerText(topic);
    const bool unanswered = answer == ExportBundle::notAnsweredText;

    QList<DocxRun> runs;
    if (!topic.code.isEmpty())
        runs.append(run(topic.code + QStringLiteral("  "), true, false, navy));
    runs.append(run(topic.label, true));
    runs.append(run(QStringLiteral("   "), false));
    if (unanswered)
        runs.append(run(answer, false, true, grey));
    else
        runs.append(run(answer, false));
    // The tick needs a non-blank value, so a topic that was skipped without one prints its text
    // but gets no tick.
    if (bundle.isAnswered(topic))
        runs.append(run(QStringLiteral("  \u2713"), true, false, green));
    builder.richParagraph(runs);

    const QString remarks = bundle.remarksText(topic);
    if (!remarks.isEmpty())
        builder.paragraph(QStringLiteral("Remarks: ") + remarks, underTopic(grey));
    const Inspection &inspection = bundle.inspection();
    // These one-line mentions have no scope test of their own, so a sections-only report still
    // shows which topics raised findings, though the detailed tables are left out.
    for (const Finding &finding : inspection.findingsForTopic(topic.id))
        builder.paragraph(bundle.topicFindingLine(finding), underTopic(amber));
    // The same condition as includeJobs(), so a job is mentioned under its topic only in a report
    // that also has the Jobs part. Change the two together.
    if (bundle.scope() == ExportScope::full && bundle.tmpl().settings.jobsEnabled) {
        for (const Job &job : inspection.jobsForTopic(topic.id))
            builder.paragraph(bundle.topicJobLine(job), underTopic(navy));
    }
    writePhotos(builder, bundle.topicPhotos(topic), topicIndent);
    builder.horizontalRule();
}

void DocxExporter::writeFindings(DocxBuilder &builder, const ExportBundle &bundle)
{
    if (bundle.showFindingsHeading())
        builder.heading1(QStringLiteral("Findings"));
    const QList<Finding> &findings = bundle.inspection().findings;
    if (findings.isEmpty()) {
        builder.paragraph(QStringLiteral("No findings were raised during this inspection."),
                          format(grey, 20, true));
        return;
    }
    int n = 0;
    for (const Finding &finding : findings) {
        // The number is the position in the list, counted from 1, and not something stored with
        // the finding; removing a finding renumbers those after it in the next export.
        builder.paragraph(QStringLiteral("FINDING %1").arg(++n), heading2());
        builder.keyValueTable(bundle.findingRows(finding), 18);
        writePhotos(builder, bundle.photosFor(finding.photoIds), 0);
    }
}

void DocxExporter::writeJobs(DocxBuilder &builder, const ExportBundle &bundle)
{
    builder.heading1(QStringLiteral("Jobs"));
    const QList<Job> &jobs = bundle.inspection().jobs;
    if (jobs.isEmpty()) {
        builder.paragraph(QStringLiteral("No jobs were created during this inspection."),
                          format(grey, 20, true));
        return;
    }
    int n = 0;
    for (const Job &job : jobs) {
        builder.paragraph(QStringLiteral("%1.  %2").arg(QString::number(++n), job.title), heading2());
        builder.keyValueTable(bundle.jobRows(job), 18);
        writePhotos(builder, bundle.photosFor(job.photoIds), 0);
    }
}

void DocxExporter::writeSignOff(DocxBuilder &builder, const ExportBundle &bundle)
{
    const QList<SignOffRow> rows = bundle.signOffRows();
    // There is one row for each role the template names, signed or not, so an empty list means no
    // roles and the heading must not be written.
    if (rows.isEmpty())
        return;
    builder.heading1(QStringLiteral("Sign-off"));
    for (const SignOffRow &row : rows) {
        builder.paragraph(row.role, heading2());
        builder.paragraph(row.name.isEmpty() ? QStringLiteral("Name:") : row.name, format(std::nullopt, 20));
        // The picture is absent when nobody has signed and also when the signature's photo was not
        // found; both cases give the line to sign by hand.
        if (row.signature) {
            builder.image(row.signature->bytes, row.signature->width, row.signature->height,
                          signatureDisplayWidth);
        } else {
            // An empty line to sign on paper; never a picture that is not there.
            builder.spacer();
            builder.paragraph(QString(40, QLatin1Char('_')), format(grey, 20));
        }
        if (!row.signedText.isEmpty())
            builder.paragraph(row.signedText, format(grey, 18));
        builder.spacer();
    }
}
