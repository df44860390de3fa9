#pragma once

#include "core/ordered_map.h"
#include "core/topic_def.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class AppState;
class QLineEdit;
class QVBoxLayout;

// The header of an inspection as a form: one control per header field of a template, in list
// order, built by the same rules on the start page and on the edit page, holding the values
// typed and picked.
//
// Built once: a text field keeps its widget (and its cursor and focus) for the life of the
// form, and a pick (dropdown, date, vessel) replaces only the control of the field it changed.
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

    // Builds the picked controls again from the values (the fleet changed).
    void refreshPicks();

    // What choosing a vessel by name does: the selector shows the name and, when the fleet has
    // such a vessel, every linked field takes its particular (empty when it has none),
    // overwriting what was typed there.
    void selectVessel(const TopicDef &selector, const QString &name);

Q_SIGNALS:
    // A value changed through a picker (not by typing).
    void picked();

private:
    QWidget *buildControl(const TopicDef &field);
    QLineEdit *buildTextField(const TopicDef &field, const QString &hint);
    QWidget *buildAutoField(const TopicDef &field);
    void setPicked(const QString &fieldId, const QString &value);
    // Replaces a picker's control after the event that reported the pick.
    void refreshLater(const QString &fieldId);
    void refresh(const QString &fieldId);
    bool isLinked(const TopicDef &field) const;

    AppState &m_state;
    QList<TopicDef> m_fields;
    OrderedMap<QString, QString> m_values;
    Mode m_mode;
    QHash<QString, QVBoxLayout *> m_slots; // field id -> the slot holding its control
    QHash<QString, QWidget *> m_controls; // field id -> control in its slot
    QHash<QString, QLineEdit *> m_texts; // field id -> text field
};
