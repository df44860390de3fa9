#pragma once

#include "export/export_bundle.h"
#include "state/export_run.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QString>

class InspectionController;
class QLineEdit;
class QPushButton;
class ScrollColumn;

// The "Export" page of an open inspection: whether it is complete, what to include, the
// export as PDF or Word file saved where the user chooses, the inspection sent as a file, and
// marking the inspection completed or reopening it. When the template names sign-off roles, a
// "Sign-off" card has a row per role: the signer's name (a role with "master" in it starts
// with the header field labelled "Master") and "Sign", which asks the state's signature pad
// and signs with what it gives (nothing on cancel); a signed row says when. An export (runExport) runs in the
// application's context: leaving the page does not stop it (the file is still written once a
// place was chosen), only its messages. The page is busy while it runs: the scopes and the
// export buttons are disabled.
//
// A page of a few fixed cards: it rebuilds them whole after each change (the scroll column
// keeps the scroll position and the keyboard's place).
class ExportScreen : public Page
{
    Q_OBJECT
public:
    ExportScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    ExportScope scope() const { return m_scope; }
    void setScope(ExportScope scope);
    bool isExporting() const { return isBusy(); }
    QString progressText() const { return m_progress; }
    // What the page shows of an export under way.
    static QString progressText(ExportFormat format, const ExportProgress &progress);

    // Runs one export; completes when its message is shown.
    QFuture<void> exportAs(ExportFormat format);
    // Sends the inspection as a file (inspection_file_flow.h); completes when its message is shown.
    QFuture<void> sendAsFile();
    // Saves the inspection's findings as a spreadsheet where the user chooses; completes when
    // its message is shown.
    QFuture<void> exportFindingsSheet();
    // Reopens a completed inspection, or completes a draft: asked first while required topics
    // are unanswered or rule notices open ("{n} required topic(s) unanswered, {m} rule
    // notice(s) open. Complete anyway?").
    QFuture<void> toggleCompleted();
    // Asks the signature pad for the role's signature and signs with the name typed in its row.
    QFuture<void> sign(QString role);

    // The sign-off row of a role, as built last; nullptr when there is none.
    QLineEdit *signOffNameField(const QString &role) const { return m_nameFields.value(role); }
    QPushButton *signButton(const QString &role) const { return m_signButtons.value(role); }
    QLabel *signedLabel(const QString &role) const { return m_signedLabels.value(role); }
    static QString signedText(const DateTime &signedAt);

protected:
    void rebuild() override;

private:
    QWidget *summaryCard();
    QWidget *scopeCard(ExportScope scope, const QString &title, const QString &subtitle);
    QWidget *progressRow();
    QWidget *signOffCard();
    // The name to show for the role: signed, typed here, or the master's from the header.
    QString signerName(const QString &role) const;
    void setProgress(const QString &text);

    QPointer<InspectionController> m_controller;
    ScrollColumn *m_list;
    ExportScope m_scope = ExportScope::full;
    QString m_progress;
    QHash<QString, QString> m_typedNames; // by role; kept across rebuilds
    QHash<QString, QPointer<QLineEdit>> m_nameFields;
    QHash<QString, QPointer<QPushButton>> m_signButtons;
    QHash<QString, QPointer<QLabel>> m_signedLabels;
};
