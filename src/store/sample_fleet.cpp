/*
 * Turns a constant table of vessel rows into the list of Vessel objects that an empty store starts
 * with. The cells carry no keys: buildSampleFleet finds the key of a cell by its position in
 * particularDefs(), so the table and that list must keep the same order. Blank cells are dropped
 * on the way, so a vessel holds only the particulars that are known.
 */
#include "store/sample_fleet.h"

#include "core/particular_def.h"

#include <QStringView>

#include <array>

namespace {

// Name, then the ten particulars in the order of particularDefs(). An empty cell means the
// particular is unknown and is left out of the vessel.
using FleetRow = std::array<QStringView, 11>;

// The views point at string literals, which live as long as the program, so the table owns no
// text. A row with too many cells does not compile, but one with too few does: its last cells
// become empty views and count as unknown. A cell left out in the middle shifts the later ones to
// the wrong keys, so write an unknown value as an empty literal.
constexpr FleetRow fleetRows[] = {
    {u"Aurora Meridian", u"9661974", u"Marshall Islands", u"DNV", u"2014", u"Bulk Carrier (Supramax)",
     u"33044", u"Gard", u"Northwind Ship Management", u"58609", u"12.80"},
    {u"Cape Halcyon", u"9645229", u"Liberia", u"ABS", u"2013", u"Bulk Carrier (Capesize)", u"93031",
     u"NorthStandard", u"Northwind Ship Management", u"179842", u"18.20"},
    {u"Silver Tern", u"9232890", u"Malta", u"LR", u"2002", u"General Cargo", u"9611", u"Skuld",
     u"Kestrel Maritime Ltd", u"12530", u"8.70"},
    {u"Bay of Thalassa", u"9312080", u"Greece", u"BV", u"2006", u"Bulk Carrier (Panamax)", u"40170",
     u"UK P&I", u"Aegean Crest Shipping", u"76598", u"14.10"},
    {u"Orion Venture", u"9519561", u"Panama", u"NKK", u"2011", u"Bulk Carrier (Handysize)", u"20867",
     u"Japan P&I", u"Kestrel Maritime Ltd", u"34392", u"10.05"},
    {u"Northern Lantern", u"9722871", u"Norway", u"DNV", u"2016", u"Multipurpose", u"12772", u"Gard",
     u"Fjordline Technical AS", u"17120", u"9.90"},
    {u"Kalypso Star", u"9690626", u"", u"RINA", u"2015", u"Bulk Carrier (Ultramax)", u"35812",
     u"Steamship Mutual", u"Aegean Crest Shipping", u"63518", u"13.30"},
    {u"Meltemi Spirit", u"9357509", u"Greece", u"LR", u"2008", u"Bulk Carrier (Supramax)", u"31247",
     u"West of England", u"Aegean Crest Shipping", u"55709", u"12.57"},
    {u"Pelican Reach", u"9341861", u"Cyprus", u"BV", u"2007", u"General Cargo", u"7852", u"London P&I",
     u"Blue Compass Shipping", u"10385", u"8.20"},
    {u"Tidewater Grace", u"9685970", u"Singapore", u"ABS", u"2015", u"Bulk Carrier (Kamsarmax)", u"43301",
     u"Britannia", u"Straits Harbour Marine", u"81950", u"14.45"},
    {u"Iron Heron", u"9992751", u"Liberia", u"KR", u"2021", u"Bulk Carrier (Capesize)", u"106550",
     u"NorthStandard", u"Northwind Ship Management", u"208110", u"18.40"},
    {u"Coral Sentinel", u"9473808", u"Marshall Islands", u"DNV", u"2010", u"Bulk Carrier (Handysize)",
     u"22035", u"", u"Blue Compass Shipping", u"36810", u"10.40"},
    {u"Westerly Dawn", u"9780706", u"Malta", u"RINA", u"2017", u"Multipurpose", u"17634", u"Skuld",
     u"Kestrel Maritime Ltd", u"23750", u"10.65"},
    {u"Polar Finch", u"9893096", u"Bahamas", u"DNV", u"2020", u"General Cargo", u"5629", u"Gard",
     u"Fjordline Technical AS", u"8190", u"7.40"},
    {u"Lindos Bay", u"9789374", u"Greece", u"ABS", u"2018", u"Bulk Carrier (Ultramax)", u"36335", u"-",
     u"Aegean Crest Shipping", u"63900", u"13.50"},
    {u"Sapphire Drift", u"9278703", u"Panama", u"NKK", u"2004", u"Bulk Carrier (Panamax)", u"38871",
     u"Japan P&I", u"Straits Harbour Marine", u"74296", u"13.95"},
    {u"Eastern Quill", u"9876608", u"Hong Kong", u"CCS", u"2019", u"Bulk Carrier (Supramax)", u"33033",
     u"Standard Club", u"Straits Harbour Marine", u"57000", u"12.95"},
    {u"Harbour Wren", u"9101857", u"Antigua and Barbuda", u"BV", u"1996", u"General Cargo", u"2999",
     u"Swedish Club", u"Blue Compass Shipping", u"4450", u""},
    {u"Saronic Pride", u"9579274", u"Greece", u"LR", u"2012", u"Bulk Carrier (Handysize)", u"20992",
     u"UK P&I", u"Aegean Crest Shipping", u"35200", u"10.20"},
    {u"Granite Voyager", u"9286401", u"Liberia", u"ABS", u"2005", u"Bulk Carrier (Capesize)", u"87390",
     u"American Club", u"Northwind Ship Management", u"171200", u"17.70"},
    {u"Amber Sound", u"9990894", u"Cyprus", u"DNV", u"2021", u"Multipurpose", u"", u"Britannia",
     u"Kestrel Maritime Ltd", u"12600", u"8.95"},
    {u"Nereid Horizon", u"9393747", u"Malta", u"BV", u"2009", u"Bulk Carrier (Kamsarmax)", u"43025",
     u"West of England", u"Aegean Crest Shipping", u"82100", u"14.43"},
    {u"Mistral Rose", u"9261164", u"Marshall Islands", u"KR", u"2003", u"General Cargo", u"8405",
     u"London P&I", u"Blue Compass Shipping", u"11800", u"8.50"},
};

} // namespace

QList<Vessel> buildSampleFleet()
{
    const QList<ParticularDef> &defs = particularDefs();
    QList<Vessel> fleet;
    fleet.reserve(std::size(fleetRows));
    for (const FleetRow &row : fleetRows) {
        // A fresh vessel for each row matters because empty cells insert nothing. With one reused
        // object, Kalypso Star, whose third cell is empty, would keep "Norway" from Northern
        // Lantern above it.
        Vessel vessel;
        vessel.name = row[0].toString();
        // Cell 0 is the name, so definition i belongs to cell i + 1: i = 0 reads cell 1 and i = 9
        // reads cell 10. Both bounds are needed, since the length of particularDefs() is set
        // elsewhere: an eleventh definition would stop at 11 < 11 instead of reading past the row.
        for (qsizetype i = 0; i < defs.size() && i + 1 < qsizetype(row.size()); ++i) {
            const QString value = row[size_t(i + 1)].toString();
            // Only a cell without any characters is skipped; the "-" in the row of Lindos Bay is
            // text and is stored as it stands.
            if (!value.isEmpty())
                vessel.particulars.insert(defs[i].key, value);
        }
        fleet.append(vessel);
    }
    return fleet;
}
