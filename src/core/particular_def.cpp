/*
 * Supplies one constant table of vessel particulars, each a key with its label, shared by
 * reference between callers.
 */
#include "particular_def.h"

const QList<ParticularDef> &particularDefs()
{
    // Built on the first call, which C++ makes thread-safe for a local static; later calls return
    // the same list.
    static const QList<ParticularDef> defs {
        {QStringLiteral("imo"), QStringLiteral("IMO")},
        {QStringLiteral("flag"), QStringLiteral("Flag")},
        {QStringLiteral("class"), QStringLiteral("Class")},
        {QStringLiteral("built"), QStringLiteral("Built")},
        {QStringLiteral("subtype"), QStringLiteral("Subtype")},
        {QStringLiteral("grt"), QStringLiteral("GRT")},
        {QStringLiteral("pi"), QStringLiteral("P&I")},
        {QStringLiteral("managedBy"), QStringLiteral("Managed By")},
        {QStringLiteral("dwtSummer"), QStringLiteral("Summer DWT")},
        {QStringLiteral("draftSummer"), QStringLiteral("Summer Draft")},
    };
    return defs;
}
