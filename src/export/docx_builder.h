#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One piece of a rich paragraph.
struct DocxRun
{
    QString text;
    bool bold = false;
    bool italic = false;
    int sizeHalfPoints = 20; // rich paragraphs always print at 20; kept for the record
    std::optional<QString> color; // RRGGBB, upper case, no "#"
};

// How a one-run paragraph looks. A style ("Title", "Heading1", "Heading2") gives the size;
// the space after is always written and overrides the style's.
struct DocxParagraphFormat
{
    std::optional<QString> color;
    int indentTwips = 0;
    bool italic = false;
    int sizeHalfPoints = 20;
    int spaceAfter = 80;
    std::optional<QString> style;
};

// Writes a WordprocessingML package (.docx) from hand-written XML: paragraphs, runs, tables
// and inline pictures are appended to the body in call order, and build() packs every part
// into a ZIP archive. It knows nothing of inspections; every user text is escaped and
// cleared of characters that XML does not allow.
class DocxBuilder
{
public:
    void title(const QString &text);
    void heading1(const QString &text);
    // One paragraph of one run.
    void paragraph(const QString &text, const DocxParagraphFormat &format = {});
    // One paragraph of several runs, each at size 20, 40 twips after it.
    void richParagraph(const QList<DocxRun> &runs);
    // A two-column table of [label, value] rows (label bold) across the text width, then a
    // spacer; nothing at all for an empty list. The label column fits the widest word of the
    // labels, 2000 twips at least.
    void keyValueTable(const QList<QStringList> &rows, int fontHalfPoints = 18);
    // A paragraph holding an inline picture, shown at most maxWidthPx pixels wide (never
    // enlarged). The bytes are stored as they are.
    void image(const QByteArray &bytes, int widthPx, int heightPx, int maxWidthPx, int indentTwips = 0);
    // A small empty paragraph, for vertical gaps.
    void spacer();
    // An empty paragraph with a thin rule under it.
    void horizontalRule();
    // The package has a page header and footer when either text is not empty.
    void setHeaderFooter(const QString &headerText, const QString &footerText);

    // The text with "&", "<", ">", '"' and "'" escaped, and without the characters XML 1.0
    // does not allow (control characters other than tab, line feed and carriage return,
    // unpaired surrogates, U+FFFE and U+FFFF): Word refuses a whole file for one of them.
    static QString esc(const QString &text);

    // The bytes of the finished .docx file. Throws std::runtime_error when packing fails.
    QByteArray build() const;

private:
    struct Media
    {
        QString fileName;
        QString relId;
        QByteArray bytes;
    };

    static QString run(const QString &text, bool bold, std::optional<int> size, bool italic,
                       const std::optional<QString> &color);
    bool hasHeaderFooter() const { return !m_headerText.isEmpty() || !m_footerText.isEmpty(); }
    QByteArray contentTypesXml() const;
    QByteArray documentXml() const;
    QByteArray documentRelsXml() const;
    QByteArray headerXml() const;
    QByteArray footerXml() const;

    QString m_body;
    QList<Media> m_media;
    int m_nextDrawingId = 1;
    QString m_headerText;
    QString m_footerText;
};
