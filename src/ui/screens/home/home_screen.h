#pragma once

#include "ui/kit/page.h"

#include <QFuture>
#include <QPoint>
#include <QTimer>

class FindingsTab;
class InspectionsTab;
class QStackedWidget;
class QTabBar;
class TemplatesTab;

// The first page: the program's name and revision in the title bar with the entry to the
// admin area, and three tabs, the inspections on this computer, the templates and the fleet's
// register of findings, with the button that starts a new inspection. A long press on the title opens the
// admin area when its button is hidden; a horizontal swipe over a list switches the tab; a template file
// dropped on the templates tab is imported. Its menu opens an inspection file, as dropping one does.
class HomeScreen : public Page
{
    Q_OBJECT
public:
    // How long a press on the title lasts to count as a long press.
    static constexpr int longPressMs = 600;

    enum Tab { inspectionsTab = 0, templatesTab = 1, findingsTab = 2 };
    static constexpr int tabCount = 3;

    explicit HomeScreen(HullmarkApp &app, QWidget *parent = nullptr);

    int currentTab() const { return m_tab; }
    void setCurrentTab(int index);
    InspectionsTab *inspections() const { return m_inspections; }
    TemplatesTab *templates() const { return m_templates; }
    FindingsTab *findings() const { return m_findings; }
    // The long press's timer, for tests that fire it themselves rather than wait on the clock.
    QTimer &longPressTimer() { return m_longPress; }

protected:
    // The admin button follows the admin settings; the tabs refresh themselves.
    void rebuild() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *buildTitleBlock();
    QFuture<void> openAdmin();

    QTabBar *m_tabBar;
    QStackedWidget *m_stack;
    InspectionsTab *m_inspections;
    TemplatesTab *m_templates;
    FindingsTab *m_findings;
    int m_tab = inspectionsTab;
    QTimer m_longPress;
    QPoint m_swipeStart;
    bool m_swiping = false;
};
