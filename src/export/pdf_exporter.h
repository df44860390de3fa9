#pragma once

#include "export/export_bundle.h"
#include "export/pdf_block.h"
#include "export/pdf_page_flow.h"
#include "export/pdf_theme.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QImage>

#include <memory>
#include <vector>

// Turns an export bundle into a PDF report: A4 pages with a header and a footer, the title
// block, the introduction, the sections with their topics, the findings, the jobs and the
// sign-off block, in the order of the Word report.
class PdfExporter
{
public:
    // Lays the report out and writes it on the thread pool. The future needs no event loop;
    // a failure (a missing font, a writer that cannot start) arrives as its exception.
    static QFuture<QByteArray> build(const ExportBundle &bundle);
    // The same on the calling thread. Throws std::runtime_error on failure.
    static QByteArray write(const ExportBundle &bundle);

    // Report colours.
    static inline const QColor navy = QColor(0x1b, 0x3a, 0x6b);
    static inline const QColor grey = QColor(0x6b, 0x77, 0x85);
    static inline const QColor lightGrey = QColor(0xdc, 0xe3, 0xec);
    static inline const QColor introBackground = QColor(0xf4, 0xf6, 0xf9);
    static inline const QColor orange = QColor(0xe8, 0x87, 0x1a);

    // A4 portrait and its margins, in points.
    static constexpr qreal pageWidth = 595.28;
    static constexpr qreal pageHeight = 841.89;
    static inline const QMarginsF pageMargins = QMarginsF(40, 36, 40, 40);
    static constexpr qreal bodyWidth = pageWidth - 40 - 40;

    static constexpr qreal photoWidth = 150;
    // A photo of an extreme shape is kept within this height (and narrowed to keep its
    // shape), so that it always fits on a page with its topic's first line.
    static constexpr qreal photoMaxHeight = 450;

private:
    PdfExporter(const ExportBundle &bundle, PdfTheme theme);

    // The theme is loaded on the first export and kept for the rest of the run.
    static PdfTheme loadTheme();

    QByteArray render() const;
    PdfBlock text(const QString &text, qreal size, qreal width, const QColor &color = Qt::black,
                  bool bold = false, bool italic = false, int maxLines = 0) const;
    PdfBlock header() const;
    PdfBlock footer(int page, int pageCount) const;
    void titleBlock(std::vector<PdfFlowItem> &body) const;
    PdfBlock introBlock(const QString &intro) const;
    void heading1(std::vector<PdfFlowItem> &body, const QString &title) const;
    void sections(std::vector<PdfFlowItem> &body) const;
    PdfBlock topicBlock(const TopicDef &topic) const;
    PdfBlock topicFirstLine(const TopicDef &topic) const;
    PdfBlock photoRow(const QStringList &photoIds, qreal width) const;
    PdfBlock keyValueTable(const QList<QStringList> &rows, qreal labelWidth, qreal size, qreal padding) const;
    void findings(std::vector<PdfFlowItem> &body) const;
    PdfBlock findingBlock(const Finding &finding, int n) const;
    void jobs(std::vector<PdfFlowItem> &body) const;
    PdfBlock jobBlock(const Job &job, int n) const;
    void signOff(std::vector<PdfFlowItem> &body) const;
    PdfBlock signOffBlock(const SignOffRow &row) const;
    // A finding or job block: its heading, its table and its photos.
    PdfBlock recordBlock(PdfBlock heading, const QList<QStringList> &rows, const QStringList &photoIds) const;

    const ExportBundle &m_bundle;
    PdfTheme m_theme;
    QHash<QString, std::shared_ptr<PdfPicture>> m_pictures; // by photo id
    QImage m_logo; // null when there is none or it does not decode
};
