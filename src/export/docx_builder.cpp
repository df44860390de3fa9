/*
 * Builds a Word document as a ZIP package in memory. The content methods append WordprocessingML
 * to m_body in the order they are called, and image also queues its bytes in m_media. build() then
 * wraps the body with the page setup, derives the content types and relationships from the same
 * state and packs all parts through ZipWriter. A part's file name, relationship and content type
 * are written by different methods and must agree. Font sizes are in half-points, widths and
 * spacing in twips (twentieths of a point), picture sizes in EMU.
 */
#include "docx_builder.h"

#include "export/font_widths.h"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

// The order of these constants matters: within a source file they are initialized from top to
// bottom. xmlDeclaration, the namespaces and relTypeBase have to stay above stylesXml, settingsXml
// and packageRelsXml, which are joined from them at start-up.
const QString xmlDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");

const QString nsW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString nsR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString nsWp = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString nsA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString nsPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
const QString nsPackageRels = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString nsContentTypes = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
// relationship() appends the short type name to this, for example "styles" or "image".
const QString relTypeBase
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// The attributes and the closing of a border element; the caller puts the opening, such as "<w:top
// ", in front. Border widths count eighths of a point, so 4 is half a point.
const QString border = QStringLiteral(R"(w:val="single" w:sz="4" w:space="0" w:color="DCE3EC"/>)");

// The text column of the page: A4 less the left and right margins.
constexpr int textWidth = 9638;
// Used for the left and right cell margins and for the table's indent, and counted twice in the
// label column's width, so that the three stay in step.
constexpr int cellSideMargin = 90;
// Tables of short labels keep one label column, so that they line up down the page.
constexpr int minLabelWidth = 2000;

// The indent is the left cell margin: without it Word (in the compatibility mode this package
// opens in) and LibreOffice put the text, not the border, at the margin, and the table sticks
// out to the left.
QString tableStart(int labelWidth)
{
    // The layout is fixed, so the grid decides the widths and Word does not fit them to the
    // content. The two columns add up to textWidth, and keyValueTable gives its cells the same two
    // widths. The caller adds the rows and closes the table.
    return QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="%1" w:type="dxa"/><w:tblInd w:w="%2" w:type="dxa"/>)"
                          R"(<w:tblBorders>)")
               .arg(textWidth)
               .arg(cellSideMargin)
        + QStringLiteral("<w:top ") + border + QStringLiteral("<w:left ") + border
        + QStringLiteral("<w:bottom ") + border + QStringLiteral("<w:right ") + border
        + QStringLiteral("<w:insideH ") + border + QStringLiteral("<w:insideV ") + border
        + QStringLiteral(
              R"(</w:tblBorders><w:tblLayout w:type="fixed"/><w:tblCellMar><w:top w:w="60" w:type="dxa"/>)"
              R"(<w:left w:w="%1" w:type="dxa"/><w:bottom w:w="60" w:type="dxa"/>)"
              R"(<w:right w:w="%1" w:type="dxa"/></w:tblCellMar></w:tblPr><w:tblGrid>)"
              R"(<w:gridCol w:w="%2"/><w:gridCol w:w="%3"/></w:tblGrid>)")
              .arg(cellSideMargin)
              .arg(labelWidth)
              .arg(textWidth - labelWidth);
}

// A reader breaks a label inside a word that does not fit its column ("Superintenden" over
// "t(s)"), so the column takes the widest word of any label, in bold at the table's size. It is
// measured in the report's sans-serif, which prints wider than Calibri and is what a reader
// without Calibri shows; a word wider than half the text breaks all the same.
int labelColumnWidth(const QList<QStringList> &rows, int fontHalfPoints)
{
    double widest = 0;
    // Only the first entry of a row is measured; a row without one counts as an empty label.
    // simplified() turns line breaks and runs of blanks into single spaces, so the split yields
    // single words.
    for (const QStringList &row : rows) {
        for (const QString &word : row.value(0).simplified().split(QLatin1Char(' ')))
            widest = qMax(widest, FontWidths::reportBold().width(word, fontHalfPoints / 2.0));
    }
    // Twips, with the cell's side margins and a little for its borders and rounding.
    const int needed = int(std::ceil(widest * 20)) + 2 * cellSideMargin + 20;
    // With a widest word of 50 pt, 1000 + 180 + 20 = 1200 is raised to 2000; 100 pt gives 2200 as
    // it is; 300 pt gives 6200, cut to 4819.
    return std::clamp(needed, minLabelWidth, textWidth / 2);
}

// An inch is 914400 EMU, and pixels are taken at 96 to the inch: 914400 / 96 = 9525.
constexpr double emuPerPixel = 9525.0;

QString relationship(const QString &id, const QString &type, const QString &target)
{
    // The form of arg() with several strings fills all places in one pass, so a "%1" inside an
    // argument is not taken for a place. The target is relative to the folder of the part that
    // owns the relationship.
    return QStringLiteral(R"(<Relationship Id="%1" Type="%2" Target="%3"/>)")
        .arg(id, relTypeBase + type, target);
}

// Takes a finished run, not plain text. The format requires a cell to end with a paragraph, and
// its spacing of 0 replaces the default of 80 twips, which would add height to each row.
QString tableCell(int width, const QString &run)
{
    return QStringLiteral(R"(<w:tc><w:tcPr><w:tcW w:w="%1" w:type="dxa"/><w:vAlign w:val="top"/></w:tcPr>)"
                          R"(<w:p><w:pPr><w:spacing w:after="0"/></w:pPr>)")
               .arg(width)
        + run + QStringLiteral("</w:p></w:tc>");
}

// A field of the footer: begin, instruction, end, without cached result; Word fills it in.
QString field(const QString &instruction)
{
    return QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
                          R"(<w:r><w:instrText xml:space="preserve">)")
        + instruction + QStringLiteral(R"(</w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)");
}

// Wraps content that is already XML; plain text has to pass through esc and textElement first.
// Size 16 is 8 pt.
QString greyFooterRun(const QString &content)
{
    return QStringLiteral(R"(<w:r><w:rPr><w:color w:val="6B7785"/><w:sz w:val="16"/></w:rPr>)") + content
        + QStringLiteral("</w:r>");
}

// Without xml:space="preserve" Word drops blanks at the ends of the text, such as those in "Page "
// and " of ". The argument must already be escaped.
QString textElement(const QString &escaped)
{
    return QStringLiteral(R"(<w:t xml:space="preserve">)") + escaped + QStringLiteral("</w:t>");
}

// XML 1.0 forbids most control characters even in escaped form, so esc leaves them out instead of
// writing a reference. Surrogates are not tested here; esc deals with them first.
bool allowedInXml(char32_t c)
{
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    return c != 0xFFFE && c != 0xFFFF;
}

// The styleId values are what paragraphs refer to: title() and heading1() use "Title" and
// "Heading1", and a changed id would leave them unstyled. Text without a size of its own gets the
// default of 20 half-points, 10 pt.
const QString stylesXml
    = xmlDeclaration + QStringLiteral(R"(<w:styles xmlns:w=")") + nsW
    + QStringLiteral(
          R"("><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/>)"
          R"(<w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>)"
          R"(<w:spacing w:after="80" w:line="264" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
          R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/>)"
          R"(</w:style>)"
          R"(<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/>)"
          R"(<w:next w:val="Normal"/><w:qFormat/><w:pPr><w:spacing w:after="60"/></w:pPr><w:rPr><w:b/>)"
          R"(<w:color w:val="1B3A6B"/><w:sz w:val="40"/><w:szCs w:val="40"/></w:rPr></w:style>)"
          R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>)"
          R"(<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/><w:pPr><w:pBdr>)"
          R"(<w:bottom w:val="single" w:sz="6" w:space="2" w:color="DCE3EC"/></w:pBdr>)"
          R"(<w:spacing w:before="280" w:after="120"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/>)"
          R"(<w:color w:val="1B3A6B"/><w:sz w:val="28"/><w:szCs w:val="28"/></w:rPr></w:style>)"
          R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/>)"
          R"(<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/><w:pPr>)"
          R"(<w:spacing w:before="200" w:after="80"/><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/>)"
          R"(<w:color w:val="2E5FA3"/><w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr></w:style></w:styles>)");

// The compat element names no compatibility mode, and that makes Word open the document in the
// older mode that the indent in tableStart relies on.
const QString settingsXml = xmlDeclaration + QStringLiteral(R"(<w:settings xmlns:w=")") + nsW
    + QStringLiteral(R"("><w:defaultTabStop w:val="720"/><w:compat/></w:settings>)");

// The entry point of the package: a reader finds the main document through this relationship,
// whose target is relative to the package root.
const QString packageRelsXml = xmlDeclaration + QStringLiteral(R"(<Relationships xmlns=")") + nsPackageRels
    + QStringLiteral(R"(">)")
    + relationship(QStringLiteral("rId1"), QStringLiteral("officeDocument"),
                   QStringLiteral("word/document.xml"))
    + QStringLiteral("</Relationships>");

// Packs entries, in order, into a ZIP archive in memory with Deflate compression.
class ZipWriter
{
public:
    // Sets up a growing memory buffer as the target of the archive. A constructor that throws runs
    // no destructor, so on failure the source is released here.
    ZipWriter()
    {
        zip_error_t error;
        zip_error_init(&error);
        m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (m_source)
            m_zip = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
        // Copied before zip_error_fini releases the error's data. On success the text is not used.
        const QString message = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (!m_zip) {
            // The archive takes over the source only when opening succeeds; after a failed opening
            // it still belongs to this object.
            if (m_source)
                zip_source_free(m_source);
            throw std::runtime_error("Cannot create the Word package: " + message.toStdString());
        }
        // Closing the archive gives up its hold on the source. This extra reference keeps the
        // buffer alive for finish(), and the destructor gives it back.
        zip_source_keep(m_source); // read back after zip_close
    }

    ~ZipWriter()
    {
        // An archive is still open only when finish() was not reached, for example after add()
        // threw. Its entries are dropped unwritten, then the reference kept by the constructor is
        // released.
        if (m_zip)
            zip_discard(m_zip);
        zip_source_free(m_source);
    }

    // Both handles are owned by one object; a copy would release them a second time.
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // The bytes must stay alive until finish().
    void add(const QString &name, const QByteArray &bytes)
    {
        // The last argument, 0, leaves the ownership of the bytes with the caller: libzip keeps
        // just the pointer and reads from it in zip_close.
        zip_source_t *data = zip_source_buffer(m_zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!data)
            fail();
        const zip_int64_t index = zip_file_add(m_zip, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        // A successful zip_file_add takes over the data source; after a failed one it has to be
        // freed here.
        if (index < 0) {
            zip_source_free(data);
            fail();
        }
        if (zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0
            || zip_file_set_mtime(m_zip, zip_uint64_t(index), m_time, 0) != 0)
            fail();
    }

    QByteArray finish()
    {
        // Taken out of the member first, so that the destructor does not discard an archive that
        // is already gone. Afterwards nothing more can be added, so this is the last call on the
        // object.
        zip_t *zip = std::exchange(m_zip, nullptr);
        // A failed zip_close leaves the archive allocated. The message is copied before
        // zip_discard, which frees the handle it belongs to.
        if (zip_close(zip) != 0) {
            const std::string message = zip_strerror(zip);
            zip_discard(zip);
            throw std::runtime_error("Cannot write the Word package: " + message);
        }
        QByteArray out;
        if (zip_source_open(m_source) != 0)
            throw std::runtime_error("Cannot read back the Word package.");
        // The size is found by seeking to the end and asking for the position; reading then starts
        // again from the front.
        zip_source_seek(m_source, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(m_source);
        zip_source_seek(m_source, 0, SEEK_SET);
        out.resize(qsizetype(qMax<zip_int64_t>(size, 0)));
        const zip_int64_t read = size > 0 ? zip_source_read(m_source, out.data(), zip_uint64_t(size)) : 0;
        zip_source_close(m_source);
        // Also catches a failed size query: with a size of -1 nothing is read, and 0 differs from
        // -1.
        if (read != size)
            throw std::runtime_error("Cannot read back the Word package.");
        return out;
    }

private:
    // Takes the message from the open archive, so it may be called only before finish() has
    // cleared m_zip.
    [[noreturn]] void fail()
    {
        throw std::runtime_error(std::string("Cannot write the Word package: ") + zip_strerror(m_zip));
    }

    zip_source_t *m_source = nullptr;
    zip_t *m_zip = nullptr;
    // Read once, so all entries of a package carry the same time.
    time_t m_time = std::time(nullptr);
};

} // namespace

// Makes text fit for XML content and for quoted attributes. It goes through the text once,
// character by character, so an ampersand it has written is not escaped again: "P&I <5" becomes
// "P&amp;I &lt;5". Line breaks pass through unchanged; run() splits at them beforehand.
QString DocxBuilder::esc(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A character beyond U+FFFF, such as an emoji, takes two units. A complete pair is copied
        // and ++i steps over its second half; a high half on its own is dropped, since it cannot
        // be encoded as valid UTF-8.
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out.append(c);
                out.append(text.at(++i));
            }
            continue;
        }
        // A low half that gets here had no high half before it, so it is dropped as well.
        if (c.isLowSurrogate() || !allowedInXml(c.unicode()))
            continue;
        switch (c.unicode()) {
        case u'&':
            out.append(QLatin1String("&amp;"));
            break;
        case u'<':
            out.append(QLatin1String("&lt;"));
            break;
        case u'>':
            out.append(QLatin1String("&gt;"));
            break;
        case u'"':
            out.append(QLatin1String("&quot;"));
            break;
        case u'\'':
            out.append(QLatin1String("&apos;"));
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

// Returns the run without adding it to the body, because table cells have to wrap it. Properties
// that are not set are left out, so the paragraph's style or the document defaults apply.
QString DocxBuilder::run(const QString &text, bool bold, std::optional<int> size, bool italic,
                         const std::optional<QString> &color)
{
    // The format fixes the order of the properties: bold, italic, colour, size. A new one has to
    // be put in at its place in that order.
    QString props;
    if (bold)
        props += QStringLiteral("<w:b/>");
    if (italic)
        props += QStringLiteral("<w:i/>");
    if (color)
        props += QStringLiteral(R"(<w:color w:val="%1"/>)").arg(*color);
    if (size)
        props += QStringLiteral(R"(<w:sz w:val="%1"/><w:szCs w:val="%1"/>)").arg(*size);

    QString out = QStringLiteral("<w:r>");
    if (!props.isEmpty())
        out += QStringLiteral("<w:rPr>") + props + QStringLiteral("</w:rPr>");
    // A line break inside a text element would show as a blank, so each line gets its own element
    // with a break between: "a\nb" gives two texts and one break. Empty text still yields one
    // empty element.
    const QStringList pieces = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += QStringLiteral("<w:br/>");
        // The text is appended and not passed to arg(), so a "%1" typed by the user stays as it
        // is.
        out += textElement(esc(pieces[i]));
    }
    out += QStringLiteral("</w:r>");
    return out;
}

void DocxBuilder::title(const QString &text)
{
    DocxParagraphFormat format;
    // Has to match a styleId in stylesXml.
    format.style = QStringLiteral("Title");
    paragraph(text, format);
}

void DocxBuilder::heading1(const QString &text)
{
    DocxParagraphFormat format;
    format.style = QStringLiteral("Heading1");
    paragraph(text, format);
}

// Writes the paragraph properties in the order the format demands: style, spacing, indent. Bold is
// not offered here; it comes from the style, or from richParagraph.
void DocxBuilder::paragraph(const QString &text, const DocxParagraphFormat &format)
{
    m_body += QStringLiteral("<w:p><w:pPr>");
    if (format.style)
        m_body += QStringLiteral(R"(<w:pStyle w:val="%1"/>)").arg(*format.style);
    // Written on the paragraph itself, so it overrides the space after that the style sets; the
    // space before still comes from the style.
    m_body += QStringLiteral(R"(<w:spacing w:after="%1"/>)").arg(format.spaceAfter);
    if (format.indentTwips > 0)
        m_body += QStringLiteral(R"(<w:ind w:left="%1"/>)").arg(format.indentTwips);
    m_body += QStringLiteral("</w:pPr>");
    // A styled paragraph takes its size from the style.
    const std::optional<int> size = format.style ? std::nullopt : std::optional<int>(format.sizeHalfPoints);
    m_body += run(text, false, size, format.italic, format.color);
    m_body += QStringLiteral("</w:p>");
}

// One paragraph of differently formatted pieces, all at 20 half-points (10 pt). An empty list
// gives an empty paragraph.
void DocxBuilder::richParagraph(const QList<DocxRun> &runs)
{
    m_body += QStringLiteral(R"(<w:p><w:pPr><w:spacing w:after="40"/></w:pPr>)");
    for (const DocxRun &r : runs)
        m_body += run(r.text, r.bold, 20, r.italic, r.color);
    m_body += QStringLiteral("</w:p>");
}

// Rows hold a label and a value; a missing entry prints as empty and entries beyond the second are
// ignored. An empty list adds nothing, not even the spacer.
void DocxBuilder::keyValueTable(const QList<QStringList> &rows, int fontHalfPoints)
{
    if (rows.isEmpty())
        return;
    const int labelWidth = labelColumnWidth(rows, fontHalfPoints);
    m_body += tableStart(labelWidth);
    for (const QStringList &row : rows) {
        const QString label = row.value(0);
        const QString value = row.value(1);
        m_body += QStringLiteral("<w:tr>");
        m_body += tableCell(labelWidth, run(label, true, fontHalfPoints, false, std::nullopt));
        m_body += tableCell(textWidth - labelWidth, run(value, false, fontHalfPoints, false, std::nullopt));
        m_body += QStringLiteral("</w:tr>");
    }
    m_body += QStringLiteral("</w:tbl>");
    // Word joins two tables that follow each other directly into one, so a paragraph has to stand
    // between them.
    spacer();
}

// Adds the picture as a paragraph of its own, shrunk to maxWidthPx when wider and never enlarged.
// Its bytes are stored as they are and packed by build().
void DocxBuilder::image(const QByteArray &bytes, int widthPx, int heightPx, int maxWidthPx, int indentTwips)
{
    // Counting from the list's size gives image1.jpeg with rIdImg1, then image2.jpeg with rIdImg2.
    // The id written into the body below is the one documentRelsXml links to the file, and the
    // extension selects the content type.
    const int n = int(m_media.size()) + 1;
    const Media media {QStringLiteral("image%1.jpeg").arg(n), QStringLiteral("rIdImg%1").arg(n), bytes};
    m_media.append(media);

    // When neither size is known, the picture takes the full width at 4:3: a maximum of 400 gives
    // 400 by 300.
    const int w = widthPx < 1 ? maxWidthPx : widthPx;
    const int h = heightPx < 1 ? int(std::lround(maxWidthPx * 0.75)) : heightPx;
    // One factor for both sides keeps the proportions: 1200 by 900 with a maximum of 600 gives
    // 0.5, so 600 by 450 pixels, or 5715000 by 4286250 EMU.
    const double scale = w > maxWidthPx ? double(maxWidthPx) / w : 1.0;
    const long long cx = std::llround(w * scale * emuPerPixel);
    const long long cy = std::llround(h * scale * emuPerPixel);
    // Drawing ids have to differ within a document, so the counter moves on with each picture.
    const int id = m_nextDrawingId++;

    m_body += QStringLiteral(R"(<w:p><w:pPr><w:spacing w:after="120"/>)");
    if (indentTwips >= 1)
        m_body += QStringLiteral(R"(<w:ind w:left="%1"/>)").arg(indentTwips);
    m_body += QStringLiteral(R"(</w:pPr><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">)"
                             R"(<wp:extent cx="%1" cy="%2"/><wp:effectExtent l="0" t="0" r="0" b="0"/>)"
                             R"(<wp:docPr id="%3" name="Picture %3"/>)")
                  .arg(cx)
                  .arg(cy)
                  .arg(id);
    m_body += QStringLiteral(R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="%1" noChangeAspect="1"/>)"
                             R"(</wp:cNvGraphicFramePr><a:graphic xmlns:a="%1"><a:graphicData uri="%2">)"
                             R"(<pic:pic xmlns:pic="%2">)")
                  .arg(nsA, nsPic);
    // The extent here repeats the one of the inline frame above; both come from cx and cy so that
    // picture and frame have the same size. The numbers are made strings first to use the form of
    // arg() that fills all places at once.
    m_body
        += QStringLiteral(R"(<pic:nvPicPr><pic:cNvPr id="%1" name="%2"/><pic:cNvPicPr/></pic:nvPicPr>)"
                          R"(<pic:blipFill><a:blip r:embed="%3"/><a:stretch><a:fillRect/></a:stretch>)"
                          R"(</pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%4" cy="%5"/>)"
                          R"(</a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>)")
               .arg(QString::number(id), esc(media.fileName), media.relId, QString::number(cx),
                    QString::number(cy));
    m_body += QStringLiteral("</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>");
}

// An empty paragraph as low as possible: the size of 8 half-points belongs to the paragraph mark,
// which sets the line height when there is no text.
void DocxBuilder::spacer()
{
    m_body += QStringLiteral(
        R"(<w:p><w:pPr><w:spacing w:after="0"/><w:rPr><w:sz w:val="8"/></w:rPr></w:pPr></w:p>)");
}

// The line is the bottom border of an empty paragraph.
void DocxBuilder::horizontalRule()
{
    m_body += QStringLiteral(R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" )"
                             R"(w:color="DCE3EC"/></w:pBdr><w:spacing w:after="120"/></w:pPr></w:p>)");
}

// Only stores the texts, so it may be called before or after the content; they are escaped when
// build() writes the parts.
void DocxBuilder::setHeaderFooter(const QString &headerText, const QString &footerText)
{
    m_headerText = headerText;
    m_footerText = footerText;
}

// Declares the type of every part: pictures and relationships by file extension, the other parts
// by name. Part names start with a slash here, unlike the entry names in build().
QByteArray DocxBuilder::contentTypesXml() const
{
    const QString prefix = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
    auto byDefault = [](const QString &extension, const QString &type) {
        return QStringLiteral(R"(<Default Extension="%1" ContentType="%2"/>)").arg(extension, type);
    };
    auto override = [&prefix](const QString &part, const QString &type) {
        return QStringLiteral(R"(<Override PartName="%1" ContentType="%2"/>)").arg(part, prefix + type);
    };
    QString xml
        = xmlDeclaration + QStringLiteral(R"(<Types xmlns=")") + nsContentTypes + QStringLiteral(R"(">)");
    xml += byDefault(QStringLiteral("rels"),
                     QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
    xml += byDefault(QStringLiteral("xml"), QStringLiteral("application/xml"));
    xml += byDefault(QStringLiteral("jpeg"), QStringLiteral("image/jpeg"));
    xml += byDefault(QStringLiteral("jpg"), QStringLiteral("image/jpeg"));
    xml += byDefault(QStringLiteral("png"), QStringLiteral("image/png"));
    xml += override(QStringLiteral("/word/document.xml"), QStringLiteral("document.main+xml"));
    xml += override(QStringLiteral("/word/styles.xml"), QStringLiteral("styles+xml"));
    xml += override(QStringLiteral("/word/settings.xml"), QStringLiteral("settings+xml"));
    // The same condition guards the references in documentXml, the relationships in
    // documentRelsXml and the parts in build(). All four have to agree, or the package would point
    // to parts it does not hold.
    if (hasHeaderFooter()) {
        xml += override(QStringLiteral("/word/header1.xml"), QStringLiteral("header+xml"));
        xml += override(QStringLiteral("/word/footer1.xml"), QStringLiteral("footer+xml"));
    }
    xml += QStringLiteral("</Types>");
    return xml.toUtf8();
}

// Declares all prefixes on the root element, because the body uses them freely, for example
// r:embed in pictures.
QByteArray DocxBuilder::documentXml() const
{
    QString xml = xmlDeclaration
        + QStringLiteral(
              R"(<w:document xmlns:w="%1" xmlns:r="%2" xmlns:wp="%3" xmlns:a="%4" xmlns:pic="%5">)")
              .arg(nsW, nsR, nsWp, nsA, nsPic)
        + QStringLiteral("<w:body>");
    // Appended after the arg() call, so percent signs in the user's text are not taken for places.
    xml += m_body;
    // The section properties have to be the last element of the body. The page is A4: 11906 less
    // two margins of 1134 leaves 9638, the value of textWidth, so all three numbers change
    // together.
    xml += QStringLiteral("<w:sectPr>");
    if (hasHeaderFooter())
        xml += QStringLiteral(R"(<w:headerReference w:type="default" r:id="rIdHeader1"/>)"
                              R"(<w:footerReference w:type="default" r:id="rIdFooter1"/>)");
    xml += QStringLiteral(R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1418" w:right="1134" )"
                          R"(w:bottom="1418" w:left="1134" w:header="708" w:footer="708" w:gutter="0"/>)"
                          R"(</w:sectPr></w:body></w:document>)");
    return xml.toUtf8();
}

// Targets are relative to the word folder, where the document lies. The ids have to match those
// used in documentXml and image(); the prefixes rIdImg and rIdHeader keep the groups apart.
QByteArray DocxBuilder::documentRelsXml() const
{
    QString xml = xmlDeclaration + QStringLiteral(R"(<Relationships xmlns=")") + nsPackageRels
        + QStringLiteral(R"(">)");
    xml += relationship(QStringLiteral("rIdStyles"), QStringLiteral("styles"), QStringLiteral("styles.xml"));
    xml += relationship(QStringLiteral("rIdSettings"), QStringLiteral("settings"),
                        QStringLiteral("settings.xml"));
    if (hasHeaderFooter()) {
        xml += relationship(QStringLiteral("rIdHeader1"), QStringLiteral("header"),
                            QStringLiteral("header1.xml"));
        xml += relationship(QStringLiteral("rIdFooter1"), QStringLiteral("footer"),
                            QStringLiteral("footer1.xml"));
    }
    for (const Media &media : m_media)
        xml += relationship(media.relId, QStringLiteral("image"), QStringLiteral("media/") + media.fileName);
    xml += QStringLiteral("</Relationships>");
    return xml.toUtf8();
}

// One bold grey line of 8 pt above a thin rule. The header text becomes a single text element; it
// does not go through run(), so line breaks in it are not turned into breaks.
QByteArray DocxBuilder::headerXml() const
{
    return (xmlDeclaration + QStringLiteral(R"(<w:hdr xmlns:w=")") + nsW
            + QStringLiteral(
                R"("><w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="4" w:space="1" )"
                R"(w:color="DCE3EC"/></w:pBdr><w:spacing w:after="0"/></w:pPr><w:r><w:rPr><w:b/>)"
                R"(<w:color w:val="6B7785"/><w:sz w:val="16"/></w:rPr>)")
            + textElement(esc(m_headerText)) + QStringLiteral("</w:r></w:p></w:hdr>"))
        .toUtf8();
}

// The text stands at the left, and a tab to a right-aligned stop at textWidth pushes "Page x of y"
// to the right margin. The two numbers are fields, since the page count is known only once Word
// lays out the document.
QByteArray DocxBuilder::footerXml() const
{
    return (xmlDeclaration + QStringLiteral(R"(<w:ftr xmlns:w=")") + nsW
            + QStringLiteral(
                R"("><w:p><w:pPr><w:pBdr><w:top w:val="single" w:sz="4" w:space="1" )"
                R"(w:color="DCE3EC"/></w:pBdr><w:tabs><w:tab w:val="right" w:pos="%1"/></w:tabs>)"
                R"(<w:spacing w:after="0"/></w:pPr>)")
                  .arg(textWidth)
            + greyFooterRun(textElement(esc(m_footerText)) + QStringLiteral("<w:tab/>")
                            + textElement(QStringLiteral("Page ")))
            + field(QStringLiteral(" PAGE ")) + greyFooterRun(textElement(QStringLiteral(" of ")))
            + field(QStringLiteral(" NUMPAGES ")) + QStringLiteral("</w:p></w:ftr>"))
        .toUtf8();
}

// Leaves the builder unchanged, so more content may be added and the package built again. Throws
// std::runtime_error when the archive cannot be made.
QByteArray DocxBuilder::build() const
{
    // The parts stay alive until the archive is closed: libzip reads them only then.
    QList<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"), contentTypesXml()},
        {QStringLiteral("_rels/.rels"), packageRelsXml.toUtf8()},
        {QStringLiteral("word/document.xml"), documentXml()},
        {QStringLiteral("word/_rels/document.xml.rels"), documentRelsXml()},
        {QStringLiteral("word/styles.xml"), stylesXml.toUtf8()},
        {QStringLiteral("word/settings.xml"), settingsXml.toUtf8()},
    };
    if (hasHeaderFooter()) {
        parts.append({QStringLiteral("word/header1.xml"), headerXml()});
        parts.append({QStringLiteral("word/footer1.xml"), footerXml()});
    }
    // Uses the file names that documentRelsXml links to; a picture stored under another name would
    // not be found.
    for (const Media &media : m_media)
        parts.append({QStringLiteral("word/media/") + media.fileName, media.bytes});

    // Declared after parts and therefore destroyed before them, also when add() throws.
    ZipWriter zip;
    // Binds by reference: add() keeps pointers into these very byte arrays, and a copy made for
    // each turn of the loop could be gone before finish() reads it.
    for (const auto &[name, bytes] : parts)
        zip.add(name, bytes);
    return zip.finish();
}
