#include "ui/screens/admin/topic_editor_screen.h"

#include "core/template.h"
#include "state/app_state.h"
#include "state/template_saver.h"
#include "ui/app_bar.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/line_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int typeCount = int(FieldType::choice) + 1;
const QColor ruleCardFill {0xF9, 0xFA, 0xFC};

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

void clearLayout(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the page at once; deleted later, since its own click may be running.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

TopicEditorScreen::TopicEditorScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QString sectionId,
                                     QString topicId, QWidget *parent)
    : Page(app, parent)
    , m_template(std::move(tmpl))
    , m_saver(state().templateSaverFor(m_template))
    , m_sectionId(std::move(sectionId))
    , m_topicId(std::move(topicId))
{
    appBar()->setTitle(title);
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

    m_type = new LookupDropdown(fieldTypeLabel(current.type), typeLabels(), [this](const QString &picked) {
        setTypeIndex(int(typeLabels().indexOf(picked)));
    });
    m_type->setObjectName(QStringLiteral("Answer type"));
    layout->addWidget(new LabeledField(QStringLiteral("Answer type"), m_type));

    m_hint = new LineField(current.hint.value_or(QString()));
    m_hint->setObjectName(QStringLiteral("Placeholder / hint"));
    m_hint->setPlaceholderText(QStringLiteral("Optional grey hint text"));
    layout->addWidget(new LabeledField(QStringLiteral("Placeholder / hint"), m_hint));
    for (LineField *field : {m_code, m_label, m_hint})
        connect(field, &LineField::edited, this, &TopicEditorScreen::commitText);

    m_remarks = new ToggleSwitch;
    m_remarks->setChecked(current.allowRemarks);
    layout->addLayout(switchRow(QStringLiteral("Allow remarks"), QString(), m_remarks));
    m_required = new ToggleSwitch;
    m_required->setChecked(current.required);
    layout->addLayout(switchRow(QStringLiteral("Required"),
                                QStringLiteral("Must be answered before the form is done"), m_required));
    connect(m_remarks, &ToggleSwitch::toggleRequested, this, [this](bool on) {
        if (TopicDef *t = topic()) {
            t->allowRemarks = on;
            m_remarks->setChecked(on);
            changed();
        }
    });
    connect(m_required, &ToggleSwitch::toggleRequested, this, [this](bool on) {
        if (TopicDef *t = topic()) {
            t->required = on;
            m_required->setChecked(on);
            changed();
        }
    });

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
    connect(addOption, &QPushButton::clicked, this, [this] {
        if (TopicDef *t = topic()) {
            t->options.append(QString());
            showOptions();
            showRules();
            changed();
        }
    });
    layout->addWidget(m_options);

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
    connect(addRule, &QPushButton::clicked, this, [this] {
        TopicDef *t = topic();
        if (t == nullptr)
            return;
        ValidationRule rule;
        if (!t->options.isEmpty())
            rule.whenValueEquals = t->options.first();
        rule.requireRemarks = true;
        t->rules.append(rule);
        showRules();
        changed();
    });
    layout->addWidget(m_rules);
    layout->addStretch(1);

    auto *scroll = new ScrollColumn(0, 0);
    scroll->setColumn(column);
    setBody(scroll);
    showOptions();
    showRules();
}

TopicEditorScreen::~TopicEditorScreen()
{
    // Typing not yet stored is written now; the structure editor renumbers after this.
    (void)m_saver->flush();
}

bool TopicEditorScreen::usesOptions(const TopicDef &topic)
{
    return topic.type == FieldType::choice || topic.type == FieldType::dropdown;
}

TopicDef *TopicEditorScreen::topic() const
{
    for (SectionDef &section : m_template->sections) {
        if (section.id != m_sectionId)
            continue;
        for (TopicDef &topic : section.topics)
            if (topic.id == m_topicId)
                return &topic;
    }
    return nullptr;
}

void TopicEditorScreen::typed()
{
    m_saver->scheduleSave();
}

void TopicEditorScreen::changed()
{
    m_saver->saveNow();
}

void TopicEditorScreen::commitText()
{
    TopicDef *t = topic();
    if (t == nullptr)
        return;
    t->code = m_code->text().trimmed();
    t->label = m_label->text().trimmed();
    const QString hint = m_hint->text().trimmed();
    t->hint = hint.isEmpty() ? std::nullopt : std::optional<QString>(hint);
    typed();
}

void TopicEditorScreen::setTypeIndex(int type)
{
    TopicDef *t = topic();
    if (t == nullptr || type < 0 || type >= typeCount)
        return;
    t->type = FieldType(type);
    // Options are kept when the type leaves choice or dropdown, for its return.
    if (t->type == FieldType::choice && t->options.isEmpty())
        t->options = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/A")};
    m_type->setValue(fieldTypeLabel(t->type));
    showOptions();
    showRules();
    changed();
}

void TopicEditorScreen::showOptions()
{
    const TopicDef *t = topic();
    m_options->setVisible(t != nullptr && usesOptions(*t));
    clearLayout(m_optionRows);
    if (t == nullptr)
        return;
    for (int i = 0; i < t->options.size(); ++i) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        auto *field = new LineField(t->options[i]);
        field->setObjectName(QStringLiteral("option"));
        field->setPlaceholderText(QStringLiteral("Option %1").arg(i + 1));
        field->setAccessibleName(QStringLiteral("Option %1").arg(i + 1));
        field->setCursorPosition(int(field->text().size()));
        connect(field, &LineField::edited, this, [this, i](const QString &text) {
            TopicDef *topic = this->topic();
            if (topic == nullptr || i >= topic->options.size())
                return;
            topic->options[i] = text;
            typed();
        });
        QToolButton *remove = binButton(QStringLiteral("Delete option"));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            TopicDef *topic = this->topic();
            if (topic == nullptr || i >= topic->options.size())
                return;
            topic->options.removeAt(i);
            showOptions();
            showRules();
            changed();
        });
        rowLayout->addWidget(field, 1);
        rowLayout->addWidget(remove);
        m_optionRows->addWidget(row);
    }
}

void TopicEditorScreen::showRules()
{
    clearLayout(m_ruleCards);
    const TopicDef *t = topic();
    if (t == nullptr)
        return;
    for (int i = 0; i < t->rules.size(); ++i)
        m_ruleCards->addWidget(ruleCard(i));
}

QWidget *TopicEditorScreen::ruleCard(int index)
{
    const TopicDef *t = topic();
    const ValidationRule &rule = t->rules[index];
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("ruleCard"));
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
    if (t->options.isEmpty()) {
        QLabel *any = plainLabel(anyAnswer, 14, 400, palette::secondaryText);
        QFont italic = any->font();
        italic.setItalic(true);
        any->setFont(italic);
        row->addWidget(any, 1);
    } else {
        // Keyed by the option's text; the first entry stands for a rule that names no answer.
        // A value that is no longer an option selects nothing until one is chosen.
        QList<LookupDropdown::Entry> entries {{QStringLiteral("any"), anyAnswer}};
        for (const QString &option : t->options)
            entries.append({QStringLiteral("=") + option, option});
        QString currentKey;
        if (!rule.whenValueEquals)
            currentKey = QStringLiteral("any");
        else if (t->options.contains(*rule.whenValueEquals))
            currentKey = QStringLiteral("=") + *rule.whenValueEquals;
        LookupDropdown *answer
            = LookupDropdown::keyed(currentKey, entries, [this, index](const QString &key) {
                  TopicDef *topic = this->topic();
                  if (topic == nullptr || index >= topic->rules.size())
                      return;
                  topic->rules[index].whenValueEquals
                      = key == QStringLiteral("any") ? std::nullopt : std::optional<QString>(key.mid(1));
                  changed();
              });
        answer->setObjectName(QStringLiteral("ruleAnswer"));
        row->addWidget(answer, 1);
    }
    QToolButton *remove = binButton(QStringLiteral("Delete rule"));
    connect(remove, &QToolButton::clicked, this, [this, index] {
        TopicDef *topic = this->topic();
        if (topic == nullptr || index >= topic->rules.size())
            return;
        topic->rules.removeAt(index);
        showRules();
        changed();
    });
    row->addWidget(remove);
    layout->addLayout(row);

    const auto flagBox = [this, index, layout](const QString &text, bool on, bool ValidationRule::*flag) {
        auto *box = new QCheckBox(text);
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, [this, index, flag](bool checked) {
            TopicDef *topic = this->topic();
            if (topic == nullptr || index >= topic->rules.size())
                return;
            topic->rules[index].*flag = checked;
            changed();
        });
        layout->addWidget(box);
    };
    flagBox(QStringLiteral("Require remarks"), rule.requireRemarks, &ValidationRule::requireRemarks);
    flagBox(QStringLiteral("Require a Finding"), rule.requireFinding, &ValidationRule::requireFinding);
    flagBox(QStringLiteral("Require a photo"), rule.requirePhoto, &ValidationRule::requirePhoto);
    return card;
}
