#include "export/pdf_theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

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

} // namespace

QFont PdfTheme::font(qreal pointSize, bool bold, bool italic) const
{
    QFont font(bold ? boldFamily : italic ? italicFamily : regularFamily);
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
    const QString regular = QStringLiteral("NotoSans-Regular.ttf");
    const QString bold = QStringLiteral("NotoSans-Bold.ttf");
    const QString italic = QStringLiteral("NotoSans-Italic.ttf");
    // All three are read before any is registered, so a missing one registers nothing.
    const QByteArray regularData = readFace(folder, regular);
    const QByteArray boldData = readFace(folder, bold);
    const QByteArray italicData = readFace(folder, italic);
    PdfTheme theme;
    theme.regularFamily = registerFace(regularData, regular);
    theme.boldFamily = registerFace(boldData, bold);
    theme.italicFamily = registerFace(italicData, italic);
    return theme;
}
