#pragma once

#include "ui/kit/page.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class LineField;
class LookupDropdown;
class QCheckBox;
class QVBoxLayout;
class TemplateEditor;
class ToggleSwitch;
struct Template;
struct TopicDef;
struct ValidationRule;

// One topic of a template: code, label, answer type, hint, the remarks and required switches,
// the options and the validation rules. Every change goes through the template's editor and
// is stored as it is made (typing after a pause, the rest at once), so nothing waits for the
// page to close. The topic is looked up by its ids at each change, never held. The fields show
// what the user types; switches, lists and flags are refreshed in place.
class TopicEditorScreen : public Page
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Edit topic");
    // The first entry of a rule's answer list, and the hint of its typed value: the rule
    // applies to every answer.
    static inline const QString anyAnswer = QStringLiteral("(any answer)");

    TopicEditorScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QString sectionId, QString topicId,
                      QWidget *parent = nullptr);

    LineField *codeField() const { return m_code; }
    LineField *labelField() const { return m_label; }
    LineField *hintField() const { return m_hint; }
    LookupDropdown *typeDropdown() const { return m_type; }
    QWidget *optionsBlock() const { return m_options; }
    QWidget *rulesBlock() const { return m_rules; }

protected:
    void rebuild() override;

private:
    // How a rule's card names its answer: a list of the topic's options, a typed value, or
    // every answer.
    enum class RuleAnswer { options, typed, any };

    // The widgets of one rule's card that show its values.
    struct RuleCard
    {
        RuleAnswer form = RuleAnswer::any;
        LookupDropdown *answer = nullptr; // the options' list
        LineField *value = nullptr; // the typed value
        std::array<QCheckBox *, 3> flags {};
    };

    const TopicDef *topic() const;
    void commitText();
    // A copy of the topic, changed by the edit, stored at once.
    void changeTopic(const std::function<void(TopicDef &)> &edit);
    void showOptions(const TopicDef &topic);
    void showRules(const TopicDef &topic);
    static RuleAnswer ruleAnswer(const TopicDef &topic, const ValidationRule &rule);
    QWidget *ruleCard(const TopicDef &topic, int rule);

    TemplateEditor *m_editor;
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
    QList<LineField *> m_optionFields;
    QWidget *m_rules = nullptr;
    QVBoxLayout *m_ruleCards = nullptr;
    QList<RuleCard> m_shownRules;
    qsizetype m_shownOptionCount = 0; // the options the rule cards offer
};
