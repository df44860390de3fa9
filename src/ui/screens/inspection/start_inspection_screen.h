#pragma once

#include "core/ordered_map.h"
#include "ui/kit/page.h"
#include "ui/controls/validation_notice.h"
#include "ui/screens/inspection/header_form.h"

#include <QFuture>
#include <QPointer>
#include <QStringList>

#include <memory>

class LabeledField;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ScrollColumn;
struct Template;

// Starts an inspection: choose a template, fill its header (a vessel of the fleet fills the
// fields linked to its particulars, dates start at today), then "Start Inspection" creates the
// inspection and gives way to its shell.
//
// Built for the chosen template; a change of the template list or the fleet refreshes the
// template dropdown and the vessel selector only, so typed text stays. Choosing another
// template builds the header anew, since its fields are other fields.
class StartInspectionScreen : public Page
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("New Inspection");

    // With a template already chosen, or none.
    StartInspectionScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QWidget *parent = nullptr);

    const std::shared_ptr<Template> &chosenTemplate() const { return m_template; }
    HeaderForm *form() const { return m_form; }
    QPushButton *startButton() const { return m_start; }

    // What blocks Start: "Choose a template first." without a template, else "{label} is
    // required." for each required header field whose value is blank, in list order.
    static QStringList errors(const Template *tmpl, const OrderedMap<QString, QString> &values);
    // The header values a template starts with: today in its date fields, now in its date and
    // time fields, a range from today in its range fields.
    static OrderedMap<QString, QString> prefilledValues(const Template &tmpl);

protected:
    void rebuild() override;

private:
    void chooseTemplate(const QString &id);
    void buildColumn();
    // Shows the messages (once Start was pressed) and marks their fields; the first one.
    LabeledField *showErrors();
    bool hasEdits() const;
    QFuture<void> start();

    std::shared_ptr<Template> m_template;
    OrderedMap<QString, QString> m_baseline; // the values before the user changed any
    bool m_submitted = false;
    ScrollColumn *m_list;
    QVBoxLayout *m_templateSlot = nullptr;
    QPointer<QWidget> m_templateField;
    QPointer<HeaderForm> m_form;
    QPointer<ValidationNotice> m_notice;
    QPushButton *m_start;
};
