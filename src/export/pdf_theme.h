#pragma once

#include <QFont>
#include <QString>

// The three faces of the report's sans-serif family, registered with the application's font
// database.
struct PdfTheme
{
    static inline const QString fontFolder = QStringLiteral(":/assets/fonts");

    QString regularFamily;
    QString boldFamily;
    QString italicFamily;

    // Regular, bold or italic at a size in points.
    QFont font(qreal pointSize, bool bold = false, bool italic = false) const;

    // Registers NotoSans-Regular.ttf, NotoSans-Bold.ttf and NotoSans-Italic.ttf of the folder.
    // Throws std::runtime_error naming the face that is missing or unreadable. Needs a
    // QGuiApplication.
    static PdfTheme load(const QString &folder);
};
