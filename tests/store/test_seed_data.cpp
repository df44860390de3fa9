/*
 * Pins down the content of the built-in sample form and sample fleet, and the rule that tells from
 * a label whether a date field also wants a time. The form is built anew by the tests that need it
 * and checked part by part: header, sections, lookups and identifiers. No store is involved. The
 * particularDefs() table ties the parts together, since it sets both the order of the header
 * fields and the order of the particulars in a fleet row. Most expectations are literal, so a
 * deliberate change to the sample data has to be repeated here.
 */
#include "core/particular_def.h"
#include "store/sample_fleet.h"
#include "store/seed_data.h"
#include "store_test_util.h"

#include <QSet>
#include <QTest>

namespace {

// Lists compare in order, so topics must offer these answers in exactly this sequence.
QStringList yesNo()
{
    return {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/S"), QStringLiteral("N/A")};
}

// True for exactly one rule, which on "No" asks for a finding and for neither remarks nor a photo.
// The size is tested first, so rules[0] is not touched on an empty list.
bool hasFindingRule(const TopicDef &topic)
{
    return topic.rules.size() == 1 && topic.rules[0].whenValueEquals == QStringLiteral("No")
        && topic.rules[0].requireFinding && !topic.rules[0].requireRemarks && !topic.rules[0].requirePhoto;
}

// The IMO number's last digit is the sum of the first six weighted 7 down to 2, modulo 10.
bool validImo(const QString &imo)
{
    // Also turns away a vessel without a number, and makes the fixed positions 0 to 6 valid below.
    if (imo.size() != 7)
        return false;
    int sum = 0;
    for (int i = 0; i < 6; ++i) {
        if (!imo[i].isDigit())
            return false;
        // For 9661974 the sum is 63 + 36 + 30 + 4 + 27 + 14 = 174. The remainder modulo 10 is 4,
        // which equals the last digit.
        sum += imo[i].digitValue() * (7 - i);
    }
    return imo[6].isDigit() && imo[6].digitValue() == sum % 10;
}

} // namespace

class TestSeedData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sampleHeaderFields();
    void sampleSectionsAndRules();
    void sampleGeneralSection();
    void sampleLookups();
    void sampleIsNewEachTime();
    void wantsTimeOfDay_data();
    void wantsTimeOfDay();
    void fleetRows();
};

void TestSeedData::sampleHeaderFields()
{
    const Template t = buildSampleTemplate();
    QCOMPARE(t.name, QStringLiteral("Hullmark Form F.17.1"));
    QCOMPARE(t.formCode, QStringLiteral("F.17.1"));
    QCOMPARE(t.logoPhotoId, std::nullopt);
    QCOMPARE(t.settings, TemplateSettings());

    QStringList labels;
    for (const TopicDef &f : t.initialFields) {
        labels.append(f.label);
        QVERIFY(f.code.isEmpty());
        QVERIFY(!f.allowRemarks);
        QCOMPARE(f.required, f.label == QLatin1String("Vessel") || f.label == QLatin1String("Date"));
    }
    QStringList expected {QStringLiteral("Vessel"), QStringLiteral("Date")};
    // The labels in the middle come from the table itself, so renaming a particular there needs no
    // change here.
    for (const ParticularDef &p : particularDefs())
        expected.append(p.label);
    expected << QStringLiteral("Port / Anchorage") << QStringLiteral("Attending Superintendent")
             << QStringLiteral("Department") << QStringLiteral("Inspection Type");
    // Equal lists also prove that the fields exist, so the indexing below stays in range.
    QCOMPARE(labels, expected);

    QCOMPARE(t.initialFields[0].type, FieldType::dropdown);
    QVERIFY(t.initialFields[0].isVesselSelector());
    QCOMPARE(t.initialFields[1].type, FieldType::date);
    // The offset of 2 skips Vessel and Date, which stand before the particulars.
    for (qsizetype i = 0; i < particularDefs().size(); ++i) {
        QCOMPARE(t.initialFields[i + 2].type, FieldType::text);
        QCOMPARE(t.initialFields[i + 2].vesselKey, std::optional<QString>(particularDefs()[i].key));
    }
    // Department and Inspection Type are addressed by fixed position. That holds for ten
    // particulars: 2 fields before them, 10, then Port and Superintendent put Department at 14.
    // Changing the number of particulars means changing both indexes.
    QCOMPARE(t.initialFields[14].options.size(), 9);
    QCOMPARE(t.initialFields[15].options,
             (QStringList {QStringLiteral("Internal audit"), QStringLiteral("Superintendent visit"),
                           QStringLiteral("Pre-vetting"), QStringLiteral("Annual")}));
}

void TestSeedData::sampleSectionsAndRules()
{
    const Template t = buildSampleTemplate();
    QCOMPARE(t.topicCount(), 80);
    QCOMPARE(t.sections.size(), 8);
    // One row per section, holding the positions of the topics with a finding rule, counted from
    // 1. The first row, 4 and 9, stands for topics 1.4 and 1.9.
    const QList<QList<int>> findingPositions {{4, 9},       {1, 2, 3, 10}, {1, 3, 6, 7}, {3, 4, 7},
                                              {1, 2, 6, 8}, {1, 2, 6},     {3, 4, 6},    {1, 2, 3, 7}};
    const QStringList titles {QStringLiteral("General"),
                              QStringLiteral("Certificates & Documents"),
                              QStringLiteral("Safety Equipment"),
                              QStringLiteral("Fire Safety"),
                              QStringLiteral("Life Saving Appliances"),
                              QStringLiteral("Navigation Equipment"),
                              QStringLiteral("Machinery"),
                              QStringLiteral("Pollution Prevention")};
    for (int s = 0; s < 8; ++s) {
        const SectionDef &section = t.sections[s];
        QCOMPARE(section.number, s + 1);
        QCOMPARE(section.title, titles[s]);
        QCOMPARE(section.topics.size(), 10);
        for (int p = 1; p <= 10; ++p) {
            const TopicDef &topic = section.topics[p - 1];
            // The position is not padded: the last topic of the second section is "2.10".
            QCOMPARE(topic.code, QStringLiteral("%1.%2").arg(s + 1).arg(p));
            QVERIFY(!topic.required);
            if (findingPositions[s].contains(p))
                QVERIFY2(hasFindingRule(topic), qPrintable(topic.code));
            else
                QVERIFY2(topic.rules.isEmpty(), qPrintable(topic.code));
            // Section 1 mixes several field types and is checked in sampleGeneralSection; the
            // other seven are uniform.
            if (s > 0) {
                QCOMPARE(topic.type, FieldType::choice);
                QCOMPARE(topic.options, yesNo());
                QVERIFY(topic.allowRemarks);
            }
        }
    }
    // Two labels are checked as samples. Indexes count from 0, so these are topics 4.7 and 8.10.
    QCOMPARE(t.sections[3].topics[6].label, QStringLiteral("Fixed CO2 system inspected"));
    QCOMPARE(t.sections[7].topics[9].label, QStringLiteral("Scuppers plugged during bunkering"));
}

void TestSeedData::sampleGeneralSection()
{
    // The topics are copied out by value, because the template they come from is a temporary that
    // ends with this statement.
    const QList<TopicDef> topics = buildSampleTemplate().sections[0].topics;
    const QList<FieldType> kinds {
        FieldType::text,   FieldType::date,   FieldType::text,     FieldType::choice, FieldType::choice,
        FieldType::choice, FieldType::number, FieldType::dropdown, FieldType::choice, FieldType::multiline};
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(topics[i].type, kinds[i]);
        // The multiline topic at the end takes no remarks, and only the third topic carries a
        // hint.
        QCOMPARE(topics[i].allowRemarks, i != 9);
        QCOMPARE(topics[i].hint.has_value(), i == 2);
        if (kinds[i] == FieldType::choice)
            QCOMPARE(topics[i].options, yesNo());
    }
    QCOMPARE(topics[2].hint, std::optional<QString>(QStringLiteral("Port / Anchorage name")));
    QCOMPARE(topics[7].options,
             (QStringList {QStringLiteral("English"), QStringLiteral("Greek"), QStringLiteral("Filipino"),
                           QStringLiteral("Other")}));
}

void TestSeedData::sampleLookups()
{
    const Lookups l = buildSampleTemplate().lookups;
    QCOMPARE(l.findingTypes,
             (QStringList {QStringLiteral("Defect"), QStringLiteral("Deficiency"), QStringLiteral("ISM"),
                           QStringLiteral("Maintenance"), QStringLiteral("Other")}));
    QCOMPARE(l.categories.size(), 8);
    // The subcategory table must have an entry for each category, with no extras, and in the same
    // order.
    QCOMPARE(l.subcategories.keys(), l.categories);
    QCOMPARE(l.subcategoriesFor(QStringLiteral("Navigation")),
             (QStringList {QStringLiteral("Bridge Equipment"), QStringLiteral("Charts and Publications"),
                           QStringLiteral("Lights and Shapes")}));
    QCOMPARE(l.departments.size(), 9);
    QCOMPARE(l.jobTypes.size(), 5);
    QCOMPARE(l.vessels.size(), 3);
    const QList<Vessel> fleet = buildSampleFleet();
    // Vessels offered in the lookups must exist in the sample fleet under exactly the same name.
    for (const QString &name : l.vessels)
        QVERIFY(std::any_of(fleet.begin(), fleet.end(), [&](const Vessel &v) { return v.name == name; }));
}

// Two builds must not share any identifier, or two sample forms could not be told apart in one
// store.
void TestSeedData::sampleIsNewEachTime()
{
    const Template a = buildSampleTemplate();
    const Template b = buildSampleTemplate();
    const QStringList idsA = idsOf(a);
    const QStringList idsB = idsOf(b);
    QCOMPARE(QSet<QString>(idsA.begin(), idsA.end()).size(), idsA.size());
    for (const QString &id : idsB)
        QVERIFY(!idsA.contains(id));
    // The same content apart from identifiers and times.
    Template c = withIdsOf(b, a);
    // The two builds happen at different moments, so the creation time is evened out before
    // comparing the rest.
    c.createdAt = a.createdAt;
    QCOMPARE(c, a);
}

// "date" must be followed by "time", in any case, with nothing, a blank, a single mark or a
// separate "and" between them. The reverse order, other words or two marks in a row do not count.
void TestSeedData::wantsTimeOfDay_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("expected");
    QTest::newRow("date alone") << "Date" << false;
    QTest::newRow("dash") << "Date - time" << true;
    QTest::newRow("and") << "Date and time of arrival" << true;
    QTest::newRow("slash, capitals") << "Arrival DATE/TIME" << true;
    QTest::newRow("ampersand") << "date & time" << true;
    QTest::newRow("joined") << "datetime" << true;
    QTest::newRow("and without blank") << "dateandtime" << false;
    QTest::newRow("time first") << "Time and date" << false;
    QTest::newRow("words between") << "Date of the last time" << false;
    QTest::newRow("two marks") << "Date /- time" << false;
    // Whole words are not required: "Update timer" contains "date time".
    QTest::newRow("inside words") << "Update timer" << true;
}

void TestSeedData::wantsTimeOfDay()
{
    QFETCH(QString, label);
    QFETCH(bool, expected);
    // The leading :: is needed because inside the class the plain name finds this test slot, which
    // takes no arguments.
    QCOMPARE(::wantsTimeOfDay(label), expected);
}

void TestSeedData::fleetRows()
{
    const QList<Vessel> fleet = buildSampleFleet();
    QCOMPARE(fleet.size(), 23);
    QStringList keyOrder;
    for (const ParticularDef &p : particularDefs())
        keyOrder.append(p.key);
    QSet<QString> names;
    for (const Vessel &v : fleet) {
        QVERIFY(!v.name.isEmpty());
        names.insert(v.name);
        QVERIFY2(validImo(v.value(QStringLiteral("imo"))), qPrintable(v.name));
        // Particulars in the fixed order, only those with a value.
        qsizetype last = -1;
        // Starting from -1, each key must stand later in the table than the one before. An unknown
        // key has index -1 and fails at once, and a repeated key fails because the comparison is
        // strict.
        for (const auto &[key, value] : v.particulars) {
            const qsizetype at = keyOrder.indexOf(key);
            QVERIFY2(at > last, qPrintable(v.name + QLatin1Char(' ') + key));
            last = at;
            QVERIFY(!value.isEmpty());
        }
    }
    // The set drops duplicates, so 23 entries for 23 vessels means that the names are unique.
    QCOMPARE(names.size(), 23);
    // At least one vessel has no flag entry at all, and value() must answer that with an empty
    // string.
    QVERIFY(std::any_of(fleet.begin(), fleet.end(), [](const Vessel &v) {
        return !v.particulars.contains(QStringLiteral("flag")) && v.value(QStringLiteral("flag")).isEmpty();
    }));
    // A lone dash counts as a value and is kept, unlike an empty one, which is left out of the
    // particulars.
    QVERIFY(std::any_of(fleet.begin(), fleet.end(), [](const Vessel &v) {
        return v.value(QStringLiteral("pi")) == QStringLiteral("-");
    }));
    QVERIFY(
        std::all_of(fleet.begin(), fleet.end(), [](const Vessel &v) { return v.particulars.size() >= 9; }));
}

QTEST_GUILESS_MAIN(TestSeedData)
#include "test_seed_data.moc"
