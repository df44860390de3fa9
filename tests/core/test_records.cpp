/*
 * Checks that templates, inspections, vessels and their parts survive the way from JSON to a
 * record and back, and that unusable JSON is refused with a FormatError. Nearly everything goes
 * through the read helper, which parses bytes and hands the object to the record's fromJson;
 * toJson and a writer lead back to bytes. Comparing those bytes with fixture files pins member
 * order, number form and the treatment of empty members. Other tests feed short inline JSON to fix
 * defaults, the path named in an error, and the independence of copies.
 */
#include "core/inspection.h"
#include "core/json_writer.h"
#include "core/particular_def.h"
#include "core/template.h"
#include "core/vessel.h"

#include <QFile>
#include <QTest>

namespace {
// Loads a file from the test data directory. HULLMARK_TEST_DATA has to be defined by the build as
// a string literal, since it is joined to the next literal at compile time. A missing file ends
// the whole run through qFatal, so an empty array is never taken for its contents.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(HULLMARK_TEST_DATA "/core/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Parses the bytes and builds one record. FormatError can come from the parser or from fromJson,
// and both pass through to the caller. The parsed object is held in a local so that it lives until
// fromJson has returned.
template<typename Record> Record read(const QByteArray &json)
{
    const boost::json::object object = parseJsonObject(json);
    return Record::fromJson(JsonReader(object));
}
} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixturesRoundTripByteForByte_data();
    void fixturesRoundTripByteForByte();
    void exchangeFormIsIndented();
    void fleetRoundTrip();
    void templateDefaults();
    void topicKindsAndVesselKey();
    void settingsDefaults();
    void lookupsKeepOrder();
    void inspectionDefaults();
    void signOffMembersAreRead();
    void emptySignOffMembersAreLeftOut();
    void typeMismatchMakesRecordUnreadable_data();
    void typeMismatchMakesRecordUnreadable();
    void malformedJson_data();
    void malformedJson();
    void hugeStringIsReadWhole();
    void vesselParticularsBecomeText();
    void copiesAreDeep();
    void fieldTypeNames();
};

void TestRecords::fixturesRoundTripByteForByte_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("kind");
    QTest::newRow("template") << fixture("template_full.json") << fixture("template_full.json")
                              << QStringLiteral("template");
    // Here input and expected files differ: the record must write the normal form, not echo what
    // it read.
    QTest::newRow("template with a capitalised kind")
        << fixture("template_full_input.json") << fixture("template_full.json") << QStringLiteral("template");
    QTest::newRow("inspection") << fixture("inspection_full.json") << fixture("inspection_full.json")
                                << QStringLiteral("inspection");
    QTest::newRow("template with sign-off roles")
        << fixture("template_signed.json") << fixture("template_signed.json") << QStringLiteral("template");
    QTest::newRow("inspection with signatures and captions")
        << fixture("inspection_signed.json") << fixture("inspection_signed.json")
        << QStringLiteral("inspection");
}

void TestRecords::fixturesRoundTripByteForByte()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(QString, kind);
    // The comparison is on bytes, not on parsed values, so a member that the record drops,
    // reorders or writes in another number form fails the test.
    const QByteArray written = kind == QLatin1String("template")
        ? writeJsonCompact(read<Template>(input).toJson())
        : writeJsonCompact(read<Inspection>(input).toJson());
    QCOMPARE(written, expected);
}

void TestRecords::exchangeFormIsIndented()
{
    const Template t = read<Template>(fixture("template_full.json"));
    // Same record as in the compact test, but written by the indented writer; a change to the
    // template's members therefore needs both fixture files updated.
    QCOMPARE(writeJsonIndented(t.toJson()), fixture("template_full_indented.json"));
}

void TestRecords::fleetRoundTrip()
{
    const QByteArray text = fixture("fleet.json");
    boost::json::array out;
    // A fleet is an array at the top level, so it is parsed as a plain value instead of through
    // the read helper. The value stays in a local because the loop walks the array inside it.
    const boost::json::value fleet = parseJson(text);
    for (const auto &v : fleet.get_array())
        out.emplace_back(Vessel::fromJson(v.get_object()).toJson());
    QCOMPARE(writeJsonCompact(out), text);
}

void TestRecords::templateDefaults()
{
    // Taken before reading: a time stamp at or after this moment shows that the missing member was
    // filled with the current time.
    const DateTime before = DateTime::now();
    // The id is the one member given, so every other member checked below must come from a
    // default.
    const Template t = read<Template>(R"({"id":"x"})");
    QCOMPARE(t.name, QStringLiteral("Untitled"));
    QVERIFY(t.formCode.isEmpty());
    QVERIFY(!t.logoPhotoId);
    QVERIFY(t.initialFields.isEmpty() && t.sections.isEmpty());
    QCOMPARE(t.lookups, Lookups());
    QCOMPARE(t.settings, TemplateSettings());
    QVERIFY(t.createdAt >= before && t.updatedAt >= before);

    // A missing logo is written as an explicit null, and that null must read back as no logo.
    const QByteArray written = writeJsonCompact(t.toJson());
    QVERIFY(written.contains(R"("logoPhotoId":null)"));
    QVERIFY(!read<Template>(written).logoPhotoId);

    // Nulls read as defaults; unparsable times as now.
    const Template n = read<Template>(R"({"id":"x","name":null,"sections":null,"createdAt":"soon"})");
    QCOMPARE(n.name, QStringLiteral("Untitled"));
    QVERIFY(n.createdAt >= before);

    // Counts topics over the sections, including an empty one: 3 + 0 + 5 = 8. The six initial
    // fields must not be added.
    Template counted;
    counted.sections = {SectionDef {}, SectionDef {}, SectionDef {}};
    counted.sections[0].topics.resize(3);
    counted.sections[2].topics.resize(5);
    counted.initialFields.resize(6);
    QCOMPARE(counted.topicCount(), 8);
}

void TestRecords::topicKindsAndVesselKey()
{
    // A topic made in code starts as choice, while an unknown type name in JSON reads as text.
    // Names are case-sensitive, so "Choice" is unknown too.
    QCOMPARE(TopicDef().type, FieldType::choice);
    QCOMPARE(read<TopicDef>(R"({"id":"t","type":"Choice"})").type, FieldType::text);
    QCOMPARE(read<TopicDef>(R"({"id":"t","type":"radio"})").type, FieldType::text);
    QCOMPARE(read<TopicDef>(R"({"id":"t","type":"dateRange"})").type, FieldType::dateRange);

    const TopicDef selector = read<TopicDef>(R"({"id":"t","vesselKey":"name"})");
    QVERIFY(selector.isVesselSelector());
    // When set, vesselKey is written as the last member. When not set it is left out altogether,
    // unlike the logo id, which is written as null.
    QVERIFY(writeJsonCompact(selector.toJson()).endsWith(R"("vesselKey":"name"})"));
    QVERIFY(!writeJsonCompact(read<TopicDef>(R"({"id":"t"})").toJson()).contains("vesselKey"));
}

void TestRecords::settingsDefaults()
{
    // One given member must leave the others at their defaults, so the expected value is a default
    // object with that single flag changed.
    const TemplateSettings s = read<TemplateSettings>(R"({"jobsEnabled":true})");
    TemplateSettings expected;
    expected.jobsEnabled = true;
    QCOMPARE(s, expected);
    QCOMPARE(s.topicsPerPage, 0);
    QVERIFY(s.includeUnansweredInExport);
    // Three line breaks, so the default intro has four lines.
    QCOMPARE(s.exportIntro.count(QLatin1Char('\n')), 3);
    QVERIFY(s.exportIntro.contains(QStringLiteral("F.17.1")));
    // An empty text that is present is a value of its own and must not be replaced by the default
    // intro.
    QVERIFY(read<TemplateSettings>(R"({"exportIntro":""})").exportIntro.isEmpty());
}

void TestRecords::lookupsKeepOrder()
{
    // B stands before A, and "2" before "1", on purpose: a container that sorts its keys or
    // entries would fail here.
    const Lookups l = read<Lookups>(R"({"categories":["B","A"],"subcategories":{"B":["2","1"],"A":[]}})");
    QCOMPARE(l.subcategories.keys(), (QStringList {QStringLiteral("B"), QStringLiteral("A")}));
    QVERIFY(l.subcategories.contains(QStringLiteral("A")));
    // A category with an empty list and an unknown category both give an empty result; contains is
    // what tells them apart.
    QVERIFY(l.subcategoriesFor(QStringLiteral("A")).isEmpty());
    QVERIFY(l.subcategoriesFor(QStringLiteral("C")).isEmpty());
    QCOMPARE(read<Lookups>(writeJsonCompact(l.toJson())), l);
    // Empty lookups still write all their members, in this order.
    QCOMPARE(
        writeJsonCompact(Lookups().toJson()),
        QByteArray(
            R"({"findingTypes":[],"categories":[],"subcategories":{},"departments":[],"jobTypes":[],"vessels":[]})"));
}

void TestRecords::inspectionDefaults()
{
    // The smallest inspection that can be read: its own id and a template with an id.
    const Inspection i = read<Inspection>(R"({"id":"i","template":{"id":"t"}})");
    QVERIFY(i.initialData.isEmpty() && i.answers.isEmpty() && i.findings.isEmpty() && i.jobs.isEmpty());
    QVERIFY(!i.completed);

    // A null answer time stays empty and is written back as null, so an unanswered topic does not
    // gain a time by being saved.
    const Answer a = read<Answer>(R"({"topicId":"t","answeredAt":null})");
    QVERIFY(!a.answeredAt);
    QVERIFY(writeJsonCompact(a.toJson()).endsWith(R"("answeredAt":null})"));
    // An unreadable due date becomes no date, whereas an unreadable creation time of a template
    // becomes the current time.
    QVERIFY(!read<Finding>(R"({"id":"f","dueDate":"next week"})").dueDate);
}

void TestRecords::signOffMembersAreRead()
{
    // Reads the members themselves, because a round trip on bytes would not show that each value
    // reached the right field.
    const Inspection i = read<Inspection>(fixture("inspection_signed.json"));
    QCOMPARE(i.tmpl.settings.signOffRoles,
             QStringList({QStringLiteral("Attending superintendent"), QStringLiteral("Master \u00e9")}));
    QCOMPARE(i.signatures.size(), 2);
    const Signature *signedOne = i.signatureFor(QStringLiteral("Attending superintendent"));
    // The result is a pointer that may be null; QVERIFY leaves the test here before it is
    // dereferenced.
    QVERIFY(signedOne);
    QCOMPARE(signedOne->name, QStringLiteral("J. Smith"));
    // The last argument is in microseconds, so the stored fraction .123456 must arrive whole.
    QCOMPARE(signedOne->signedAt, DateTime::local(QDate(2026, 3, 5), 14, 20, 31, 123456));
    QVERIFY(!i.signatures.at(1).signedAt);
    QCOMPARE(i.photoCaptions.keys(), QStringList({QStringLiteral("p1"), QStringLiteral("zz-orphan")}));
    // The signature photo is named by the record like every other photo, after them.
    QCOMPARE(i.allPhotoIds().last(), QStringLiteral("5a5a5a5a-0000-4000-8000-00000000aaaa"));
    QCOMPARE(i.signaturePhotoIds(), QStringList(QStringLiteral("5a5a5a5a-0000-4000-8000-00000000aaaa")));
}

// Turns the signed inspection into the plain one by clearing three containers. The match with the
// other fixture proves that these members are left out when empty, not written as [] or {}. The
// two files must therefore differ in nothing else, and a change to one usually needs the same
// change in the other.
void TestRecords::emptySignOffMembersAreLeftOut()
{
    Inspection i = read<Inspection>(fixture("inspection_signed.json"));
    i.signatures.clear();
    i.photoCaptions.clear();
    i.tmpl.settings.signOffRoles.clear();
    QCOMPARE(writeJsonCompact(i.toJson()), fixture("inspection_full.json"));
}

// Each row has one fault and the path that the error must name. Members are joined by dots, list
// entries are numbered from 0 in brackets, and entries of a keyed object appear under their key,
// as in answers.a.photoIds[0].
void TestRecords::typeMismatchMakesRecordUnreadable_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");

    // The two helpers differ only in the record kind they enter, which selects the type to read.
    auto t = [](const char *name, const char *json, const char *path) {
        QTest::newRow(name) << QByteArray(json) << QStringLiteral("template") << QString::fromLatin1(path);
    };
    auto i = [](const char *name, const char *json, const char *path) {
        QTest::newRow(name) << QByteArray(json) << QStringLiteral("inspection") << QString::fromLatin1(path);
    };
    t("no id", R"({"name":"x"})", "id");
    t("number id", R"({"id":1})", "id");
    t("number name", R"({"id":"x","name":5})", "name");
    t("logo object", R"({"id":"x","logoPhotoId":{}})", "logoPhotoId");
    t("sections object", R"({"id":"x","sections":{}})", "sections");
    t("section not object", R"({"id":"x","sections":["s"]})", "sections[0]");
    t("section without id", R"({"id":"x","sections":[{"number":1}]})", "sections[0].id");
    // 1.0 is refused although its value is whole: the text has to be an integer.
    t("fraction number", R"({"id":"x","sections":[{"id":"s","number":1.0}]})", "sections[0].number");
    // This is beyond 64 bits, so it cannot be held as an integer at all.
    t("huge number", R"({"id":"x","sections":[{"id":"s","number":99999999999999999999}]})",
      "sections[0].number");
    // 4294967296 is 2 to the power of 32. It fits in 64 bits but not in a 32-bit int, where plain
    // narrowing would turn it into 0.
    t("number too big for int", R"({"id":"x","sections":[{"id":"s","number":4294967296}]})",
      "sections[0].number");
    // The first section and the first option are valid, so the path must carry the true index at
    // each level and not just 0.
    t("option number",
      R"({"id":"x","sections":[{"id":"s"},{"id":"s","topics":[{"id":"a","options":["Yes",1]}]}]})",
      "sections[1].topics[0].options[1]");
    t("allowRemarks text", R"({"id":"x","initialFields":[{"id":"a","allowRemarks":"yes"}]})",
      "initialFields[0].allowRemarks");
    t("rule not object", R"({"id":"x","sections":[{"id":"s","topics":[{"id":"a","rules":[true]}]}]})",
      "sections[0].topics[0].rules[0]");
    t("rule flag number",
      R"({"id":"x","sections":[{"id":"s","topics":[{"id":"a","rules":[{"requirePhoto":1}]}]}]})",
      "sections[0].topics[0].rules[0].requirePhoto");
    t("settings array", R"({"id":"x","settings":[]})", "settings");
    t("topicsPerPage text", R"({"id":"x","settings":{"topicsPerPage":"5"}})", "settings.topicsPerPage");
    t("subcategory not list", R"({"id":"x","lookups":{"subcategories":{"A":"b"}}})",
      "lookups.subcategories.A");
    t("created number", R"({"id":"x","createdAt":5})", "createdAt");
    i("no template", R"({"id":"i"})", "template");
    i("template text", R"({"id":"i","template":"t"})", "template");
    i("initial data number", R"({"id":"i","template":{"id":"t"},"initialData":{"a":"x","b":2}})",
      "initialData.b");
    i("answer not object", R"({"id":"i","template":{"id":"t"},"answers":{"a":[]}})", "answers.a");
    // The key in the answers object does not stand in for the topicId member, which is required
    // inside the answer.
    i("answer without topic", R"({"id":"i","template":{"id":"t"},"answers":{"a":{}}})", "answers.a.topicId");
    i("photo id number", R"({"id":"i","template":{"id":"t"},"answers":{"a":{"topicId":"a","photoIds":[3]}}})",
      "answers.a.photoIds[0]");
    i("finding closed text", R"({"id":"i","template":{"id":"t"},"findings":[{"id":"f","closed":"no"}]})",
      "findings[0].closed");
    i("job without id", R"({"id":"i","template":{"id":"t"},"jobs":[{"title":"x"}]})", "jobs[0].id");
    // A fault inside the embedded template keeps its own path and gets the prefix of the member
    // that holds it.
    i("nested template fault", R"({"id":"i","template":{"id":"t","sections":[{"id":5}]}})",
      "template.sections[0].id");
    i("completed number", R"({"id":"i","template":{"id":"t"},"completed":0})", "completed");
    t("sign-off roles text", R"({"id":"x","settings":{"signOffRoles":"Master"}})", "settings.signOffRoles");
    t("sign-off role number", R"({"id":"x","settings":{"signOffRoles":["Master",2]}})",
      "settings.signOffRoles[1]");
    i("signatures object", R"({"id":"i","template":{"id":"t"},"signatures":{}})", "signatures");
    i("signature not object", R"({"id":"i","template":{"id":"t"},"signatures":["Master"]})", "signatures[0]");
    i("signature name number", R"({"id":"i","template":{"id":"t"},"signatures":[{"role":"M","name":7}]})",
      "signatures[0].name");
    i("signature time number", R"({"id":"i","template":{"id":"t"},"signatures":[{"signedAt":1}]})",
      "signatures[0].signedAt");
    i("captions array", R"({"id":"i","template":{"id":"t"},"photoCaptions":["x"]})", "photoCaptions");
    // The valid p1 comes first, so the path has to name the entry at fault and not the first one.
    i("caption number", R"({"id":"i","template":{"id":"t"},"photoCaptions":{"p1":"a","p2":2}})",
      "photoCaptions.p2");
}

void TestRecords::typeMismatchMakesRecordUnreadable()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, kind);
    QFETCH(QString, path);
    try {
        if (kind == QLatin1String("template"))
            read<Template>(json);
        else
            read<Inspection>(json);
        // Reached only when nothing was thrown. An exception of another type is not caught below,
        // so it fails the test as well.
        QFAIL("the record was read");
    } catch (const FormatError &e) {
        // The colon after the path makes the match exact at its end: "sections[0]: " does not
        // match a message that begins with "sections[0].id: ".
        QVERIFY2(e.message().startsWith(path + QStringLiteral(": ")), qPrintable(e.message()));
    }
}

void TestRecords::malformedJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("truncated") << QByteArray(R"({"id":"x","sections":[{"id")");
    // The bytes FF and FE never occur in UTF-8.
    QTest::newRow("invalid utf-8") << QByteArray("{\"id\":\"\xff\xfe\"}");
    QTest::newRow("not an object") << QByteArray("[1,2]");
    QTest::newRow("empty") << QByteArray();
    // A reader that recursed once per bracket could use up the stack at 100000 levels; the
    // expected result is an ordinary FormatError.
    QTest::newRow("deep nesting") << (QByteArray(100000, '[') + QByteArray(100000, ']'));
    // The first object is complete, so the reader must go on to check that nothing but the value
    // is there.
    QTest::newRow("trailing garbage") << QByteArray(R"({"id":"x"} x)");
    // 50 << 20 is 52,428,800 bytes. The missing quote can be noticed only at the very end of the
    // input.
    QTest::newRow("unterminated 50 MB string")
        << (QByteArray(R"({"id":"x","name":")") + QByteArray(50 << 20, 'a'));
}

void TestRecords::malformedJson()
{
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(FormatError, read<Template>(json));
}

void TestRecords::hugeStringIsReadWhole()
{
    // Each letter is one byte in UTF-8 and one QChar in the string, so the two sizes can be
    // compared directly.
    const QByteArray name(50 << 20, 'n');
    const Template t = read<Template>(QByteArray(R"({"id":"x","name":")") + name + QByteArray(R"("})"));
    QCOMPARE(t.name.size(), name.size());
}

void TestRecords::vesselParticularsBecomeText()
{
    // Numbers, flags and null are accepted as particulars and become text; null becomes an empty
    // text.
    const Vessel v = read<Vessel>(
        R"({"particulars":{"grt":23456,"x":null,"ok":true,"name":"Other","d":7.5,"draft":12.8,"third":0.3}})");
    // A particular that happens to be called "name" must not fill the vessel's own name.
    QVERIFY(v.name.isEmpty());
    QCOMPARE(v.value(QStringLiteral("grt")), QStringLiteral("23456"));
    QCOMPARE(v.value(QStringLiteral("x")), QString());
    QCOMPARE(v.value(QStringLiteral("ok")), QStringLiteral("true"));
    QCOMPARE(v.value(QStringLiteral("d")), QStringLiteral("7.5"));
    QCOMPARE(v.value(QStringLiteral("draft")), QStringLiteral("12.8")); // shortest text, not 17 digits
    // With 17 digits this would read 0.29999999999999999.
    QCOMPARE(v.value(QStringLiteral("third")), QStringLiteral("0.3"));
    QCOMPARE(v.value(QStringLiteral("name")), QString()); // the name, not the particular
    QCOMPARE(v.value(QStringLiteral("imo")), QString());
    // A list has no single text form, so it makes the vessel unreadable instead of being skipped.
    QVERIFY_THROWS_EXCEPTION(FormatError, read<Vessel>(R"({"particulars":{"a":[]}})"));
    // The number and order of the definitions are fixed here; adding or moving one means changing
    // these two lines.
    QCOMPARE(particularDefs().size(), 10);
    QCOMPARE(particularDefs().at(6).label, QStringLiteral("P&I"));
}

void TestRecords::copiesAreDeep()
{
    const Template source = read<Template>(fixture("template_full.json"));
    const DateTime before = DateTime::now();
    // The copy gets the new id and name and a fresh update time, but keeps the creation time and
    // the ids of its topics.
    Template copy = source.copy(QStringLiteral("new-id"), QStringLiteral("New name"));
    QCOMPARE(copy.id, QStringLiteral("new-id"));
    QCOMPARE(copy.name, QStringLiteral("New name"));
    QCOMPARE(copy.createdAt, source.createdAt);
    QVERIFY(copy.updatedAt >= before);
    QCOMPARE(copy.sections.at(0).topics.at(0).id, source.sections.at(0).topics.at(0).id);

    // Changes the copy at several depths, then checks the source. The expected 4 options and 2
    // "Zeta" entries are the fixture's own counts, so an edit that leaked through would give 5 and
    // 3.
    copy.sections[0].topics[0].options.append(QStringLiteral("Maybe"));
    copy.sections[0].topics[0].rules[0].requirePhoto = true;
    copy.lookups.subcategories[QStringLiteral("Zeta")].append(QStringLiteral("z3"));
    copy.settings.exportIntro.clear();
    QCOMPARE(source.sections.at(0).topics.at(0).options.size(), 4);
    QVERIFY(!source.sections.at(0).topics.at(0).rules.at(0).requirePhoto);
    QCOMPARE(source.lookups.subcategoriesFor(QStringLiteral("Zeta")).size(), 2);
    QVERIFY(!source.settings.exportIntro.isEmpty());

    // Without arguments the id and name are kept.
    const Template same = source.copy();
    QCOMPARE(same.id, source.id);
    QCOMPARE(same.name, source.name);
}

void TestRecords::fieldTypeNames()
{
    // The list is written out by hand, so a new field type has to be added here to be covered.
    const FieldType all[]
        = {FieldType::text,     FieldType::multiline, FieldType::number,   FieldType::date,
           FieldType::dateTime, FieldType::dateRange, FieldType::dropdown, FieldType::choice};
    // An unknown id reads as text, so a type whose id is not recognised comes back as text and
    // fails, unless it is text itself.
    for (FieldType type : all)
        QCOMPARE(fieldTypeFromId(fieldTypeId(type)), type);
    QCOMPARE(fieldTypeLabel(FieldType::multiline), QStringLiteral("Long text"));
    QCOMPARE(fieldTypeLabel(FieldType::dateTime), QStringLiteral("Date and time"));
    QCOMPARE(fieldTypeLabel(FieldType::choice), QStringLiteral("Multiple choice"));
    QCOMPARE(fieldTypeFromId(std::nullopt), FieldType::text);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
