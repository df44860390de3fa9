/*
 * Turns an inspection bundle into the bytes of a PDF report. build() runs write() on the global
 * thread pool; write() fetches the theme, makes an exporter for this one bundle and calls
 * render(). render() lets each part of the report append blocks and gaps to one list, top to
 * bottom, and a page flow then cuts that list into pages and paints them between a header and a
 * footer. Nothing is painted while the list is built: the methods are const and only measure and
 * nest blocks.
 */
#include "export/pdf_exporter.h"

#include "store/pool_task.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Moves the block into shared, constant ownership, so its contents can't change afterwards. The
// position stays open to change, which header() uses to centre its items.
PdfChild child(PdfBlock block, qreal x = 0, qreal y = 0)
{
    return {pdfShare(std::move(block)), x, y};
}

// One picture per photo of the bundle, shared by every place that shows it.
QHash<QString, std::shared_ptr<PdfPicture>> picturesOf(const QHash<QString, ExportPhoto> &photos)
{
    // Keyed by photo id like the bundle's own photos, so an id found there also has a picture
    // here. A photo shown under a topic and again under a finding uses one PdfPicture instead of
    // two copies of its data.
    QHash<QString, std::shared_ptr<PdfPicture>> pictures;
    for (auto it = photos.cbegin(); it != photos.cend(); ++it)
        pictures.insert(it.key(), std::make_shared<PdfPicture>(it->bytes));
    return pictures;
}

// The width to height ratio of a photo's box.
qreal aspectOf(const ExportPhoto &photo)
{
    // Checked before the division. The result is always positive and finite, because photoRow()
    // divides by it: a height of 0 gives a square, and a width of 0 would give the ratio 0, so it
    // becomes 1.33.
    if (photo.height == 0)
        return 1;
    const qreal ratio = qreal(photo.width) / photo.height;
    return ratio > 0 && std::isfinite(ratio) ? ratio : 1.33;
}

} // namespace

PdfExporter::PdfExporter(const ExportBundle &bundle, PdfTheme theme)
    : m_bundle(bundle)
    , m_theme(std::move(theme))
    , m_pictures(picturesOf(bundle.photos()))
{
    // Bytes that don't decode leave m_logo null, just as when there is no logo; header() and
    // titleBlock() then leave it out and the report is still made.
    if (bundle.logo())
        m_logo = QImage::fromData(bundle.logo()->bytes);
}

// The lambda holds its own copy of the bundle, so the caller may change or destroy its bundle
// while the export is still running.
QFuture<QByteArray> PdfExporter::build(const ExportBundle &bundle)
{
    // Not QtConcurrent::run: it wraps any exception but QException, and the reason (a missing
    // font) would reach the caller as an unnamed one.
    return runInPool(*QThreadPool::globalInstance(), [bundle] { return write(bundle); });
}

QByteArray PdfExporter::write(const ExportBundle &bundle)
{
    // The temporary exporter lives until render() has returned, so the blocks and pictures it
    // shares last as long as the painting.
    return PdfExporter(bundle, loadTheme()).render();
}

PdfTheme PdfExporter::loadTheme()
{
    // The theme is loaded on the first export and kept for the life of the process. The lock is
    // held during the load, so exports running at the same time wait for it instead of loading
    // twice. If the load throws, the theme stays empty and the next export tries again. The caller
    // gets a copy, made before the lock is released.
    static QMutex mutex;
    static std::optional<PdfTheme> theme;
    const QMutexLocker locker(&mutex);
    if (!theme)
        theme = PdfTheme::load(PdfTheme::fontFolder);
    return *theme;
}

QByteArray PdfExporter::render() const
{
    // The header is one finished block, while the footer is a function, as its text depends on the
    // page and the page count. The lambda uses this exporter, which outlives the local flow.
    const PdfPageFlow flow(QSizeF(pageWidth, pageHeight), pageMargins, header(),
                           [this](int page, int pageCount) { return footer(page, pageCount); });
    std::vector<PdfFlowItem> body;
    titleBlock(body);
    if (const std::optional<QString> intro = m_bundle.introText()) {
        body.push_back({introBlock(*intro), true});
        body.push_back({pdfGap(16)});
    }
    // Each scope is tested by what it excludes: findingsOnly drops the sections, sectionsOnly
    // drops the findings, and any other scope prints both, sections first.
    if (m_bundle.scope() != ExportScope::findingsOnly)
        sections(body);
    if (m_bundle.scope() != ExportScope::sectionsOnly)
        findings(body);
    if (m_bundle.includeJobs())
        jobs(body);
    signOff(body);
    if (m_bundle.scope() != ExportScope::findingsOnly && m_bundle.tmpl().sections.isEmpty())
        body.push_back({text(QStringLiteral("This template has no sections yet."), 12, bodyWidth)});
    // Pagination has to come first: the footer prints the total number of pages.
    return flow.render(flow.paginate(body));
}

PdfBlock PdfExporter::text(const QString &text, qreal size, qreal width, const QColor &color, bool bold,
                           bool italic, int maxLines) const
{
    // The general helper for text without extra line spacing; a maxLines of 0 means no limit.
    // introBlock() calls pdfText() itself because it needs a line gap.
    return pdfText(text, PdfTextStyle {m_theme.font(size, bold, italic), color}, width, maxLines);
}

PdfBlock PdfExporter::header() const
{
    // Header and footer texts are cut after a few lines so that a very long text cannot
    // crowd the body off the page.
    constexpr int maxLines = 3;
    std::vector<PdfChild> items;
    qreal x = 0;
    if (!m_logo.isNull()) {
        // The logo takes at most a third of the width, so the header line keeps the rest less a
        // gap of 12. Without a logo x stays 0 and the text gets the full width.
        items.push_back(child(pdfImageContained(m_logo, bodyWidth / 3, 26)));
        x = items.back().block->width + 12;
    }
    items.push_back(child(text(m_bundle.headerLine(), 8.5, bodyWidth - x, grey, true, false, maxLines), x));
    // Centred vertically.
    qreal height = 0;
    // The tallest item sets the height and the others move down by half the difference: next to a
    // logo 26 high, a text 10 high starts at y = 8.
    for (const PdfChild &item : items)
        height = std::max(height, item.block->height);
    for (PdfChild &item : items)
        item.y = (height - item.block->height) / 2;
    PdfBoxStyle box;
    box.padding.setBottom(8);
    box.bottomRule = 1;
    box.lineColor = lightGrey;
    // The gap stands outside the ruled column, so the line is drawn right below the header's
    // content and the 12 points separate it from the body.
    return pdfColumn(
        {child(pdfColumn({child(pdfRow(std::move(items), bodyWidth))}, bodyWidth, box)), child(pdfGap(12))},
        bodyWidth);
}

PdfBlock PdfExporter::footer(int page, int pageCount) const
{
    constexpr int maxLines = 3;
    const QString pageText = QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
    const PdfTextStyle style {m_theme.font(8), grey};
    // The revision wraps in the same width on every page, so every footer is as high.
    const qreal reserved = pdfTextWidth(QStringLiteral("Page 0000 of 0000"), style) + 12;
    // Measured from the real text, so the page number ends at the right edge whatever its digits.
    // The block is made 1 point wider than the text to keep rounding from wrapping it.
    const qreal pageTextWidth = pdfTextWidth(pageText, style);
    std::vector<PdfChild> items;
    if (!m_bundle.footerRevision().isEmpty())
        items.push_back(child(pdfText(m_bundle.footerRevision(), style, bodyWidth - reserved, maxLines)));
    items.push_back(child(pdfText(pageText, style, pageTextWidth + 1), bodyWidth - pageTextWidth));
    PdfBoxStyle box;
    box.padding.setTop(8);
    box.topRule = 1;
    box.lineColor = lightGrey;
    return pdfColumn({child(pdfRow(std::move(items), bodyWidth))}, bodyWidth, box);
}

void PdfExporter::titleBlock(std::vector<PdfFlowItem> &body) const
{
    if (!m_logo.isNull()) {
        body.push_back({pdfImageContained(m_logo, bodyWidth, 44)});
        body.push_back({pdfGap(10)});
    }
    body.push_back({text(m_bundle.titleWithForm(), 20, bodyWidth, navy, true)});
    if (m_bundle.scope() == ExportScope::findingsOnly) {
        body.push_back({pdfGap(2)});
        body.push_back({text(QStringLiteral("Findings List"), 12, bodyWidth, grey)});
    }
    body.push_back({pdfGap(14)});
    const QList<QStringList> rows = m_bundle.headerRows();
    // An empty list adds no table, only the gaps around it. The numbers are the label column's
    // width, the font size and the cell padding.
    if (!rows.isEmpty())
        body.push_back({keyValueTable(rows, 140, 12, 7)});
    body.push_back({pdfGap(10)});
    body.push_back({text(m_bundle.summaryLine(), 9.5, bodyWidth, grey)});
    body.push_back({pdfGap(18)});
}

PdfBlock PdfExporter::introBlock(const QString &intro) const
{
    constexpr qreal padding = 8;
    const qreal width = bodyWidth - 2 * padding;
    std::vector<PdfChild> lines;
    // Each line of the intro is its own text, so wrapped lines are 1.5 points apart while separate
    // lines get 4 more. Empty lines are kept by split() and still take up their place.
    for (const QString &line : intro.split(u'\n')) {
        lines.push_back(child(pdfText(line, PdfTextStyle {m_theme.font(8.5), Qt::black, 1.5}, width)));
        lines.push_back(child(pdfGap(4)));
    }
    PdfBoxStyle box;
    box.padding = QMarginsF(padding, padding, padding, padding);
    box.background = introBackground;
    box.border = 0.5;
    box.lineColor = lightGrey;
    return pdfColumn(std::move(lines), bodyWidth, box);
}

void PdfExporter::heading1(std::vector<PdfFlowItem> &body, const QString &title) const
{
    PdfBoxStyle box;
    box.padding.setTop(8.5);
    box.bottomRule = 0.2;
    box.lineColor = Qt::black;
    // The gap is a separate item and not padding in the box, so the rule stays close to the title
    // and the flow can drop the space at a page end.
    body.push_back({pdfColumn({child(text(title, 13, bodyWidth, navy, true))}, bodyWidth, box), false, true});
    body.push_back({pdfGap(14.17)});
}

void PdfExporter::sections(std::vector<PdfFlowItem> &body) const
{
    for (const SectionDef &section : m_bundle.sectionsToPrint()) {
        heading1(body, QStringLiteral("%1. %2").arg(section.number).arg(section.title));
        for (const TopicDef &topic : m_bundle.topicsFor(section)) {
            body.push_back({topicBlock(topic), true});
            body.push_back({pdfGap(10)});
        }
        // Comes on top of the 10 points after the last topic, so 18 points lie between a section's
        // end and the next heading.
        body.push_back({pdfGap(8)});
    }
}

PdfBlock PdfExporter::topicFirstLine(const TopicDef &topic) const
{
    constexpr qreal codeWidth = 38;
    constexpr qreal answerGap = 10;
    // A gap of 6 and 9 for the mark. The same 6 is used where the mark is placed below, so the two
    // must change together; the mark then starts 9 points from the right edge.
    constexpr qreal checkWidth = 6 + 9;
    const QString answer = m_bundle.answerText(topic);
    const bool unanswered = answer == ExportBundle::notAnsweredText;
    const bool answered = m_bundle.isAnswered(topic);

    std::vector<PdfChild> items;
    qreal x = 0;
    if (!topic.code.isEmpty()) {
        items.push_back(child(text(topic.code, 10, codeWidth, navy, true)));
        x = codeWidth;
    }
    // The answer keeps its own width while the label has room; a long answer and a long
    // label share the line half and half, each wrapping in its part.
    const PdfTextStyle answerStyle {m_theme.font(10, false, unanswered),
                                    unanswered ? grey : QColor(Qt::black)};
    const PdfTextStyle labelStyle {m_theme.font(10, true), Qt::black};
    // What label and answer share once the code, the gap between them and, for an answered topic,
    // the mark are taken off.
    const qreal room = bodyWidth - x - answerGap - (answered ? checkWidth : 0);
    const qreal labelWidth = pdfTextWidth(topic.label, labelStyle);
    // The answer gets its own width, but no more than the larger of half the room and what the
    // label leaves. With a room of 400, a label of 100 and an answer of 350 give the answer 299
    // and the label 101; if both are 350, each gets 200 and wraps. The 0.5 and 1 are slack against
    // wrapping by rounding.
    const qreal answerWidth
        = std::min(pdfTextWidth(answer, answerStyle) + 0.5, std::max(room / 2, room - labelWidth - 1));
    items.push_back(child(pdfText(topic.label, labelStyle, room - answerWidth), x));
    x += room - answerWidth + answerGap;
    items.push_back(child(pdfText(answer, answerStyle, answerWidth), x));
    if (answered)
        items.push_back(child(pdfCheckMark(), x + answerWidth + 6, 1));
    return pdfRow(std::move(items), bodyWidth);
}

PdfBlock PdfExporter::topicBlock(const TopicDef &topic) const
{
    // Equal to codeWidth in topicFirstLine(), so remarks, findings, jobs and photos line up under
    // the label of a topic that has a code. Change both together.
    constexpr qreal indent = 38;
    constexpr qreal width = bodyWidth - indent;
    const Inspection &inspection = m_bundle.inspection();
    std::vector<PdfChild> parts {child(topicFirstLine(topic))};
    const QString remarks = m_bundle.remarksText(topic);
    if (!remarks.isEmpty())
        parts.push_back(child(text(QStringLiteral("Remarks: ") + remarks, 9, width, grey), indent, 4));
    for (const Finding &finding : inspection.findingsForTopic(topic.id))
        parts.push_back(child(text(m_bundle.topicFindingLine(finding), 9, width, orange), indent, 4));
    if (m_bundle.includeJobs()) {
        for (const Job &job : inspection.jobsForTopic(topic.id))
            parts.push_back(child(text(m_bundle.topicJobLine(job), 9, width, navy), indent, 4));
    }
    const Answer *answer = inspection.existingAnswer(topic.id);
    // The answer may be null, so it is tested before its photo ids are read. The photo test avoids
    // an empty row that would still add its 6 points of space.
    if (answer && !m_bundle.topicPhotos(topic).isEmpty())
        parts.push_back(child(photoRow(answer->photoIds, width), indent, 6));
    PdfBoxStyle box;
    box.padding.setBottom(8);
    box.bottomRule = 0.5;
    box.lineColor = lightGrey;
    return pdfColumn(std::move(parts), bodyWidth, box);
}

PdfBlock PdfExporter::photoRow(const QStringList &photoIds, qreal width) const
{
    std::vector<PdfBlockPtr> boxes;
    for (const QString &id : photoIds) {
        const auto found = m_bundle.photos().constFind(id);
        // An id without a photo in the bundle is skipped, so the later photos close up and leave
        // no hole.
        if (found == m_bundle.photos().cend())
            continue;
        const qreal aspect = aspectOf(*found);
        // Starts from the standard width and shrinks only a box that gets too tall, keeping the
        // aspect: a photo twice as high as wide ends up photoMaxHeight high and half of that wide.
        qreal boxWidth = photoWidth;
        qreal boxHeight = photoWidth / aspect;
        if (boxHeight > photoMaxHeight) {
            boxHeight = photoMaxHeight;
            boxWidth = boxHeight * aspect;
        }
        // With "cover" the picture fills its box even where the box has a fallback aspect; what
        // overhangs is cut.
        PdfBlock image = pdfImage(m_pictures.value(id), boxWidth, boxHeight, PdfFit::cover, 0.5, lightGrey);
        const QString caption = m_bundle.captionOf(id);
        if (caption.isEmpty()) {
            boxes.push_back(pdfShare(std::move(image)));
            continue;
        }
        constexpr int captionLines = 3;
        // The caption wraps within the photo's own width and the pair becomes one block, so
        // pdfWrap() moves them to a new line together.
        boxes.push_back(
            pdfShare(pdfColumn({child(std::move(image)),
                                child(text(caption, 8, boxWidth, grey, false, true, captionLines), 0, 3)},
                               boxWidth)));
    }
    return pdfWrap(boxes, width, 8, 8);
}

PdfBlock PdfExporter::keyValueTable(const QList<QStringList> &rows, qreal labelWidth, qreal size,
                                    qreal padding) const
{
    const qreal valueWidth = bodyWidth - labelWidth;
    PdfBoxStyle cell;
    // The padding lies inside the column width, so the text wraps in the width less twice the
    // padding: a label column of 95 with padding 5 leaves 85.
    cell.padding = QMarginsF(padding, padding, padding, padding);
    const auto cellOf = [&](const QString &value, qreal width, bool bold) {
        return pdfShare(
            pdfColumn({child(text(value, size, width - 2 * padding, Qt::black, bold))}, width, cell));
    };
    std::vector<std::vector<PdfBlockPtr>> cells;
    // value() gives an empty string for a missing entry, so a short row still fills both columns;
    // entries after the second are not printed.
    for (const QStringList &row : rows)
        cells.push_back({cellOf(row.value(0), labelWidth, true), cellOf(row.value(1), valueWidth, false)});
    return pdfTable(cells, 0.5, lightGrey);
}

void PdfExporter::findings(std::vector<PdfFlowItem> &body) const
{
    if (m_bundle.showFindingsHeading())
        heading1(body, QStringLiteral("Findings"));
    const QList<Finding> &all = m_bundle.inspection().findings;
    if (all.isEmpty())
        body.push_back(
            {text(QStringLiteral("No findings were raised during this inspection."), 10, bodyWidth, grey)});
    // The number printed is the finding's position in the inspection's list, counted from 1, so a
    // change of order there renumbers the report.
    for (qsizetype i = 0; i < all.size(); ++i) {
        body.push_back({findingBlock(all.at(i), int(i + 1)), true});
        body.push_back({pdfGap(12)});
    }
}

PdfBlock PdfExporter::findingBlock(const Finding &finding, int n) const
{
    return recordBlock(text(QStringLiteral("FINDING %1").arg(n), 11, bodyWidth, navy, true),
                       m_bundle.findingRows(finding), finding.photoIds);
}

void PdfExporter::jobs(std::vector<PdfFlowItem> &body) const
{
    heading1(body, QStringLiteral("Jobs"));
    const QList<Job> &all = m_bundle.inspection().jobs;
    if (all.isEmpty())
        body.push_back(
            {text(QStringLiteral("No jobs were created during this inspection."), 10, bodyWidth, grey)});
    for (qsizetype i = 0; i < all.size(); ++i) {
        body.push_back({jobBlock(all.at(i), int(i + 1)), true});
        body.push_back({pdfGap(12)});
    }
}

PdfBlock PdfExporter::jobBlock(const Job &job, int n) const
{
    return recordBlock(text(QStringLiteral("%1.  %2").arg(n).arg(job.title), 11, bodyWidth, Qt::black, true),
                       m_bundle.jobRows(job), job.photoIds);
}

PdfBlock PdfExporter::recordBlock(PdfBlock heading, const QList<QStringList> &rows,
                                  const QStringList &photoIds) const
{
    // The common shape of findings and jobs: heading, table, then photos. The photo row is added
    // only when the bundle has photos for these ids, so no empty space follows the table.
    std::vector<PdfChild> parts {child(std::move(heading)), child(keyValueTable(rows, 95, 9, 5), 0, 5)};
    if (!m_bundle.photosFor(photoIds).isEmpty())
        parts.push_back(child(photoRow(photoIds, bodyWidth), 0, 6));
    return pdfColumn(std::move(parts), bodyWidth);
}

void PdfExporter::signOff(std::vector<PdfFlowItem> &body) const
{
    const QList<SignOffRow> rows = m_bundle.signOffRows();
    // Returns before anything is added, so a report without sign-off rows has no lone heading.
    if (rows.isEmpty())
        return;
    body.push_back({pdfGap(8)});
    heading1(body, QStringLiteral("Sign-off"));
    for (const SignOffRow &row : rows) {
        body.push_back({signOffBlock(row), true});
        body.push_back({pdfGap(14)});
    }
}

PdfBlock PdfExporter::signOffBlock(const SignOffRow &row) const
{
    constexpr qreal signatureWidth = 200;
    constexpr qreal signatureHeight = 70;
    std::vector<PdfChild> parts {child(text(row.role, 11, bodyWidth, navy, true))};
    parts.push_back(
        child(text(row.name.isEmpty() ? QStringLiteral("Name:") : row.name, 10, bodyWidth), 0, 4));
    // A missing signature and one that can't be decoded both end as a null image, and so both get
    // the line for signing by hand.
    const QImage signature = row.signature ? QImage::fromData(row.signature->bytes) : QImage();
    if (!signature.isNull()) {
        parts.push_back(child(pdfImageContained(signature, signatureWidth, signatureHeight), 0, 6));
    } else {
        // An empty line to sign on paper; never a picture that is not there.
        PdfBoxStyle line;
        // The rule is the bottom edge of a column that holds only a gap, which gives it a width of
        // 200 and 70 - 20 = 50 points of room to write above the line.
        line.bottomRule = 0.8;
        line.lineColor = grey;
        parts.push_back(child(
            pdfColumn({child(pdfGap(signatureHeight - 20, signatureWidth))}, signatureWidth, line), 0, 6));
    }
    if (!row.signedText.isEmpty())
        parts.push_back(child(text(row.signedText, 9, bodyWidth, grey), 0, 4));
    return pdfColumn(std::move(parts), bodyWidth);
}
