#include "export/findings_xlsx.h"

#include "export/save_file.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr qsizetype progressStep = 1000;
// A worksheet holds 1,048,576 rows, the header one of them.
constexpr qsizetype maxRows = 1048575;
// The longest text a cell holds, in characters.
constexpr qsizetype maxCellText = 32767;
constexpr double maxColumnWidth = 60;
const char *const dateFormat = "dd mmm yyyy";
constexpr int dateFormatWidth = 11;

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw StoreError(QStringLiteral("Could not save %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

[[noreturn]] void fail(const QString &path, lxw_error error)
{
    fail(path, QString::fromUtf8(lxw_strerror(error)));
}

// A cell takes at most maxCellText characters; a longer text is cut, never between the halves
// of a surrogate pair.
QByteArray cellText(const QString &text)
{
    if (text.size() <= maxCellText)
        return text.toUtf8();
    qsizetype end = maxCellText;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end).toUtf8();
}

// The width of a text in a column: its longest line, in characters.
qsizetype textWidth(const QString &text)
{
    qsizetype widest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        widest = std::max(widest, end - start);
        start = end + 1;
    }
    return widest;
}

// Excel counts days from 1900 and stops at 9999; a date outside is written as text.
bool fitsWorkbook(const QDate &date)
{
    return date.isValid() && date.year() >= 1900 && date.year() <= 9999;
}

struct WorkbookDeleter
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

struct SheetFormats
{
    lxw_format *bold = nullptr;
    lxw_format *date = nullptr;
    lxw_format *lines = nullptr;
};

// Writes one sheet of rows; the workbook's formats are shared by every sheet.
void writeSheet(lxw_workbook *workbook, const QString &path, const RegisterSheet &sheetRows,
                const SheetFormats &formats, const RegisterProgress &progress, qsizetype done,
                qsizetype total)
{
    const QList<RegisterRow> &rows = sheetRows.rows;
    const QByteArray sheetUtf8 = sheetRows.name.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetUtf8.constData());
    if (!sheet)
        fail(path, QStringLiteral("\"%1\" cannot name a sheet").arg(sheetRows.name));

    const QStringList headers = registerHeaders();
    std::array<qsizetype, registerColumnCount> widths {};
    for (int c = 0; c < registerColumnCount; ++c)
        widths[c] = textWidth(headers[c]);
    for (const RegisterRow &row : rows) {
        for (int c = 0; c < registerColumnCount; ++c) {
            const auto column = RegisterColumn(c);
            const QDate day = registerDate(row, column);
            const qsizetype width = fitsWorkbook(day) ? dateFormatWidth
                : day.isValid()                       ? 10
                                                      : textWidth(registerText(row, column));
            widths[c] = std::max(widths[c], width);
        }
    }
    for (int c = 0; c < registerColumnCount; ++c) {
        const double width = std::min(maxColumnWidth, double(widths[c]) + 2);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }

    // Rows must be written in order in constant memory mode.
    for (int c = 0; c < registerColumnCount; ++c)
        if (const lxw_error error
            = worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(headers[c]).constData(), formats.bold))
            fail(path, error);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const auto row = lxw_row_t(r + 1);
        for (int c = 0; c < registerColumnCount; ++c) {
            const auto column = RegisterColumn(c);
            const auto col = lxw_col_t(c);
            const QDate day = registerDate(rows[r], column);
            lxw_error error = LXW_NO_ERROR;
            if (fitsWorkbook(day)) {
                lxw_datetime value = {day.year(), day.month(), day.day(), 0, 0, 0};
                error = worksheet_write_datetime(sheet, row, col, &value, formats.date);
            } else if (day.isValid()) {
                error = worksheet_write_string(sheet, row, col,
                                               cellText(day.toString(Qt::ISODate)).constData(), nullptr);
            } else {
                const QString text = registerText(rows[r], column);
                // An empty cell is left out, as a spreadsheet does.
                if (!text.isEmpty())
                    error
                        = worksheet_write_string(sheet, row, col, cellText(text).constData(),
                                                 text.contains(QLatin1Char('\n')) ? formats.lines : nullptr);
            }
            if (error != LXW_NO_ERROR)
                fail(path, error);
        }
        if (progress && (done + r + 1) % progressStep == 0 && done + r + 1 < total)
            progress(done + r + 1, total);
    }

    worksheet_freeze_panes(sheet, 1, 0);
    if (const lxw_error error
        = worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows.size()), registerColumnCount - 1))
        fail(path, error);
}

} // namespace

void writeRegisterXlsx(const QString &path, const QList<RegisterSheet> &sheets,
                       const RegisterProgress &progress)
{
    qsizetype total = 0;
    for (const RegisterSheet &sheet : sheets) {
        if (sheet.rows.size() > maxRows)
            fail(path, QStringLiteral("a sheet holds at most %1 rows").arg(maxRows));
        total += sheet.rows.size();
    }

    // The workbook is put together in a private folder, then saved to the path in one step.
    QTemporaryDir work;
    if (!work.isValid())
        fail(path, work.errorString());
    const QByteArray workPath = QFile::encodeName(work.filePath(QStringLiteral("findings.xlsx")));
    const QByteArray workDir = QFile::encodeName(work.path());

    // Constant memory: each row goes to disk as the next begins, so 20,000 rows take no more
    // memory than a few.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(workDir.constData());
    std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(workbook_new_opt(workPath.constData(), &options));
    if (!workbook)
        fail(path, QStringLiteral("the workbook could not be started"));

    SheetFormats formats;
    formats.bold = workbook_add_format(workbook.get());
    format_set_bold(formats.bold);
    formats.date = workbook_add_format(workbook.get());
    format_set_num_format(formats.date, dateFormat);
    // A text of several lines (notes, a title typed on two) shows them, as in the program.
    formats.lines = workbook_add_format(workbook.get());
    format_set_text_wrap(formats.lines);
    format_set_align(formats.lines, LXW_ALIGN_VERTICAL_TOP);

    qsizetype done = 0;
    for (const RegisterSheet &sheet : sheets) {
        writeSheet(workbook.get(), path, sheet, formats, progress, done, total);
        done += sheet.rows.size();
    }

    // Closing writes the file and frees the workbook, whatever it reports.
    if (const lxw_error error = workbook_close(workbook.release()))
        fail(path, error);

    QFile built(QFile::decodeName(workPath));
    if (!built.open(QIODevice::ReadOnly))
        fail(path, built.errorString());
    saveAtomically(path, built.readAll());
    if (progress)
        progress(total, total);
}

void writeFindingsXlsx(const QString &path, const QList<RegisterRow> &rows, const QString &sheetName,
                       const RegisterProgress &progress)
{
    writeRegisterXlsx(path, {RegisterSheet {sheetName, rows}}, progress);
}
