/*
 * Shows one topic of a template as a form and hands what the user changes to a TemplateEditor.
 * Typed text goes through the editor's own setters, while switches, lists, checkboxes and the add
 * and delete buttons go through changeTopic(), which edits a copy of the topic and submits it. The
 * editor's changed signal is tied to rebuild(), which sets the controls from the stored topic.
 * Option rows and rule cards carry the position of their entry, so showOptions() and showRules()
 * remake them when the lists no longer match; m_optionFields and m_shownRules record what is on
 * the page for that comparison.
 */
#include "ui/screens/admin/topic_editor_screen.h"

#include "core/template.h"
#include "core/template_limits.h"
#include "core/template_rules.h"
#include "state/template_editor.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/line_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Counts the types by taking choice as the last enumerator, with values running from 0 without
// gaps. A type added after choice would be missing from the list until this is changed.
constexpr int typeCount = int(FieldType::choice) + 1;
const QColor ruleCardFill {0xF9, 0xFA, 0xFC};

// The keys of a rule's answer list: one entry for every answer, then one per option.
const QString anyKey = QStringLiteral("any");

// The prefix keeps an option whose text is "any" apart from anyKey: its key is "=any". ruleCard()
// gets the text back by dropping the first character.
QString optionKey(const QString &option)
{
    return QStringLiteral("=") + option;
}

// The entry the rule's list selects: none for a value that is no longer an option.
QString ruleAnswerKey(const TopicDef &topic, const ValidationRule &rule)
{
    if (!rule.whenValueEquals)
        return anyKey;
    // A null key matches neither anyKey nor an option key, since those are never empty.
    return topic.options.contains(*rule.whenValueEquals) ? optionKey(*rule.whenValueEquals) : QString();
}

// The labels stand in the order of the enum values, so the position of a picked label is the
// number of its type. The type list's callback relies on this.
QStringList typeLabels()
{
    QStringList labels;
    for (int type = 0; type < typeCount; ++type)
        labels.append(fieldTypeLabel(FieldType(type)));
    return labels;
}

QLabel *heading(const QString &text)
{
    return textLabel(text, 14, 700, palette::bodyText);
}

QToolButton *binButton(const QString &tip)
{
    auto *button = new QToolButton;
    button->setIcon(makeIcon(Icon::deleteBin, palette::requiredRed));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *addButton(const QString &text)
{
    auto *button = new QPushButton(makeIcon(Icon::add, palette::accentBlue), text);
    setRole(button, role::text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A switch row: the title above its optional subtitle at the left, the switch at the right.
QHBoxLayout *switchRow(const QString &title, const QString &subtitle, ToggleSwitch *toggle)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(title, 14.5, 600, palette::bodyText));
    if (!subtitle.isEmpty())
        texts->addWidget(textLabel(subtitle, 12.5, 400, palette::secondaryText));
    row->addLayout(texts, 1);
    toggle->setText(title);
    toggle->setAccessibleName(title);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Empties the layout but keeps the layout itself, so new rows or cards can be added straight
// after. Only widgets placed directly in it are removed; an item that holds a nested layout would
// lose just that layout.
void clearLayout(QVBoxLayout *layout)
{
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the page at once; deleted later, since its own click may be running.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // The item taken out belongs to the caller, and deleting it does not delete its widget.
        delete item;
    }
}

} // namespace

TopicEditorScreen::TopicEditorScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QString sectionId,
                                     QString topicId, QWidget *parent)
    : Page(app, parent)
    , m_editor(new TemplateEditor(state(), std::move(tmpl), this))
    , m_sectionId(std::move(sectionId))
    , m_topicId(std::move(topicId))
{
    appBar()->setTitle(title);
    // The ids may name no topic. The form is then filled from a blank one, which must live as long
    // as the reference to it.
    const TopicDef *shown = topic();
    const TopicDef blank;
    const TopicDef &current = shown != nullptr ? *shown : blank;

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 40);
    layout->setSpacing(4);

    auto *firstRow = new QHBoxLayout;
    firstRow->setSpacing(12);
    m_code = new LineField(current.code);
    m_code->setObjectName(QStringLiteral("Code"));
    m_code->setPlaceholderText(QStringLiteral("1.1"));
    auto *codeField = new LabeledField(QStringLiteral("Code"), m_code);
    codeField->setFixedWidth(90);
    m_label = new LineField(current.label);
    m_label->setObjectName(QStringLiteral("Topic label"));
    m_label->setPlaceholderText(QStringLiteral("Question text"));
    firstRow->addWidget(codeField, 0, Qt::AlignTop);
    firstRow->addWidget(new LabeledField(QStringLiteral("Topic label"), m_label, true), 1, Qt::AlignTop);
    layout->addLayout(firstRow);

    // A pick arrives as label text and is turned back into a type by its position in typeLabels().
    // A label that is not found gives -1 and changes nothing.
    m_type = new LookupDropdown(fieldTypeLabel(current.type), typeLabels(), [this](const QString &picked) {
        const int type = int(typeLabels().indexOf(picked));
        if (type >= 0 && type < typeCount)
            changeTopic([type](TopicDef &t) { setAnswerType(t, FieldType(type)); });
    });
    m_type->setObjectName(QStringLiteral("Answer type"));
    layout->addWidget(new LabeledField(QStringLiteral("Answer type"), m_type));

    m_hint = new LineField(current.hint.value_or(QString()));
    m_hint->setObjectName(QStringLiteral("Placeholder / hint"));
    m_hint->setPlaceholderText(QStringLiteral("Optional grey hint text"));
    layout->addWidget(new LabeledField(QStringLiteral("Placeholder / hint"), m_hint));
    // The three text fields share one slot, because commitText() sends their texts together
    // whichever of them was edited.
    for (LineField *field : {m_code, m_label, m_hint}) {
        field->setMaxLength(templatelimits::maxTextLength);
        connect(field, &LineField::edited, this, &TopicEditorScreen::commitText);
    }

    m_remarks = new ToggleSwitch;
    layout->addLayout(switchRow(QStringLiteral("Allow remarks"), QString(), m_remarks));
    m_required = new ToggleSwitch;
    layout->addLayout(switchRow(QStringLiteral("Required"),
                                QStringLiteral("Must be answered before the form is done"), m_required));
    // The handlers only edit the topic. The switches get their state from the stored topic in
    // rebuild(), so they follow what the editor holds.
    connect(m_remarks, &ToggleSwitch::toggleRequested, this,
            [this](bool on) { changeTopic([on](TopicDef &t) { t.allowRemarks = on; }); });
    connect(m_required, &ToggleSwitch::toggleRequested, this,
            [this](bool on) { changeTopic([on](TopicDef &t) { t.required = on; }); });

    // The block is built once and then shown or hidden by rebuild(). The rows have a layout of
    // their own inside it, so clearing them leaves the heading and the add button in place.
    m_options = new QWidget;
    m_options->setObjectName(QStringLiteral("optionsBlock"));
    auto *options = new QVBoxLayout(m_options);
    options->setContentsMargins(0, 8, 0, 0);
    options->setSpacing(8);
    options->addWidget(divider());
    options->addWidget(heading(QStringLiteral("Options")));
    m_optionRows = new QVBoxLayout;
    m_optionRows->setSpacing(6);
    options->addLayout(m_optionRows);
    QPushButton *addOption = addButton(QStringLiteral("Add option"));
    options->addWidget(addOption, 0, Qt::AlignLeft);
    // A new option starts as an empty text. With fields showing Yes and No, the stored list
    // becomes Yes, No and an empty entry, and showOptions() sees the difference and adds the third
    // row.
    connect(addOption, &QPushButton::clicked, this,
            [this] { changeTopic([](TopicDef &t) { t.options.append(QString()); }); });
    layout->addWidget(m_options);

    // Unlike the options block, this one is not hidden by type: a topic of another type can have
    // rules too. The cards are again kept in a layout of their own.
    m_rules = new QWidget;
    m_rules->setObjectName(QStringLiteral("rulesBlock"));
    auto *rules = new QVBoxLayout(m_rules);
    rules->setContentsMargins(0, 8, 0, 0);
    rules->setSpacing(8);
    rules->addWidget(divider());
    rules->addWidget(heading(QStringLiteral("Validation rules")));
    QLabel *explanation
        = textLabel(QStringLiteral("Make remarks, a finding or a photo mandatory for a given answer."), 12.5,
                    400, palette::secondaryText);
    explanation->setWordWrap(true);
    rules->addWidget(explanation);
    m_ruleCards = new QVBoxLayout;
    m_ruleCards->setSpacing(8);
    rules->addLayout(m_ruleCards);
    QPushButton *addRule = addButton(QStringLiteral("Add rule"));
    rules->addWidget(addRule, 0, Qt::AlignLeft);
    // The rule is made from the topic copy being edited, so newRule() sees the topic as it is at
    // the click, not as it was when the page was built.
    connect(addRule, &QPushButton::clicked, this,
            [this] { changeTopic([](TopicDef &t) { t.rules.append(newRule(t)); }); });
    layout->addWidget(m_rules);
    layout->addStretch(1);

    auto *scroll = new ScrollColumn(0, 0);
    scroll->setColumn(column);
    setBody(scroll);
    // Fills the parts left empty above: the switches, the option rows and the rule cards. It needs
    // the widgets and both inner layouts to exist, so it comes last, before later rebuilds are
    // tied to the editor's signal.
    rebuild();
    rebuildOn(m_editor, &TemplateEditor::changed);
}

// Looks the topic up afresh on each call and returns null when the editor finds none, so callers
// must test the result. The pointer should not be kept across a change.
const TopicDef *TopicEditorScreen::topic() const
{
    return m_editor->topic(m_sectionId, m_topicId);
}

void TopicEditorScreen::commitText()
{
    m_editor->setTopicTexts(m_sectionId, m_topicId, m_code->text(), m_label->text(), m_hint->text());
}

// Does nothing when the topic is no longer found. Otherwise the edit works on a fresh copy, so
// positions captured when a row or card was built have to be checked against the lists of that
// copy.
void TopicEditorScreen::changeTopic(const std::function<void(TopicDef &)> &edit)
{
    const TopicDef *current = topic();
    if (current == nullptr)
        return;
    // The stored topic is reached through a const pointer and is not touched here; the editor
    // receives the finished copy.
    TopicDef changed = *current;
    edit(changed);
    (void)m_editor->updateTopic(m_sectionId, changed);
}

// The text fields are not refreshed: they show what the user types, which is never taken back.
void TopicEditorScreen::rebuild()
{
    // The same fallback as in the constructor: a topic that is gone is shown with blank values
    // instead of ending the refresh early.
    const TopicDef *shown = topic();
    const TopicDef blank;
    const TopicDef &current = shown != nullptr ? *shown : blank;
    m_type->setValue(fieldTypeLabel(current.type));
    m_remarks->setChecked(current.allowRemarks);
    m_required->setChecked(current.required);
    // Only the visibility depends on the type. The rows are still kept in step below while the
    // block is hidden, so they are right when the type changes back to one that uses options.
    m_options->setVisible(shown != nullptr && usesOptions(current));
    showOptions(current);
    showRules(current);
}

void TopicEditorScreen::showOptions(const TopicDef &topic)
{
    // The rows are made afresh when the options differ from what the fields show (one was added
    // or removed): each row's field and bin button stand for the option at its position.
    QStringList shown;
    // The texts on the page are read from the fields themselves. When typing has already been
    // stored, both lists are equal and the rows stay, so the field keeps its focus and cursor.
    for (const LineField *field : std::as_const(m_optionFields))
        shown.append(field->text());
    // The lists are compared by length, order and text. Removing one of two options that are both
    // "A" still counts as a difference, since the lengths are 2 and 1.
    if (shown == topic.options)
        return;
    // The list of fields must be emptied together with the rows: the old fields are about to be
    // deleted, and the next comparison would read them.
    clearLayout(m_optionRows);
    m_optionFields.clear();
    for (int i = 0; i < topic.options.size(); ++i) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        auto *field = new LineField(topic.options[i]);
        field->setObjectName(QStringLiteral("option"));
        field->setMaxLength(templatelimits::maxTextLength);
        field->setPlaceholderText(QStringLiteral("Option %1").arg(i + 1));
        field->setAccessibleName(QStringLiteral("Option %1").arg(i + 1));
        // Puts the cursor behind the existing text, so typing goes on at its end.
        field->setCursorPosition(int(field->text().size()));
        // The position is captured by value and names the option for the life of the row. Typing
        // goes straight to the editor instead of through changeTopic().
        connect(field, &LineField::edited, this,
                [this, i](const QString &text) { m_editor->setOptionText(m_sectionId, m_topicId, i, text); });
        QToolButton *remove = binButton(QStringLiteral("Delete option"));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            changeTopic([i](TopicDef &t) {
                // The position dates from when the row was built, so it is checked against the
                // list as it is now; past the end, nothing is removed.
                if (i < t.options.size())
                    t.options.removeAt(i);
            });
        });
        rowLayout->addWidget(field, 1);
        rowLayout->addWidget(remove);
        m_optionRows->addWidget(row);
        m_optionFields.append(field);
    }
}

// An answer of a text or number topic can be named by typing it; a date is not typed as it
// is stored, so a date topic's rule applies to every answer.
TopicEditorScreen::RuleAnswer TopicEditorScreen::ruleAnswer(const TopicDef &topic, const ValidationRule &rule)
{
    // A topic that uses options but has none yet falls through, because a list would have nothing
    // to offer. Its rules then read "any answer", or show a typed value if they name one.
    if (usesOptions(topic) && !topic.options.isEmpty())
        return RuleAnswer::options;
    const bool typed = topic.type == FieldType::text || topic.type == FieldType::multiline
        || topic.type == FieldType::number;
    // A value the rule names is shown, whatever the type, so that it can be seen and cleared.
    return typed || rule.whenValueEquals ? RuleAnswer::typed : RuleAnswer::any;
}

void TopicEditorScreen::showRules(const TopicDef &topic)
{
    // The cards are made afresh when the number of rules, the options their lists offer or the
    // way a card names its answer changes; otherwise each card's answer and flags are set in
    // place.
    bool same = m_shownRules.size() == topic.rules.size() && m_shownOptionCount == topic.options.size();
    // The size test comes first and stops the loop from starting, so topic.rules[i] stays in
    // range. The loop ends at the first card whose form no longer fits, for example after a change
    // from text to a type that cannot be typed.
    for (qsizetype i = 0; same && i < m_shownRules.size(); ++i)
        same = m_shownRules[i].form == ruleAnswer(topic, topic.rules[i]);
    if (!same) {
        // Cards and their records go together, as the records point at widgets inside the cards.
        // ruleCard() then appends one record per call, so calling it in rule order keeps record i
        // matched to rule i.
        clearLayout(m_ruleCards);
        m_shownRules.clear();
        m_shownOptionCount = topic.options.size();
        for (int i = 0; i < topic.rules.size(); ++i)
            m_ruleCards->addWidget(ruleCard(topic, i));
        return;
    }
    for (qsizetype i = 0; i < m_shownRules.size(); ++i) {
        const ValidationRule &rule = topic.rules[i];
        const RuleCard &card = m_shownRules[i];
        // Which pointer is set depends on the card's form: the list for options, the field for a
        // typed value, and neither for any answer.
        if (card.answer != nullptr)
            card.answer->setKey(ruleAnswerKey(topic, rule));
        if (card.value != nullptr)
            card.value->setModelText(rule.whenValueEquals.value_or(QString()));
        // The order must be that of the flags table in ruleCard(), since each checkbox is found by
        // its position alone.
        const std::array<bool, 3> flags {rule.requireRemarks, rule.requireFinding, rule.requirePhoto};
        for (std::size_t f = 0; f < flags.size(); ++f)
            card.flags[f]->setChecked(flags[f]);
    }
}

// Builds the card for the rule at this position and also appends its record to m_shownRules. It
// must therefore be called once per rule, in order, after the records have been cleared.
QWidget *TopicEditorScreen::ruleCard(const TopicDef &topic, int index)
{
    const ValidationRule &rule = topic.rules[index];
    // The reference points into the list and would not survive another append, so nothing else may
    // be added to m_shownRules before this method returns.
    RuleCard &shown = m_shownRules.emplace_back();
    shown.form = ruleAnswer(topic, rule);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("ruleCard"));
    // A plain child widget does not paint its own background; without this the Window colour set
    // below would not show.
    card->setAutoFillBackground(true);
    QPalette fill = card->palette();
    fill.setColor(QPalette::Window, ruleCardFill);
    card->setPalette(fill);
    card->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->setSpacing(4);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(plainLabel(QStringLiteral("When answer is"), 14, 400, palette::bodyText));
    switch (shown.form) {
    case RuleAnswer::any: {
        QLabel *any = plainLabel(anyAnswer, 14, 400, palette::secondaryText);
        QFont italic = any->font();
        italic.setItalic(true);
        any->setFont(italic);
        row->addWidget(any, 1);
        break;
    }
    case RuleAnswer::typed:
        // Empty, the rule applies to every answer.
        shown.value = new LineField(rule.whenValueEquals.value_or(QString()));
        shown.value->setObjectName(QStringLiteral("ruleValue"));
        shown.value->setPlaceholderText(anyAnswer);
        shown.value->setAccessibleName(QStringLiteral("When answer is"));
        shown.value->setMaxLength(templatelimits::maxTextLength);
        if (topic.type == FieldType::number)
            shown.value->setNumbersOnly();
        // The rule is named by its position. Deleting a rule changes their number, which makes
        // showRules() build new cards with new positions.
        connect(shown.value, &LineField::edited, this, [this, index](const QString &text) {
            m_editor->setRuleValue(m_sectionId, m_topicId, index, text);
        });
        row->addWidget(shown.value, 1);
        break;
    case RuleAnswer::options: {
        // Keyed by the option's text; the first entry stands for a rule that names no answer.
        // A value that is no longer an option selects nothing until one is chosen.
        QList<LookupDropdown::Entry> entries {{anyKey, anyAnswer}};
        for (const QString &option : topic.options)
            entries.append({optionKey(option), option});
        shown.answer
            = LookupDropdown::keyed(ruleAnswerKey(topic, rule), entries, [this, index](const QString &key) {
                  // The first entry clears the value. For others the prefix is cut off: "=Yes"
                  // stores "Yes", and "=any" stores "any" as a real answer instead of clearing it.
                  changeTopic([index, key](TopicDef &t) {
                      if (index < t.rules.size())
                          t.rules[index].whenValueEquals
                              = key == anyKey ? std::nullopt : std::optional<QString>(key.mid(1));
                  });
              });
        shown.answer->setObjectName(QStringLiteral("ruleAnswer"));
        row->addWidget(shown.answer, 1);
        break;
    }
    }
    QToolButton *remove = binButton(QStringLiteral("Delete rule"));
    // The rules behind the deleted one move up by one, and the remade cards capture the new
    // positions.
    connect(remove, &QToolButton::clicked, this, [this, index] {
        changeTopic([index](TopicDef &t) {
            if (index < t.rules.size())
                t.rules.removeAt(index);
        });
    });
    row->addWidget(remove);
    layout->addLayout(row);

    // Each label is paired with the member it controls, so one loop can build the three boxes and
    // one handler can write whichever flag belongs to its box.
    const std::array<std::pair<QString, bool ValidationRule::*>, 3> flags {{
        {QStringLiteral("Require remarks"), &ValidationRule::requireRemarks},
        {QStringLiteral("Require a Finding"), &ValidationRule::requireFinding},
        {QStringLiteral("Require a photo"), &ValidationRule::requirePhoto},
    }};
    for (std::size_t f = 0; f < flags.size(); ++f) {
        const auto &[text, flag] = flags[f];
        auto *box = new QCheckBox(text);
        box->setChecked(rule.*flag);
        // Clicked, not toggled: only the user's choice is a change.
        connect(box, &QCheckBox::clicked, this, [this, index, flag](bool checked) {
            changeTopic([index, flag, checked](TopicDef &t) {
                if (index < t.rules.size())
                    t.rules[index].*flag = checked;
            });
        });
        layout->addWidget(box);
        // Kept in the slot of the same number, where showRules() looks for it when it sets the
        // flags in place.
        shown.flags[f] = box;
    }
    return card;
}
