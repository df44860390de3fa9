#pragma once

#include "ui/kit/icons.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BackupActions;
class ScrollColumn;
struct Template;

// The admin area: the access PIN and the hiding of the home screen's admin button, the fleet,
// the editors of each template, a new blank template, the program's revision, the place of
// the data, its backup and restore, and the deleted items. Keeps no data of its own but which template cards
// are open: it reads the state and rebuilds when the templates, the fleet or the admin settings change.
class AdminScreen : public Page
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Admin area");

    explicit AdminScreen(HullmarkApp &app, QWidget *parent = nullptr);

protected:
    void rebuild() override;

private:
    QWidget *buildColumn();
    QWidget *buildSecurityCard();
    QWidget *buildFleetCard();
    QWidget *buildTemplateCard(const std::shared_ptr<Template> &tmpl);
    QWidget *buildNewTemplateButton();
    QWidget *buildAboutCard();
    QWidget *buildStorageCard();
    QWidget *buildBackupCard();
    QWidget *buildDeletedCard();
    QWidget *buildPageCard(const QString &name, Icon icon, const QString &title, const QString &subtitle,
                           const std::function<Page *(HullmarkApp &)> &page);

    void openPage(Page *page);
    QFuture<void> setPin();
    QFuture<void> removePin();
    QFuture<void> requestHidden(bool hide);
    QFuture<bool> confirmHideWithoutPin();
    QFuture<std::optional<QString>> askName();
    QFuture<void> newTemplate();
    void copyRevision();
    // Awaits a write of the state; then shows the message, or the failure (and rebuilds, so
    // that the page shows what the state holds), while the page is shown. Never fails.
    QFuture<void> follow(QFuture<void> write, QString doneMessage);

    // The list keeps its scroll area across rebuilds, so its position stays; only the column
    // inside is made anew.
    ScrollColumn *m_list;
    BackupActions *m_backups;
    // The ids of the template cards shown open.
    QSet<QString> m_expanded;
};
