#pragma once

#include "export/export_bundle.h"
#include "ui/page.h"

#include <QFuture>
#include <QPointer>
#include <QString>

class InspectionController;
class ScrollColumn;
template<typename T> class QFutureWatcher;

// The report formats.
enum class ExportFormat { docx, pdf };

// The "Export" page of an open inspection: whether it is complete, what to include, the
// export as PDF or Word file saved where the user chooses, and marking the inspection
// completed or reopening it. An export runs in the application's context: leaving the page
// does not stop it (the file is still written once a place was chosen), only its messages.
class ExportScreen : public Page
{
    Q_OBJECT
public:
    ExportScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    ExportScope scope() const { return m_scope; }
    void setScope(ExportScope scope);
    bool isExporting() const { return m_busy; }
    QString progressText() const { return m_progress; }

    // Runs one export; completes when its message is shown.
    QFuture<void> exportAs(ExportFormat format);

protected:
    void rebuild() override;

private:
    QWidget *summaryCard();
    QWidget *scopeCard(ExportScope scope, const QString &title, const QString &subtitle);
    QWidget *progressRow();
    void setProgress(const QString &text);
    void toggleCompleted();
    void watchBundle(QFuture<ExportBundle> bundle);

    QPointer<InspectionController> m_controller;
    ScrollColumn *m_list;
    ExportScope m_scope = ExportScope::full;
    bool m_busy = false;
    QString m_progress;
    QFutureWatcher<ExportBundle> *m_bundleWatcher = nullptr;
};
