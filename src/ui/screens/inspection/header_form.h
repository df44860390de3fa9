#pragma once

#include "core/ordered_map.h"
#include "core/topic_def.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppState;
class QLineEdit;
class QVBoxLayout;

// The header of an inspection as a form: one control per header field of a template, in list
// order, built by the same rules on the start page and on the edit page, holding the values
// typed and picked.
//
// Built once and refreshed in place: a pick shows its value in the controls it changed, and
// every control keeps its widget (and its cursor and focus) for the life of the form, but for
// the vessel selector, which a change of the fleet makes anew.
class HeaderForm : public QWidget
{
    Q_OBJECT
public:
    // The start page shows fields linked to a vessel particular as auto-filled text; the edit
    // page builds them by their type like any other field.
    enum class Mode { start, edit };

    HeaderForm(AppState &state, QList<TopicDef> fields, OrderedMap<QString, QString> values, Mode mode,
               QWidget *parent = nullptr);

    const OrderedMap<QString, QString> &values() const { return m_values; }
    const QList<TopicDef> &fields() const { return m_fields; }
    // The text field of a header field, or nullptr for a field chosen by a picker.
    QLineEdit *textField(const QString &fieldId) const { return m_texts.value(fieldId); }

    // Whether two sets of header values differ in any of the fields (a field without a value
    // counts as empty).
    static bool differ(const QList<TopicDef> &fields, const OrderedMap<QString, QString> &a,
                       const OrderedMap<QString, QString> &b);

    // What a header needs, on the start page and the edit page alike: "{label} is required."
    // for each required field whose value is blank, in list order. A linked field counts
    // although the start page shows it without the required marker.
    static QStringList requiredErrors(const QList<TopicDef> &fields, const OrderedMap<QString, QString> &values);

    // The vessel selector's value among the values; empty without a selector.
    QString vesselIn(const OrderedMap<QString, QString> &values) const;

    // Builds the vessel selector again (the fleet changed).
    void refreshFleet();

    // What choosing a vessel by name does: the selector shows the name and, when the fleet has
    // such a vessel, every linked field takes its particular (empty when it has none),
    // overwriting what was typed there.
    void selectVessel(const TopicDef &selector, const QString &name);

Q_SIGNALS:
    // A value changed through a picker (not by typing).
    void picked();

private:
    // The field's row: its control in a LabeledField (the auto-filled text of a linked field
    // with a "from vessel" badge).
    QWidget *buildRow(const TopicDef &field);
    // The field's control of its type (answercontrol), known by the field's id.
    QWidget *valueControl(const TopicDef &field);
    QWidget *buildVesselSelector(const TopicDef &field);
    QWidget *buildAutoField(const TopicDef &field);
    // Takes the value and shows it in the field's control.
    void setValue(const QString &fieldId, const QString &value);
    void setPicked(const QString &fieldId, const QString &value);

    AppState &m_state;
    QList<TopicDef> m_fields;
    OrderedMap<QString, QString> m_values;
    Mode m_mode;
    QVBoxLayout *m_layout;
    QHash<QString, QWidget *> m_rows; // field id -> its row in the layout
    QHash<QString, QWidget *> m_controls; // field id -> the control showing its value
    QHash<QString, QLineEdit *> m_texts; // field id -> text field
};
