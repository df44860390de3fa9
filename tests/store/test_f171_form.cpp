/*
 * Turns form and category texts into templates and lookups and checks what comes out. Small
 * fixture texts come first and try single rules of the parsing: headings, topic kinds, sorting and
 * fallbacks. Then the texts that ship with the program are read as Qt resources, compared with the
 * asset files and put through the same builder. Each test builds its own template, so none relies
 * on another. The expected options and categories are spelled out here, so a change to the
 * built-in ones has to be made in both places.
 */
#include "core/ids.h"
#include "store/f171_form.h"
#include "store_test_util.h"

#include <QTest>

namespace {

// The macro must expand to a string literal, as the compiler joins it with the literal after it.
// The assets are found two folders above the test data.
const QString dataDir = QStringLiteral(HULLMARK_TEST_DATA "/store/");
const QString assetDir = QStringLiteral(HULLMARK_TEST_DATA "/../../assets/");

// A fixture that can't be opened gives an empty text, so it shows as failed expectations in the
// test and not as an error here.
QString fixtureText(const QString &name)
{
    return QString::fromUtf8(readWhole(dataDir + name));
}

QString resourceText(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Gives the first topic with the code, or nullptr. The pointer leads into t, so it holds only
// while that template lives unchanged; don't pass a temporary.
const TopicDef *findTopic(const Template &t, const QString &code)
{
    for (const SectionDef &s : t.sections) {
        for (const TopicDef &topic : s.topics) {
            if (topic.code == code)
                return &topic;
        }
    }
    return nullptr;
}

// The options expected of each dropdown topic outside the header; their order counts in the
// comparison.
QStringList goodFairPoor()
{
    return {QStringLiteral("Good"), QStringLiteral("Fair"), QStringLiteral("Poor")};
}

// The options expected of each choice topic, questions and plain labels alike.
QStringList yesNo()
{
    return {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/S"), QStringLiteral("N/A")};
}

// Expected whenever the category text names no category. The shipped text must give a different
// list, which is how its test tells that the text was used.
QStringList builtInCategories()
{
    return {QStringLiteral("Certification and Documentation"),
            QStringLiteral("Crew Management"),
            QStringLiteral("Navigation and Communications"),
            QStringLiteral("Safety Management"),
            QStringLiteral("Pollution Prevention"),
            QStringLiteral("Maritime Security"),
            QStringLiteral("Cargo and Ballast Systems"),
            QStringLiteral("Mooring and Anchoring"),
            QStringLiteral("Machinery Spaces")};
}

} // namespace

class TestF171Form : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerAndIdentity();
    void sectionsFromHeadings();
    void topicKinds_data();
    void topicKinds();
    void categoriesParseAndSort();
    void categoryTextChoosesLookups_data();
    void categoryTextChoosesLookups();
    void shippedForm();
    void shippedCategories();
    void fontsAreResources();
};

// Covers what doesn't come from the topic lines: names, header fields, lookups and the identifier,
// which depends on the texts alone.
void TestF171Form::headerAndIdentity()
{
    const Template t = buildF171Template(fixtureText(QStringLiteral("form_small.txt")), std::nullopt);
    QCOMPARE(t.name, QStringLiteral("Hullmark Report (F.17.1)"));
    QCOMPARE(t.formCode, QStringLiteral("F.17.1"));
    QCOMPARE(t.logoPhotoId, std::nullopt);
    QCOMPARE(t.settings, TemplateSettings());
    QStringList labels;
    for (const TopicDef &f : t.initialFields) {
        labels.append(f.label);
        QVERIFY(f.code.isEmpty() && !f.allowRemarks);
    }
    QCOMPARE(labels,
             (QStringList {QStringLiteral("Vessel"), QStringLiteral("Date"), QStringLiteral("Place"),
                           QStringLiteral("Superintendent(s)"), QStringLiteral("Master"),
                           QStringLiteral("Department")}));
    // The positions used from here on rest on the order of labels just compared: 0 is the vessel,
    // 1 the date and 5 the department.
    QVERIFY(t.initialFields[0].isVesselSelector() && t.initialFields[0].required);
    QCOMPARE(t.initialFields[0].type, FieldType::dropdown);
    QCOMPARE(t.initialFields[1].type, FieldType::dateRange);
    QVERIFY(t.initialFields[1].required);
    QCOMPARE(t.initialFields[5].options.size(), 9);
    QVERIFY(t.lookups.vessels.isEmpty());
    QCOMPARE(t.lookups.jobTypes.size(), 5);
    // An empty form text still gives a template, with an identifier of its own.
    QVERIFY(buildF171Template(QString(), std::nullopt).id != t.id);

    // Two computers seeding apart build the same form, down to the identifiers and times;
    // another revision of either text is another form.
    QCOMPARE(buildF171Template(fixtureText(QStringLiteral("form_small.txt")), std::nullopt), t);
    QVERIFY(t.id.startsWith(QLatin1String("F.17.1-")));
    QVERIFY(buildF171Template(fixtureText(QStringLiteral("form_small.txt")), QStringLiteral("#Hull")).id
            != t.id);
    // removeDuplicates shortens the list if an identifier occurs twice, so equal sizes mean that
    // template, header fields, sections and topics all differ from each other.
    QStringList ids = idsOf(t);
    QVERIFY(std::all_of(ids.cbegin(), ids.cend(), isValidId));
    ids.removeDuplicates();
    QCOMPARE(ids.size(), idsOf(t).size());
}

// Numbers count the sections that are kept and ignore the number in a heading: "3 Titled without
// bar" becomes section 2.
void TestF171Form::sectionsFromHeadings()
{
    const Template t = buildF171Template(fixtureText(QStringLiteral("form_small.txt")), std::nullopt);
    QStringList titles;
    QList<int> numbers;
    for (const SectionDef &s : t.sections) {
        titles.append(s.title);
        numbers.append(s.number);
    }
    // Empty chapters are dropped and the rest numbered without a gap; a heading without "|"
    // keeps its whole text.
    QCOMPARE(titles,
             (QStringList {QStringLiteral("General"), QStringLiteral("3 Titled without bar"),
                           QStringLiteral("Hull condition"), QStringLiteral("Engine room"),
                           QStringLiteral("After")}));
    QCOMPARE(numbers, (QList<int> {1, 2, 3, 4, 5}));
    QStringList codes;
    // Code 1.4 is absent here though topicKinds finds it in the same form: a topic belongs to the
    // section it is listed under, whatever its code suggests.
    for (const TopicDef &topic : t.sections[0].topics)
        codes.append(topic.code);
    // The line before the first heading, lines without a code or label, and lines without a
    // bar are not topics.
    QCOMPARE(codes,
             (QStringList {QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("1.5"),
                           QStringLiteral("1.6"), QStringLiteral("1.7"), QStringLiteral("1.9"),
                           QStringLiteral("1.10"), QStringLiteral("1.12")}));
    // Only the first bar parts code from label; later ones belong to the label. The pointers are
    // used unchecked because the comparison above has already proved that both codes exist.
    QCOMPARE(findTopic(t, QStringLiteral("1.12"))->label, QStringLiteral("Label | with | bars"));
    QCOMPARE(findTopic(t, QStringLiteral("1.6"))->label, QStringLiteral("Date and time of boarding"));
    QCOMPARE(t.topicCount(), 15);
}

// The rows fix which rule wins when several fit. A vessel code beats a question mark; a question
// mark beats a date in the label and the condition rating of chapter 12; that rating in turn beats
// a date, and in chapter 13 a colon. A label that fits no rule becomes a choice. Remarks go with
// choices and dropdowns, not with texts and dates.
void TestF171Form::topicKinds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<bool>("allowRemarks");
    QTest::addColumn<QString>("vesselKey");
    QTest::newRow("vessel flag") << "1.1" << FieldType::text << false << "flag";
    QTest::newRow("vessel code beats the question mark") << "1.2" << FieldType::text << false << "dwtSummer";
    QTest::newRow("vessel code in another chapter") << "1.4" << FieldType::text << false << "grt";
    QTest::newRow("colon") << "1.5" << FieldType::text << false << "";
    QTest::newRow("date and time") << "1.6" << FieldType::dateTime << false << "";
    QTest::newRow("date") << "1.7" << FieldType::date << false << "";
    QTest::newRow("question mentioning a date") << "1.9" << FieldType::choice << true << "";
    QTest::newRow("plain label") << "1.10" << FieldType::choice << true << "";
    QTest::newRow("chapter 12") << "12.1" << FieldType::dropdown << true << "";
    QTest::newRow("chapter 12 question") << "12.2" << FieldType::choice << true << "";
    QTest::newRow("chapter 12 beats date") << "12.3" << FieldType::dropdown << true << "";
    QTest::newRow("chapter 13 beats colon") << "13.1" << FieldType::dropdown << true << "";
    QTest::newRow("chapter 14 colon") << "14.1" << FieldType::text << false << "";
}

void TestF171Form::topicKinds()
{
    QFETCH(QString, code);
    QFETCH(FieldType, type);
    QFETCH(bool, allowRemarks);
    QFETCH(QString, vesselKey);
    const Template t = buildF171Template(fixtureText(QStringLiteral("form_small.txt")), std::nullopt);
    // A missing code ends the row at the check below, before the pointer is used.
    const TopicDef *topic = findTopic(t, code);
    QVERIFY(topic);
    QCOMPARE(topic->type, type);
    QCOMPARE(topic->allowRemarks, allowRemarks);
    // An empty string in the row means no key. It is turned into nullopt, so a topic with a key
    // that is present but empty would fail.
    QCOMPARE(topic->vesselKey, vesselKey.isEmpty() ? std::nullopt : std::optional<QString>(vesselKey));
    QVERIFY(!topic->required && !topic->hint && topic->rules.isEmpty());
    if (type == FieldType::dropdown)
        QCOMPARE(topic->options, goodFairPoor());
    else if (type == FieldType::choice)
        QCOMPARE(topic->options, yesNo());
    else
        QVERIFY(topic->options.isEmpty());
}

// Sorting goes by the leading number, not by text: 3 comes before 10. Parts after the dot count as
// whole numbers, so 3.9 comes before 3.10, which a decimal reading would reverse. Entries without
// a number go last.
void TestF171Form::categoriesParseAndSort()
{
    const FindingCategories parsed
        = parseFindingCategories(fixtureText(QStringLiteral("categories_small.txt")));
    // A repeated heading stays repeated in the list of categories, three times here, but has a
    // single entry among the subcategories.
    const QString second = QStringLiteral("2 Second");
    QCOMPARE(
        parsed.categories,
        (QStringList {QStringLiteral("1.5 One and a half"), second, second, second, QStringLiteral("3 Third"),
                      QStringLiteral("10 Tenth"), QStringLiteral("No number")}));
    // These keys are not sorted like the categories: 10 comes first, and 1.5 follows 3, which is
    // neither the order of numbers nor that of text.
    QCOMPARE(parsed.subcategories.keys(),
             (QStringList {QStringLiteral("10 Tenth"), second, QStringLiteral("3 Third"),
                           QStringLiteral("1.5 One and a half"), QStringLiteral("No number")}));
    QCOMPARE(parsed.subcategories.value(QStringLiteral("3 Third")),
             (QStringList {QStringLiteral("3.1 One"), QStringLiteral("3.9 Nine"), QStringLiteral("3.10 Ten"),
                           QStringLiteral("Unnumbered")}));
    QCOMPARE(parsed.subcategories.value(second), QStringList {QStringLiteral("2.3 Three")}); // restarted
    QCOMPARE(parsed.subcategories.value(QStringLiteral("10 Tenth")), QStringList {QStringLiteral("b sub")});
    // value() also gives an empty list for a missing key, so both checks are needed to show a
    // category that is known and has no subcategories.
    QVERIFY(parsed.subcategories.contains(QStringLiteral("No number")));
    QVERIFY(parsed.subcategories.value(QStringLiteral("No number")).isEmpty());
}

// No text, a blank one and one without a "#" line all fall back to the built-in list. A single "#"
// line is enough to replace that list entirely; nothing is merged.
void TestF171Form::categoryTextChoosesLookups_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<QStringList>("categories");
    QTest::newRow("none") << std::optional<QString>() << builtInCategories();
    QTest::newRow("empty") << std::optional<QString>(QString()) << builtInCategories();
    QTest::newRow("blank") << std::optional<QString>(QStringLiteral(" \r\n\t ")) << builtInCategories();
    QTest::newRow("no category line")
        << std::optional<QString>(QStringLiteral("only\nsubcategories")) << builtInCategories();
    QTest::newRow("one category") << std::optional<QString>(QStringLiteral("#Hull\nPlating"))
                                  << QStringList {QStringLiteral("Hull")};
}

void TestF171Form::categoryTextChoosesLookups()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(QStringList, categories);
    const Lookups lookups = buildF171Template(QString(), text).lookups;
    QCOMPARE(lookups.categories, categories);
    // In these rows more than one category means the built-in list, which has no subcategories,
    // while the single category brings Plating with it. A new row with two categories of its own
    // would break this shortcut.
    QCOMPARE(lookups.subcategories.isEmpty(), categories.size() > 1);
    // The finding types are the same in each row, so the category text has no say in them.
    QCOMPARE(lookups.findingTypes,
             (QStringList {QStringLiteral("Defect"), QStringLiteral("Deficiency"), QStringLiteral("ISM"),
                           QStringLiteral("Maintenance"), QStringLiteral("Other")}));
}

// Puts the real form through the rules that the fixture tries one by one.
void TestF171Form::shippedForm()
{
    const QString form = resourceText(f171FormAsset);
    // Shows that the resource equals the asset file. The text is decoded and encoded again on the
    // way, so invalid UTF-8 in the file would fail here too.
    QCOMPARE(form.toUtf8(), readWhole(assetDir + QStringLiteral("f171_form.txt")));
    const Template t = buildF171Template(form, resourceText(findingCategoriesAsset));
    // A lower bound leaves room for small edits of the form but catches a text that is cut or
    // mostly unparsed; the message prints the count.
    QVERIFY2(t.topicCount() >= 420, qPrintable(QString::number(t.topicCount())));

    // Chapters 12 and 13 rate condition, except for their questions.
    QVERIFY(t.sections.size() >= 13);
    for (int chapter : {12, 13}) {
        // Sections are numbered without gaps, so chapter 12 is at index 11 only as long as no
        // earlier chapter is empty and dropped.
        const SectionDef &section = t.sections[chapter - 1];
        QVERIFY(!section.topics.isEmpty());
        for (const TopicDef &topic : section.topics) {
            const bool question = topic.label.endsWith(QLatin1Char('?'));
            QCOMPARE(topic.type, question ? FieldType::choice : FieldType::dropdown);
            QCOMPARE(topic.options, question ? yesNo() : goodFairPoor());
        }
    }
    const QList<std::pair<QString, QString>> vesselCodes {
        {QStringLiteral("1.1"), QStringLiteral("flag")},
        {QStringLiteral("1.2"), QStringLiteral("dwtSummer")},
        {QStringLiteral("1.3"), QStringLiteral("draftSummer")},
        {QStringLiteral("1.4"), QStringLiteral("grt")},
        {QStringLiteral("1.8"), QStringLiteral("subtype")},
        {QStringLiteral("1.15"), QStringLiteral("class")}};
    // A code that is gone from the form stops the test here and is printed, before the pointer is
    // used.
    for (const auto &[code, key] : vesselCodes) {
        const TopicDef *topic = findTopic(t, code);
        QVERIFY2(topic, qPrintable(code));
        QCOMPARE(topic->vesselKey, std::optional<QString>(key));
        QCOMPARE(topic->type, FieldType::text);
    }
    int dateTimes = 0;
    for (const SectionDef &s : t.sections) {
        // The comparison adds 1 for a match and 0 otherwise.
        for (const TopicDef &topic : s.topics)
            dateTimes += topic.type == FieldType::dateTime;
    }
    QVERIFY(dateTimes > 0);
}

// Equal sizes below also rule out a repeated category: in the small fixture a repeated heading
// gives seven categories but only five entries of subcategories.
void TestF171Form::shippedCategories()
{
    const QString text = resourceText(findingCategoriesAsset);
    QCOMPARE(text.toUtf8(), readWhole(assetDir + QStringLiteral("findings_categories.txt")));
    const Lookups lookups = buildF171Template(QString(), text).lookups;
    QVERIFY(lookups.categories.size() > 1);
    // Guards against the silent fallback, which would also give more than one category.
    QVERIFY(lookups.categories != builtInCategories());
    QCOMPARE(lookups.subcategories.size(), lookups.categories.size());
    for (const QString &category : lookups.categories)
        QVERIFY2(!lookups.subcategoriesFor(category).isEmpty(), qPrintable(category));
}

void TestF171Form::fontsAreResources()
{
    for (const char *face : {"Regular", "Bold", "Italic"}) {
        QFile font(QStringLiteral(":/assets/fonts/NotoSans-%1.ttf").arg(QLatin1String(face)));
        QVERIFY2(font.open(QIODevice::ReadOnly), face);
        // Rules out an empty or badly cut font file before its first bytes are read.
        QVERIFY(font.size() > 100000);
        // The length is given because the bytes begin with a zero, at which a plain C string would
        // end.
        QCOMPARE(font.read(4), QByteArray("\x00\x01\x00\x00", 4)); // a TrueType font
    }
}

QTEST_GUILESS_MAIN(TestF171Form)
#include "test_f171_form.moc"
