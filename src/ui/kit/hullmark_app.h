#pragma once

#include <QFuture>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>

class AppState;
class Navigator;
class Page;
class Platform;
class QSettings;
class Repository;
class SnackBar;

// The main window: holds the two objects shared by every page (the Repository and the
// AppState of the run, both made and loaded by start-up), the platform's pickers, the stack of
// pages and the snack bar. Applies the application theme and opens the home screen.
class HullmarkApp : public QMainWindow
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Hullmark");

    // The banner over every page when the data folder takes no writes.
    static QString readOnlyText(const QString &reason);

    // Makes the first page; by default the home screen.
    using HomeFactory = std::function<Page *(HullmarkApp &)>;

    HullmarkApp(Repository &repository, AppState &state, Platform &platform, const HomeFactory &home = {});
    ~HullmarkApp() override;

    // The window that shows the widget (also from a dialog opened over it), or nullptr.
    static HullmarkApp *of(const QWidget *widget);

    Repository &repository() const { return m_repository; }
    AppState &state() const { return m_state; }
    Platform &platform() const { return m_platform; }
    Navigator &navigator() const { return *m_navigator; }

    // A transient message, with a button (such as "Open") that runs the action when given.
    void showSnackBar(const QString &text, const QString &actionText = {},
                      const std::function<void()> &action = {});
    SnackBar &snackBar() const { return *m_snackBar; }

    // The size a window opens at when it has no place of its own.
    static inline const QSize preferredSize {1100, 760};
    // Where the window opens (its inner area, without the frame): at its saved place when the
    // middle of that lies on one of the screens' available areas (primary screen first),
    // else centred on the primary screen at the preferred size; either way cut down and
    // moved so that it and its frame fit inside that area.
    static QRect placeWindow(const std::optional<QRect> &saved, const QList<QRect> &availableAreas,
                             const QMargins &frame);
    // Opens at the place and size the settings hold (maximised if it was), and writes them back
    // there when the window closes.
    void rememberPlaceIn(QSettings *settings);

    // Closes the window without asking about unsaved edits (the system asked the program to
    // quit): what is stored stays stored, drafts of open editors are dropped.
    void closeWithoutQuestions();
    bool closingWithoutQuestions() const { return m_closingWithoutQuestions; }

protected:
    // Asks the page with unsaved edits, if any, before the window closes.
    void closeEvent(QCloseEvent *event) override;

private:
    QFuture<void> askBeforeClosing(Page *page);

    Repository &m_repository;
    AppState &m_state;
    Platform &m_platform;
    Navigator *m_navigator;
    SnackBar *m_snackBar;
    QSettings *m_placeSettings = nullptr;
    bool m_closingWithoutQuestions = false;
    bool m_closeConfirmed = false;
};

// Applies the theme (palette, style sheet, style) to the whole application. Done once, by the
// first HullmarkApp.
void applyAppTheme();
