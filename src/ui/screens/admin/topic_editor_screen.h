#pragma once

#include "ui/page.h"

#include <QString>

#include <memory>

class LineField;
class LookupDropdown;
class QVBoxLayout;
class TemplateSaver;
class ToggleSwitch;
struct Template;
struct TopicDef;

// One topic of a template: code, label, answer type, hint, the remarks and required switches,
// the options and the validation rules. Every change lands in the topic at once and is stored
// through the template's saver (typing after a pause, the rest at once), so nothing waits for
// the page to close. The topic is looked up by its ids at each change, never held.
class TopicEditorScreen : public Page
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Edit topic");
    // The first entry of a rule's answer list: the rule applies to every answer.
    static inline const QString anyAnswer = QStringLiteral("(any answer)");

    TopicEditorScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QString sectionId, QString topicId,
                      QWidget *parent = nullptr);
    ~TopicEditorScreen() override;

    // Whether the answer type shows options (choice and dropdown).
    static bool usesOptions(const TopicDef &topic);

    LineField *codeField() const { return m_code; }
    LineField *labelField() const { return m_label; }
    LineField *hintField() const { return m_hint; }
    LookupDropdown *typeDropdown() const { return m_type; }
    QWidget *optionsBlock() const { return m_options; }
    QWidget *rulesBlock() const { return m_rules; }

private:
    TopicDef *topic() const;
    void commitText();
    void setTypeIndex(int type);
    void showOptions();
    void showRules();
    QWidget *ruleCard(int rule);
    void typed(); // stores after the typing pauses
    void changed(); // stores at once

    std::shared_ptr<Template> m_template;
    std::shared_ptr<TemplateSaver> m_saver;
    QString m_sectionId;
    QString m_topicId;
    LineField *m_code = nullptr;
    LineField *m_label = nullptr;
    LineField *m_hint = nullptr;
    LookupDropdown *m_type = nullptr;
    ToggleSwitch *m_remarks = nullptr;
    ToggleSwitch *m_required = nullptr;
    QWidget *m_options = nullptr;
    QVBoxLayout *m_optionRows = nullptr;
    QWidget *m_rules = nullptr;
    QVBoxLayout *m_ruleCards = nullptr;
};
