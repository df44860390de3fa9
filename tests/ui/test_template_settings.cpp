// The template settings page: texts, switches and the slider stored through the template's
// editor, the logo, failed writes, and the jobs switch reaching new inspections only.

#include "ui_fixture.h"

#include "core/json_reader.h"
#include "state/template_saver.h"
#include "ui/controls/line_field.h"
#include "ui/controls/photo_thumb.h"
#include "ui/controls/reorder_list.h"
#include "ui/controls/step_slider.h"
#include "ui/controls/toggle_switch.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/admin/template_settings_screen.h"
#include "ui/screens/inspection/inspection_shell.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace uifixture;

namespace {

// These names are handed to page->field() to find an edit field, so they must match the page's own
// names exactly.
const QString issueInfo = QStringLiteral("Report (17.1) - issue info");
const QString revision = QStringLiteral("Report (17.1) - revision");
const QString authorizedBy = QStringLiteral("Header - authorized by");
const QString intro = QStringLiteral("Report (17.1) - intro text");

// What openSettings() hands back. The page is a plain pointer that lives only as long as the
// navigator keeps it: after going back, a test may compare it with f.top() but must not use it or
// its fields.
struct Opened
{
    // The object the app itself works on, not a copy, so a test sees a change made on the page
    // here before it has been written.
    std::shared_ptr<Template> tmpl;
    TemplateSettingsScreen *page = nullptr;
};

// Opens the settings of the only template, stored with the given settings.
Opened openSettings(UiFixture &f, const TemplateSettings &settings = {})
{
    // The template has to be in storage before open(), because that is when the state loads. As
    // one is there already, open() adds none of its own, and first() below is this one.
    Template tmpl = smallTemplate(QStringLiteral("Small form"));
    tmpl.settings = settings;
    f.putTemplate(tmpl);
    f.open();
    Opened opened;
    opened.tmpl = f.state.templates().first();
    opened.page = new TemplateSettingsScreen(f.app(), opened.tmpl);
    f.app().navigator().push(opened.page);
    // Labels and buttons are found only while they are shown, so the tests may start only once the
    // page is on top and visible.
    waitUntil([&] { return f.top() == opened.page && opened.page->isVisible(); });
    return opened;
}

// Reads the template back from the storage bytes rather than from memory, so it shows what was
// really written. Call allWritten() first, or it may return the state before the last change.
Template stored(UiFixture &f, const QString &id)
{
    return Template::fromJson(parseJsonObject(f.storage.file(Repository::templateKey(id))));
}

// Waits until the template's saver has nothing left to write; false if that takes too long. It is
// also true at once when nothing was changed, so it does not prove by itself that a write took
// place.
bool allWritten(UiFixture &f, const std::shared_ptr<Template> &tmpl)
{
    return waitUntil([&] { return !f.state.templateSaverFor(tmpl)->hasUnsavedChanges(); });
}

// Replaces the field's text as the user does: select all, then type (nothing typed: delete).
void retype(QWidget *field, const QString &text)
{
    // Keys act on the field's selection, so it takes the focus first; with everything selected,
    // the first typed character replaces the old text.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // An empty string would send no key at all and leave the old text standing, so the selection
    // is deleted with Backspace instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// Ends the saver's typing pause now, as its timer does.
void endPause(TemplateSaver &saver)
{
    // Sends the timer its own timeout event, so no test has to sit out the delay. The timer must
    // be running, which means a change is waiting. A failed QVERIFY leaves only this helper, not
    // the test that called it. What the timeout starts is left for the caller to settle.
    QTimer &timer = saver.delayTimer();
    QVERIFY(timer.isActive());
    QTimerEvent event(timer.timerId());
    QCoreApplication::sendEvent(&timer, &event);
}

// Turns the wheel over the middle of the widget. The delta is in eighths of a degree, so 120 is
// one notch of a common mouse and the sign gives the direction. The event goes straight to the
// widget, wherever the real pointer is.
void wheel(QWidget *widget, int delta)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Writes a plain 200 by 120 picture and returns its path. The file lives in the temporary folder
// and goes with it, so the folder must outlive the reading of the picture.
QString writeImage(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

} // namespace

// Drives the settings page with keys, clicks and signals, then compares three places: what the
// page shows, the template in memory and the template in storage. Each test builds its own
// UiFixture, so nothing carries over from one to the next. The usual path is openSettings(), an
// action on the page, allWritten() to let the saver finish, and stored() to read the result back.
class TestTemplateSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textsSwitchesAndSliderAreStored();
    void pagingTexts_data();
    void pagingTexts();
    void dragStoresOnceAndTheWheelNeedsFocus();
    void logoChangeKeepsTheOldPhoto();
    void fileThatIsNotAnImageIsRefused();
    void failedSwitchGoesBackAndFailedTypingStays();
    void jobsTabFollowsTheSettingInNewInspectionsOnly();
    void signOffRolesAreEditedLikeTheOtherLists();
};

// Covers the ways a change reaches storage: typing waits for a pause, switches and slider keys
// store at once, and leaving the page writes whatever is still waiting.
void TestTemplateSettings::textsSwitchesAndSliderAreStored()
{
    UiFixture f;
    const auto [tmpl, page] = openSettings(f);
    QVERIFY(hasLabel(page->appBar(), QStringLiteral("Settings - Small form")));
    auto *issue = qobject_cast<QLineEdit *>(page->field(issueInfo));
    QVERIFY(issue != nullptr);
    // A template stored with default settings must show the default text, not an empty field.
    QCOMPARE(issue->text(), TemplateSettings().exportIssueInfo);

    retype(issue, QStringLiteral("Issue C date: 01/02/2027"));
    retype(page->field(revision), QString()); // cleared: stored empty, not the default
    retype(page->field(authorizedBy), QStringLiteral("  Authorized By: CE  "));
    auto *introField = qobject_cast<QPlainTextEdit *>(page->field(intro));
    QVERIFY(introField != nullptr);
    retype(introField, QStringLiteral("First line"));
    // In this field Return is part of the text, so the stored intro is expected to hold a line
    // break between the two lines.
    QTest::keyClick(introField, Qt::Key_Return);
    QTest::keyClicks(introField, QStringLiteral("second line"));
    // The typed texts are still waiting for the saver's pause here. If typing were written on each
    // key, this check could fail.
    QVERIFY(f.state.templateSaverFor(tmpl)->hasUnsavedChanges());

    // The switches store at once, and the export subtitle follows.
    QVERIFY(hasLabel(page, QStringLiteral("They appear with a \"Not answered\" mark.")));
    click(page->unansweredSwitch());
    settle();
    QVERIFY(!page->unansweredSwitch()->isChecked());
    QVERIFY(hasLabel(page, QStringLiteral("They are left out of the file completely.")));
    click(page->jobsSwitch());
    settle();
    QVERIFY(page->jobsSwitch()->isChecked());
    // The saver writes the template as a whole, so this waits for the texts typed above as well as
    // for the two switches.
    QVERIFY(allWritten(f, tmpl));
    QVERIFY(!stored(f, tmpl->id).settings.includeUnansweredInExport);
    QVERIFY(stored(f, tmpl->id).settings.jobsEnabled);

    // Keys move the slider one step and store each step.
    StepSlider *slider = page->topicsSlider();
    slider->setFocus();
    // Two steps from the default of 0 lead to 2, which the line under the slider must show too.
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).settings.topicsPerPage, 2);
    QVERIFY(hasLabel(page, QStringLiteral("2 topic(s) per page.")));
    // From 2, two presses must bring the slider back to 0, the value that means the whole section
    // on one page.
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::keyClick(slider, Qt::Key_PageDown);
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).settings.topicsPerPage, 0);
    QTest::keyClick(slider, Qt::Key_End);
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).settings.topicsPerPage, TemplateSettingsScreen::maxTopicsPerPage);

    // Typing once more, then leaving: the page writes what is pending as it goes.
    issue->setFocus();
    // Focus given by code leaves the cursor at the end of the text typed earlier, so " B" is
    // appended and the stored text must end in "2027 B".
    QTest::keyClicks(issue, QStringLiteral(" B"));
    // Goes back without waiting for the write, so the last typing is still pending when the page
    // leaves.
    f.app().navigator().back();
    QVERIFY(waitUntil([&] { return f.top() != page; }));
    QVERIFY(allWritten(f, tmpl));
    // Read once after the final write and compared field by field, so a late write that loses an
    // earlier change would show.
    const TemplateSettings settings = stored(f, tmpl->id).settings;
    QCOMPARE(settings.exportIssueInfo, QStringLiteral("Issue C date: 01/02/2027 B"));
    QCOMPARE(settings.exportRevision, QString());
    QCOMPARE(settings.exportAuthorizedBy, QStringLiteral("  Authorized By: CE  ")); // as typed
    QCOMPARE(settings.exportIntro, QStringLiteral("First line\nsecond line"));
    // A text that was never touched must keep its default while its neighbours change.
    QCOMPARE(settings.exportIssueInfoFindings, TemplateSettings().exportIssueInfoFindings);
}

// Each row gives the count in the stored template, the slider position expected for it, the text
// of the slider's bubble and the line below it. Position and count differ only beyond the slider's
// end: 25 puts the slider at 20 with the bubble "20", while the line still says 25.
void TestTemplateSettings::pagingTexts_data()
{
    QTest::addColumn<int>("storedCount");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("bubble");
    QTest::addColumn<QString>("line");
    QTest::newRow("whole section") << 0 << 0 << QStringLiteral("Whole section")
                                   << QStringLiteral("The whole section scrolls on one page (fastest).");
    QTest::newRow("five") << 5 << 5 << QStringLiteral("5") << QStringLiteral("5 topic(s) per page.");
    // Above the range: the slider at its end, the line keeps the stored count.
    QTest::newRow("above the range") << 25 << 20 << QStringLiteral("20")
                                     << QStringLiteral("25 topic(s) per page.");
}

void TestTemplateSettings::pagingTexts()
{
    QFETCH(int, storedCount);
    QFETCH(int, position);
    QFETCH(QString, bubble);
    QFETCH(QString, line);
    UiFixture f;
    TemplateSettings settings;
    settings.topicsPerPage = storedCount;
    // The count is in the template before the page is built, so this tests how the page reads a
    // value, not how it reacts to a change.
    const auto [tmpl, page] = openSettings(f, settings);
    QCOMPARE(page->topicsSlider()->value(), position);
    QVERIFY(hasLabel(page, bubble));
    QVERIFY(hasLabel(page, line));
    // Showing the page changes nothing.
    QCOMPARE(tmpl->settings.topicsPerPage, storedCount);
    // Moving the slider to 20 for a stored 25 must not come back as an edit, or merely opening the
    // page would rewrite the template.
    QVERIFY(!f.state.templateSaverFor(tmpl)->hasUnsavedChanges());
}

void TestTemplateSettings::dragStoresOnceAndTheWheelNeedsFocus()
{
    UiFixture f;
    const auto [tmpl, page] = openSettings(f);
    // Counts finished writes. It has to be listening before the first drag, or the count of one
    // below would mean nothing.
    QSignalSpy saved(f.state.templateSaverFor(tmpl).get(), &TemplateSaver::saved);
    StepSlider *slider = page->topicsSlider();

    // Holding the slider down and setting its position goes through the same steps as a mouse
    // drag, without depending on where the handle is drawn.
    slider->setSliderDown(true);
    for (int position = 1; position <= 6; ++position) {
        slider->setSliderPosition(position);
        QVERIFY(hasLabel(page, QStringLiteral("%1 topic(s) per page.").arg(position))); // follows the drag
    }
    // Six positions were passed and shown, yet nothing may be waiting for a write while the handle
    // is still held.
    QVERIFY(!f.state.templateSaverFor(tmpl)->hasUnsavedChanges());
    // Letting go is what stores the value: one write for the whole drag, with the last position,
    // 6.
    slider->setSliderDown(false);
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(stored(f, tmpl->id).settings.topicsPerPage, 6);

    // A drag that ends where it began stores nothing.
    slider->setSliderDown(true);
    slider->setSliderPosition(9);
    slider->setSliderPosition(6);
    slider->setSliderDown(false);
    // allWritten() would return at once here, as nothing should be pending. Settling gives an
    // unwanted write the time to finish and be counted.
    settle();
    QCOMPARE(saved.size(), 1);

    // The wheel over the unfocused slider leaves it alone; focused, it moves it and stores.
    page->field(issueInfo)->setFocus();
    wheel(slider, -120);
    QCOMPARE(slider->value(), 6);
    slider->setFocus();
    // The test asks only that the value moved, not how far, and then compares storage with
    // wherever the slider stopped.
    wheel(slider, 120);
    QVERIFY(slider->value() != 6);
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).settings.topicsPerPage, slider->value());
}

void TestTemplateSettings::logoChangeKeepsTheOldPhoto()
{
    UiFixture f;
    QTemporaryDir dir;
    const auto [tmpl, page] = openSettings(f);
    // Where the reports print it.
    QVERIFY(hasLabel(page,
                     QStringLiteral("Printed above the title of the Word and PDF reports, and in the "
                                    "page header of the PDF.")));
    QVERIFY(findButton(page, QStringLiteral("Upload logo")) != nullptr);
    // findButton() returns only buttons that are shown, so this holds whether the button is hidden
    // or was never made.
    QVERIFY(findButton(page, QStringLiteral("Remove")) == nullptr);

    // Each inner list answers one request of the picker: the first upload gets a.png, the change
    // gets b.png. A third request would get an empty list.
    f.imagePicker->answers = {{writeImage(dir, QStringLiteral("a.png"), Qt::darkBlue)},
                              {writeImage(dir, QStringLiteral("b.png"), Qt::darkGreen)}};
    click(findButton(page, QStringLiteral("Upload logo")));
    QVERIFY(waitUntil([&] { return findButton(page, QStringLiteral("Change")) != nullptr; }));
    // One logo: the picker takes one file.
    QCOMPARE(f.imagePicker->asked, QList<ImagePicker::Pick> {ImagePicker::Pick::one});
    QVERIFY(findButton(page, QStringLiteral("Remove")) != nullptr);
    // Kept as a copy, because the template's own id is replaced by the change and cleared by the
    // removal, while the checks below still need the first one.
    const QString first = tmpl->logoPhotoId.value_or(QString());
    auto *thumb = page->findChild<PhotoThumb *>();
    QVERIFY(thumb != nullptr);
    QCOMPARE(thumb->photoId(), first);
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).logoPhotoId, first);
    // Started while the first logo is in place, so this inspection's copy of the template holds
    // the first id. It must come before the change for the later checks to mean anything.
    const auto before = await(f.state.startInspection(tmpl, {}));

    click(findButton(page, QStringLiteral("Change")));
    QVERIFY(waitUntil([&] { return tmpl->logoPhotoId != first; }));
    QVERIFY(allWritten(f, tmpl));
    QCOMPARE(stored(f, tmpl->id).logoPhotoId, tmpl->logoPhotoId);
    // The thumbnail is looked up afresh on every check, because the page may replace the widget
    // when the logo changes; the pointer found earlier is not used again.
    QVERIFY(waitUntil([&] {
        const auto *shown = page->findChild<PhotoThumb *>();
        return shown != nullptr && shown->photoId() == *tmpl->logoPhotoId;
    }));
    // The inspection started before still finds its logo.
    QCOMPARE(before->tmpl.logoPhotoId, first);
    // The template no longer names this photo, but the inspection still does, so changing the logo
    // must not delete it from storage.
    QVERIFY(f.storage.contains(Repository::photoKey(first)));

    // The change of logo ends once its write has settled; until then the page is busy.
    QVERIFY(waitUntil([&] { return !page->isBusy(); }));
    click(findButton(page, QStringLiteral("Remove")));
    QVERIFY(waitUntil([&] { return findButton(page, QStringLiteral("Upload logo")) != nullptr; }));
    QVERIFY(findButton(page, QStringLiteral("Remove")) == nullptr);
    QVERIFY(findButton(page, QStringLiteral("Change")) == nullptr);
    QVERIFY(page->findChild<PhotoThumb *>() == nullptr);
    QVERIFY(allWritten(f, tmpl));
    QVERIFY(!stored(f, tmpl->id).logoPhotoId);
    // Removing the logo clears only the template's reference. The photo stays, for the same
    // inspection still points to it.
    QVERIFY(f.storage.contains(Repository::photoKey(first)));
}

// The file is named like a photo but holds other bytes, so it has to be refused for its content,
// not its extension.
void TestTemplateSettings::fileThatIsNotAnImageIsRefused()
{
    UiFixture f;
    QTemporaryDir dir;
    const auto [tmpl, page] = openSettings(f);
    const QString path = dir.filePath(QStringLiteral("report.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 not a picture at all");
    // Closing flushes the buffered bytes, so the page finds the whole content on disk when it
    // reads the file.
    file.close();
    f.imagePicker->answers = {{path}};
    // Counted before the upload: a photo stored before the refusal would show as one key more at
    // the end.
    const int files = int(f.storage.keys().size());

    click(findButton(page, QStringLiteral("Upload logo")));
    QVERIFY(waitUntil(
        [&] { return f.app().snackBar().message() == QStringLiteral("That file is not an image."); }));
    QVERIFY(!tmpl->logoPhotoId);
    QVERIFY(findButton(page, QStringLiteral("Upload logo")) != nullptr);
    QCOMPARE(f.storage.keys().size(), files);
}

// Sets the two answers to a failed write side by side: a switch returns to its old value, while
// typed text is kept and tried again later.
void TestTemplateSettings::failedSwitchGoesBackAndFailedTypingStays()
{
    UiFixture f;
    const auto [tmpl, page] = openSettings(f);
    TemplateSaver &saver = *f.state.templateSaverFor(tmpl);
    // Has to come before the click, as the switch stores at once.
    f.storage.failWrites(true);
    click(page->jobsSwitch());
    // The setting changes in memory before the result of the write is known, which is why it has
    // to be taken back after the failure.
    QVERIFY(tmpl->settings.jobsEnabled);
    QVERIFY(waitUntil([&] {
        return f.app().snackBar().message().startsWith(QStringLiteral("Could not save the template: "));
    }));
    QVERIFY(waitUntil([&] { return !tmpl->settings.jobsEnabled; })); // taken back
    settle();
    QVERIFY(!page->jobsSwitch()->isChecked());

    // Typing whose write fails stays on the page and in memory, and is written when the page goes.
    retype(page->field(authorizedBy), QStringLiteral("Authorized By: DPA"));
    // Makes the saver try its write now, while storage still refuses it.
    endPause(saver);
    settle();
    QCOMPARE(tmpl->settings.exportAuthorizedBy, QStringLiteral("Authorized By: DPA"));
    // The failed text still counts as unsaved, and that is what lets the page write it again on
    // leaving.
    QVERIFY(saver.hasUnsavedChanges());
    // Storage must work again before the page leaves, since leaving is what starts the second
    // attempt.
    f.storage.failWrites(false);
    f.app().navigator().back();
    QVERIFY(allWritten(f, tmpl));
    // The later write carries the whole template, so this also shows that the switch taken back
    // earlier does not slip into storage with it.
    QVERIFY(!stored(f, tmpl->id).settings.jobsEnabled);
    QCOMPARE(stored(f, tmpl->id).settings.exportAuthorizedBy, QStringLiteral("Authorized By: DPA"));
}

void TestTemplateSettings::jobsTabFollowsTheSettingInNewInspectionsOnly()
{
    UiFixture f;
    const auto [tmpl, page] = openSettings(f);
    // Opens the inspection, notes whether the tab is there and closes it again, so the settings
    // page is back on top for the next click. The tabs are read before the pop, as the shell must
    // not be used after it.
    const auto hasJobsTab = [&](const std::shared_ptr<Inspection> &inspection) {
        auto *shell = new InspectionShell(f.app(), inspection);
        f.app().navigator().push(shell);
        const bool jobs = shell->tabs().contains(InspectionShell::Tab::jobs);
        f.app().navigator().pop(shell);
        return jobs;
    };

    // The switch says what it does, and that inspections already started keep their own setting.
    QVERIFY(hasLabel(page,
                     QStringLiteral("Shows the Jobs tab and the \"Create Job\" button in inspections "
                                    "of this template. Applies to inspections started from now on.")));

    const auto startedOff = await(f.state.startInspection(tmpl, {}));
    click(page->jobsSwitch());
    // There is no wait for the write in between: the new inspection must take the setting from the
    // template in memory, where the click has already changed it.
    const auto startedOn = await(f.state.startInspection(tmpl, {}));
    // Checked only after the switch was turned on. An inspection that looked at the live template
    // instead of its own copy would now show the tab.
    QVERIFY(!hasJobsTab(startedOff));
    QVERIFY(hasJobsTab(startedOn));

    click(page->jobsSwitch());
    settle();
    QVERIFY(!page->jobsSwitch()->isChecked());
    const auto startedOffAgain = await(f.state.startInspection(tmpl, {}));
    QVERIFY(!hasJobsTab(startedOffAgain));
    // The same rule the other way round: turning the switch off must not take the tab from an
    // inspection that already had it.
    QVERIFY(hasJobsTab(startedOn));
    QVERIFY(allWritten(f, tmpl));
    QVERIFY(!stored(f, tmpl->id).settings.jobsEnabled);
}

void TestTemplateSettings::signOffRolesAreEditedLikeTheOtherLists()
{
    UiFixture f;
    const Opened o = openSettings(f);
    ReorderList *list = o.page->signOffList();
    LineField *field = o.page->signOffField();
    // Collects the role names from the rows the list shows, top to bottom, to compare the screen
    // with storage.
    const auto roles = [&] {
        QStringList shown;
        for (int row = 0; row < list->rows()->rowCount(); ++row)
            shown.append(list->rows()->index(row).data().toString());
        return shown;
    };
    // Waits for the saver before reading, so each use compares a finished write. If the write does
    // not finish, the comparison shows the old list.
    const auto storedRoles = [&] {
        allWritten(f, o.tmpl);
        return stored(f, o.tmpl->id).settings.signOffRoles;
    };
    QVERIFY(!list->isVisibleTo(o.page)); // none by default: "Nothing in this list yet."

    field->setFocus();
    // The blanks around the name must be dropped: " Master " is expected in storage as "Master".
    QTest::keyClicks(field, QStringLiteral(" Master "));
    // Return adds the role and empties the field. The next name is typed without clearing
    // anything, so leftover text would spoil it.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("Attending superintendent"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(storedRoles(),
             (QStringList {QStringLiteral("Master"), QStringLiteral("Attending superintendent")}));
    QCOMPARE(roles(), storedRoles());
    QVERIFY(list->isVisibleTo(o.page));

    // A role listed already is not added twice: a signature is known by its role.
    QTest::keyClicks(field, QStringLiteral("Master"));
    QTest::keyClick(field, Qt::Key_Return);
    // The refused name stays in the field, where the user can correct it.
    QCOMPARE(field->text(), QStringLiteral("Master"));
    QCOMPARE(o.tmpl->settings.signOffRoles.size(), 2);

    // The move acts on the current row, so the second role is selected first and trades places
    // with the one above it.
    list->setCurrentIndex(list->rows()->index(1));
    list->moveUpAction()->trigger();
    QCOMPARE(storedRoles(),
             (QStringList {QStringLiteral("Attending superintendent"), QStringLiteral("Master")}));

    // Emits the list's signal directly in place of a click on the row's button. After the move,
    // row 1 is "Master", which the dialog must offer for editing.
    Q_EMIT list->buttonClicked(1, TemplateSettingsScreen::editRoleButton);
    ModalDialog *dialog = waitForDialog();
    QVERIFY(dialog);
    QCOMPARE(textQuestionField(dialog)->text(), QStringLiteral("Master"));
    textQuestionField(dialog)->setText(QStringLiteral("Master of the vessel"));
    QVERIFY(chooseInDialog(QStringLiteral("Save")));
    // The new name is stored through the dialog's answer, so the test goes on only once the dialog
    // is gone.
    QVERIFY(waitForNoDialog());
    QCOMPARE(
        storedRoles(),
        (QStringList {QStringLiteral("Attending superintendent"), QStringLiteral("Master of the vessel")}));

    // Row 0 is "Attending superintendent". It goes without a question, leaving only the renamed
    // role.
    Q_EMIT list->buttonClicked(0, TemplateSettingsScreen::deleteRoleButton);
    QCOMPARE(storedRoles(), QStringList(QStringLiteral("Master of the vessel")));
    QCOMPARE(roles(), storedRoles());
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestTemplateSettings)
#include "test_template_settings.moc"
