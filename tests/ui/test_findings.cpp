// The findings and review pages: the finding editor's validation, its leave guard and the
// photo files behind its draft, deleting, the list's filter, search and the unanswered list.

#include "core/ids.h"
#include "state/inspection_controller.h"
#include "store/repository.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/multi_line_field.h"
#include "ui/controls/photo_strip.h"
#include "ui/controls/record_row_model.h"
#include "ui/controls/topic_row_model.h"
#include "ui/controls/validation_notice.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/topic_card.h"
#include "ui/screens/inspection/topic_screen.h"
#include "ui/screens/inspection/topic_search_screen.h"
#include "ui/screens/inspection/unanswered_screen.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui/screens/records/findings_list_screen.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace uifixture;
using namespace Qt::StringLiterals;

namespace {

// A form of two sections; lookups as given.
Template formWith(const Lookups &lookups)
{
    // Starts from the small template and adds a second section, with the topics s2-t1 and s2-t2
    // under the codes 2.1 and 2.2. The lookups decide how much the finding editor asks for: with
    // an empty set a finding can be saved without a category.
    Template tmpl = smallTemplate(QStringLiteral("Form"));
    tmpl.lookups = lookups;
    SectionDef second;
    second.id = QStringLiteral("s2");
    second.number = 2;
    second.title = QStringLiteral("Deck & <Hull>");
    for (int i = 1; i <= 2; ++i) {
        TopicDef topic;
        topic.id = QStringLiteral("s2-t%1").arg(i);
        topic.code = QStringLiteral("2.%1").arg(i);
        topic.type = FieldType::choice;
        second.topics.append(topic);
    }
    // The angle brackets and the ampersand would be taken as markup by a rich text label. Here and
    // in the section's title they must be shown, searched and highlighted as ordinary characters.
    second.topics[0].label = QStringLiteral("Hatch covers <weathertight> & clean");
    // "İ" has a lower case two characters long: positions after it must not move.
    second.topics[1].label = QStringLiteral("İnspection of the HATCH coamings");
    tmpl.sections.append(second);
    return tmpl;
}

Lookups fullLookups()
{
    Lookups lookups;
    lookups.findingTypes = {QStringLiteral("Observation")};
    // "Paperwork" has no subcategories below, while "Damage" belongs to both "Hull" and "Safety".
    lookups.categories = {QStringLiteral("Hull"), QStringLiteral("Safety"), QStringLiteral("Paperwork")};
    lookups.subcategories.insert(QStringLiteral("Hull"),
                                 {QStringLiteral("Corrosion"), QStringLiteral("Damage")});
    lookups.subcategories.insert(QStringLiteral("Safety"), {QStringLiteral("Damage")});
    return lookups;
}

// The shell and the controller it holds. Neither is owned here, and both depend on the fixture
// that opened them.
struct Opened
{
    InspectionShell *shell = nullptr;
    InspectionController *controller = nullptr;
};

Opened openInspection(UiFixture &f, const Template &tmpl, const QList<Finding> &findings = {})
{
    Inspection inspection;
    inspection.id = newId();
    inspection.templateId = tmpl.id;
    // The inspection carries a copy of the template, so the tests can go on using their own one
    // for topic ids and labels.
    inspection.tmpl = tmpl.copy();
    inspection.findings = findings;
    // Template and inspection are stored before the application opens, so that it finds them there
    // and the inspection can be opened from the state's list.
    f.putTemplate(tmpl);
    f.putInspection(inspection);
    f.open();
    f.app().navigator().push(
        new InspectionShell(f.app(), await(f.state.openInspection(f.state.inspections().first()))));
    Opened opened;
    // The shell is fetched back from the top of the navigator, which also shows that the push has
    // taken effect. The controller is taken from it, so that the pages pushed later work on the
    // same inspection as the shell.
    opened.shell = qobject_cast<InspectionShell *>(f.top());
    opened.controller = &opened.shell->controller();
    QCoreApplication::processEvents();
    return opened;
}

FindingEditScreen *openEditor(UiFixture &f, const Opened &opened, const Finding &finding, bool isNew)
{
    // isNew tells the editor whether the finding is still to be added or is one the inspection
    // already holds. The tests that edit a stored finding pass false with the finding as stored.
    f.app().navigator().push(new FindingEditScreen(f.app(), opened.controller, finding, isNew));
    auto *editor = qobject_cast<FindingEditScreen *>(f.top());
    waitUntil([editor] { return editor->isVisible(); });
    return editor;
}

QStringList photoFiles(const UiFixture &f)
{
    // Turns the storage keys into bare photo ids. The first 6 characters are "photo/" and the last
    // 4 the extension, so "photo/abc.jpg" becomes "abc".
    QStringList out;
    for (const QString &key : f.storage.keys()) {
        if (key.startsWith(QStringLiteral("photo/")))
            out.append(key.mid(6).chopped(4));
    }
    // Sorted, so that the result does not depend on the order of the storage's keys. A list it is
    // compared with has to be sorted too.
    out.sort();
    return out;
}

// Picks the files through the strip's "Add photo", as the user does; the ids added to the
// draft.
QStringList addPhotos(UiFixture &f, FindingEditScreen *editor, const QStringList &files)
{
    // The picker's answer has to be queued before the click, because the click is what asks for
    // the files. One entry in the queue is a whole selection, which may hold several files.
    f.imagePicker->answers.append(files);
    const qsizetype before = editor->draft().photoIds.size();
    // The editor is busy from the click until the last file is stored.
    click(findButton(editor->photoStrip(), QStringLiteral("Add photo")));
    waitUntil([&] { return !editor->isBusy(); });
    // The photos before the click are skipped, since new ones are put at the end: with 1 before
    // and 3 after, the last 2 are returned. The list is empty if none was added.
    return editor->draft().photoIds.mid(before);
}

QString addPhoto(UiFixture &f, FindingEditScreen *editor, const QString &folder)
{
    // value(0) gives an empty string when the picture was not added, so the caller's own check
    // fails and not this line.
    return addPhotos(f, editor, {writeTestPhoto(folder)}).value(0);
}

void typeInto(QWidget *field, const QString &text)
{
    // The text goes in at the cursor and does not replace what the field already holds.
    // editorShowsTheValidatorsMessages types into the title twice and relies on this.
    field->setFocus();
    QTest::keyClicks(field, text);
    QCoreApplication::processEvents();
}

Finding findingOf(const QString &title, bool closed, const QStringList &photoIds = {})
{
    // A finding with a fresh id and no category. It can be saved as it is when the form has empty
    // lookups, which is why the tests that save one use those.
    Finding finding;
    finding.id = newId();
    finding.title = title;
    finding.closed = closed;
    finding.photoIds = photoIds;
    return finding;
}

} // namespace

// Each slot opens its own application on its own storage through the fixture, so photo files
// counted in one test cannot come from another.
class TestFindings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editorShowsTheValidatorsMessages();
    void discardGuardWithAddedPhotos_data();
    void discardGuardWithAddedPhotos();
    void savingDropsRemovedPhotosAfterTheWrite();
    void pickedFileThatIsNotAnImageEndsTheAdding();
    void markUpReplacesPhotosInPlace();
    void deleteWithConfirmation();
    void filterCounts();
    void addFindingFromACard();
    void search_data();
    void search();
    void unansweredAfterAnsweringATopic();
};

void TestFindings::editorShowsTheValidatorsMessages()
{
    // Each rule has its row in the validator's own table; here the editor shows the messages,
    // keeps the finding out of the inspection until they are met, then stores it as typed.
    UiFixture f;
    const Opened opened = openInspection(f, formWith(fullLookups()));
    FindingEditScreen *editor = openEditor(f, opened, opened.controller->newStandaloneFinding(), true);
    QVERIFY(editor->notice()->messages().isEmpty()); // nothing shown before the first press
    // The subcategories depend on the category, so the field stays off until one is picked. "Hull"
    // has two of them, which turns it on.
    QVERIFY(!editor->subcategoryField()->isEnabled());
    QVERIFY(pickEntry(editor->categoryField(), QStringLiteral("Hull")));
    QVERIFY(editor->subcategoryField()->isEnabled());
    // Three spaces are typed on purpose: a title of blanks must count as missing.
    typeInto(editor->titleField(), QStringLiteral("   "));
    click(editor->saveButton());
    QCoreApplication::processEvents();

    // A reference to the controller's own list and not a copy, so the checks further down see the
    // finding as soon as it is stored.
    const QList<Finding> &stored = opened.controller->inspection().findings;
    // The messages come in the order subcategory, then title, and that order decides which field
    // takes the focus.
    QCOMPARE(editor->notice()->messages(),
             QStringList({QStringLiteral("Subcategory is required."), QStringLiteral("Title is required.")}));
    // Each field named is marked with its message; the first takes the focus and is in view.
    QVERIFY(waitUntil([&] { return editor->subcategoryField()->hasFocus(); }));
    QVERIFY(wholeInView(editor->subcategoryField()));
    QCOMPARE(labelTexts(editor).count(QStringLiteral("Title is required.")), 2); // notice and field
    QCOMPARE(f.top(), editor);
    QVERIFY(stored.isEmpty());

    QVERIFY(pickEntry(editor->subcategoryField(), QStringLiteral("Corrosion")));
    // The field still holds the three spaces from before, so its text is now "   Rust on deck ".
    // The stored title is "Rust on deck", which shows that blanks are cut at both ends when
    // saving.
    typeInto(editor->titleField(), QStringLiteral("Rust on deck "));
    click(editor->saveButton());
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().title, QStringLiteral("Rust on deck"));
    QCOMPARE(stored.first().category, QStringLiteral("Hull"));
    QCOMPARE(stored.first().subcategory, QStringLiteral("Corrosion"));
}

// Both rows run the same steps up to the question. They differ in the button pressed and so in
// what must be left in storage.
void TestFindings::discardGuardWithAddedPhotos_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("keep editing keeps the files") << QStringLiteral("Keep editing");
    QTest::newRow("discard deletes the added files") << QStringLiteral("Discard");
}

void TestFindings::discardGuardWithAddedPhotos()
{
    QFETCH(QString, choice);
    QTemporaryDir dir;
    UiFixture f;
    // Stored before the inspection opens, as the photo of an existing finding. Its bytes need not
    // be a picture here, as the test looks just at whether the file is there.
    const QString kept = await(f.repository.savePhoto(QByteArray("stored photo")));
    Finding finding = findingOf(QStringLiteral("Rust"), false, {kept});
    const Opened opened = openInspection(f, formWith(fullLookups()), {finding});
    FindingEditScreen *editor
        = openEditor(f, opened, opened.controller->inspection().findings.first(), false);
    // Opening an existing finding must not count as an edit, or leaving it untouched would raise
    // the question.
    QVERIFY(!editor->hasEdits());

    // Two pictures picked at once.
    const QString picture = writeTestPhoto(dir.path());
    // The same file picked twice gives two photos with files of their own, so storage then holds 1
    // + 2 = 3.
    QCOMPARE(addPhotos(f, editor, {picture, picture}).size(), 2);
    QVERIFY(editor->hasEdits());
    QCOMPARE(photoFiles(f).size(), 3);

    // Going back with edits opens the question in place of leaving. The added files are already in
    // storage by now, so the answer has to settle what becomes of them.
    f.app().navigator().back();
    QVERIFY(waitForDialog() != nullptr);
    QVERIFY(chooseInDialog(choice));
    settle();
    if (choice == QStringLiteral("Keep editing")) {
        QCOMPARE(f.top(), editor);
        // The draft is still open and still names the added photos, so all three files must stay.
        QCOMPARE(photoFiles(f).size(), 3);
        return;
    }
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    // The files are deleted some time after the page has closed, hence the wait. The photo the
    // stored finding names must survive.
    QVERIFY(waitUntil([&] { return photoFiles(f) == QStringList {kept}; }));
    QCOMPARE(opened.controller->inspection().findings.first().photoIds, QStringList {kept});
}

// A removed photo may lose its file only after the finding has been written without it. Otherwise
// a stored finding could name a file that no longer exists.
void TestFindings::savingDropsRemovedPhotosAfterTheWrite()
{
    QTemporaryDir dir;
    UiFixture f;
    const QString dropped = await(f.repository.savePhoto(QByteArray("dropped")));
    const QString stays = await(f.repository.savePhoto(QByteArray("stays")));
    const Opened opened = openInspection(f, formWith(Lookups()),
                                         {findingOf(QStringLiteral("Rust"), false, {dropped, stays})});
    FindingEditScreen *editor
        = openEditor(f, opened, opened.controller->inspection().findings.first(), false);
    const QString added = addPhoto(f, editor, dir.path());
    QCOMPARE(photoFiles(f).size(), 3);

    // Remove through the strip's preview, as the user does: the first photo is the dropped one.
    QAbstractButton *thumb = nullptr;
    // The thumbnails have no text, so the right one is found by its accessible name. "1 of 3" also
    // confirms that the strip counts the added photo.
    for (QAbstractButton *button : editor->photoStrip()->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == QStringLiteral("Photo 1 of 3"))
            thumb = button;
    }
    QVERIFY(thumb != nullptr);
    click(thumb);
    // "Remove" is chosen in the preview that the click opened. It leads to a second dialog, which
    // has to be awaited before its text is read.
    QVERIFY(chooseInDialog(QStringLiteral("Remove")));
    // The question says when the file goes: with the save.
    QVERIFY(waitUntil([] { return ModalDialog::current() != nullptr; }));
    QVERIFY(hasLabel(ModalDialog::current(),
                     QStringLiteral("The photo is removed from this finding. Its file is deleted when the "
                                    "finding is saved.")));
    QVERIFY(chooseInDialog(QStringLiteral("Delete")));
    QVERIFY(waitUntil([&] { return !editor->draft().photoIds.contains(dropped); }));
    // Lets pending work run, so that a deletion made too early would have happened by the next
    // check.
    settle();
    // Still named by the stored finding: the file stays until the save is written.
    QVERIFY(photoFiles(f).contains(dropped));

    click(editor->saveButton());
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    QVERIFY(waitUntil([&] { return !photoFiles(f).contains(dropped); }));
    // The files are compared in sorted order because photoFiles sorts them. The finding's own
    // list, checked last, has to keep the order of the strip: the photo that stayed, then the
    // added one.
    QStringList expected {stays, added};
    expected.sort();
    QCOMPARE(photoFiles(f), expected);
    QCOMPARE(opened.controller->inspection().findings.first().photoIds, (QStringList {stays, added}));
}

void TestFindings::markUpReplacesPhotosInPlace()
{
    QTemporaryDir dir;
    UiFixture f;
    // Unlike the other tests, this one stores a real picture, because marking up has to load and
    // draw on it.
    QFile file(writeTestPhoto(dir.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString stored = await(f.repository.savePhoto(file.readAll()));
    const QString missing = newId(); // named, but its file is gone
    const Opened opened = openInspection(f, formWith(Lookups()),
                                         {findingOf(QStringLiteral("Rust"), false, {stored, missing})});
    FindingEditScreen *editor
        = openEditor(f, opened, opened.controller->inspection().findings.first(), false);
    // The strip now holds three photos: a stored one, one without a file and an added one. The
    // steps below take each in turn, at the positions 1, 3 and 2.
    const QString added = addPhoto(f, editor, dir.path());

    // A photo the stored finding names: replaced there at once, its old file gone.
    QVERIFY(markUpPhoto(editor->photoStrip(), 1));
    // Marking up stores a new photo under a new id, so the change of id at this position is the
    // sign that it is done. The editor must also have left its busy state.
    QVERIFY(waitUntil([&] { return !editor->isBusy() && editor->draft().photoIds.first() != stored; }));
    const QString markedStored = editor->draft().photoIds.first();
    // Save has not been pressed, yet the stored finding already names the marked photo, in the
    // same place as the old one. That is why the old file may go at once.
    QCOMPARE(opened.controller->inspection().findings.first().photoIds,
             (QStringList {markedStored, missing}));
    QVERIFY(waitUntil([&] { return !photoFiles(f).contains(stored); }));

    // A photo added in this editing: replaced in the draft; the unmarked file goes.
    QVERIFY(markUpPhoto(editor->photoStrip(), 3));
    // The stored finding does not know this photo, so the replacement stays in the draft until the
    // save further down.
    QVERIFY(waitUntil([&] { return !editor->isBusy() && editor->draft().photoIds.last() != added; }));
    const QString markedAdded = editor->draft().photoIds.last();
    QVERIFY(waitUntil([&] { return !photoFiles(f).contains(added); }));

    // A photo whose file is missing: said so, nothing changes.
    const QStringList before = editor->draft().photoIds;
    // Opens the preview of the second photo, whose id is in the finding though no file with that
    // id exists. The failure comes when "Mark up" is chosen.
    for (QAbstractButton *button : editor->photoStrip()->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == QStringLiteral("Photo 2 of 3"))
            click(button);
    }
    QVERIFY(chooseInDialog(QStringLiteral("Mark up")));
    QVERIFY(waitUntil([&] { return !f.app().snackBar().message().isEmpty(); }));
    QCOMPARE(f.app().snackBar().message(),
             QStringLiteral(
                 "Could not mark up the photo: The photo's file is missing, so it cannot be marked up."));
    QCOMPARE(ModalDialog::current(), nullptr);
    // After the failure the draft is the same as before, including the id without a file.
    QCOMPARE(editor->draft().photoIds, before);

    click(editor->saveButton());
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    // The order of the strip is kept through both replacements, and the missing photo still has
    // its place between them.
    QCOMPARE(opened.controller->inspection().findings.first().photoIds,
             (QStringList {markedStored, missing, markedAdded}));
    settle();
    // Two files for three ids: the missing photo never had one, and the unmarked versions are
    // gone.
    QStringList files {markedStored, markedAdded};
    files.sort();
    QCOMPARE(photoFiles(f), files);
}

void TestFindings::pickedFileThatIsNotAnImageEndsTheAdding()
{
    QTemporaryDir dir;
    UiFixture f;
    const Opened opened
        = openInspection(f, formWith(Lookups()), {findingOf(QStringLiteral("Rust"), false, {})});
    FindingEditScreen *editor
        = openEditor(f, opened, opened.controller->inspection().findings.first(), false);
    const QString picture = writeTestPhoto(dir.path());
    // The name says .jpg but the content is text, so the file can be refused only by looking
    // inside it.
    const QString notAPicture = dir.filePath(QStringLiteral("notes.jpg"));
    QFile file(notAPicture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    // The bad file stands in the middle of the selection, which shows both sides: what came before
    // it is kept, and the adding ends there.
    const QStringList added = addPhotos(f, editor, {picture, notAPicture, picture});
    // The picture before the bad file is kept; the one after it is never stored.
    QCOMPARE(added.size(), 1);
    QCOMPARE(photoFiles(f), added);
    QCOMPARE(f.app().snackBar().message(),
             QStringLiteral("Could not add the photo: That file is not an image."));
    // The failure must also end the busy state, or the editor could no longer save.
    QVERIFY(editor->saveButton()->isEnabled());
}

void TestFindings::deleteWithConfirmation()
{
    QTemporaryDir dir;
    UiFixture f;
    const QString stored = await(f.repository.savePhoto(QByteArray("stored photo")));
    const Opened opened
        = openInspection(f, formWith(Lookups()), {findingOf(QStringLiteral("Rust"), false, {stored})});
    FindingEditScreen *editor
        = openEditor(f, opened, opened.controller->inspection().findings.first(), false);
    // There is now one photo the stored finding names and one known just to the draft. Deleting
    // the finding has to remove the files of both.
    addPhoto(f, editor, dir.path());
    QCOMPARE(photoFiles(f).size(), 2);

    click(editor->deleteButton());
    QVERIFY(waitForDialog() != nullptr);
    QVERIFY(!editor->saveButton()->isEnabled()); // nothing else while the question is open
    QVERIFY(chooseInDialog(QStringLiteral("Cancel")));
    // Gives a wrong deletion time to happen before the checks that the editor, the finding and its
    // buttons are unchanged after "Cancel".
    settle();
    QCOMPARE(f.top(), editor);
    QVERIFY(editor->saveButton()->isEnabled());
    QCOMPARE(opened.controller->inspection().findings.size(), 1);

    click(editor->deleteButton());
    QVERIFY(waitForDialog() != nullptr);
    QVERIFY(chooseInDialog(QStringLiteral("Delete")));
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    QVERIFY(opened.controller->inspection().findings.isEmpty());
    // The files go after the page has closed, so the test waits until storage holds no photo.
    QVERIFY(waitUntil([&] { return photoFiles(f).isEmpty(); }));
}

void TestFindings::filterCounts()
{
    UiFixture f;
    QList<Finding> findings;
    // Findings 1 and 3 of 0 to 4 are closed, which gives the counts 5, 3 and 2 on the chips.
    for (int i = 0; i < 5; ++i)
        findings.append(findingOf(QStringLiteral("Finding %1").arg(i), i == 1 || i == 3));
    const Opened opened = openInspection(f, formWith(Lookups()), findings);
    auto *list = qobject_cast<FindingsListScreen *>(opened.shell->tabPage(InspectionShell::Tab::findings));
    QVERIFY(list != nullptr);
    using Filter = FindingsListScreen::Filter;
    QCOMPARE(list->chip(Filter::all)->text(), QStringLiteral("All  5"));
    QCOMPARE(list->chip(Filter::open)->text(), QStringLiteral("Open  3"));
    QCOMPARE(list->chip(Filter::closed)->text(), QStringLiteral("Closed  2"));

    click(list->chip(Filter::closed));
    QStringList titles;
    // Reads the rows from the model and not from the screen. The closed findings keep the order
    // they have in the inspection.
    for (const RecordRow &row : list->model()->rows())
        titles.append(row.title);
    QCOMPARE(titles, (QStringList {QStringLiteral("Finding 1"), QStringLiteral("Finding 3")}));

    // Closing the open ones through the controller: the page follows, "Open" is empty.
    for (Finding finding : opened.controller->inspection().findings) {
        finding.closed = true;
        opened.controller->updateFinding(finding);
    }
    click(list->chip(Filter::open));
    // The chips are updated some time after the change. With the three open findings closed as
    // well, the counts are 0 and 2 + 3 = 5, and the chosen filter has nothing left to show.
    QVERIFY(waitUntil([&] { return list->chip(Filter::open)->text() == QStringLiteral("Open  0"); }));
    QVERIFY(list->showsEmptyPanel());
    QCOMPARE(list->chip(Filter::closed)->text(), QStringLiteral("Closed  5"));
}

void TestFindings::addFindingFromACard()
{
    UiFixture f;
    const Template tmpl = formWith(Lookups());
    const Opened opened = openInspection(f, tmpl);
    const TopicDef topic = tmpl.sections.first().topics.first();
    // The topic page is opened directly on the first topic, with the shell below it. Going back
    // later therefore returns to the shell.
    f.app().navigator().push(new TopicScreen(f.app(), opened.controller, tmpl.sections.first().id, topic.id));
    auto *page = qobject_cast<TopicScreen *>(f.top());
    QVERIFY(page->card()->findingTiles().isEmpty());
    QVERIFY(waitUntil([&] { return page->card()->addFindingButton()->isVisible(); }));
    click(page->card()->addFindingButton());
    auto *editor = qobject_cast<FindingEditScreen *>(f.top());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->draft().topicId, topic.id);
    QVERIFY(hasLabel(editor, QStringLiteral("Raised on topic %1").arg(topic.code)));
    // Saved without typing anything, so the draft that the card starts must already satisfy the
    // validator on a form with empty lookups.
    click(editor->saveButton());
    QVERIFY(waitUntil([&] { return f.top() == page; }));
    QVERIFY(waitUntil([&] { return page->card()->findingTiles().size() == 1; }));
    // The topic has no answer, so its status comes from the finding that was just raised on it.
    QCOMPARE(opened.controller->inspection().statusOf(topic.id), TopicStatus::issue);
    // The shell follows when it is shown again: the Findings badge counts the new one.
    f.app().navigator().back();
    QVERIFY(waitUntil([&] { return f.top() == opened.shell; }));
    // The destination at index 1 is the Findings tab. Its badge is waited for because the shell
    // was hidden while the finding was added.
    QVERIFY(waitUntil([&] { return opened.shell->rail()->destinations().at(1).badge == 1; }));
}

void TestFindings::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("topics");
    // The numbers of all rows run on in one list, two for each: 0, 5, 18, 5 means that the first
    // row is marked from 0 and the second from 18, both for 5 characters.
    QTest::addColumn<QList<int>>("highlight"); // start and length per row, -1 for none
    QTest::addColumn<QString>("hint");

    QTest::newRow("empty") << "" << QStringList {} << QList<int> {}
                           << "Type to search every topic in every section.";
    QTest::newRow("only spaces") << "   " << QStringList {} << QList<int> {}
                                 << "Type to search every topic in every section.";
    // The spaces around the query are dropped and case is ignored, so it finds "Hatch" at 0 in one
    // label and "HATCH" at 18 in the other.
    QTest::newRow("capitals with spaces")
        << "  HATCH " << QStringList {u"s2-t1"_s, u"s2-t2"_s} << QList<int> {0, 5, 18, 5} << "";
    QTest::newRow("markup characters") << "<weather" << QStringList {u"s2-t1"_s} << QList<int> {13, 8} << "";
    // "coamings" starts at 24 in the label as written. Counted in a lower-case copy, where the
    // first letter takes two characters, it would be 25 and the mark would slip by one.
    QTest::newRow("after a longer lower case")
        << "coam" << QStringList {u"s2-t2"_s} << QList<int> {24, 4} << "";
    // The code matches and the label does not, so the row is listed with nothing to mark.
    QTest::newRow("by code: no highlight") << "2.2" << QStringList {u"s2-t2"_s} << QList<int> {-1, 0} << "";
    // The hint quotes the query as typed, with its spaces, although the search itself ignores
    // them.
    QTest::newRow("no match quotes the query")
        << " zz " << QStringList {} << QList<int> {} << "No topics match \" zz \".";
}

void TestFindings::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, topics);
    QFETCH(QList<int>, highlight);
    QFETCH(QString, hint);

    UiFixture f;
    const Opened opened = openInspection(f, formWith(Lookups()));
    f.app().navigator().push(new TopicSearchScreen(f.app(), opened.controller));
    auto *page = qobject_cast<TopicSearchScreen *>(f.top());
    // The page puts the focus in the field itself, and the test waits for that before typing, as a
    // user could type straight away.
    QVERIFY(waitUntil([page] { return page->searchField()->hasFocus(); }));
    QTest::keyClicks(page->searchField(), query);
    // The clear button goes by the text as typed: three spaces show it, although they count as no
    // query.
    QCOMPARE(page->clearButton()->isVisible(), !query.isEmpty());
    QStringList ids;
    QList<int> spans;
    for (const TopicRow &row : page->model()->rows()) {
        ids.append(row.topicId);
        spans << row.highlightStart << row.highlightLength;
        // Checks what the marked part says as well as where it is. The label keeps its own case,
        // so both sides are lowered before comparing.
        if (row.highlightStart >= 0)
            QCOMPARE(row.label.mid(row.highlightStart, row.highlightLength).toLower(),
                     query.trimmed().toLower());
    }
    QCOMPARE(ids, topics);
    QCOMPARE(spans, highlight);
    QCOMPARE(page->hintText(), hint);
}

void TestFindings::unansweredAfterAnsweringATopic()
{
    UiFixture f;
    const Template tmpl = formWith(Lookups());
    const Opened opened = openInspection(f, tmpl);
    // Every topic but the last two answered, the last one skipped.
    const QList<TopicDef> topics = tmpl.sections.first().topics + tmpl.sections.last().topics;
    // Stops two before the end, so the second section's topics stay open: 2.1 is left untouched
    // and 2.2 is skipped on the next line. A skipped topic still belongs in the list of unanswered
    // ones.
    for (int i = 0; i < topics.size() - 2; ++i)
        opened.controller->setValue(topics.at(i), QStringLiteral("Yes"));
    opened.controller->skipTopic(topics.last());
    f.app().navigator().push(new UnansweredScreen(f.app(), opened.controller));
    auto *page = qobject_cast<UnansweredScreen *>(f.top());
    QCOMPARE(page->model()->rows().size(), 2);
    QCOMPARE(page->model()->rows().last().status, TopicStatus::skipped);
    // The second line of a row joins the topic's code with the number and title of its section,
    // with the title's special characters unchanged.
    QCOMPARE(page->model()->rows().first().subtitle, QStringLiteral("2.1  -  2. Deck & <Hull>"));

    // Answers the remaining topics one by one from the list. With two left, the index size - 2 is
    // topic 2.1; with one left, size - 1 is topic 2.2.
    for (int left = 2; left > 0; --left) {
        QListView *view = page->listView();
        // An answered topic leaves the list, so the next one to do is at row 0 in each round.
        view->setCurrentIndex(page->model()->index(0));
        QTest::keyClick(view, Qt::Key_Return);
        auto *topicPage = qobject_cast<TopicScreen *>(f.top());
        QVERIFY(topicPage != nullptr);
        opened.controller->setValue(topics.at(topics.size() - left), QStringLiteral("No"));
        // Returning from the topic page must bring back this same list, not a new one, and the
        // list must have dropped the topic just answered.
        f.app().navigator().back();
        QVERIFY(waitUntil([&] { return f.top() == page; }));
        QVERIFY(waitUntil([&] { return page->model()->rows().size() == left - 1; }));
    }
    // With no rows left, the page shows its closing message in place of the list.
    QVERIFY(page->showsAllDone());
    QVERIFY(hasLabel(page, QStringLiteral("Every topic has been answered.")));
}

// Makes the main function that runs the slots, with the widget application the pages need.
QTEST_MAIN(TestFindings)
#include "test_findings.moc"
