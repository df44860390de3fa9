#pragma once

#include <QList>
#include <QString>

// One of the fixed particulars of a vessel.
struct ParticularDef
{
    QString key;
    QString label;
};

// The ten particulars, in the order the fleet editor shows them.
const QList<ParticularDef> &particularDefs();
