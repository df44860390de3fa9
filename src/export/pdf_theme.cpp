#include "export/pdf_theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <stdexcept>

namespace {

QByteArray readFace(const QString &folder, const QString &fileName)
{
    QFile file(folder + u'/' + fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("The report font %1 is missing.").arg(fileName).toStdString());
    return file.readAll();
}

QString registerFace(const QByteArray &data, const QString &fileName)
{
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty())
        throw std::runtime_error(
            QStringLiteral("The report font %1 cannot be read.").arg(fileName).toStdString());
    return families.first();
}

// For each writing system the regular face lacks, the first installed family that the writer
// embeds, preferring the family's own relatives ("Noto Sans Thai" beside "Noto Sans").
QStringList findFallbackFamilies(const QString &regularFamily)
{
    const QList<QFontDatabase::WritingSystem> covered = QFontDatabase::writingSystems(regularFamily);
    QStringList fallbacks;
    QStringList refused; // checked once only
    for (int i = QFontDatabase::Any + 1; i < QFontDatabase::WritingSystemsCount; ++i) {
        const auto system = QFontDatabase::WritingSystem(i);
        // Symbols and emoji are left to Qt's own fallback: no one font is "the" symbol font.
        if (covered.contains(system) || system == QFontDatabase::Symbol)
            continue;
        QStringList candidates = QFontDatabase::families(system);
        std::stable_partition(candidates.begin(), candidates.end(), [&regularFamily](const QString &family) {
            return family.startsWith(regularFamily + u' ');
        });
        for (const QString &family : std::as_const(candidates)) {
            if (fallbacks.contains(family))
                break; // covered by one found for an earlier writing system
            if (refused.contains(family) || QFontDatabase::isPrivateFamily(family))
                continue;
            if (!pdfEmbedsAsText(family)) {
                refused.append(family);
                continue;
            }
            fallbacks.append(family);
            break;
        }
    }
    return fallbacks;
}

} // namespace

bool pdfEmbedsAsText(const QString &family)
{
    if (!QFontDatabase::isSmoothlyScalable(family))
        return false;
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    if (!raw.isValid() || (raw.fontTable("glyf").isEmpty() && raw.fontTable("CFF ").isEmpty()))
        return false;
    // The OS/2 table's fsType: 2 forbids embedding, 0x200 allows embedding bitmaps only.
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() < 10)
        return true; // no licence flags: installable
    const quint16 fsType = qFromBigEndian<quint16>(os2.constData() + 8);
    return fsType != 2 && (fsType & 0x200) == 0;
}

QFont PdfTheme::font(qreal pointSize, bool bold, bool italic) const
{
    QFont font;
    // Characters the face lacks come from the fallbacks, embedded like the face.
    font.setFamilies(QStringList {bold         ? boldFamily
                                      : italic ? italicFamily
                                               : regularFamily}
                     + fallbackFamilies);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    // Outlines as designed: the writer places glyphs at fractions of a point.
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures where the script does not need them, so that the report's text is
    // found and copied as typed ("fi", not one ligature character).
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

PdfTheme PdfTheme::load(const QString &folder)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw std::runtime_error("The report fonts need the application to be running.");
    // All three are read before any is registered, so a missing one registers nothing.
    const QByteArray regularData = readFace(folder, regularFile);
    const QByteArray boldData = readFace(folder, boldFile);
    const QByteArray italicData = readFace(folder, italicFile);
    PdfTheme theme;
    theme.regularFamily = registerFace(regularData, regularFile);
    theme.boldFamily = registerFace(boldData, boldFile);
    theme.italicFamily = registerFace(italicData, italicFile);
    theme.fallbackFamilies = findFallbackFamilies(theme.regularFamily);
    return theme;
}
