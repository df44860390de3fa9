#pragma once

#include "core/vessel.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QHash>

#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

// Adds one vessel, or edits or deletes an existing one. Nothing is stored until "Save vessel";
// leaving with typed changes asks first.
class VesselEditScreen : public Page
{
    Q_OBJECT
public:
    // Editing the vessel, or adding one when there is none.
    VesselEditScreen(HullmarkApp &app, std::optional<Vessel> vessel, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *particularField(const QString &key) const { return m_fields.value(key); }
    QPushButton *saveButton() const { return m_save; }

    // The vessel as the fields describe it: the trimmed name and the particulars whose trimmed
    // text is not empty, in the fixed order.
    Vessel typedVessel() const;

private:
    bool hasEdits() const;
    QFuture<void> save();
    QFuture<void> remove();
    QFuture<bool> confirmReplace(QString name);
    // Awaits a write of the fleet; leaves when it is stored, reports its failure otherwise.
    QFuture<void> storeAndLeave(QFuture<void> write);

    std::optional<Vessel> m_original;
    std::optional<QString> m_originalName;
    QLineEdit *m_name;
    QHash<QString, QLineEdit *> m_fields; // by particular key
    QPushButton *m_save;
    QToolButton *m_delete = nullptr;
};
