#pragma once

#include "state/inspection_controller.h"
#include "ui/controls/navigation_bar.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class QShortcut;
class QStackedWidget;
struct Inspection;

// The frame of one open inspection. It owns the inspection's controller while it is open and
// switches between its pages (sections, findings, jobs when the template has them, export)
// with a side rail on wide windows and a bottom bar on narrow ones. Every page stays alive in
// a stack, so each keeps its scroll position and state while another is shown; crossing the
// wide-window width swaps only the rail and the bar.
//
// A completed inspection is shown locked (the controller refuses every change) under a banner
// "Completed on {date}" with "Reopen as draft". Undoable changes (an answer cleared, a topic
// skipped, a photo removed) are offered in the snack bar with "Undo", from whichever page of
// the inspection made them.
class InspectionShell : public Page
{
    Q_OBJECT
public:
    enum class Tab { sections, findings, jobs, exporting };

    // Read-only (a copy found in the data folder): the sections overview and the export only.
    InspectionShell(HullmarkApp &app, std::shared_ptr<Inspection> inspection, QWidget *parent = nullptr,
                    InspectionController::Access access = InspectionController::Access::edit);
    // Releases the controller: it saves at once, and lives on until the operations still
    // running (a photo being stored) have ended.
    ~InspectionShell() override;

    InspectionController &controller() const { return *m_controller; }
    // The tabs shown, in order.
    QList<Tab> tabs() const;
    Page *tabPage(Tab tab) const;
    int currentIndex() const { return m_current; }
    void selectIndex(int index);
    NavigationBar *rail() const { return m_rail; }
    NavigationBar *bottomBar() const { return m_bottom; }
    // The banner of a completed inspection (hidden while it is a draft) and its text.
    QWidget *completedBanner() const { return m_banner; }
    static QString completedText(const Inspection &inspection);
    static inline const QString undoText = QStringLiteral("Undo");

    // Keys of the whole open inspection, from any of its pages: the topic search, and the
    // export tab (leaving the pages above the shell, each asking first if it holds edits).
    static QKeySequence searchKeys() { return QKeySequence(Qt::CTRL | Qt::Key_F); }
    static QKeySequence exportKeys() { return QKeySequence(Qt::CTRL | Qt::Key_E); }
    void openSearch();
    QFuture<void> showExport();

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct TabEntry
    {
        Tab tab;
        Page *page;
    };

    void addTab(Tab tab, Page *page);
    void placeNavigation();
    void setSaveMark(const QString &mark);
    QWidget *buildBanner();
    void offerUndo(int offer, InspectionController::UndoKind kind);

    InspectionController *m_controller;
    QList<TabEntry> m_tabs;
    QStackedWidget *m_stack;
    NavigationBar *m_rail;
    NavigationBar *m_bottom;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    int m_current = 0;
    // Owned by the navigator, which may go first when the window closes.
    QPointer<QShortcut> m_searchKeys;
    QPointer<QShortcut> m_exportKeys;
};
