#pragma once

#include "ui/kit/page.h"

#include <QFuture>

#include <functional>
#include <memory>

class QAbstractScrollArea;
class ScrollColumn;
struct Template;

// The home screen's templates tab: a card per template, which starts an inspection of it and
// whose menu renames, copies, exports or deletes it; the template copies found in the data
// folder; and the import of a template file. Rebuilds its column when the templates change
// (a short list of cards); the scroll column keeps its position and the focus.
class TemplatesTab : public Page
{
    Q_OBJECT
public:
    explicit TemplatesTab(HullmarkApp &app, QWidget *parent = nullptr);

    QAbstractScrollArea *scrollArea() const;

    // Imports the template file at the path (also what dropping a file on the tab does).
    QFuture<void> importTemplateFile(QString path);

protected:
    void rebuild() override;

private:
    QWidget *templateCard(const std::shared_ptr<Template> &tmpl);
    // A template file found in the data folder under another name than its own: marked, with
    // its file name, and its two ways out.
    QWidget *copyCard(const QString &title, const QString &key);
    QWidget *importRow();

    void startInspection(const std::shared_ptr<Template> &tmpl);
    QFuture<void> confirmDelete(std::shared_ptr<Template> tmpl);
    QFuture<void> importTemplate();
    QFuture<void> exportTemplate(std::shared_ptr<Template> tmpl);
    QFuture<void> copyTemplate(std::shared_ptr<Template> tmpl);
    QFuture<void> renameTemplate(std::shared_ptr<Template> tmpl);
    // Runs a store operation of a copy card, its buttons disabled until it ends.
    QFuture<void> runCopyAction(QWidget *buttons, std::function<QFuture<void>()> action, QString failure);
    // Shows the failure of an operation as a message, while the page is shown.
    void reportFailure(const QString &what, const std::exception_ptr &error);

    ScrollColumn *m_list;
};
