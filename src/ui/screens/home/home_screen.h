#pragma once

#include "state/inspection_controller.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QPoint>
#include <QTimer>

#include <functional>

#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QTabBar;
class InspectionEntry;
class QVBoxLayout;
struct Template;

// The first page: the inspections on this computer (in progress and completed) and the
// templates, with the ways to start, open, import, export, copy, rename and delete them, and
// the entry to the admin area.
class HomeScreen : public Page
{
    Q_OBJECT
public:
    static inline const QString homeTitle = QStringLiteral("Vazirovid");
    static inline const QString revision = QStringLiteral("HMR_20260730");
    // How long a press on the title lasts to count as a long press.
    static constexpr int longPressMs = 600;
    // A template file larger than this is refused before it is read.
    static constexpr qint64 maxTemplateFileBytes = 20 * 1024 * 1024;

    enum Tab { inspectionsTab = 0, templatesTab = 1 };

    explicit HomeScreen(HullmarkApp &app, QWidget *parent = nullptr);

    int currentTab() const { return m_tab; }
    void setCurrentTab(int index);

    // The file name offered when a template is exported: the name without the characters
    // that are not ASCII letters or digits, "_", "-" or white space, trimmed, and
    // ".hmtemplate.json".
    static QString exportFileName(const QString &templateName);

    // Imports the template file at the path (also what dropping a file on the templates tab
    // does).
    QFuture<void> importTemplateFile(QString path);

protected:
    void rebuild() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *buildTitleBlock();
    QScrollArea *buildList(QWidget *column, bool fill = false);
    QWidget *buildInspectionsTab();
    QWidget *buildTemplatesTab();
    // Adds the next cards (and the group labels before them) to the inspections list.
    void appendCards(qsizetype count);
    // Makes the next cards when the end of the list comes near the view.
    void appendCardsNearView();
    QWidget *inspectionCard(const std::shared_ptr<InspectionEntry> &entry);
    QWidget *templateCard(const std::shared_ptr<Template> &tmpl);
    // A file found in the data folder holding a record under another name than its own:
    // marked, with its file name, and its two ways out. Opens read-only when open is given.
    QWidget *copyCard(const QString &title, const QString &key, const QString &keepText,
                      std::function<QFuture<void>()> keep, std::function<QFuture<void>()> remove,
                      std::function<void()> open);
    void showTab(int index);

    void startInspection(const std::shared_ptr<Template> &tmpl);
    // A copy found in the data folder opens read-only.
    QFuture<void> openInspection(std::shared_ptr<InspectionEntry> entry,
                                 InspectionController::Access access = InspectionController::Access::edit);
    // Runs a store operation of a copy card, its buttons disabled until it ends.
    QFuture<void> runCopyAction(QWidget *buttons, std::function<QFuture<void>()> action, QString failure);
    QFuture<void> openAdmin();
    QFuture<std::optional<bool>> askPin();
    QFuture<void> confirmDeleteInspection(std::shared_ptr<InspectionEntry> entry);
    QFuture<void> confirmDeleteTemplate(std::shared_ptr<Template> tmpl);
    QFuture<void> importTemplate();
    QFuture<void> exportTemplate(std::shared_ptr<Template> tmpl);
    QFuture<void> copyTemplate(std::shared_ptr<Template> tmpl);
    QFuture<void> renameTemplate(std::shared_ptr<Template> tmpl);
    // Shows the failure of an operation as a message, while the page is shown.
    void reportFailure(const QString &what, const std::exception_ptr &error);

    // Cards made before the list is first painted, and then per step as it scrolls.
    static constexpr qsizetype firstCards = 8;
    static constexpr qsizetype cardsPerStep = 20;
    struct PendingCard
    {
        QString label; // a group label, when there is no entry
        std::shared_ptr<InspectionEntry> entry;
    };

    QTabBar *m_tabBar = nullptr;
    QVBoxLayout *m_inspectionColumn = nullptr;
    QScrollArea *m_inspectionList = nullptr;
    bool m_inspectionListPainted = false;
    QList<PendingCard> m_pendingCards;
    qsizetype m_cardsBuilt = 0;
    bool m_opening = false;
    QStackedWidget *m_stack = nullptr;
    QList<QScrollArea *> m_lists;
    int m_tab = inspectionsTab;
    int m_scroll[2] = {0, 0};
    QTimer m_longPress;
    QPoint m_swipeStart;
    bool m_swiping = false;
};
