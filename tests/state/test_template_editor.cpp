// The template editor: each change and what it writes, renumbering, typed text after the pause,
// a failed write taking its changes back while typed text stays, and the logo.

#include "state_fixture.h"

#include "core/json_reader.h"
#include "state/app_state.h"
#include "state/template_editor.h"
#include "state/template_saver.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace statefixture;
using namespace Qt::StringLiterals;

namespace {

// Three sections "A", "B", "C" (ids s1..s3) of two topics each (s1t1 ...), coded "{n}.{m}" but
// for one code of another form, a logo and a few dropdown entries.
Template threeSections()
{
    // The sections are replaced below, but the other defaults of this base stay: the expected
    // texts count on jobs off, unanswered topics included and 0 topics per page.
    Template tmpl = templateWith(u"Form"_s, {});
    tmpl.sections.clear();
    for (int s = 1; s <= 3; ++s) {
        SectionDef section;
        section.id = u"s%1"_s.arg(s);
        section.number = s;
        // Counts up from 'A': section 1 gives "A", section 3 gives "C".
        section.title = QString(QChar(u'A' + s - 1));
        for (int t = 1; t <= 2; ++t) {
            // The namespace has to be spelled out: the variable declared here is already in scope
            // in its own initializer and hides the function of the same name.
            TopicDef topic = statefixture::topic(u"%1.%2"_s.arg(s).arg(t), u"Topic %1.%2"_s.arg(s).arg(t));
            // Fixed ids let the tests name a section or topic directly. They stay with the item
            // when it moves, while its number and code change.
            topic.id = u"s%1t%2"_s.arg(s).arg(t);
            section.topics.append(topic);
        }
        tmpl.sections.append(section);
    }
    // This is the one code that is not a number, a stop and a number. Renumbering has to leave it
    // alone, so it stays "C-7" even when its section becomes number 2.
    tmpl.sections[2].topics[1].code = u"C-7"_s;
    tmpl.logoPhotoId = u"logo-1"_s;
    tmpl.lookups.findingTypes = {u"Observation"_s, u"Defect"_s, u"Note"_s};
    tmpl.lookups.categories = {u"Hull"_s};
    tmpl.lookups.subcategories.insert(u"Hull"_s, {u"Plating"_s, u"Coating"_s});
    tmpl.settings.signOffRoles = {u"Superintendent"_s, u"Master"_s};
    return tmpl;
}

// One part of a template as text, to compare what an operation changed.
QString describe(const Template &tmpl, const QString &aspect)
{
    // An aspect that matches none of the branches falls through to the dropdown lists at the end.
    // The rows use "lookups" for that, and a misspelt aspect would end there too.
    QStringList parts;
    if (aspect == u"name"_s)
        return tmpl.name;
    if (aspect == u"logo"_s)
        return tmpl.logoPhotoId.value_or(u"-"_s);
    // The switches print as 1 or 0, so the template as built here reads "jobs 0, unanswered 1, per
    // page 0".
    if (aspect == u"settings"_s)
        return u"jobs %1, unanswered %2, per page %3"_s.arg(tmpl.settings.jobsEnabled)
            .arg(tmpl.settings.includeUnansweredInExport)
            .arg(tmpl.settings.topicsPerPage);
    if (aspect == u"sign-off"_s)
        return tmpl.settings.signOffRoles.join(u'|');
    if (aspect == u"outline"_s) {
        for (const SectionDef &section : tmpl.sections) {
            QStringList topics;
            for (const TopicDef &topic : section.topics)
                topics.append(topic.code + u' ' + topic.label);
            parts.append(u"%1 %2: %3"_s.arg(section.number).arg(section.title, topics.join(u", "_s)));
        }
        return parts.join(u" | "_s);
    }
    if (aspect == u"first topic"_s) {
        // value(0) gives a default-made item when a list is empty, so a template without sections
        // or topics can be described too. It returns a copy, which the reference keeps alive.
        const TopicDef &topic = tmpl.sections.value(0).topics.value(0);
        QStringList rules;
        // Each rule becomes its trigger value and three digits for remarks, finding and photo:
        // "Yes:100" requires remarks alone when the answer is Yes. A rule without a value reads
        // "any".
        for (const ValidationRule &rule : topic.rules)
            rules.append(u"%1:%2%3%4"_s.arg(rule.whenValueEquals.value_or(u"any"_s))
                             .arg(rule.requireRemarks)
                             .arg(rule.requireFinding)
                             .arg(rule.requirePhoto));
        return u"%1 %2 %3 [%4] hint %5 required %6 rules %7"_s
            .arg(topic.code, topic.label, fieldTypeId(topic.type), topic.options.join(u'|'),
                 topic.hint.value_or(u"-"_s))
            .arg(topic.required)
            .arg(rules.join(u' '));
    }
    // The dropdown lists.
    QStringList categories;
    // A category without subcategories still shows its braces, as in "Deck{}", which tells it from
    // a category that is not there.
    for (const QString &category : tmpl.lookups.categories)
        categories.append(category + u'{' + tmpl.lookups.subcategoriesFor(category).join(u'|') + u'}');
    return u"types %1; categories %2"_s.arg(tmpl.lookups.findingTypes.join(u'|'), categories.join(u' '));
}

using Operation = std::function<QFuture<void>(TemplateEditor &)>;

// A loaded state over a store in memory holding the template above, and an editor of it.
struct Fixture
{
    // The order of the members matters: storage, repository and state are each built from the one
    // before. They are destroyed in reverse, so the editor goes while the state is still there to
    // take the typed text it writes on its way out.
    MemoryStorage storage;
    Repository repository {storage};
    AppState state {repository};
    FakePicker *picker = nullptr;
    // The state and the editor get this same object, not copies, so the tests see a change in
    // memory through it before anything is written.
    std::shared_ptr<Template> tmpl;
    std::unique_ptr<TemplateEditor> editor;

    Fixture()
    {
        picker = loadWithFakePicker(state);
        tmpl = std::make_shared<Template>(threeSections());
        // Awaited so that the store holds the template before a test takes its count of writes or
        // makes writes fail.
        await(state.saveTemplate(tmpl));
        editor = std::make_unique<TemplateEditor>(state, tmpl);
    }

    QString key() const { return Repository::templateKey(tmpl->id); }
    // Counts writes under this template's key alone, so a logo photo stored under its own key does
    // not add to it.
    int writes() const { return storage.writeCount(key()); }
    // Parses the stored file afresh on each call, so comparisons see what was really written and
    // not the object in memory.
    Template stored() const { return Template::fromJson(parseJsonObject(storage.file(key()))); }
    // The saver is reached through the state and not the editor, so it can still be flushed after
    // the editor is destroyed.
    TemplateSaver &saver() { return *state.templateSaverFor(tmpl); }
};

// Adding a section or topic returns a future with a value, while an Operation must return
// QFuture<void>. The conversion drops the value but still reports the end of the write and its
// exception.
template<typename T> QFuture<void> written(QFuture<T> future)
{
    return QFuture<void>(future);
}

} // namespace

// Lets Qt Test carry an Operation as a column of a data table and fetch it again by type.
Q_DECLARE_METATYPE(Operation)

class TestTemplateEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void operations_data();
    void operations();
    // Shares the table of operations(), so a row added there is checked both for a write that
    // succeeds and for one that fails.
    void failedWriteTakesTheChangeBack_data() { operations_data(); }
    void failedWriteTakesTheChangeBack();
    void changesThatChangeNothing_data();
    void changesThatChangeNothing();
    void changePastALimitIsRefused();
    void typedTextIsCutAtTheLimit();
    void renumbering_data();
    void renumbering();
    void typedTextIsWrittenAfterThePause();
    void typedTextOutlivesAFailedWrite();
    void changesWrittenTogetherGoBackTogether();
    void logoChangeKeepsTheOldPhoto();
    void logoThatIsNotAnImageIsRefused();
};

void TestTemplateEditor::operations_data()
{
    // A row holds a function taking the editor, because the table is filled before any fixture
    // exists. The test body makes a new fixture for each row and passes its editor in.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<QString>("expected");
    using E = TemplateEditor;
    // The name is trimmed before it is stored: "  Hull survey " becomes "Hull survey".
    QTest::newRow("rename") << Operation([](E &e) { return e.rename(u"  Hull survey "_s); }) << u"name"_s
                            << u"Hull survey"_s;
    QTest::newRow("jobs") << Operation([](E &e) { return e.setJobsEnabled(true); }) << u"settings"_s
                          << u"jobs 1, unanswered 1, per page 0"_s;
    QTest::newRow("unanswered") << Operation([](E &e) { return e.setIncludeUnansweredInExport(false); })
                                << u"settings"_s << u"jobs 0, unanswered 0, per page 0"_s;
    QTest::newRow("topics per page") << Operation([](E &e) { return e.setTopicsPerPage(5); }) << u"settings"_s
                                     << u"jobs 0, unanswered 1, per page 5"_s;
    QTest::newRow("remove logo") << Operation([](E &e) { return e.removeLogo(); }) << u"logo"_s << u"-"_s;
    QTest::newRow("add sign-off role")
        << Operation([](E &e) { return e.addSignOffRole(u" Chief engineer "_s); }) << u"sign-off"_s
        << u"Superintendent|Master|Chief engineer"_s;
    // The call passes the row and the text the caller believes is there. Row 1 does hold "Master",
    // so the replacement goes through.
    QTest::newRow("replace sign-off role")
        << Operation([](E &e) { return e.replaceSignOffRole(1, u"Master"_s, u"Master of the vessel"_s); })
        << u"sign-off"_s << u"Superintendent|Master of the vessel"_s;
    QTest::newRow("remove sign-off role")
        << Operation([](E &e) { return e.removeSignOffRole(0); }) << u"sign-off"_s << u"Master"_s;
    // The arguments are the old and the new position: row 1 goes to row 0 and pushes
    // "Superintendent" down.
    QTest::newRow("move sign-off role") << Operation([](E &e) { return e.moveSignOffRole(1, 0); })
                                        << u"sign-off"_s << u"Master|Superintendent"_s;

    // The outline as built, one text per section, so that a row spells out just the section it
    // changes.
    const QString a = u"1 A: 1.1 Topic 1.1, 1.2 Topic 1.2"_s;
    const QString b = u"2 B: 2.1 Topic 2.1, 2.2 Topic 2.2"_s;
    const QString c = u"3 C: 3.1 Topic 3.1, C-7 Topic 3.2"_s;
    // Adding a section does not renumber; every other change of the outline does.
    QTest::newRow("add section") << Operation([](E &e) { return written(e.addSection(u"D"_s)); })
                                 << u"outline"_s << QStringList {a, b, c, u"4 D: "_s}.join(u" | "_s);
    // Labels keep their original numbers and so show where a topic came from: "Topic 2.1" is now
    // coded 1.1 because section B moved up to first place.
    QTest::newRow("move section first to last")
        << Operation([](E &e) { return e.moveSection(0, 2); }) << u"outline"_s
        << u"1 B: 1.1 Topic 2.1, 1.2 Topic 2.2 | 2 C: 2.1 Topic 3.1, C-7 Topic 3.2 | "
           "3 A: 3.1 Topic 1.1, 3.2 Topic 1.2"_s;
    // Section C moves up to number 2, so its code 3.1 becomes 2.1, while C-7 is kept.
    QTest::newRow("delete section") << Operation([](E &e) { return e.deleteSection(u"s2"_s); })
                                    << u"outline"_s << a + u" | 2 C: 2.1 Topic 3.1, C-7 Topic 3.2"_s;
    // The new topic goes to the end of its section and takes the next code there, 2.3 after 2.1
    // and 2.2.
    QTest::newRow("add topic") << Operation([](E &e) { return written(e.addTopic(u"s2"_s)); }) << u"outline"_s
                               << QStringList {a, b + u", 2.3 New topic"_s, c}.join(u" | "_s);
    // The codes follow the places and not the topics: "Topic 1.2" moves to the front and is coded
    // 1.1 from then on.
    QTest::newRow("move topic") << Operation([](E &e) { return e.moveTopic(u"s1"_s, 1, 0); }) << u"outline"_s
                                << QStringList {u"1 A: 1.1 Topic 1.2, 1.2 Topic 1.1"_s, b, c}.join(u" | "_s);
    QTest::newRow("delete topic") << Operation([](E &e) { return e.deleteTopic(u"s1"_s, u"s1t1"_s); })
                                  << u"outline"_s
                                  << QStringList {u"1 A: 1.1 Topic 1.2"_s, b, c}.join(u" | "_s);
    // The topic is copied, changed and handed back whole; the id inside the copy says which topic
    // of the section it replaces. The new type keeps the three answers, and the new rule asks for
    // remarks on the first of them, hence "Yes:100".
    QTest::newRow("update topic") << Operation([](E &e) {
        TopicDef topic = *e.topic(u"s1"_s, u"s1t1"_s);
        topic.required = true;
        setAnswerType(topic, FieldType::dropdown);
        topic.rules.append(newRule(topic));
        return e.updateTopic(u"s1"_s, topic);
    }) << u"first topic"_s << u"1.1 Topic 1.1 dropdown [Yes|No|N/A] hint - required 1 rules Yes:100"_s;

    const QString hull = u"categories Hull{Plating|Coating}"_s;
    QTest::newRow("add entry") << Operation([](E &e) {
        return e.addLookupEntry(LookupList::findingTypes, {}, u" Advice "_s);
    }) << u"lookups"_s << u"types Observation|Defect|Note|Advice; "_s + hull;
    // Position 1 holds "Defect", as the call states, so it is replaced. The blank after "Major
    // defect " is trimmed.
    QTest::newRow("replace entry") << Operation([](E &e) {
        return e.replaceLookupEntry(LookupList::findingTypes, {}, 1, u"Defect"_s, u"Major defect "_s);
    }) << u"lookups"_s << u"types Observation|Major defect|Note; "_s + hull;
    QTest::newRow("remove entry") << Operation([](E &e) {
        return e.removeLookupEntry(LookupList::findingTypes, {}, 0);
    }) << u"lookups"_s << u"types Defect|Note; "_s + hull;
    // The target is the position in the finished list: "Observation" goes from 0 to 2 and ends up
    // last of three.
    QTest::newRow("move entry") << Operation([](E &e) {
        return e.moveLookupEntry(LookupList::findingTypes, {}, 0, 2);
    }) << u"lookups"_s << u"types Defect|Note|Observation; "_s + hull;
    // Subcategories belong to a category, so the second argument names it; the calls for finding
    // types leave it empty.
    QTest::newRow("add subcategory") << Operation([](E &e) {
        return e.addLookupEntry(LookupList::subcategories, u"Hull"_s, u"Welds"_s);
    }) << u"lookups"_s << u"types Observation|Defect|Note; categories Hull{Plating|Coating|Welds}"_s;
    QTest::newRow("add category") << Operation([](E &e) { return e.addCategory(u"Deck"_s); }) << u"lookups"_s
                                  << u"types Observation|Defect|Note; "_s + hull + u" Deck{}"_s;
    QTest::newRow("delete category") << Operation([](E &e) { return e.deleteCategory(u"Hull"_s); })
                                     << u"lookups"_s << u"types Observation|Defect|Note; categories "_s;
}

void TestTemplateEditor::operations()
{
    QFETCH(Operation, operation);
    QFETCH(QString, aspect);
    QFETCH(QString, expected);
    Fixture f;
    // The fixture has already saved the template, so writes are counted from here and not from
    // zero.
    const int writes = f.writes();
    QSignalSpy changed(f.editor.get(), &TemplateEditor::changed);

    // Kept without waiting, so that the checks before the await see the template while its write
    // may still be under way.
    const QFuture<void> done = operation(*f.editor);
    // In memory at once, written at once.
    QCOMPARE(describe(*f.tmpl, aspect), expected);
    // One signal for each operation, even where it renumbers the whole outline as well.
    QCOMPARE(changed.size(), 1);
    await(done);
    QCOMPARE(f.writes(), writes + 1);
    QCOMPARE(describe(f.stored(), aspect), expected);
    // Checked again after the write, since finishing a save must not alter the template in memory.
    QCOMPARE(describe(*f.tmpl, aspect), expected);
}

void TestTemplateEditor::failedWriteTakesTheChangeBack()
{
    QFETCH(Operation, operation);
    QFETCH(QString, aspect);
    QFETCH(QString, expected);
    Fixture f;
    // A copy by value: the editor changes the shared object in place, so a second pointer to it
    // would show the change too.
    const Template before = *f.tmpl;
    QSignalSpy changed(f.editor.get(), &TemplateEditor::changed);
    QSignalSpy listeners(&f.state, &AppState::templatesChanged);
    QSignalSpy reported(&f.state, &AppState::templateSaveFailed);

    // Switched on after the fixture is built, because its own first save has to succeed.
    f.storage.failWrites(true);
    const QFuture<void> done = operation(*f.editor);
    // The failure is not known yet at this point, so the change shows in memory just as it does
    // when the write succeeds.
    QCOMPARE(describe(*f.tmpl, aspect), expected);
    QVERIFY_THROWS_EXCEPTION(StoreError, await(done));
    QCOMPARE(*f.tmpl, before);
    QCOMPARE(changed.size(), 2); // the change, then its taking back
    QCOMPARE(listeners.size(), 1);
    QCOMPARE(reported.size(), 1);
    // The store still holds the earlier template, so memory and store agree again after the change
    // is taken back.
    QCOMPARE(describe(f.stored(), aspect), describe(before, aspect));

    // The same change succeeds once the store writes again.
    f.storage.failWrites(false);
    // Works only if the first attempt was undone completely: a section "D" left behind, for
    // example, would now appear twice.
    await(operation(*f.editor));
    QCOMPARE(describe(f.stored(), aspect), expected);
}

void TestTemplateEditor::changesThatChangeNothing_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("blank name") << Operation([](TemplateEditor &e) { return e.rename(u"  "_s); });
    QTest::newRow("same name") << Operation([](TemplateEditor &e) { return e.rename(u" Form"_s); });
    // With three sections the positions run from 0 to 2, so 3 is already outside.
    QTest::newRow("section past the end") << Operation([](TemplateEditor &e) { return e.moveSection(0, 3); });
    QTest::newRow("unknown section") << Operation([](TemplateEditor &e) { return e.deleteSection(u"s9"_s); });
    QTest::newRow("topic before the start")
        << Operation([](TemplateEditor &e) { return e.moveTopic(u"s1"_s, -1, 0); });
    // The topic s2t1 exists, but in section s2; a topic is looked up only in the section named
    // with it.
    QTest::newRow("unknown topic") << Operation(
        [](TemplateEditor &e) { return e.deleteTopic(u"s1"_s, u"s2t1"_s); });
    // The sections are 1 to 3 and the codes fit their places already; C-7 does not count as
    // wrongly numbered.
    QTest::newRow("numbered already") << Operation([](TemplateEditor &e) { return e.renumber(); });
    QTest::newRow("blank entry") << Operation(
        [](TemplateEditor &e) { return e.addLookupEntry(LookupList::departments, {}, u" "_s); });
    // Position 1 holds "Defect" and not "Note", so the caller is working from an outdated list and
    // its replacement is dropped.
    QTest::newRow("entry changed meanwhile") << Operation([](TemplateEditor &e) {
        return e.replaceLookupEntry(LookupList::findingTypes, {}, 1, u"Note"_s, u"Advice"_s);
    });
    // The name is compared after trimming, so "Hull " counts as the existing "Hull".
    QTest::newRow("existing category")
        << Operation([](TemplateEditor &e) { return e.addCategory(u"Hull "_s); });
    // A signature is known by its role: two rows of one role could not both be signed.
    QTest::newRow("sign-off role listed already")
        << Operation([](TemplateEditor &e) { return e.addSignOffRole(u"Master "_s); });
    // Row 0 does hold "Superintendent", so the row check passes; the change is dropped because
    // "Master" is already listed in row 1.
    QTest::newRow("sign-off role renamed to another") << Operation(
        [](TemplateEditor &e) { return e.replaceSignOffRole(0, u"Superintendent"_s, u"Master"_s); });
    QTest::newRow("sign-off role changed meanwhile")
        << Operation([](TemplateEditor &e) { return e.replaceSignOffRole(0, u"Master"_s, u"Captain"_s); });
}

void TestTemplateEditor::changesThatChangeNothing()
{
    QFETCH(Operation, operation);
    Fixture f;
    const Template before = *f.tmpl;
    const int writes = f.writes();
    QSignalSpy changed(f.editor.get(), &TemplateEditor::changed);
    const QFuture<void> done = operation(*f.editor);
    // With nothing to write, the future comes back finished and without an exception: to the
    // caller this is no failure.
    QVERIFY(done.isFinished());
    // Gives a late signal or write the chance to show up before the counts are compared.
    settle();
    QCOMPARE(*f.tmpl, before);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f.writes(), writes);
}

void TestTemplateEditor::changePastALimitIsRefused()
{
    Fixture f;
    const Template before = *f.tmpl;
    const int writes = f.writes();
    QSignalSpy changed(f.editor.get(), &TemplateEditor::changed);
    QSignalSpy told(&f.state, &AppState::templateChangeRefused);
    // One character more than the 200 allowed. Such a name is refused outright, unlike typed text,
    // which is cut.
    const QFuture<void> done = f.editor->rename(QString(201, u'n'));
    QVERIFY(done.isFinished());
    // Caught by hand because the message is checked as well; QFAIL ends the test if nothing is
    // thrown.
    try {
        await(done);
        QFAIL("renamed");
    } catch (const FormatError &refused) {
        QCOMPARE(refused.message(), u"The template's name has 201 characters; at most 200 are allowed."_s);
    }
    settle();
    QCOMPARE(*f.tmpl, before);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f.writes(), writes);
    // The window tells the user, whoever made the change.
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().first().toString(),
             u"The template's name has 201 characters; at most 200 are allowed."_s);
}

void TestTemplateEditor::typedTextIsCutAtTheLimit()
{
    // Pasted into any caller: what is stored keeps the limits, so the template is read again at
    // the next start.
    Fixture f;
    const SectionDef &section = f.tmpl->sections.first();
    const TopicDef &topic = section.topics.first();
    // 500 characters over the limit of 2000, given to the code, label, hint and first answer
    // alike, so each of the four must come back as exactly 2000.
    const QString pasted(2500, u'x');
    f.editor->setTopicTexts(section.id, topic.id, pasted, pasted, pasted);
    f.editor->setOptionText(section.id, topic.id, 0, pasted);
    // Flushing writes the typed text now instead of waiting for the pause.
    await(f.saver().flush());
    const Template stored = f.stored();
    const TopicDef &kept = stored.sections.first().topics.first();
    const QString cut(2000, u'x');
    QCOMPARE(kept.code, cut);
    QCOMPARE(kept.label, cut);
    QCOMPARE(kept.hint, std::optional<QString>(cut));
    QCOMPARE(kept.options.first(), cut);
}

void TestTemplateEditor::renumbering_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // Section and position count from 0: section 1, position 0 is the first topic of the second
    // section, so "7.3" becomes "2.1". Only digits, one stop and digits are replaced in this
    // table; the other forms are kept as they are.
    QTest::newRow("position code of another place") << 1 << 0 << u"7.3"_s << u"2.1"_s;
    QTest::newRow("many digits") << 2 << 1 << u"12.34"_s << u"3.2"_s;
    QTest::newRow("letters") << 0 << 0 << u"A1"_s << u"A1"_s;
    QTest::newRow("three levels") << 1 << 1 << u"2.1.3"_s << u"2.1.3"_s;
    QTest::newRow("trailing letter") << 0 << 1 << u"4.2a"_s << u"4.2a"_s;
    QTest::newRow("empty") << 2 << 0 << u""_s << u""_s;
    // The code is not trimmed before it is matched, so the leading blank is enough to keep it.
    QTest::newRow("blanks around") << 0 << 0 << u" 1.5"_s << u" 1.5"_s;
    QTest::newRow("no digits after the stop") << 0 << 0 << u"3."_s << u"3."_s;
}

void TestTemplateEditor::renumbering()
{
    QFETCH(int, section);
    QFETCH(int, position);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    Fixture f;
    // Set directly on the template, past the editor, so nothing is written yet. It also leaves
    // renumber() something to change in the rows whose code stays the same.
    for (SectionDef &s : f.tmpl->sections)
        s.number = 9; // numbers follow the order, whatever they were
    f.tmpl->sections[section].topics[position].code = code;
    await(f.editor->renumber());
    const Template stored = f.stored();
    QCOMPARE(stored.sections[section].topics[position].code, expected);
    QCOMPARE(stored.sections[0].number, 1);
    QCOMPARE(stored.sections[2].number, 3);
}

void TestTemplateEditor::typedTextIsWrittenAfterThePause()
{
    Fixture f;
    const int writes = f.writes();
    const QString typed = u"Issue C"_s;
    // Imitates typing, one call per character: "I", "Is", "Iss" and so on up to the full text.
    for (int n = 1; n <= typed.size(); ++n)
        f.editor->setSettingText(&TemplateSettings::exportIssueInfo, typed.left(n));
    // Code and label are trimmed and a hint of blanks becomes no hint. Typing does not renumber,
    // so "5.9" stays although the topic is in place 1.1.
    f.editor->setTopicTexts(u"s1"_s, u"s1t1"_s, u" 5.9 "_s, u" Hull plating "_s, u"   "_s);
    // An answer keeps its trailing blank, unlike the code and label above, so the expected text
    // has "No " in it.
    f.editor->setOptionText(u"s1"_s, u"s1t1"_s, 1, u"No "_s);
    // The topic has three answers, so position 7 does not exist and the text is ignored; no answer
    // is added.
    f.editor->setOptionText(u"s1"_s, u"s1t1"_s, 7, u"past the end"_s);
    QCOMPARE(f.tmpl->settings.exportIssueInfo, typed);
    QCOMPARE(describe(*f.tmpl, u"first topic"_s),
             u"5.9 Hull plating choice [Yes|No |N/A] hint - required 0 rules "_s);
    QCOMPARE(f.writes(), writes);

    // Fires the delay by hand instead of waiting for it. The ten calls above end in a single
    // write, and the flush after it adds none.
    QVERIFY(fireTimer(f.saver().delayTimer()));
    await(f.saver().flush());
    QCOMPARE(f.writes(), writes + 1);
    QCOMPARE(f.stored().settings.exportIssueInfo, typed);
    QCOMPARE(describe(f.stored(), u"first topic"_s), describe(*f.tmpl, u"first topic"_s));

    // A hint of text is kept, trimmed; the editor going writes what it was typing.
    f.editor->setTopicTexts(u"s1"_s, u"s1t1"_s, u"5.9"_s, u"Hull plating"_s, u" Look aft "_s);
    // Destroying the editor before the pause is over must not lose the hint; the flush then waits
    // for that write, the second of this test.
    f.editor.reset();
    await(f.saver().flush());
    QCOMPARE(f.writes(), writes + 2);
    QCOMPARE(f.stored().sections[0].topics[0].hint, u"Look aft"_s);
}

void TestTemplateEditor::typedTextOutlivesAFailedWrite()
{
    Fixture f;
    f.storage.failWrites(true);
    // Typed text whose write fails stays, to be written with the next change.
    f.editor->setSettingText(&TemplateSettings::exportRevision, u"Rev.04"_s);
    QVERIFY(fireTimer(f.saver().delayTimer()));
    QVERIFY_THROWS_EXCEPTION(StoreError, await(f.saver().flush()));
    QCOMPARE(f.tmpl->settings.exportRevision, u"Rev.04"_s);

    // A switch written with it fails too and goes back; typing entered meanwhile stays.
    const QFuture<void> switched = f.editor->setJobsEnabled(true);
    f.editor->setSettingText(&TemplateSettings::exportIntro, u"Typed while it was written"_s);
    QVERIFY_THROWS_EXCEPTION(StoreError, await(switched));
    // Only the switch goes back. Restoring a full copy of the earlier template would also wipe out
    // the text typed before and during the write.
    QVERIFY(!f.tmpl->settings.jobsEnabled);
    QCOMPARE(f.tmpl->settings.exportRevision, u"Rev.04"_s);
    QCOMPARE(f.tmpl->settings.exportIntro, u"Typed while it was written"_s);
    // The kept text exists only in memory, so the saver has to go on counting it as unsaved.
    QVERIFY(f.saver().hasUnsavedChanges());

    f.storage.failWrites(false);
    // A single successful write now carries the switch and both texts, though neither text was
    // entered again.
    await(f.editor->setJobsEnabled(true));
    const Template stored = f.stored();
    QVERIFY(stored.settings.jobsEnabled);
    QCOMPARE(stored.settings.exportRevision, u"Rev.04"_s);
    QCOMPARE(stored.settings.exportIntro, u"Typed while it was written"_s);
}

void TestTemplateEditor::changesWrittenTogetherGoBackTogether()
{
    Fixture f;
    const Template before = *f.tmpl;
    f.storage.failWrites(true);
    // The second change comes while the first one's write runs: the writes run one after the
    // other, and the last one fails.
    QFuture<void> moved = f.editor->moveSection(0, 2);
    QFuture<void> deleted = f.editor->deleteSection(u"s1"_s);
    const QFuture<void> renamed = f.editor->rename(u"Other"_s);
    QCOMPARE(f.tmpl->sections.size(), 2);
    // Only the last future is awaited; the two earlier ones must be finished by then, each with
    // the same kind of error.
    QVERIFY_THROWS_EXCEPTION(StoreError, await(renamed));
    QVERIFY(moved.isFinished() && deleted.isFinished());
    QVERIFY_THROWS_EXCEPTION(StoreError, moved.waitForFinished());
    QVERIFY_THROWS_EXCEPTION(StoreError, deleted.waitForFinished());
    // All three are undone together, so the deleted section is back in its first place, with its
    // numbers and the old name.
    QCOMPARE(*f.tmpl, before);
}

void TestTemplateEditor::logoChangeKeepsTheOldPhoto()
{
    Fixture f;
    // Starts without a logo, so that the first id found below must come from the pick.
    f.tmpl->logoPhotoId.reset();
    QTemporaryDir dir;
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    const QString path = dir.filePath(u"logo.png"_s);
    QVERIFY(image.save(path));
    // The fake picker answers with this path, as if the user had chosen the file.
    f.picker->files = {path};

    QCOMPARE(await(f.editor->pickLogo()), LogoChange::changed);
    const QString first = f.tmpl->logoPhotoId.value_or(QString());
    QVERIFY(!first.isEmpty());
    QCOMPARE(f.stored().logoPhotoId, first);
    // Stored reduced, as JPEG.
    QVERIFY(f.storage.file(Repository::photoKey(first)).startsWith("\xFF\xD8"));

    // An inspection started now prints this logo from its own copy.
    const auto inspection = await(f.state.startInspection(f.tmpl, {}));
    QCOMPARE(inspection->tmpl.logoPhotoId, first);

    // The same file is picked again and still gets a new id, so the photo the inspection points to
    // is not overwritten.
    QCOMPARE(await(f.editor->pickLogo()), LogoChange::changed);
    const QString second = f.tmpl->logoPhotoId.value_or(QString());
    QVERIFY(second != first);
    QCOMPARE(f.stored().logoPhotoId, second);
    QVERIFY(f.storage.contains(Repository::photoKey(first)));

    // Removing the logo clears only the template's reference. Both photos stay in the store,
    // because an inspection may still print one of them.
    await(f.editor->removeLogo());
    QVERIFY(!f.stored().logoPhotoId);
    QVERIFY(f.storage.contains(Repository::photoKey(first)));
    QVERIFY(f.storage.contains(Repository::photoKey(second)));
    QVERIFY(await(f.repository.loadPhoto(*inspection->tmpl.logoPhotoId)).has_value());

    // A cancelled choice changes nothing.
    f.picker->files.clear();
    const int writes = f.writes();
    QCOMPARE(await(f.editor->pickLogo()), LogoChange::cancelled);
    QVERIFY(!f.tmpl->logoPhotoId);
    QCOMPARE(f.writes(), writes);
}

void TestTemplateEditor::logoThatIsNotAnImageIsRefused()
{
    Fixture f;
    QTemporaryDir dir;
    // The name ends in .jpg but the content is text, so the refusal has to come from reading the
    // file and not from its name.
    const QString path = dir.filePath(u"notes.jpg"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("These are not the pixels you are looking for.\n");
    file.close();
    f.picker->files = {path};
    // Counts every key in the store, since writes() looks at the template alone and would miss a
    // photo stored by mistake.
    const int files = int(f.storage.keys().size());
    const int writes = f.writes();

    // The refusal comes back as a result and not as an exception, and the logo set before stays in
    // place.
    QCOMPARE(await(f.editor->pickLogo()), LogoChange::notAnImage);
    QCOMPARE(f.tmpl->logoPhotoId, u"logo-1"_s);
    QCOMPARE(f.storage.keys().size(), files); // no photo stored
    QCOMPARE(f.writes(), writes);
}

// Runs the tests without a GUI application; QImage can load and save without one.
QTEST_GUILESS_MAIN(TestTemplateEditor)
#include "test_template_editor.moc"
