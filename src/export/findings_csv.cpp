/*
 * Builds the CSV in memory as one byte array and saves it in a single step. Header and cell texts
 * go through appendField, which applies the formula guard and then the quoting; valid dates skip
 * it, as their digits and hyphens need neither. writeFindingsCsv converts the rows before it calls
 * saveAtomically, so the target file is not involved until the text is complete.
 */
#include "export/findings_csv.h"

#include "export/save_file.h"

namespace {

constexpr qsizetype progressStep = 1000;

// A cell a spreadsheet would read as a formula is kept as text by a leading quote.
bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
        || first == QLatin1Char('@');
}

void appendField(QByteArray &out, const QString &text)
{
    // The guard comes before the quoting check, so =A1,B1 is written as "'=A1,B1" with the single
    // quote inside the double ones.
    QByteArray bytes = (looksLikeFormula(text) ? QLatin1Char('\'') + text : text).toUtf8();
    const bool quoted
        = bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n');
    if (!quoted) {
        out += bytes;
        return;
    }
    out += '"';
    out += bytes.replace("\"", "\"\"");
    out += '"';
}

} // namespace

QByteArray findingsCsv(const QList<RegisterRow> &rows, const RegisterProgress &progress)
{
    QByteArray out("\xEF\xBB\xBF");
    const QStringList headers = registerHeaders();
    for (int c = 0; c < headers.size(); ++c) {
        if (c > 0)
            out += ',';
        appendField(out, headers[c]);
    }
    out += "\r\n";
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < registerColumnCount; ++c) {
            const auto column = RegisterColumn(c);
            if (c > 0)
                out += ',';
            const QDate date = registerDate(rows[r], column);
            if (date.isValid())
                out += date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
            else
                appendField(out, registerText(rows[r], column));
        }
        out += "\r\n";
        // The final count is left to the call after the loop, so it is reported once: 2000 rows
        // give 1000, then 2000.
        if (progress && (r + 1) % progressStep == 0 && r + 1 < rows.size())
            progress(r + 1, rows.size());
    }
    if (progress)
        progress(rows.size(), rows.size());
    return out;
}

void writeFindingsCsv(const QString &path, const QList<RegisterRow> &rows, const RegisterProgress &progress)
{
    saveAtomically(path, findingsCsv(rows, progress));
}
