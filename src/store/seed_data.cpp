/*
 * Builds the sample inspection form in memory, along with the choice lists and topic builders it
 * uses. buildSampleTemplate fills the header fields first, then a hand-written section 1, then the
 * numbered sections from the yesNoSections table, and last the lookups, whose example vessels come
 * from buildSampleFleet. Topics are made through makeTopic and sections through makeSection, which
 * ask for new identifiers, so two builds have the same content but not the same ids.
 * wantsTimeOfDay stands apart: it only inspects a label.
 */
#include "store/seed_data.h"

#include "core/ids.h"
#include "core/particular_def.h"
#include "store/sample_fleet.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

// Each item must end in a zero character, as u"..." literals do, since fromUtf16 is given no
// length and reads up to it.
QStringList texts(std::initializer_list<const char16_t *> items)
{
    QStringList list;
    list.reserve(qsizetype(items.size()));
    for (const char16_t *item : items)
        list.append(QString::fromUtf16(item));
    return list;
}

// Header fields have no code and take no remarks, unlike makeTopic's default, so both are fixed
// here. Callers that need required or vesselKey set them on the returned value before appending
// it.
TopicDef headerField(const QString &label, FieldType type, const QStringList &options = {})
{
    return makeTopic(QString(), label, type, false, options);
}

// The text must stay equal, letter for letter, to the "No" that makeYesNoTopic offers, so the rule
// belongs on topics made there.
ValidationRule findingWhenNo()
{
    ValidationRule rule;
    rule.whenValueEquals = QStringLiteral("No");
    rule.requireFinding = true;
    return rule;
}

struct YesNoSection
{
    const char16_t *title;
    std::array<const char16_t *, 10> labels;
    // Counted from 1, like the last part of a topic code, not from 0 like the labels array.
    // Padding with 0 works because the loop in buildSampleTemplate starts at position 1 and so
    // never looks for 0.
    std::array<int, 4> findingPositions; // positions with the finding rule; 0 pads
};

// The order of the rows sets the section numbers: the first becomes section 2 and the seventh
// section 8. A row put in between renumbers every later section and its topic codes, and moving a
// label within a row calls for the same move in findingPositions.
const YesNoSection yesNoSections[] = {
    {u"Certificates & Documents",
     {u"Safety Management Certificate valid", u"Document of Compliance on board", u"Class certificates valid",
      u"Load Line Certificate valid", u"Safety Equipment Certificate valid",
      u"Safety Radio Certificate valid", u"IOPP Certificate valid", u"Minimum Safe Manning Document posted",
      u"International Tonnage Certificate on board", u"All certificates free of outstanding conditions"},
     {1, 2, 3, 10}},
    {u"Safety Equipment",
     {u"Portable fire extinguishers", u"Fire hoses", u"Emergency lights", u"Escape routes", u"Fire doors",
      u"Fire alarm system", u"Fixed fire extinguishing system", u"Fire pump", u"Fire drill", u"Other"},
     {1, 3, 6, 7}},
    {u"Fire Safety",
     {u"Fire control plan posted and legible", u"Fire dampers operational", u"Emergency fire pump tested",
      u"Fire detection system tested", u"Firefighter outfits complete", u"EEBD units in place and charged",
      u"Fixed CO2 system inspected", u"Galley hood and ducting clean", u"Hot work permit system in use",
      u"Fire drill records up to date"},
     {3, 4, 7, 0}},
    {u"Life Saving Appliances",
     {u"Lifeboats in good condition", u"Liferafts serviced and in date",
      u"Lifebuoys complete with lights and lines", u"Lifejackets sufficient and in good order",
      u"Immersion suits available for all crew", u"EPIRB tested and correctly registered",
      u"SART operational", u"Rescue boat operational", u"Launching appliances maintained",
      u"Abandon ship drill records up to date"},
     {1, 2, 6, 8}},
    {u"Navigation Equipment",
     {u"Radar operational", u"ECDIS charts up to date", u"Gyro compass and repeaters aligned",
      u"Magnetic compass deviation card current", u"GPS / GNSS operational", u"AIS transmitting correct data",
      u"Echo sounder operational", u"Navigation lights and shapes in order",
      u"Sound signalling appliances tested", u"Passage plan berth to berth available"},
     {1, 2, 6, 0}},
    {u"Machinery",
     {u"Main engine in satisfactory condition", u"Auxiliary engines in satisfactory condition",
      u"Emergency generator tested under load", u"Steering gear tested including emergency mode",
      u"Bilge system operational", u"Engine room clean and free of oil leaks", u"Machinery alarms tested",
      u"Critical spare parts inventory adequate", u"Planned maintenance system up to date",
      u"Engine room escape routes clear"},
     {3, 4, 6, 0}},
    {u"Pollution Prevention",
     {u"Oil Record Book correctly maintained", u"Oily water separator operational", u"15 ppm alarm tested",
      u"Garbage Management Plan implemented", u"Garbage Record Book maintained",
      u"Sewage treatment plant operational", u"SOPEP equipment complete and accessible",
      u"Ballast Water Management Plan followed", u"Bunkering procedures posted",
      u"Scuppers plugged during bunkering"},
     {1, 2, 3, 7}},
};

SectionDef makeSection(int number, const QString &title)
{
    SectionDef section;
    section.id = newId();
    section.number = number;
    section.title = title;
    return section;
}

Lookups sampleLookups()
{
    Lookups lookups;
    lookups.findingTypes = builtInFindingTypes();
    // Adds to both containers at once, so that each category in the list also has an entry in
    // subcategories under the very same text.
    auto add = [&lookups](const QString &category, const QStringList &subcategories) {
        lookups.categories.append(category);
        lookups.subcategories.insert(category, subcategories);
    };
    add(QStringLiteral("Fire Safety"),
        texts({u"Fire Detection", u"Fixed Systems", u"Portable Equipment", u"Structural Fire Protection"}));
    add(QStringLiteral("Safety Equipment"),
        texts({u"Emergency Lighting", u"Escape Routes", u"Personal Protective Equipment", u"Signage"}));
    add(QStringLiteral("Life Saving"),
        texts({u"Lifeboats", u"Liferafts", u"Lifejackets", u"Distress Signals"}));
    add(QStringLiteral("Navigation"),
        texts({u"Bridge Equipment", u"Charts and Publications", u"Lights and Shapes"}));
    add(QStringLiteral("Machinery"),
        texts({u"Main Engine", u"Auxiliaries", u"Steering Gear", u"Electrical"}));
    add(QStringLiteral("Pollution Prevention"), texts({u"Oil", u"Garbage", u"Sewage", u"Ballast Water"}));
    add(QStringLiteral("Documentation"), texts({u"Certificates", u"Records", u"Manuals"}));
    add(QStringLiteral("Accommodation"), texts({u"Galley", u"Cabins", u"Sanitary"}));
    lookups.departments = builtInDepartments();
    lookups.jobTypes = builtInJobTypes();
    // Three vessels of the built-in fleet, so that the examples agree with it.
    const QList<Vessel> fleet = buildSampleFleet();
    // The fleet keeps its table order, so these are Aurora Meridian, Cape Halcyon and Silver Tern;
    // reordering the rows there changes the examples here. The second condition covers a fleet of
    // fewer than three.
    for (qsizetype i = 0; i < 3 && i < fleet.size(); ++i)
        lookups.vessels.append(fleet[i].name);
    return lookups;
}

} // namespace

// Feeds both the Department header field and lookups.departments, so the two lists cannot drift
// apart.
QStringList builtInDepartments()
{
    return texts({u"Crew", u"HSSQE", u"ICT", u"Marine", u"Operations", u"Repairs", u"Spares", u"Supplies",
                  u"Technical"});
}

QStringList builtInFindingTypes()
{
    return texts({u"Defect", u"Deficiency", u"ISM", u"Maintenance", u"Other"});
}

QStringList builtInJobTypes()
{
    return texts({u"Maintenance", u"Repair", u"Replacement", u"Inspection", u"Cleaning"});
}

TopicDef makeTopic(const QString &code, const QString &label, FieldType type, bool allowRemarks,
                   const QStringList &options)
{
    TopicDef topic;
    topic.id = newId();
    topic.code = code;
    topic.label = label;
    topic.type = type;
    topic.options = options;
    topic.allowRemarks = allowRemarks;
    return topic;
}

TopicDef makeYesNoTopic(const QString &code, const QString &label)
{
    return makeTopic(code, label, FieldType::choice, true, texts({u"Yes", u"No", u"N/S", u"N/A"}));
}

Template buildSampleTemplate()
{
    Template tmpl;
    tmpl.id = newId();
    tmpl.name = QStringLiteral("Hullmark Form F.17.1");
    tmpl.formCode = QStringLiteral("F.17.1");

    TopicDef vessel = headerField(QStringLiteral("Vessel"), FieldType::dropdown);
    vessel.required = true;
    vessel.vesselKey = QStringLiteral("name");
    tmpl.initialFields.append(vessel);
    TopicDef date = headerField(QStringLiteral("Date"), FieldType::date);
    date.required = true;
    tmpl.initialFields.append(date);
    // Gives each particular a text field whose vesselKey is the key buildSampleFleet stores the
    // value under, so that field and value can be matched. The fields follow the order of
    // particularDefs(), after Vessel and Date.
    for (const ParticularDef &particular : particularDefs()) {
        TopicDef field = headerField(particular.label, FieldType::text);
        field.vesselKey = particular.key;
        tmpl.initialFields.append(field);
    }
    tmpl.initialFields.append(headerField(QStringLiteral("Port / Anchorage"), FieldType::text));
    tmpl.initialFields.append(headerField(QStringLiteral("Attending Superintendent"), FieldType::text));
    tmpl.initialFields.append(
        headerField(QStringLiteral("Department"), FieldType::dropdown, builtInDepartments()));
    tmpl.initialFields.append(
        headerField(QStringLiteral("Inspection Type"), FieldType::dropdown,
                    texts({u"Internal audit", u"Superintendent visit", u"Pre-vetting", u"Annual"})));

    SectionDef general = makeSection(1, QStringLiteral("General"));
    general.topics = {
        makeTopic(QStringLiteral("1.1"), QStringLiteral("Vessel name and IMO number confirmed"),
                  FieldType::text),
        makeTopic(QStringLiteral("1.2"), QStringLiteral("Date of last inspection"), FieldType::date),
        makeTopic(QStringLiteral("1.3"), QStringLiteral("Port / Anchorage name"), FieldType::text),
        makeYesNoTopic(QStringLiteral("1.4"), QStringLiteral("Vessel is in satisfactory general condition")),
        makeYesNoTopic(QStringLiteral("1.5"),
                       QStringLiteral("Master and crew cooperative during inspection")),
        makeYesNoTopic(QStringLiteral("1.6"), QStringLiteral("Crew list available and up to date")),
        makeTopic(QStringLiteral("1.7"), QStringLiteral("Number of crew on board"), FieldType::number),
        makeTopic(QStringLiteral("1.8"), QStringLiteral("Working language on board"), FieldType::dropdown,
                  true, texts({u"English", u"Greek", u"Filipino", u"Other"})),
        makeYesNoTopic(QStringLiteral("1.9"), QStringLiteral("Previous inspection deficiencies closed out")),
        makeTopic(QStringLiteral("1.10"), QStringLiteral("General remarks"), FieldType::multiline, false),
    };
    // Indexes count from 0 while the codes count from 1: topics[2] is 1.3, topics[3] is 1.4 and
    // topics[8] is 1.9. A topic inserted above them means changing these indexes too. The edits
    // must come before the append below, which stores a copy of the section.
    general.topics[2].hint = QStringLiteral("Port / Anchorage name");
    general.topics[3].rules.append(findingWhenNo());
    general.topics[8].rules.append(findingWhenNo());
    tmpl.sections.append(general);

    int number = 2;
    for (const YesNoSection &source : yesNoSections) {
        SectionDef section = makeSection(number, QString::fromUtf16(source.title));
        for (int position = 1; position <= int(source.labels.size()); ++position) {
            // For number 2 and position 10 the code is "2.10" and the label comes from index 9.
            // Codes are text, so "2.1" and "2.10" stay distinct.
            TopicDef topic = makeYesNoTopic(QStringLiteral("%1.%2").arg(number).arg(position),
                                            QString::fromUtf16(source.labels[size_t(position - 1)]));
            // Certificates & Documents lists {1, 2, 3, 10}, so 2.1, 2.2, 2.3 and 2.10 get the
            // rule. Fire Safety lists {3, 4, 7, 0}, so 4.3, 4.4 and 4.7 do, and its 0 matches
            // nothing.
            if (std::find(source.findingPositions.begin(), source.findingPositions.end(), position)
                != source.findingPositions.end())
                topic.rules.append(findingWhenNo());
            section.topics.append(topic);
        }
        tmpl.sections.append(section);
        ++number;
    }

    tmpl.lookups = sampleLookups();
    return tmpl;
}

// The search is not anchored, so the words may stand anywhere in the label, but "date" must come
// first: "Time and date" does not match.
bool wantsTimeOfDay(const QString &label)
{
    // Every joining part is optional. "Date/Time" uses the separator, "Date and time" skips it and
    // takes the "and" group, and "datetime" matches with nothing between; "Date of time" fails at
    // "of". Being static, the pattern is set up once, on the first call.
    static const QRegularExpression pattern(QStringLiteral("date\\s*[/&-]?\\s*(and\\s+)?time"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(label).hasMatch();
}
