#pragma once

#include "core/ordered_map.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QPointer>

class HeaderForm;
class LabeledField;
class InspectionController;
class QPushButton;
class ValidationNotice;

// Changes the header of an open inspection. The edits stay on the page until "Save changes";
// leaving with edits asks first. When the vessel changed, the page offers once to bring the
// answers that still hold the old vessel's particulars up to the new vessel. The header keeps
// to the start page's rules: a required field left blank refuses the save.
class EditDetailsScreen : public Page
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Edit inspection details");

    EditDetailsScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    HeaderForm *form() const { return m_form; }
    QPushButton *saveButton() const { return m_save; }

private:
    // Shows the messages (once saving was tried) and marks their fields; the first one.
    LabeledField *showErrors();
    QFuture<void> save();
    QFuture<bool> askUpdateAnswers(int count, QString oldName, QString newName);

    QPointer<InspectionController> m_controller;
    OrderedMap<QString, QString> m_original;
    HeaderForm *m_form;
    ValidationNotice *m_notice;
    QPushButton *m_save;
    bool m_submitted = false;
};
