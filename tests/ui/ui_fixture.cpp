#include "ui_fixture.h"

#include <QComboBox>
#include <QImage>

#include "core/ids.h"
#include "core/json_writer.h"
#include "state/store_loader.h"
#include "store/settings_store.h"
#include "ui/controls/photo_strip.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/screens/photos/markup_canvas.h"
#include "ui/screens/photos/photo_markup_dialog.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTimerEvent>

namespace uifixture {

namespace {

// Takes the next prepared answer off the front of the list and returns it as a finished future.
// With none left, the answer is a default value: an empty optional, an empty list or a null image,
// depending on the type.
template<typename T> QFuture<T> answered(QList<T> &answers)
{
    T answer = answers.isEmpty() ? T() : answers.takeFirst();
    return QtFuture::makeReadyFuture(answer);
}

// isVisibleTo() only tells whether the widget would show if its window did, so the window itself
// is checked as well.
bool isShownUnder(const QWidget *widget, const QWidget *root)
{
    return widget->isVisibleTo(root->window()) && widget->window()->isVisible();
}

// An open menu is a window of its own and not found under the page, so the search goes over all
// top-level widgets. Null if no menu is open.
QMenu *shownMenu()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget); menu != nullptr && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// The offscreen platform warns about every window it cannot raise or grab for; those
// warnings say nothing about the program.
QtMessageHandler previousHandler = nullptr;

// Drops only warnings that begin with this phrase; everything else goes on to the handler that was
// there before, so other messages still appear in the test output.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    previousHandler(type, context, message);
}

} // namespace

QFuture<std::optional<QString>> FakePlatform::openFile(QWidget *, const QString &filterLabel,
                                                       const QString &extension)
{
    // The values are filled by position: kind of call, name or start folder, filter label,
    // extension, first, last and initial date, initial time. Calls without one of these leave it
    // empty, so the order must stay the same in all five methods.
    calls.append({QStringLiteral("open"), {}, filterLabel, extension, {}, {}, {}, {}});
    return answered(openAnswers);
}

QFuture<std::optional<QString>> FakePlatform::saveFileLocation(QWidget *, const QString &suggestedName,
                                                               const QString &filterLabel,
                                                               const QString &extension)
{
    calls.append({QStringLiteral("save"), suggestedName, filterLabel, extension, {}, {}, {}, {}});
    return answered(saveAnswers);
}

QFuture<std::optional<QString>> FakePlatform::chooseFolder(QWidget *, const QString &start)
{
    // The start folder goes where saveFileLocation() puts the suggested name.
    calls.append({QStringLiteral("folder"), start, {}, {}, {}, {}, {}, {}});
    return answered(folderAnswers);
}

QFuture<std::optional<QDate>> FakePlatform::pickDate(QWidget *, QDate first, QDate last, QDate initial)
{
    calls.append({QStringLiteral("date"), {}, {}, {}, first, last, initial, {}});
    return answered(dateAnswers);
}

QFuture<std::optional<QTime>> FakePlatform::pickTime(QWidget *, QTime initial)
{
    calls.append({QStringLiteral("time"), {}, {}, {}, {}, {}, {}, initial});
    return answered(timeAnswers);
}

QFuture<QStringList> FakeImagePicker::pickImages(Pick pick)
{
    // Noted before answering, so a test can check whether one picture or several were asked for.
    asked.append(pick);
    return answered(answers);
}

QFuture<QImage> FakeSignatureAsker::askSignature(const QString &role, const QString &name)
{
    asked.append({role, name});
    return answered(answers);
}

// Builds one section with two choice topics. The ids grow from the template's own: "<id>-s1" for
// the section and "<id>-s1-t1" and "<id>-s1-t2" for the topics, which carry the codes 1.1 and 1.2.
// The new id on each call keeps two templates of the same name apart in storage.
Template smallTemplate(const QString &name, bool jobsEnabled)
{
    Template tmpl;
    tmpl.id = newId();
    tmpl.name = name;
    tmpl.settings.jobsEnabled = jobsEnabled;
    SectionDef section;
    section.id = tmpl.id + QStringLiteral("-s1");
    section.number = 1;
    section.title = QStringLiteral("General");
    for (int i = 1; i <= 2; ++i) {
        TopicDef topic;
        topic.id = section.id + QStringLiteral("-t") + QString::number(i);
        topic.code = QStringLiteral("1.%1").arg(i);
        topic.label = QStringLiteral("Topic %1").arg(i);
        topic.type = FieldType::choice;
        topic.options = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/A")};
        section.topics.append(topic);
    }
    tmpl.sections.append(section);
    return tmpl;
}

UiFixture::UiFixture()
{
    // Installed once for the whole process. A second fixture would otherwise get quietHandler
    // itself as the previous handler, and it would then call itself without end.
    if (previousHandler == nullptr)
        previousHandler = qInstallMessageHandler(quietHandler);
    auto picker = std::make_unique<FakeImagePicker>();
    // The state takes ownership of the picker below, so the plain pointer is kept first; it is how
    // tests set answers and read requests.
    imagePicker = picker.get();
    state.setImagePicker(std::move(picker));
    // Marks the store as already seeded with the current version, before open() loads it.
    putSetting(SettingsStore::seedVersionKey, QString::number(StoreLoader::seedVersion));
    // An empty fleet would be filled with the built-in one.
    storage.put(Repository::fleetKey, QByteArrayLiteral("[{\"name\":\"NORDIC STAR\",\"particulars\":{}}]"));
}

// Closing here, before the members are destroyed, lets the app and the last flushes still use the
// state and the storage.
UiFixture::~UiFixture()
{
    close();
}

// Writes straight to storage, past the state. The template appears in the app only if open() is
// called afterwards.
void UiFixture::putTemplate(const Template &tmpl)
{
    storage.put(Repository::templateKey(tmpl.id), writeJsonCompact(tmpl.toJson()));
}

void UiFixture::putInspection(const Inspection &inspection)
{
    storage.put(Repository::inspectionKey(inspection.id), writeJsonCompact(inspection.toJson()));
}

// Stores the template as well as a new inspection holding its own copy of it. The returned value
// is separate from what the state will load, so use its id to find the live one.
Inspection UiFixture::putNewInspection(const Template &tmpl)
{
    Inspection inspection;
    inspection.id = newId();
    inspection.templateId = tmpl.id;
    inspection.tmpl = tmpl.copy();
    putTemplate(tmpl);
    putInspection(inspection);
    return inspection;
}

void UiFixture::putSetting(const QString &key, const QString &value)
{
    storage.put(key, value.toUtf8());
}

void UiFixture::open(QSize size)
{
    // Adds a default template only if no key contains "template", so a test that stored its own
    // gets exactly those.
    if (storage.keys().filter(QStringLiteral("template")).isEmpty())
        putTemplate(smallTemplate(QStringLiteral("Small form")));
    // The load must finish before the app is built, so that the first page already finds the data.
    await(state.load());
    m_app = std::make_unique<HullmarkApp>(repository, state, platform);
    m_app->resize(size);
    m_app->show();
    QCoreApplication::processEvents();
}

// Null before open() and after close().
Page *UiFixture::top() const
{
    return m_app ? m_app->navigator().top() : nullptr;
}

void UiFixture::close()
{
    // Makes a second call harmless, so a test may close early and still leave the destructor to
    // run.
    if (!m_app)
        return;
    // Goes before the flushes: pages may hand over pending changes as they are destroyed, and a
    // flush made earlier would miss them.
    m_app.reset();
    await(state.flushTemplates());
    await(state.flushInspections());
}

// Keeps the event loop running until the condition holds. On a timeout it returns false, which
// callers must check if the rest depends on it.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    if (!QTest::qWaitFor(condition, timeoutMs))
        return false;
    // Let scheduled rebuilds run.
    QCoreApplication::processEvents();
    return true;
}

// Finishing a job in the pool may post an event whose handler starts the next job, so one pass is
// not enough; five rounds follow such a chain several steps deep. Timers that are not yet due are
// not waited for.
void settle()
{
    for (int round = 0; round < 5; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Sends the timeout event by hand instead of waiting for it, then lets its effects finish. False
// means the timer was not running, so nothing was due.
bool fireTimer(QTimer &timer)
{
    if (!timer.isActive())
        return false;
    QTimerEvent due(timer.timerId());
    QCoreApplication::sendEvent(&timer, &due);
    settle();
    return true;
}

// Returns null if no dialog appeared in time.
ModalDialog *waitForDialog(int timeoutMs)
{
    waitUntil([] { return ModalDialog::current() != nullptr; }, timeoutMs);
    return ModalDialog::current();
}

bool waitForNoDialog(int timeoutMs)
{
    return waitUntil([] { return ModalDialog::current() == nullptr; }, timeoutMs);
}

// Accepts the tooltip as well as the text, so buttons showing only an icon are found too. The
// match is exact and hidden buttons are passed over; a null root simply gives null.
QAbstractButton *findButton(const QWidget *root, const QString &text)
{
    if (root == nullptr)
        return nullptr;
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if ((button->text() == text || button->toolTip() == text) && isShownUnder(button, root))
            return button;
    }
    return nullptr;
}

bool wholeInView(const QWidget *widget)
{
    if (widget == nullptr || !widget->isVisible())
        return false;
    // Only the nearest scroll area around the widget decides. Its viewport must contain the
    // widget's whole rectangle: in a viewport 400 high, a widget at 380 that is 40 high ends at
    // 420 and does not count. Without a scroll area, being visible is enough.
    for (const QWidget *w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (const auto *area = qobject_cast<const QScrollArea *>(w)) {
            const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
            return area->viewport()->rect().contains(shown);
        }
    }
    return true;
}

// Presses and releases at the middle of the widget, which must not be null.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (isShownUnder(label, root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

QLabel *findLabel(const QWidget *root, const QString &text)
{
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text() == text && isShownUnder(label, root))
            return label;
    }
    return nullptr;
}

bool hasLabel(const QWidget *root, const QString &text)
{
    return findLabel(root, text) != nullptr;
}

// Lists the entries of the open menu without its separators. The list is empty if no menu opens in
// time.
QStringList menuEntries(int timeoutMs)
{
    waitUntil([] { return shownMenu() != nullptr; }, timeoutMs);
    QStringList texts;
    if (QMenu *menu = shownMenu()) {
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts.append(action->text());
        }
    }
    return texts;
}

bool chooseMenuEntry(const QString &text, int timeoutMs)
{
    waitUntil([] { return shownMenu() != nullptr; }, timeoutMs);
    QMenu *menu = shownMenu();
    if (menu == nullptr)
        return false;
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            // Chooses the entry by keyboard, so the menu triggers it and closes by itself, as it
            // does for a user.
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            waitUntil([menu] { return !menu->isVisible(); });
            return true;
        }
    }
    return false;
}

// Tells whether a label shows its text as written instead of reading it as markup. Read as markup,
// "<b>Hi</b>" takes the width of two letters, while the plain copy needs all nine characters, so
// the label comes out narrower and the answer is false.
bool showsLiterally(const QLabel *label)
{
    if (label == nullptr)
        return false;
    // The same text as plain text in a bare label of the same font and wrapping.
    QLabel plain(label->text());
    plain.setTextFormat(Qt::PlainText);
    plain.setWordWrap(label->wordWrap());
    plain.setFont(label->font());
    // One pixel of difference is allowed for rounding.
    return label->minimumSizeHint().width() >= plain.minimumSizeHint().width() - 1;
}

bool markUpPhoto(PhotoStrip *strip, int position)
{
    QAbstractButton *thumb = nullptr;
    for (QAbstractButton *button : strip->findChildren<QAbstractButton *>()) {
        // The " of" after the number matters: without it, position 1 would also match "Photo 10".
        if (button->accessibleName().startsWith(QStringLiteral("Photo %1 of").arg(position)))
            thumb = button;
    }
    if (thumb == nullptr)
        return false;
    click(thumb);
    if (!chooseInDialog(QStringLiteral("Mark up"))
        || !waitUntil([] { return qobject_cast<PhotoMarkupDialog *>(ModalDialog::current()) != nullptr; }))
        return false;
    auto *editor = qobject_cast<PhotoMarkupDialog *>(ModalDialog::current());
    MarkupCanvas *canvas = editor->canvas();
    // Waits until the canvas has been laid out, because the point computed next depends on its
    // final size.
    if (!waitUntil([canvas] { return canvas->isVisible() && canvas->width() > 100; }))
        return false;
    // The middle of the photo in the canvas's own coordinates, so the stroke starts on the picture
    // and not on an empty margin.
    const QPoint middle = canvas->toWidget(QRectF(QPointF(0, 0), canvas->photo().size())).center().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseMove(canvas, middle + QPoint(30, 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, middle + QPoint(30, 10));
    // Without this check, a stroke the canvas ignored would be saved as an unchanged photo and the
    // test would go on.
    if (!canvas->hasMarks())
        return false;
    // Only presses Save; waiting for the dialog to close and the photo to be stored is left to the
    // caller.
    click(findButton(editor, QStringLiteral("Save")));
    return true;
}

} // namespace uifixture

namespace uifixture {

// Waits for a dialog to open but not for the button, which must be there already. It returns right
// after the click, so use waitForNoDialog() before relying on the result.
bool chooseInDialog(const QString &button)
{
    ModalDialog *dialog = waitForDialog();
    if (dialog == nullptr)
        return false;
    QAbstractButton *b = findButton(dialog, button);
    if (b == nullptr)
        return false;
    click(b);
    return true;
}

bool pickEntry(QComboBox *dropdown, const QString &text)
{
    if (dropdown == nullptr)
        return false;
    const int index = dropdown->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    // Sends the signal that a user's choice would send. The dropdown's own current index is not
    // changed here, so only code listening to activated() reacts.
    Q_EMIT dropdown->activated(index);
    QCoreApplication::processEvents();
    return true;
}

// Writes a small plain JPEG. The name is fixed, so a second call with the same folder replaces the
// first file.
QString writeTestPhoto(const QString &folder)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    const QString path = folder + QStringLiteral("/photo.jpg");
    image.save(path, "JPEG");
    return path;
}

} // namespace uifixture
