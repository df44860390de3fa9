#pragma once

#include "core/ordered_map.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QPointer>

class HeaderForm;
class InspectionController;
class QPushButton;

// Changes the header of an open inspection. The edits stay on the page until "Save changes";
// leaving with edits asks first. When the vessel changed, the page offers once to bring the
// answers that still hold the old vessel's particulars up to the new vessel.
class EditDetailsScreen : public Page
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Edit inspection details");

    EditDetailsScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    HeaderForm *form() const { return m_form; }
    QPushButton *saveButton() const { return m_save; }

private:
    QFuture<void> save();
    QFuture<bool> askUpdateAnswers(int count, QString oldName, QString newName);

    QPointer<InspectionController> m_controller;
    OrderedMap<QString, QString> m_original;
    HeaderForm *m_form;
    QPushButton *m_save;
};
