#include "ids.h"

#include <QUuid>

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}
