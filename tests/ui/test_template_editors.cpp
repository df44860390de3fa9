// The template editors: the structure editor's moves (by drag and by the keyboard), deleting
// sections and topics, the topic editor's type switches and rules stored as they happen, and the
// dropdown lists editor's lists and categories.

#include "ui_fixture.h"

#include "core/json_reader.h"
#include "export/export_bundle.h"
#include "state/template_saver.h"
#include "ui/controls/line_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/reorder_list.h"
#include "ui/controls/scroll_column.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/admin/lookups_editor_screen.h"
#include "ui/screens/admin/structure_editor_screen.h"
#include "ui/screens/admin/topic_editor_screen.h"
#include "ui/screens/inspection/inspection_shell.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace uifixture;
using namespace Qt::StringLiterals;

// The data table of ruleOfATopicWithoutOptions has columns of these two types. QTest columns pass
// through Qt's meta-type system, which has to know each column type.
Q_DECLARE_METATYPE(FieldType)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Three sections u"A"_s, u"B"_s, u"C"_s of two topics each, coded u"{n}.{m}"_s plus one code of another form.
Template threeSections()
{
    // Only the sections are replaced. Whatever else smallTemplate puts into the template stays as
    // it was.
    Template tmpl = smallTemplate(QStringLiteral("Form"));
    tmpl.sections.clear();
    for (int s = 1; s <= 3; ++s) {
        SectionDef section;
        // The ids are built from the starting place and are not touched again: "s1t2" is the
        // second topic of the first section wherever it ends up. Tests compare ids to see which
        // topic moved, because the codes are renumbered.
        section.id = QStringLiteral("s%1").arg(s);
        section.number = s;
        // Counts on from the letter A: s = 3 gives A + 2, that is "C".
        section.title = QString(QChar(u'A' + s - 1));
        for (int t = 1; t <= 2; ++t) {
            TopicDef topic;
            topic.id = QStringLiteral("s%1t%2").arg(s).arg(t);
            topic.code = QStringLiteral("%1.%2").arg(s).arg(t);
            topic.label = QStringLiteral("Topic %1.%2").arg(s).arg(t);
            section.topics.append(topic);
        }
        tmpl.sections.append(section);
    }
    // This replaces "3.2" with a code that does not name a position. A move must leave it alone,
    // which movingSections checks.
    tmpl.sections[2].topics[1].code = QStringLiteral("C-7");
    return tmpl;
}

// Parses the file in the fixture's storage into a separate object, so a check on it proves that
// the change was written and not just made in memory. Wait with allWritten first, or the file may
// still hold the state before the edit.
Template stored(UiFixture &f, const QString &id)
{
    return Template::fromJson(parseJsonObject(f.storage.file(Repository::templateKey(id))));
}

// Polls the saver of this very template object until it reports nothing unsaved. Editors change
// the shared object first and the write follows later, so this stands between an edit and any look
// at stored(). The result must be checked, since the wait itself fails no test.
bool allWritten(UiFixture &f, const std::shared_ptr<Template> &tmpl)
{
    return waitUntil([&] { return !f.state.templateSaverFor(tmpl)->hasUnsavedChanges(); });
}

// Waits until the page is both on top and visible, because the clicks and keys that follow need a
// page that is really shown. The result of the wait is dropped and the page returned either way,
// so a page that did not appear shows up only in the caller's later checks.
template<class P> P *pushed(UiFixture &f, P *page)
{
    f.app().navigator().push(page);
    waitUntil([&] { return f.top() == page && page->isVisible(); });
    return page;
}

// The shared template and its editor page, shown.
template<class P> struct Opened
{
    // The same object that the page edits, not a copy: a test reads the effect of a click straight
    // from here.
    std::shared_ptr<Template> tmpl;
    P *page = nullptr;
};

// Stores the template, opens the window and shows the editor page of the template the state
// holds (further arguments: the ids a topic editor takes).
template<class P, class... Ids> Opened<P> openEditor(UiFixture &f, const Template &tmpl, const Ids &...ids)
{
    // Storing comes before opening, so that the state has a template to hand out: first() needs a
    // list that is not empty. The page then gets the state's own object rather than the tmpl
    // argument, which stays as the test built it.
    f.putTemplate(tmpl);
    f.open();
    Opened<P> opened {f.state.templates().first(), nullptr};
    opened.page = pushed(f, new P(f.app(), opened.tmpl, ids...));
    return opened;
}

// Puts number and title into one string, so a single comparison checks both the order and the
// renumbering: moving A to the end must give "1. B", "2. C", "3. A".
QStringList sectionTitles(const Template &tmpl)
{
    QStringList titles;
    for (const SectionDef &section : tmpl.sections)
        titles.append(QStringLiteral("%1. %2").arg(section.number).arg(section.title));
    return titles;
}

// The codes in topic order, so that a renumbering can be checked with one comparison.
QStringList codes(const SectionDef &section)
{
    QStringList out;
    for (const TopicDef &topic : section.topics)
        out.append(topic.code);
    return out;
}

// A drag of the row dropped onto the given row's upper or lower half, as the list receives it.
void dragRow(ReorderList *list, int from, int onto, bool lowerHalf)
{
    // The list's own model makes the data, so the drop carries the row in the form the list itself
    // uses. The events below hold only a plain pointer to it, so the owner has to live until the
    // last one is handled.
    std::unique_ptr<QMimeData> data(list->rows()->mimeData({list->rows()->index(from)}));
    const QRect box = list->visualRect(list->rows()->index(onto));
    // Two pixels inside the edge of the target row. The lower edge means the gap after that row
    // and the upper edge the gap before it, so the same target row can stand for two different
    // places.
    const QPoint at(box.center().x(), lowerHalf ? box.bottom() - 2 : box.top() + 2);
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Enter, move and drop come in the order of a real drag, as a drop on its own would skip the
    // steps in which a view accepts the drag and works out the place. They go to the viewport,
    // where item views receive their drag events, and sendEvent returns only after the event is
    // handled.
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
}

// The same move by the keyboard: the row made current, then Ctrl+Up or Ctrl+Down as often.
void keyMove(ReorderList *list, int from, int to)
{
    // Focus and current row come first, since the shortcut acts on the current row of the list
    // that has the keyboard.
    list->setFocus();
    list->setCurrentIndex(list->rows()->index(from));
    // One key press per place: from 0 to 2 presses Ctrl+Down twice, from 2 to 0 Ctrl+Up twice, and
    // equal rows press nothing. This works only while the moved row stays current after each
    // press; otherwise the second press would move a different row.
    for (int i = from; i != to; i += (to > from ? 1 : -1))
        QTest::keyClick(list, to > from ? Qt::Key_Down : Qt::Key_Up, Qt::ControlModifier);
}

// Both ways must end with the row at index "to". For a drag that means the lower half of the
// target when going down and the upper half when going up: 0 to 2 drops below the last row, 2 to 0
// above the first. Any word other than "drag" is taken as the keyboard.
void moveRow(ReorderList *list, const QString &way, int from, int to)
{
    if (way == QStringLiteral("drag"))
        dragRow(list, from, to, to > from);
    else
        keyMove(list, from, to);
}

// A pick made as the user makes it: the list opened, the entry made current and Enter pressed,
// so that the dropdown changes its own selection before it reports the pick.
bool pickInList(QComboBox *dropdown, const QString &text)
{
    // findText gives -1 for a text that is not in the list. That makes the pick fail here instead
    // of pressing Enter on some other entry.
    const int index = dropdown->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    dropdown->showPopup();
    QAbstractItemView *view = dropdown->view();
    if (!waitUntil([&] { return view->isVisible(); }))
        return false;
    // Making the entry current only highlights it in the open list; Enter is what commits it.
    // Waiting for the list to close afterwards lets the caller look at the result of a finished
    // pick.
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    return waitUntil([&] { return !view->isVisible(); });
}

// Reads the rows from the list's model, in order. Section rows carry their number, as in "1. A",
// while topic rows give just the label, as in "Topic 1.1".
QStringList listTexts(ReorderList *list)
{
    QStringList texts;
    for (const ReorderEntry &entry : list->rows()->entries())
        texts.append(entry.text);
    return texts;
}

} // namespace

// Every test builds its own UiFixture, opens an editor and follows a change through up to three
// places: the shared template, the widgets on the page, and the stored file. A slot ending in
// _data fills the table for the slot of the same name without that ending, which then runs once
// per row.
class TestTemplateEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void movingSections_data();
    void movingSections();
    void movingTopicsByKeys();
    void failedMoveGoesBack();
    void deletingTheLastSection();
    void deletingATopicRenumbers();
    void addedTopicOpensItsEditor();
    void sectionsAndTopicsByWidth_data();
    void sectionsAndTopicsByWidth();
    void typeSwitches_data();
    void typeSwitches();
    void addedRuleDefaults();
    void ruleShowsEachPick_data();
    void ruleShowsEachPick();
    void ruleOfATopicWithoutOptions_data();
    void ruleOfATopicWithoutOptions();
    void quittingKeepsTopicEdits();
    void lookupsLists_data();
    void lookupsLists();
    void categoryDeleteQuestion();
    void existingCategoryIsSelected();
    void categoryChipsClearTheirScrollBar_data();
    void categoryChipsClearTheirScrollBar();
    void authoredFormTravels();
};

// The expected titles carry the new numbers. A drag and the keys between the same two places have
// the same expected order, so the two ways cannot drift apart.
void TestTemplateEditors::movingSections_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("first to last by drag")
        << u"drag"_s << 0 << 2 << QStringList {u"1. B"_s, u"2. C"_s, u"3. A"_s};
    QTest::newRow("last to first by drag")
        << u"drag"_s << 2 << 0 << QStringList {u"1. C"_s, u"2. A"_s, u"3. B"_s};
    QTest::newRow("first to last by keys")
        << u"keys"_s << 0 << 2 << QStringList {u"1. B"_s, u"2. C"_s, u"3. A"_s};
    QTest::newRow("last to first by keys")
        << u"keys"_s << 2 << 0 << QStringList {u"1. C"_s, u"2. A"_s, u"3. B"_s};
}

void TestTemplateEditors::movingSections()
{
    QFETCH(QString, way);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    UiFixture f;
    const auto [tmpl, page] = openEditor<StructureEditorScreen>(f, threeSections());

    moveRow(page->sectionList(), way, from, to);

    // The template is compared before settle() and the list only after it: the move changes the
    // shared object during the call itself, while the page may need the event loop to catch up.
    QCOMPARE(sectionTitles(*tmpl), order);
    settle();
    QCOMPARE(listTexts(page->sectionList()), order);
    // The moved section is still the current row, so the keys can move it on.
    QCOMPARE(page->sectionList()->currentIndex().row(), to);
    // Codes follow the new place; a code of another form keeps its text.
    const SectionDef &c = *std::find_if(tmpl->sections.begin(), tmpl->sections.end(),
                                        [](const SectionDef &s) { return s.title == QStringLiteral("C"); });
    // Section C ends at a different number in each direction, so the expected code is built from
    // it. With A moved last, C is second and gives "2.1"; with C moved first it gives "1.1". "C-7"
    // stays in both cases.
    QCOMPARE(codes(c), (QStringList {QStringLiteral("%1.1").arg(c.number), u"C-7"_s}));
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(sectionTitles(stored(f, tmpl->id)), order);
}

void TestTemplateEditors::movingTopicsByKeys()
{
    UiFixture f;
    const auto [tmpl, page] = openEditor<StructureEditorScreen>(f, threeSections());
    // The topic list belongs to the chosen section, so a section has to be chosen before its rows
    // can be compared or moved.
    page->chooseSection(QStringLiteral("s1"));
    ReorderList *topics = page->topicList();
    QCOMPARE(listTexts(topics), (QStringList {u"Topic 1.1"_s, u"Topic 1.2"_s}));

    // The context menu's entries are the same actions as the keys.
    topics->setCurrentIndex(topics->rows()->index(1));
    // Row 1 is the last of two, so there is no place below it and the action must be off.
    QVERIFY(!topics->moveDownAction()->isEnabled());
    topics->moveUpAction()->trigger();
    QCOMPARE(listTexts(topics), (QStringList {u"Topic 1.2"_s, u"Topic 1.1"_s}));
    // The id shows that the topics really changed places. The codes read "1.1", "1.2" as before,
    // because they belong to the positions and not to the topics.
    QCOMPARE(tmpl->sections[0].topics[0].id, QStringLiteral("s1t2"));
    QCOMPARE(codes(tmpl->sections[0]), (QStringList {u"1.1"_s, u"1.2"_s}));
    // Drags s1t2 from the top onto the lower half of the other row, which brings s1t1 back to the
    // first place. The stored order checked below is therefore the starting order again.
    dragRow(topics, 0, 1, true);
    QCOMPARE(tmpl->sections[0].topics[0].id, QStringLiteral("s1t1"));
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).sections[0].topics[0].id, QStringLiteral("s1t1"));
}

void TestTemplateEditors::failedMoveGoesBack()
{
    UiFixture f;
    const auto [tmpl, page] = openEditor<StructureEditorScreen>(f, threeSections());
    const QStringList order {u"1. A"_s, u"2. B"_s, u"3. C"_s};
    // Switched on only after the editor is open, because openEditor has to store the template
    // first.
    f.storage.failWrites(true);

    keyMove(page->sectionList(), 0, 2);
    // The move shows in memory at once, although its write is going to fail. Without this check a
    // move that did nothing at all would pass the rest of the test, since the final order equals
    // the starting one.
    QCOMPARE(sectionTitles(*tmpl), (QStringList {u"1. B"_s, u"2. C"_s, u"3. A"_s}));
    // Only the fixed start of the message is compared; what follows it is left open.
    QVERIFY(waitUntil(
        [&] { return f.app().snackBar().message().startsWith(u"Could not save the template: "_s); }));
    // The failed write must undo the move in the same shared object. The list and the stored file
    // are then compared with the same starting order, so all three agree again.
    QVERIFY(waitUntil([&] { return sectionTitles(*tmpl) == order; }));
    settle();
    QCOMPARE(listTexts(page->sectionList()), order);
    QCOMPARE(sectionTitles(stored(f, tmpl->id)), order);
    f.storage.failWrites(false);
}

void TestTemplateEditors::deletingTheLastSection()
{
    UiFixture f;
    const auto [tmpl, page]
        = openEditor<StructureEditorScreen>(f, smallTemplate(QStringLiteral("Small form")));
    // "Delete section" acts on the chosen section, so the choice comes first.
    page->chooseSection(tmpl->sections.first().id);

    click(findButton(page, QStringLiteral("Delete section")));
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(hasLabel(dialog, QStringLiteral("Delete this section?")));
    QVERIFY(
        hasLabel(dialog, QStringLiteral("Section 1 and its 2 topic(s) will be removed from the template.")));
    QVERIFY(chooseInDialog(QStringLiteral("Delete")));
    // The answer in the dialog is handled through the event loop, so the removal is waited for and
    // not expected at once.
    QVERIFY(waitUntil([&] { return tmpl->sections.isEmpty(); }));
    QVERIFY(allWritten(f, tmpl));
    QVERIFY(stored(f, tmpl->id).sections.isEmpty());
    QVERIFY(!page->sectionList()->isVisible());

    // An inspection of the template without sections opens.
    f.app().navigator().pop(page);
    // The inspection starts from a template with an empty section list, and the shell has to cope
    // with having no first section to show.
    const std::shared_ptr<Inspection> inspection = await(f.state.startInspection(tmpl, {}));
    auto *shell = pushed(f, new InspectionShell(f.app(), inspection));
    QVERIFY(shell->isVisible());
}

void TestTemplateEditors::deletingATopicRenumbers()
{
    UiFixture f;
    Template tmpl0 = threeSections();
    // A copy of s1t2 under a new id and code. Its label is still "Topic 1.2", so after the
    // deletion only the id tells which of the two topics is left.
    TopicDef third = tmpl0.sections[0].topics[1];
    third.id = QStringLiteral("s1t3");
    third.code = QStringLiteral("1.3");
    tmpl0.sections[0].topics.append(third);
    const auto [tmpl, page] = openEditor<StructureEditorScreen>(f, tmpl0);
    page->chooseSection(QStringLiteral("s1"));

    // Cancel keeps the topic; Delete removes it and the codes close up.
    Q_EMIT page->topicList()->buttonClicked(1, 0);
    QVERIFY(waitForDialog() != nullptr);
    QVERIFY(chooseInDialog(QStringLiteral("Cancel")));
    QVERIFY(waitForNoDialog());
    QCOMPARE(tmpl->sections[0].topics.size(), 3);
    Q_EMIT page->topicList()->buttonClicked(1, 0);
    QVERIFY(waitForDialog() != nullptr);
    QVERIFY(hasLabel(
        ModalDialog::current(),
        QStringLiteral("\"Topic 1.2\" will be removed from the template. Inspections already started "
                       "are not affected - each one keeps its own copy.")));
    QVERIFY(chooseInDialog(QStringLiteral("Delete")));
    QVERIFY(waitUntil([&] { return tmpl->sections[0].topics.size() == 2; }));
    // The remaining s1t3 moves up from the third place to the second, so its code changes from
    // "1.3" to "1.2" and no gap is left.
    QCOMPARE(codes(tmpl->sections[0]), (QStringList {u"1.1"_s, u"1.2"_s}));
    QCOMPARE(tmpl->sections[0].topics[1].id, QStringLiteral("s1t3"));
}

void TestTemplateEditors::addedTopicOpensItsEditor()
{
    UiFixture f;
    Template tmpl0 = threeSections();
    // With section 2 emptied, the added topic is at index 0 and its code must be "2.1".
    tmpl0.sections[1].topics.clear();
    const auto [tmpl, page] = openEditor<StructureEditorScreen>(f, tmpl0);
    page->chooseSection(QStringLiteral("s2"));
    click(findButton(page, QStringLiteral("Add topic")));
    QVERIFY(waitUntil([&] { return qobject_cast<TopicEditorScreen *>(f.top()) != nullptr; }));
    // value(0) returns a copy, and the reference keeps that copy alive. The checks below therefore
    // see the topic as it was added, whatever the editor changes later. With nothing added it
    // yields a default topic, so the comparisons fail instead of reading past the end.
    const TopicDef &added = tmpl->sections[1].topics.value(0);
    QCOMPARE(added.code, QStringLiteral("2.1"));
    QCOMPARE(added.label, QStringLiteral("New topic"));
    QCOMPARE(added.type, FieldType::choice);
    QCOMPARE(added.options, (QStringList {u"Yes"_s, u"No"_s, u"N/A"_s}));

    // A typed code of the position form takes the topic's place when the editor closes.
    auto *editor = qobject_cast<TopicEditorScreen *>(f.top());
    editor->codeField()->setFocus();
    // Selects the whole code, so that the typing replaces it instead of adding to "2.1".
    QTest::keyClick(editor->codeField(), Qt::Key_A, Qt::ControlModifier);
    // The blanks around the code are dropped while it is typed: the template holds "5.9" even
    // before the page closes.
    QTest::keyClicks(editor->codeField(), QStringLiteral(" 5.9 "));
    QCOMPARE(tmpl->sections[1].topics[0].code, QStringLiteral("5.9"));
    f.app().navigator().back();
    QVERIFY(waitUntil([&] { return f.top() == page; }));
    // The topic is the first one of section 2, so "5.9", which has the form of a position, gives
    // way to "2.1". The wait is needed because the change comes with the closing of the page.
    QVERIFY(waitUntil([&] { return tmpl->sections[1].topics[0].code == QStringLiteral("2.1"); }));
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).sections[1].topics[0].code, QStringLiteral("2.1"));
}

// Each row gives a window size and says which of the two "Add section" buttons is shown there; the
// other one must be hidden. The "between" row guards against floating the button as soon as the
// window is no longer narrow.
void TestTemplateEditors::sectionsAndTopicsByWidth_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("floating"); // "Add section" floats beside the column
    QTest::newRow("wide") << QSize(1280, 800) << true;
    QTest::newRow("narrow") << QSize(600, 900) << false;
    QTest::newRow("between") << QSize(1000, 760) << false;
}

// On a narrow window the chosen section's topics come below all the sections: a click on a
// section brings them into view. "Add section" floats only where it covers no row.
void TestTemplateEditors::sectionsAndTopicsByWidth()
{
    QFETCH(QSize, window);
    QFETCH(bool, floating);
    UiFixture f;
    Template tmpl0 = threeSections();
    // Eleven more sections bring the number to 14, so that topics placed below all the sections
    // start far down the page.
    for (int s = 4; s <= 14; ++s) {
        SectionDef more = tmpl0.sections[0];
        more.id = u"s%1"_s.arg(s);
        more.number = s;
        // The topics are copied from section 1, so the new section's id is put in front to keep
        // them apart: "s4" and "s1t1" become "s4s1t1".
        for (TopicDef &topic : more.topics)
            topic.id = more.id + topic.id;
        tmpl0.sections.append(more);
    }
    // The steps of openEditor are written out here because the window needs a given size, which
    // openEditor does not take.
    f.putTemplate(tmpl0);
    f.open(window);
    auto *page = pushed(f, new StructureEditorScreen(f.app(), f.state.templates().first()));
    QPushButton *floatingAdd = page->floatingButton();
    QAbstractButton *belowAdd = nullptr;
    // The button in the column is found by its text, and the floating one is left out by comparing
    // pointers, so the search cannot return the wrong one of the two.
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
        if (button != floatingAdd && button->text() == u"Add section"_s)
            belowAdd = button;
    QVERIFY(belowAdd != nullptr);
    QCOMPARE(floatingAdd->isVisible(), floating);
    QCOMPARE(belowAdd->isVisible(), !floating);

    ReorderList *sections = page->sectionList();
    const QRect row = sections->visualRect(sections->rows()->index(2));
    QTest::mouseClick(sections->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(page->chosenSection(), u"s3"_s);
    settle();
    // The topics are in view, below the top of the page's scrolling area.
    auto *scroll = page->findChild<ScrollColumn *>();
    // Moves the topic list's rectangle into the coordinates of the scrolling viewport, where y = 0
    // is the top edge of what the user sees.
    const QRect shown = page->topicList()->rect().translated(page->topicList()->mapTo(scroll->viewport(), QPoint()));
    // Touching the visible area is enough, as the topics may be taller than the window. The check
    // on the top edge below makes sure that they are seen from their beginning and not from the
    // middle.
    QVERIFY2(scroll->viewport()->rect().intersects(shown), qPrintable(u"%1"_s.arg(shown.top())));
    QVERIFY(shown.top() >= 0);
}

// "expected" is what the template must hold after the last switch, even when the options block is
// hidden by then. A topic going from a choice to Number keeps its options out of sight, so that
// switching back shows the same ones.
void TestTemplateEditors::typeSwitches_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("types"); // picked in order
    QTest::addColumn<bool>("optionsShown");
    QTest::addColumn<QStringList>("expected");
    // These are also the options that a topic without any gets on becoming a multiple choice. A
    // dropdown gets no such start and stays empty.
    const QStringList ynn {u"Yes"_s, u"No"_s, u"N/A"_s};
    QTest::newRow("choice to number hides, keeps") << ynn << QStringList {u"Number"_s} << false << ynn;
    QTest::newRow("and back shows the same")
        << ynn << QStringList {u"Number"_s, u"Multiple choice"_s} << true << ynn;
    QTest::newRow("none to choice gives Yes No N/A")
        << QStringList {} << QStringList {u"Multiple choice"_s} << true << ynn;
    QTest::newRow("none to dropdown gives none")
        << QStringList {} << QStringList {u"Dropdown"_s} << true << QStringList {};
    QTest::newRow("own options kept on choice")
        << QStringList {u"Good"_s, u"Poor"_s} << QStringList {u"Text"_s, u"Multiple choice"_s} << true
        << QStringList {u"Good"_s, u"Poor"_s};
}

void TestTemplateEditors::typeSwitches()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, types);
    QFETCH(bool, optionsShown);
    QFETCH(QStringList, expected);
    UiFixture f;
    Template tmpl0 = threeSections();
    // A row without options starts from a text topic, so that the first pick is a real change of
    // type.
    tmpl0.sections[0].topics[0].type = options.isEmpty() ? FieldType::text : FieldType::choice;
    tmpl0.sections[0].topics[0].options = options;
    const auto [tmpl, editor]
        = openEditor<TopicEditorScreen>(f, tmpl0, QStringLiteral("s1"), QStringLiteral("s1t1"));
    for (const QString &type : types)
        QVERIFY(pickEntry(editor->typeDropdown(), type));
    QCOMPARE(fieldTypeLabel(tmpl->sections[0].topics[0].type), types.last());
    settle();
    QCOMPARE(editor->optionsBlock()->isVisible(), optionsShown);
    QCOMPARE(tmpl->sections[0].topics[0].options, expected);
    // The fields are found by object name and filtered with isHidden(), which asks whether the
    // field itself was hidden. isVisible() would also be false for every field inside a hidden
    // block.
    const auto fields = editor->optionsBlock()->findChildren<LineField *>(QStringLiteral("option"));
    QStringList shown;
    for (const LineField *field : fields)
        if (!field->isHidden())
            shown.append(field->text());
    // With the block hidden, the field texts are of no interest and the comparison is with itself.
    // The options in the template are checked in either case.
    QCOMPARE(shown, optionsShown ? expected : shown);
    // Each change is stored at once, not when the page closes.
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).sections[0].topics[0].options, expected);
}

void TestTemplateEditors::addedRuleDefaults()
{
    UiFixture f;
    Template tmpl0 = threeSections();
    tmpl0.sections[0].topics[0].type = FieldType::choice;
    tmpl0.sections[0].topics[0].options = {u"Yes"_s, u"No"_s, u"N/A"_s};
    tmpl0.sections[0].topics[1].type = FieldType::text;
    const auto [tmpl, choice]
        = openEditor<TopicEditorScreen>(f, tmpl0, QStringLiteral("s1"), QStringLiteral("s1t1"));
    click(findButton(choice, QStringLiteral("Add rule")));
    // A new rule on a topic with options names the first option, here "Yes", and asks for remarks
    // only. The copy keeps these first values while the rule is changed further down.
    const ValidationRule yes = tmpl->sections[0].topics[0].rules.value(0);
    QCOMPARE(yes.whenValueEquals, std::optional<QString>(QStringLiteral("Yes")));
    QVERIFY(yes.requireRemarks && !yes.requireFinding && !yes.requirePhoto);
    // u"(any answer)"_s in the list of a topic with options stands for a rule naming no answer.
    settle();
    auto *answer = choice->rulesBlock()->findChild<LookupDropdown *>(QStringLiteral("ruleAnswer"));
    QVERIFY(answer != nullptr);
    QCOMPARE(answer->currentText(), QStringLiteral("Yes"));
    QVERIFY(pickEntry(answer, TopicEditorScreen::anyAnswer));
    // Picking the entry for any answer clears the value altogether; the text of that entry is not
    // stored as an answer.
    QCOMPARE(tmpl->sections[0].topics[0].rules[0].whenValueEquals, std::nullopt);
    settle();
    // The list shows the pick, and stays the same widget.
    QCOMPARE(choice->rulesBlock()->findChild<LookupDropdown *>(QStringLiteral("ruleAnswer")), answer);
    QCOMPARE(answer->currentText(), TopicEditorScreen::anyAnswer);
    // One rule has three boxes, and the third one switches the photo requirement. The count is
    // checked first because the index relies on it.
    const auto boxes = choice->rulesBlock()->findChildren<QCheckBox *>();
    QCOMPARE(boxes.size(), 3);
    boxes[2]->click();
    QVERIFY(tmpl->sections[0].topics[0].rules[0].requirePhoto);
    QVERIFY(allWritten(f, tmpl));
    // The values are the named answer, then remarks, finding and photo. Remarks come from the
    // default, the photo from the click, and the answer was cleared above.
    QCOMPARE(stored(f, tmpl->id).sections[0].topics[0].rules.value(0),
             (ValidationRule {std::nullopt, true, false, true}));
    f.app().navigator().back();
    QVERIFY(waitUntil([&] { return f.top() != choice; }));

    auto *text
        = pushed(f, new TopicEditorScreen(f.app(), tmpl, QStringLiteral("s1"), QStringLiteral("s1t2")));
    click(findButton(text, QStringLiteral("Add rule")));
    // A text topic has no option to name, so its new rule starts with no answer, which means any.
    // The rest of the defaults are the same as for a choice.
    QCOMPARE(tmpl->sections[0].topics[1].rules.value(0), (ValidationRule {std::nullopt, true, false, false}));
    QVERIFY(waitUntil([&] { return text->rulesBlock()->findChild<LineField *>(u"ruleValue"_s) != nullptr; }));
    const LineField *value = text->rulesBlock()->findChild<LineField *>(u"ruleValue"_s);
    // The field for the value stays empty and only its placeholder says that any answer counts, so
    // the placeholder is not mistaken for a typed value.
    QCOMPARE(value->text(), QString());
    QCOMPARE(value->placeholderText(), TopicEditorScreen::anyAnswer);
}

// A new rule already shows "Yes", so no row begins with it: the first pick is then a change in
// every row. The longer rows check that a later pick is shown as well and not only the first.
void TestTemplateEditors::ruleShowsEachPick_data()
{
    QTest::addColumn<QStringList>("picks"); // each pick is shown at once
    const QString any = TopicEditorScreen::anyAnswer;
    QTest::newRow("No") << QStringList {u"No"_s};
    QTest::newRow("No, then N/A") << QStringList {u"No"_s, u"N/A"_s};
    QTest::newRow("every entry in turn") << QStringList {u"N/A"_s, any, u"No"_s, u"Yes"_s};
    QTest::newRow("back to the first") << QStringList {u"No"_s, u"Yes"_s, u"No"_s};
}

void TestTemplateEditors::ruleShowsEachPick()
{
    QFETCH(QStringList, picks);
    UiFixture f;
    Template tmpl0 = threeSections();
    tmpl0.sections[0].topics[0].type = FieldType::choice;
    tmpl0.sections[0].topics[0].options = {u"Yes"_s, u"No"_s, u"N/A"_s};
    const auto [tmpl, editor] = openEditor<TopicEditorScreen>(f, tmpl0, u"s1"_s, u"s1t1"_s);
    click(findButton(editor, u"Add rule"_s));
    settle();
    auto *answer = editor->rulesBlock()->findChild<LookupDropdown *>(u"ruleAnswer"_s);
    QVERIFY(answer != nullptr);
    QCOMPARE(answer->currentText(), u"Yes"_s);
    for (const QString &pick : picks) {
        QVERIFY(pickInList(answer, pick));
        settle();
        QCOMPARE(answer->currentText(), pick);
        // A rule without a named answer is turned into the text of its dropdown entry, so one
        // comparison serves every pick: "No" must be stored as "No", and the entry for any answer
        // as no value.
        const std::optional<QString> named = tmpl->sections[0].topics[0].rules.value(0).whenValueEquals;
        QCOMPARE(named.value_or(TopicEditorScreen::anyAnswer), pick);
    }
}

// A null "typed" marks a type whose rule offers no field to type in, as for a date. "kept" is the
// answer that the rule must hold afterwards, where no value means any answer.
void TestTemplateEditors::ruleOfATopicWithoutOptions_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("typed"); // into the rule's value, when the type offers one
    QTest::addColumn<std::optional<QString>>("kept");
    QTest::newRow("number") << FieldType::number << u"0"_s << std::optional<QString>(u"0"_s);
    QTest::newRow("text") << FieldType::text << u"None"_s << std::optional<QString>(u"None"_s);
    QTest::newRow("long text, blanks are any answer")
        << FieldType::multiline << u"  "_s << std::optional<QString>();
    QTest::newRow("date: any answer only") << FieldType::date << QString() << std::optional<QString>();
}

// A topic switched from a choice to another type keeps its options hidden; its rules no longer
// offer them, and a new rule applies to every answer until a value is typed.
void TestTemplateEditors::ruleOfATopicWithoutOptions()
{
    QFETCH(FieldType, type);
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, kept);
    UiFixture f;
    Template tmpl0 = threeSections();
    tmpl0.sections[0].topics[0].type = FieldType::choice;
    tmpl0.sections[0].topics[0].options = {u"Yes"_s, u"No"_s, u"N/A"_s};
    const auto [tmpl, editor] = openEditor<TopicEditorScreen>(f, tmpl0, u"s1"_s, u"s1t1"_s);
    // The type changes before the rule is added, so the rule is made while the topic still has
    // options that are no longer shown. It must not pick up "Yes" from them.
    QVERIFY(pickEntry(editor->typeDropdown(), fieldTypeLabel(type)));
    click(findButton(editor, u"Add rule"_s));
    QCOMPARE(tmpl->sections[0].topics[0].rules.value(0).whenValueEquals, std::nullopt);
    settle();
    QCOMPARE(editor->rulesBlock()->findChild<LookupDropdown *>(u"ruleAnswer"_s), nullptr);
    auto *value = editor->rulesBlock()->findChild<LineField *>(u"ruleValue"_s);
    // Without a value field, the rule shows fixed text for any answer. isNull() is used because it
    // tells a QString() from a text that was typed.
    if (typed.isNull()) {
        QCOMPARE(value, nullptr);
        QVERIFY(hasLabel(editor->rulesBlock(), TopicEditorScreen::anyAnswer));
    } else {
        QVERIFY(value != nullptr);
        value->setFocus();
        QTest::keyClicks(value, typed);
        settle();
        // For the row of two blanks the rule must still name no answer, while the field keeps both
        // blanks as typed. Storing cleans the value and leaves the user's text alone.
        QCOMPARE(tmpl->sections[0].topics[0].rules[0].whenValueEquals, kept);
        QCOMPARE(value->text(), typed);
    }
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).sections[0].topics[0].rules.value(0).whenValueEquals, kept);
    // The options are kept for the topic's return to a choice.
    QCOMPARE(tmpl->sections[0].topics[0].options, (QStringList {u"Yes"_s, u"No"_s, u"N/A"_s}));
}

void TestTemplateEditors::quittingKeepsTopicEdits()
{
    UiFixture f;
    const auto [tmpl, page] = openEditor<StructureEditorScreen>(f, threeSections());
    page->chooseSection(QStringLiteral("s2"));
    // Stands for opening the first topic from the list, which brings up its editor.
    Q_EMIT page->topicList()->opened(0);
    QVERIFY(waitUntil([&] { return qobject_cast<TopicEditorScreen *>(f.top()) != nullptr; }));
    auto *editor = qobject_cast<TopicEditorScreen *>(f.top());
    editor->labelField()->setFocus();
    // Puts the cursor behind the existing label, so that the typing adds to "Topic 2.1" instead of
    // landing inside it.
    QTest::keyClick(editor->labelField(), Qt::Key_End);
    QTest::keyClicks(editor->labelField(), QStringLiteral(" edited"));
    editor->hintField()->setFocus();
    QTest::keyClicks(editor->hintField(), QStringLiteral("   "));
    // Quit at once, before the typing pause ends.
    f.close();
    const TopicDef kept = stored(f, tmpl->id).sections[1].topics[0];
    QCOMPARE(kept.label, QStringLiteral("Topic 2.1 edited"));
    QCOMPARE(kept.hint, std::nullopt); // blanks only are no hint
}

// Every row starts from Observation, Defect, Note. The words in "action" are read by lookupsLists,
// and those of the moves are taken apart there, so a new move must keep the form "drag" or "keys"
// followed by "down" or "up".
void TestTemplateEditors::lookupsLists_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("add") << u"add"_s << QStringList {u"Observation"_s, u"Defect"_s, u"Note"_s, u"Advice"_s};
    QTest::newRow("add blanks by button")
        << u"add blanks"_s << QStringList {u"Observation"_s, u"Defect"_s, u"Note"_s};
    QTest::newRow("edit") << u"edit"_s << QStringList {u"Observation"_s, u"Major defect"_s, u"Note"_s};
    QTest::newRow("edit to blank") << u"edit blank"_s
                                   << QStringList {u"Observation"_s, u"Defect"_s, u"Note"_s};
    QTest::newRow("delete") << u"delete"_s << QStringList {u"Observation"_s, u"Note"_s};
    QTest::newRow("first to last by drag")
        << u"drag down"_s << QStringList {u"Defect"_s, u"Note"_s, u"Observation"_s};
    QTest::newRow("last to first by drag")
        << u"drag up"_s << QStringList {u"Note"_s, u"Observation"_s, u"Defect"_s};
    QTest::newRow("first to last by keys")
        << u"keys down"_s << QStringList {u"Defect"_s, u"Note"_s, u"Observation"_s};
    QTest::newRow("last to first by keys")
        << u"keys up"_s << QStringList {u"Note"_s, u"Observation"_s, u"Defect"_s};
}

void TestTemplateEditors::lookupsLists()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    UiFixture f;
    Template tmpl0 = threeSections();
    tmpl0.lookups.findingTypes = {u"Observation"_s, u"Defect"_s, u"Note"_s};
    const auto [tmpl, page] = openEditor<LookupsEditorScreen>(f, tmpl0);
    // The tab has to be the current one before its list can become visible, and the list is waited
    // for before any drag or key is sent to it.
    page->tabs()->setCurrentIndex(LookupsEditorScreen::findingTypesTab);
    ReorderList *list = page->list(LookupsEditorScreen::findingTypesTab);
    LineField *field = page->addField(LookupsEditorScreen::findingTypesTab);
    QVERIFY(waitUntil([&] { return list->isVisible(); }));

    // Edits row 1, "Defect", through button 0 of the row. A failed check in here returns from the
    // lambda only: the failure is recorded, but the test runs on.
    const auto edit = [&](const QString &typed) {
        Q_EMIT list->buttonClicked(1, 0);
        ModalDialog *dialog = waitForDialog();
        QVERIFY(dialog != nullptr);
        QLineEdit *text = textQuestionField(dialog);
        QCOMPARE(text->text(), QStringLiteral("Defect"));
        text->setText(typed);
        QVERIFY(chooseInDialog(QStringLiteral("Save")));
        QVERIFY(waitForNoDialog());
    };
    if (action == QStringLiteral("add")) {
        field->setFocus();
        // The entry is added as "Advice", without the blanks around it, and the field is emptied
        // for the next one.
        QTest::keyClicks(field, QStringLiteral("  Advice "));
        click(findButton(page, QStringLiteral("Add")));
        QCOMPARE(field->text(), QString());
    } else if (action == QStringLiteral("add blanks")) {
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("   "));
        click(findButton(page, QStringLiteral("Add")));
        QCOMPARE(field->text(), QStringLiteral("   ")); // the button leaves them
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QString()); // Enter clears them
    } else if (action == QStringLiteral("edit")) {
        edit(QStringLiteral(" Major defect "));
    } else if (action == QStringLiteral("edit blank")) {
        edit(QStringLiteral("  "));
    } else if (action == QStringLiteral("delete")) {
        // Button 1 of a row deletes the entry at once, whereas button 0 opens the question for a
        // new text.
        Q_EMIT list->buttonClicked(1, 1);
        QVERIFY(ModalDialog::current() == nullptr); // no question for one entry
    } else {
        // "drag up" gives the way "drag" and a move from row 2 to row 0; "keys down" gives the
        // keyboard and a move from 0 to 2.
        const bool down = action.endsWith(QStringLiteral("down"));
        moveRow(list,
                action.startsWith(QStringLiteral("drag")) ? QStringLiteral("drag") : QStringLiteral("keys"),
                down ? 0 : 2, down ? 2 : 0);
    }
    QCOMPARE(tmpl->lookups.findingTypes, expected);
    settle();
    QCOMPARE(listTexts(list), expected);
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).lookups.findingTypes, expected);
}

void TestTemplateEditors::categoryDeleteQuestion()
{
    UiFixture f;
    Template tmpl0 = threeSections();
    // Three categories for three cases: one with two subcategories, one with none and one with a
    // single one. The first is selected when the page opens, and each deletion selects one that is
    // left.
    tmpl0.lookups.categories = {u"Hull"_s, u"Empty"_s, u"Deck"_s};
    tmpl0.lookups.subcategories.insert(u"Hull"_s, {u"Plating"_s, u"Coating"_s});
    tmpl0.lookups.subcategories.insert(u"Empty"_s, {});
    tmpl0.lookups.subcategories.insert(u"Deck"_s, {u"Railings"_s});
    const auto [tmpl, page] = openEditor<LookupsEditorScreen>(f, tmpl0);
    QCOMPARE(page->selectedCategory(), QStringLiteral("Hull"));
    QVERIFY(hasLabel(page, QStringLiteral("Subcategories of \"Hull\"")));
    // The list on this tab holds the subcategories of the selected category; the categories
    // themselves are chips above it.
    QCOMPARE(listTexts(page->list(LookupsEditorScreen::categoriesTab)),
             (QStringList {u"Plating"_s, u"Coating"_s}));

    // With subcategories: a question naming their number; Cancel keeps everything.
    click(findButton(page, QStringLiteral("Delete category")));
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(hasLabel(dialog, QStringLiteral("Delete this category?")));
    QVERIFY(hasLabel(dialog, QStringLiteral("\"Hull\" and its 2 subcategories will be removed.")));
    QVERIFY(chooseInDialog(QStringLiteral("Cancel")));
    QVERIFY(waitForNoDialog());
    QCOMPARE(tmpl->lookups.categories, (QStringList {u"Hull"_s, u"Empty"_s, u"Deck"_s}));
    QCOMPARE(tmpl->lookups.subcategoriesFor(u"Hull"_s), (QStringList {u"Plating"_s, u"Coating"_s}));

    click(findButton(page, QStringLiteral("Delete category")));
    QVERIFY(chooseInDialog(QStringLiteral("Delete")));
    QVERIFY(waitUntil([&] { return tmpl->lookups.categories.size() == 2; }));
    // The subcategories go together with their category. An entry left behind would come back if a
    // category of the same name were added later.
    QVERIFY(!tmpl->lookups.subcategories.contains(u"Hull"_s));
    QCOMPARE(page->selectedCategory(), QStringLiteral("Empty"));

    // An empty category goes at one click.
    click(findButton(page, QStringLiteral("Delete category")));
    // Checked right after the click, without a wait: a category with no subcategories loses
    // nothing worth a question.
    QCOMPARE(ModalDialog::current(), nullptr);
    QCOMPARE(tmpl->lookups.categories, (QStringList {u"Deck"_s}));
    // One subcategory is named in the singular; the last category goes, back to the start.
    click(findButton(page, QStringLiteral("Delete category")));
    QVERIFY(waitForDialog() != nullptr);
    QVERIFY(hasLabel(ModalDialog::current(), u"\"Deck\" and its 1 subcategory will be removed."_s));
    QVERIFY(chooseInDialog(QStringLiteral("Delete")));
    QVERIFY(waitUntil([&] { return tmpl->lookups.categories.isEmpty(); }));
    QVERIFY(waitUntil([&] { return hasLabel(page, QStringLiteral("Add a category to begin")); }));
    QVERIFY(hasLabel(page, QStringLiteral("No category selected")));
    // With no category left, there is nothing to delete and nowhere to add a subcategory, so the
    // button is gone and the field is hidden.
    QCOMPARE(findButton(page, QStringLiteral("Delete category")), nullptr);
    QVERIFY(!page->addField(LookupsEditorScreen::categoriesTab)->isVisible());
    QVERIFY(allWritten(f, tmpl));
    QVERIFY(stored(f, tmpl->id).lookups.categories.isEmpty());
}

// Both rows use the same narrow window, and only the number of chips decides whether the scroll
// bar is needed.
void TestTemplateEditors::categoryChipsClearTheirScrollBar_data()
{
    QTest::addColumn<int>("categories");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("few, no scroll bar") << 2 << false;
    QTest::newRow("more than the width holds") << 12 << true;
}

// Chips wider than the window scroll sideways; the scroll bar takes room below them, never
// from them.
void TestTemplateEditors::categoryChipsClearTheirScrollBar()
{
    QFETCH(int, categories);
    QFETCH(bool, scrolls);
    UiFixture f;
    Template tmpl0 = threeSections();
    for (int i = 1; i <= categories; ++i)
        tmpl0.lookups.categories.append(u"%1. Certification and Documentation"_s.arg(i));
    // Opened step by step instead of through openEditor, because the width of the window matters
    // here.
    f.putTemplate(tmpl0);
    f.open(QSize(600, 900));
    auto *page = pushed(f, new LookupsEditorScreen(f.app(), f.state.templates().first()));
    settle();
    auto *strip = page->findChild<QScrollArea *>(u"categoryChips"_s);
    QVERIFY(strip != nullptr);
    QCOMPARE(strip->horizontalScrollBar()->isVisible(), scrolls);
    const QPushButton *chip = page->categoryChips().value(0);
    QVERIFY(chip != nullptr);
    // The lower edge of the first chip in viewport coordinates. A horizontal scroll bar makes the
    // viewport lower, so a strip that did not grow by that height would cut the chip off, and this
    // value would exceed the viewport's height.
    const int chipBottom = chip->mapTo(strip->viewport(), QPoint(0, chip->height())).y();
    QVERIFY2(chipBottom <= strip->viewport()->height(),
             qPrintable(u"%1 > %2"_s.arg(chipBottom).arg(strip->viewport()->height())));
}

void TestTemplateEditors::existingCategoryIsSelected()
{
    UiFixture f;
    Template tmpl0 = threeSections();
    tmpl0.lookups.categories = {u"Hull"_s, u"Deck"_s};
    tmpl0.lookups.subcategories.insert(u"Deck"_s, {u"Railings"_s});
    const auto [tmpl, page] = openEditor<LookupsEditorScreen>(f, tmpl0);

    // Goes through the page's own button and dialog. A failed check in here ends only the lambda,
    // so the lines after the call still run.
    const auto addCategory = [&](const QString &name) {
        click(findButton(page, QStringLiteral("Category")));
        ModalDialog *dialog = waitForDialog();
        QVERIFY(dialog != nullptr);
        QVERIFY(hasLabel(dialog, QStringLiteral("Add")));
        textQuestionField(dialog)->setText(name);
        QVERIFY(chooseInDialog(QStringLiteral("Save")));
        QVERIFY(waitForNoDialog());
    };
    // Without its blanks the name equals an existing one. No second "Deck" is added; the existing
    // category is selected instead, and its subcategories are shown.
    addCategory(QStringLiteral(" Deck "));
    QCOMPARE(tmpl->lookups.categories, (QStringList {u"Hull"_s, u"Deck"_s}));
    QCOMPARE(page->selectedCategory(), QStringLiteral("Deck"));
    QCOMPARE(listTexts(page->list(LookupsEditorScreen::categoriesTab)), (QStringList {u"Railings"_s}));

    // A name not yet in the list goes to the end and is selected at once, so the subcategory typed
    // below belongs to "Engine".
    addCategory(QStringLiteral("Engine"));
    QCOMPARE(tmpl->lookups.categories, (QStringList {u"Hull"_s, u"Deck"_s, u"Engine"_s}));
    QCOMPARE(page->selectedCategory(), QStringLiteral("Engine"));
    QVERIFY(waitUntil([&] { return hasLabel(page, QStringLiteral("Subcategories of \"Engine\"")); }));
    LineField *field = page->addField(LookupsEditorScreen::categoriesTab);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Shafts"));
    // Enter adds the typed entry, just as the button does in lookupsLists.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(tmpl->lookups.subcategoriesFor(u"Engine"_s), (QStringList {u"Shafts"_s}));
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).lookups.subcategoriesFor(u"Engine"_s), (QStringList {u"Shafts"_s}));
}

// A copied form given a new chapter of three topics of different kinds and a rule, moved to the
// top, with a new finding category; exported, imported into a fresh store, and inspected: the
// report follows the new structure.
void TestTemplateEditors::authoredFormTravels()
{
    // Declared outside the block because the text is all that passes from the first fixture to the
    // second. The block ends the first one before the fresh one opens.
    QString json;
    {
        UiFixture f;
        f.putTemplate(threeSections());
        f.open();
        // The copy is edited from here on, and its own object is passed to both editors. Going
        // through templates().first() again could return a different template.
        const std::shared_ptr<Template> tmpl
            = await(f.state.copyTemplate(f.state.templates().first(), u"Our form"_s));
        auto *page = pushed(f, new StructureEditorScreen(f.app(), tmpl));
        click(findButton(page, u"Add section"_s));
        ModalDialog *dialog = waitForDialog();
        QVERIFY(dialog != nullptr);
        textQuestionField(dialog)->setText(u"  Galley  "_s);
        QVERIFY(chooseInDialog(u"Save"_s));
        QVERIFY(waitUntil([&] { return tmpl->sections.size() == 4; }));
        QCOMPARE(tmpl->sections[3].number, 4);
        QCOMPARE(tmpl->sections[3].title, u"Galley"_s);
        // The new section must be the chosen one before the first "Add topic", or the topics would
        // go into another section.
        QVERIFY(waitUntil([&] { return page->chosenSection() == tmpl->sections[3].id; }));

        const QStringList kinds {u"Number"_s, u"Multiple choice"_s, u"Date"_s};
        for (int i = 0; i < kinds.size(); ++i) {
            click(findButton(page, u"Add topic"_s));
            QVERIFY(waitUntil([&] { return qobject_cast<TopicEditorScreen *>(f.top()) != nullptr; }));
            auto *editor = qobject_cast<TopicEditorScreen *>(f.top());
            editor->labelField()->setFocus();
            // Selects the label that the new topic came with, so that the typing replaces it.
            QTest::keyClick(editor->labelField(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor->labelField(), u"Question %1"_s.arg(i + 1));
            QVERIFY(pickEntry(editor->typeDropdown(), kinds[i]));
            // Only the second topic, the multiple choice, gets a rule. Its default answer "Yes" is
            // looked for again in the report at the end.
            if (i == 1)
                click(findButton(editor, u"Add rule"_s));
            f.app().navigator().back();
            QVERIFY(waitUntil([&] { return f.top() == page; }));
        }
        // The new chapter to the top by the keyboard.
        keyMove(page->sectionList(), 3, 0);
        QCOMPARE(sectionTitles(*tmpl), (QStringList {u"1. Galley"_s, u"2. A"_s, u"3. B"_s, u"4. C"_s}));
        QCOMPARE(codes(tmpl->sections[0]), (QStringList {u"1.1"_s, u"1.2"_s, u"1.3"_s}));
        f.app().navigator().back();

        auto *lists = pushed(f, new LookupsEditorScreen(f.app(), tmpl));
        click(findButton(lists, u"Category"_s));
        dialog = waitForDialog();
        QVERIFY(dialog != nullptr);
        textQuestionField(dialog)->setText(u"Galley hygiene"_s);
        QVERIFY(chooseInDialog(u"Save"_s));
        QVERIFY(waitUntil([&] { return tmpl->lookups.categories.contains(u"Galley hygiene"_s); }));
        QVERIFY(allWritten(f, tmpl));
        // The export is made from the stored form and not from the object in memory, so everything
        // has to be written before this line.
        json = f.repository.exportTemplateJson(stored(f, tmpl->id));
    }

    UiFixture fresh;
    fresh.open();
    // The fresh fixture was given no template, so what is found from here on came through the
    // exported text.
    const std::shared_ptr<Template> imported = await(fresh.state.importTemplate(json));
    QCOMPARE(imported->name, u"Our form"_s);
    QVERIFY(imported->lookups.categories.contains(u"Galley hygiene"_s));
    const std::shared_ptr<Inspection> inspection = await(fresh.state.startInspection(imported, {}));
    const ExportBundle report(*inspection, ExportScope::full);
    const QList<SectionDef> sections = report.sectionsToPrint();
    QCOMPARE(sections.size(), 4);
    QCOMPARE(sections[0].title, u"Galley"_s);
    const QList<TopicDef> topics = report.topicsFor(sections[0]);
    QCOMPARE(topics.size(), 3);
    QCOMPARE(topics[0].label, u"Question 1"_s);
    QCOMPARE(topics[0].type, FieldType::number);
    QCOMPARE(topics[1].type, FieldType::choice);
    // The rule arrives with its answer and its remarks requirement, and the other two stay off.
    QCOMPARE(topics[1].rules.value(0), (ValidationRule {u"Yes"_s, true, false, false}));
    QCOMPARE(topics[2].type, FieldType::date);
    // Third topic of the section moved to the top: the code reflects both places and has survived
    // the export and import.
    QCOMPARE(topics[2].code, u"1.3"_s);
    auto *shell = pushed(fresh, new InspectionShell(fresh.app(), inspection));
    QVERIFY(shell->isVisible());
}

// Makes the main function that runs the slots. The include after it is needed because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTemplateEditors)
#include "test_template_editors.moc"
