/*
 * Makes identifiers and checks those that come from elsewhere.
 */
#include "ids.h"

#include <QUuid>

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

bool isValidId(const QString &text)
{
    // Only the whole texts "." and ".." are refused here; dots within a longer id pass. The length
    // counts UTF-16 units.
    if (text.isEmpty() || text.size() > maxIdLength || text == QLatin1String(".")
        || text == QLatin1String(".."))
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || QStringView(u"/\\<>:\"|?*").contains(c))
            return false;
    }
    return true;
}
