#pragma once

// Shared pieces of the screen tests: the application window over a loaded state in memory,
// pickers and dialogs that answer in advance, and ways to find and drive widgets.

#include "core/inspection.h"
#include "core/template.h"
#include "state/app_state.h"
#include "state/image_picker.h"
#include "state/signature_asker.h"
#include "store/repository.h"
#include "support/memory_storage.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/platform.h"

#include <QAbstractButton>
#include <QDate>
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

class ModalDialog;
class PhotoStrip;
class QComboBox;
class QTimer;
class Page;

namespace uifixture {

// Pickers that record what they were asked and give the prepared answers in order; with no
// answer left they act as cancelled.
class FakePlatform : public Platform
{
public:
    struct Call
    {
        QString kind; // "open", "save", "folder", "date", "time"
        QString suggestedName;
        QString filterLabel;
        QString extension;
        QDate first;
        QDate last;
        QDate initial;
        QTime initialTime;
    };

    QList<std::optional<QString>> openAnswers;
    QList<std::optional<QString>> saveAnswers;
    QList<std::optional<QString>> folderAnswers;
    QList<std::optional<QDate>> dateAnswers;
    QList<std::optional<QTime>> timeAnswers;
    QList<Call> calls;
    QStringList opened; // files handed to the default program

    QFuture<std::optional<QString>> openFile(QWidget *parent, const QString &filterLabel,
                                             const QString &extension) override;
    QFuture<std::optional<QString>> saveFileLocation(QWidget *parent, const QString &suggestedName,
                                                     const QString &filterLabel,
                                                     const QString &extension) override;
    QFuture<std::optional<QString>> chooseFolder(QWidget *parent, const QString &start) override;
    QFuture<std::optional<QDate>> pickDate(QWidget *parent, QDate first, QDate last, QDate initial) override;
    QFuture<std::optional<QTime>> pickTime(QWidget *parent, QTime initial) override;
    void openWithDefaultProgram(const QString &path) override { opened.append(path); }
};

// An image picker that gives the prepared answers (the picked paths) in order; none left
// means cancelled.
class FakeImagePicker : public ImagePicker
{
public:
    QList<QStringList> answers;
    QList<Pick> asked;

    QFuture<QStringList> pickImages(Pick pick) override;
};

// A signature pad that gives the prepared answers (the drawn signatures) in order; none left,
// or a null image, means cancelled. Notes the role and name of every call.
class FakeSignatureAsker : public SignatureAsker
{
public:
    QList<QImage> answers;
    QList<std::pair<QString, QString>> asked; // role, name

    QFuture<QImage> askSignature(const QString &role, const QString &name) override;
};

// A small template: one section "General" with two choice topics, optionally jobs on.
Template smallTemplate(const QString &name, bool jobsEnabled = false);

// The application over a store in memory. Put records in the store, then call open().
class UiFixture
{
public:
    UiFixture();
    ~UiFixture();

    testsupport::MemoryStorage storage;
    Repository repository {storage};
    AppState state {repository};
    FakePlatform platform;
    FakeImagePicker *imagePicker; // owned by the state

    // Stores a record before open().
    void putTemplate(const Template &tmpl);
    void putInspection(const Inspection &inspection);
    // Stores the template and a new, empty inspection of it; the inspection as stored.
    Inspection putNewInspection(const Template &tmpl);
    void putSetting(const QString &key, const QString &value);

    // Loads the state (an empty store gets one small template, not the built-in form) and
    // shows the window at the given size.
    void open(QSize size = QSize(1100, 760));
    HullmarkApp &app() const { return *m_app; }
    Page *top() const;
    // Closes the window (pending saves are flushed).
    void close();

private:
    std::unique_ptr<HullmarkApp> m_app;
};

// Runs the event loop until the condition holds; false after the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);
// Runs the event loop until the future is finished, then gives its result (or rethrows).
template<typename T> T await(QFuture<T> future, int timeoutMs = 10000)
{
    waitUntil([&] { return future.isFinished(); }, timeoutMs);
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// Lets work that no caller awaits run to its end, such as a PIN hash on the thread pool and
// what follows it: waits for the pool, then runs what its results posted to the event loop,
// a few rounds over since each step may start the next.
void settle();
// Lets a running timer come due now rather than on the clock (the delay of an inspection's or
// a template's saver, the snack bar's), then settles; false when the timer was not running.
bool fireTimer(QTimer &timer);

// The dialog shown now (waits for one to appear), or nullptr.
ModalDialog *waitForDialog(int timeoutMs = 5000);
// Waits until no dialog is shown.
bool waitForNoDialog(int timeoutMs = 5000);

// The visible button under root whose text or tool tip is the text (the first one), or nullptr.
QAbstractButton *findButton(const QWidget *root, const QString &text);
// Whether the whole widget shows inside the scroll area that holds it (or, outside one, at all).
bool wholeInView(const QWidget *widget);
// Clicks the widget in its middle with the left button.
void click(QWidget *widget);
// The texts of every visible label under root, in the order of their creation.
QStringList labelTexts(const QWidget *root);
// The first visible label under root whose text is the text, or nullptr.
QLabel *findLabel(const QWidget *root, const QString &text);
// Whether a visible label under root shows exactly the text.
bool hasLabel(const QWidget *root, const QString &text);
// Clicks the button of the dialog shown now (waits for one); false when there is none.
bool chooseInDialog(const QString &button);
// Picks the entry of the dropdown whose text is the text, as the user's choice does; false
// when there is none.
bool pickEntry(QComboBox *dropdown, const QString &text);
// A small JPEG file (a real photo's stand-in) in the folder; its path.
QString writeTestPhoto(const QString &folder);

// Marks up the strip's photo at the position (from 1) as the user does: its preview's
// "Mark up", a stroke across the middle of the photo, "Save". False when a step is missing.
bool markUpPhoto(PhotoStrip *strip, int position);

// Chooses the entry of the popup menu shown now whose text is the text; false if none.
bool chooseMenuEntry(const QString &text, int timeoutMs = 5000);
// The texts of the popup menu shown now (empty if none).
QStringList menuEntries(int timeoutMs = 5000);
// Whether the label shows its text character for character: not read as markup, and no "&"
// taken as a shortcut marker (either makes it narrower than the plain text).
bool showsLiterally(const QLabel *label);

} // namespace uifixture
