/*
 * Edits the dropdown lists of a template on five tabs, with the Tab value as the common index into
 * the lists, add fields, empty lines, row ids and tabList. User actions go to the TemplateEditor,
 * whose changed signal leads to rebuild(), which reads the template again and refreshes the
 * widgets in place. The simple tabs keep a row id beside each entry; add(), remove() and move()
 * change the ids before they call the editor, so that the refresh finds both in step. The
 * categories tab hangs on the selected category, which has to be valid before its lists are read.
 */
#include "ui/screens/admin/lookups_editor_screen.h"

#include "core/template.h"
#include "core/template_limits.h"
#include "core/template_rules.h"
#include "state/future_coroutine.h"
#include "state/template_editor.h"
#include "ui/controls/card.h"
#include "ui/controls/line_field.h"
#include "ui/controls/reorder_list.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/icons.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The numbers under which ReorderList reports its row buttons. They must match the order of the
// addRowButton() calls in both tab builders: Edit first, then Delete.
enum { editButton = 0, deleteButton = 1 };

// The list of each tab, in the order of the tabs.
constexpr std::array<LookupList, 5> tabList {LookupList::subcategories, LookupList::findingTypes,
                                             LookupList::departments, LookupList::jobTypes,
                                             LookupList::vessels};

} // namespace

LookupsEditorScreen::LookupsEditorScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QWidget *parent)
    : Page(app, parent)
    , m_editor(new TemplateEditor(state(), std::move(tmpl), this))
{
    appBar()->setTitle(titleFor(m_editor->tmpl().name));
    // The selection is settled before any tab is built, because entries() reads it.
    keepSelectionValid();

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("lookupTabs"));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    // The tabs are added in the order of the Tab values, so a tab's position in the widget equals
    // its Tab value.
    m_tabs->addTab(buildCategoriesTab(), QStringLiteral("Categories"));
    m_tabs->addTab(buildSimpleTab(findingTypesTab, QStringLiteral("finding type")),
                   QStringLiteral("Finding types"));
    m_tabs->addTab(buildSimpleTab(departmentsTab, QStringLiteral("department")),
                   QStringLiteral("Departments"));
    m_tabs->addTab(buildSimpleTab(jobTypesTab, QStringLiteral("job type")), QStringLiteral("Job types"));
    m_tabs->addTab(buildSimpleTab(vesselsTab, QStringLiteral("vessel")), QStringLiteral("Vessels"));
    setBody(m_tabs);
    // Fills the chips and the subcategories. It has to follow buildCategoriesTab(), which creates
    // the heading, the list, the empty line and the add bar it works on.
    showCategories();
    rebuildOn(m_editor, &TemplateEditor::changed);
}

QString LookupsEditorScreen::titleFor(const QString &templateName)
{
    return QStringLiteral("Dropdowns - %1").arg(templateName);
}

QStringList LookupsEditorScreen::entries(Tab tab) const
{
    // tabList is indexed by the Tab value, so the two orders must stay the same. With nothing
    // selected the category passed is an empty string.
    return lookupEntries(m_editor->tmpl().lookups, tabList[tab], selectedCategory());
}

void LookupsEditorScreen::keepSelectionValid()
{
    const QStringList &categories = m_editor->tmpl().lookups.categories;
    if (m_selected && categories.contains(*m_selected))
        return;
    // Reached when nothing was selected yet or the selected category has gone. With A, B and C and
    // B selected, deleting B selects A; deleting the last category leaves no selection.
    m_selected = categories.isEmpty() ? std::nullopt : std::optional<QString>(categories.first());
}

// ---- Building -------------------------------------------------------------------------------

QWidget *LookupsEditorScreen::buildSimpleTab(Tab tab, const QString &noun)
{
    // The ids must exist before showList() below, which pairs entry i with id i. The counter is
    // shared by the simple tabs and only goes up, so an id is not given out twice: three finding
    // types take 0 to 2, and two departments after them take 3 and 4.
    const qsizetype count = entries(tab).size();
    for (qsizetype i = 0; i < count; ++i)
        m_rowIds[tab].append(QString::number(m_nextRowId++));

    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    auto *card = new Card;
    card->content()->setContentsMargins(0, 6, 0, 6);
    card->content()->setSpacing(0);
    auto *list = new ReorderList;
    list->setObjectName(noun);
    list->setAccessibleName(noun);
    list->addRowButton(Icon::edit, QStringLiteral("Edit"), palette::accentBlue);
    list->addRowButton(Icon::deleteBin, QStringLiteral("Delete"), palette::requiredRed);
    m_lists[tab] = list;
    card->content()->addWidget(list);
    m_emptyLines[tab]
        = textLabel(QStringLiteral("Nothing in this list yet."), 12.5, 400, palette::secondaryText);
    m_emptyLines[tab]->setContentsMargins(16, 8, 16, 8);
    card->content()->addWidget(m_emptyLines[tab]);
    layout->addWidget(Card::inList(card));

    connect(list->rows(), &ReorderListModel::moved, this,
            [this, tab](int from, int to) { move(tab, from, to); });
    connect(list, &ReorderList::buttonClicked, this, [this, tab](int row, int button) {
        if (button == editButton)
            editEntry(tab, row);
        else if (button == deleteButton)
            remove(tab, row);
    });

    auto *scroll = new ScrollColumn(8, 80);
    scroll->setColumn(column);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(scroll, 1);
    pageLayout->addWidget(addBar(tab, noun));
    // Comes after m_lists and m_emptyLines are set for this tab, since showList() uses both.
    showList(tab);
    return page;
}

QWidget *LookupsEditorScreen::buildCategoriesTab()
{
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(6);

    m_chipStrip = new QScrollArea;
    m_chipStrip->setObjectName(QStringLiteral("categoryChips"));
    m_chipStrip->setFocusPolicy(Qt::NoFocus); // the chips are the stops
    m_chipStrip->setFrameShape(QFrame::NoFrame);
    m_chipStrip->setWidgetResizable(true);
    m_chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The range changes when the chips or the page get wider or narrower, which is also when the
    // scroll bar comes or goes, so the strip's height is worked out again.
    connect(m_chipStrip->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &LookupsEditorScreen::fitChipStrip);
    auto *chips = new QWidget;
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(0, 6, 0, 6);
    m_chipRow->setSpacing(8);
    // The stretch stays the last item of the row: it holds the chips to the left, and
    // showCategories() inserts new chips just before it.
    m_chipRow->addStretch(1);
    m_chipStrip->setWidget(chips);
    layout->addWidget(m_chipStrip);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_categoryHeading = textLabel(QString(), 12.5, 600, palette::secondaryText);
    m_categoryHeading->setWordWrap(true);
    row->addWidget(m_categoryHeading, 1);
    auto *addCategoryButton
        = new QPushButton(makeIcon(Icon::add, palette::accentBlue), QStringLiteral("Category"));
    setRole(addCategoryButton, role::text);
    addCategoryButton->setCursor(Qt::PointingHandCursor);
    connect(addCategoryButton, &QPushButton::clicked, this, &LookupsEditorScreen::addCategory);
    row->addWidget(addCategoryButton);
    m_deleteCategory = new QToolButton;
    m_deleteCategory->setIcon(makeIcon(Icon::deleteBin, palette::requiredRed));
    m_deleteCategory->setIconSize(QSize(20, 20));
    m_deleteCategory->setAutoRaise(true);
    m_deleteCategory->setToolTip(QStringLiteral("Delete category"));
    m_deleteCategory->setAccessibleName(QStringLiteral("Delete category"));
    m_deleteCategory->setCursor(Qt::PointingHandCursor);
    connect(m_deleteCategory, &QToolButton::clicked, this, &LookupsEditorScreen::deleteCategory);
    row->addWidget(m_deleteCategory);
    layout->addLayout(row);
    layout->addWidget(divider());

    m_noCategory = textLabel(QStringLiteral("No category selected"), 14, 400, palette::secondaryText);
    m_noCategory->setAlignment(Qt::AlignCenter);
    m_noCategory->setContentsMargins(0, 24, 0, 24);
    layout->addWidget(m_noCategory);
    auto *list = new ReorderList;
    list->setObjectName(QStringLiteral("subcategory"));
    list->setAccessibleName(QStringLiteral("Subcategories"));
    // Subcategory rows are identified by their position and move() turns this tab away, so
    // dragging is off here.
    list->setReorderable(false);
    list->addRowButton(Icon::edit, QStringLiteral("Edit"), palette::accentBlue);
    list->addRowButton(Icon::deleteBin, QStringLiteral("Delete"), palette::requiredRed);
    connect(list, &ReorderList::buttonClicked, this, [this](int row, int button) {
        if (button == editButton)
            editEntry(categoriesTab, row);
        else if (button == deleteButton)
            remove(categoriesTab, row);
    });
    m_lists[categoriesTab] = list;
    layout->addWidget(list);
    m_emptyLines[categoriesTab]
        = textLabel(QStringLiteral("No subcategory yet."), 12.5, 400, palette::secondaryText);
    layout->addWidget(m_emptyLines[categoriesTab]);

    auto *scroll = new ScrollColumn(4, 24);
    scroll->setColumn(column);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(scroll, 1);
    // Kept as a member so that showCategories() can hide the whole bar while there is no category
    // to add to.
    m_subcategoryBar = addBar(categoriesTab, QStringLiteral("subcategory"));
    pageLayout->addWidget(m_subcategoryBar);
    return page;
}

QWidget *LookupsEditorScreen::addBar(Tab tab, const QString &noun)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("addBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 12);
    row->setSpacing(8);
    auto *field = new LineField;
    field->setPlaceholderText(QStringLiteral("Add a %1").arg(noun));
    field->setAccessibleName(field->placeholderText());
    field->setInputMethodHints(Qt::ImhNoAutoUppercase);
    // The same limit as in the dialogs that edit an entry or add a category, so text can be no
    // longer by one way than by the other.
    field->setMaxLength(templatelimits::maxTextLength);
    auto *add = new QPushButton(QStringLiteral("Add"));
    setRole(add, role::filled);
    add->setCursor(Qt::PointingHandCursor);
    // The button keeps blanks in the field; Enter always empties it.
    connect(add, &QPushButton::clicked, this, [this, tab, field] {
        const QString text = field->text().trimmed();
        if (text.isEmpty())
            return;
        // The local button variable hides the method of the same name, hence the explicit this.
        this->add(tab, text);
        field->clear();
    });
    connect(field, &QLineEdit::returnPressed, this, [this, tab, field] {
        // The trimmed text is a copy, so clearing the field before the entry is added does not
        // lose it.
        const QString text = field->text().trimmed();
        field->clear();
        if (!text.isEmpty())
            this->add(tab, text);
    });
    m_addFields[tab] = field;
    row->addWidget(field, 1);
    row->addWidget(add);
    // The bar has a maximum width, and a layout centres a widget that is narrower than its room.
    // The outer widget spans the page and is what callers place, show or hide.
    auto *centred = new QWidget;
    auto *centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    bar->setMaximumWidth(maxContentWidth);
    centring->addWidget(bar);
    return centred;
}

// ---- Showing --------------------------------------------------------------------------------

void LookupsEditorScreen::rebuild()
{
    // The template may just have lost the selected category, so the selection is put right before
    // the chips and subcategories are drawn from it.
    keepSelectionValid();
    showCategories();
    // The categories tab is left out: showCategories() has just refreshed it, and its rows have no
    // ids in m_rowIds.
    for (Tab tab : {findingTypesTab, departmentsTab, jobTypesTab, vesselsTab}) {
        // Rows whose number no longer matches (a change taken back) are told apart afresh.
        const qsizetype count = entries(tab).size();
        // Only the numbers are compared. After a normal change the ids were already adjusted, so
        // they match and the rows keep their identity. If an added entry was taken back, four ids
        // stand against three entries and all three rows get new ids.
        if (m_rowIds[tab].size() != count) {
            m_rowIds[tab].clear();
            for (qsizetype i = 0; i < count; ++i)
                m_rowIds[tab].append(QString::number(m_nextRowId++));
        }
        showList(tab);
    }
}

void LookupsEditorScreen::showList(Tab tab)
{
    const QStringList texts = entries(tab);
    QList<ReorderEntry> rows;
    // For a simple tab, QList::value() gives an empty id where there are fewer ids than entries,
    // instead of reading past the end.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Subcategories are not moved: their place tells them apart.
        const QString id = tab == categoriesTab ? QString::number(i) : m_rowIds[tab].value(i);
        rows.append({id, texts[i], {}, {}});
    }
    m_lists[tab]->setEntries(rows);
    m_lists[tab]->setVisible(!rows.isEmpty());
    // With no category selected, the line saying there is no subcategory stays hidden; the "No
    // category selected" text stands in its place.
    m_emptyLines[tab]->setVisible(rows.isEmpty() && (tab != categoriesTab || m_selected));
}

void LookupsEditorScreen::showCategories()
{
    // The number of chips is matched at the end of the row: with five chips and three categories
    // the last two are deleted, and the loop further down gives the remaining ones their new
    // texts.
    const QStringList &categories = m_editor->tmpl().lookups.categories;
    // One chip per category, kept in place: a chip stands for the category at its position.
    while (m_chips.size() > categories.size())
        delete m_chips.takeLast();
    while (m_chips.size() < categories.size()) {
        auto *chip = new QPushButton;
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // The click handler holds the position, not the name, so a chip that got a new text
        // selects the category it now shows. A position past the end yields an empty name rather
        // than an invalid access.
        const qsizetype index = m_chips.size();
        connect(chip, &QPushButton::clicked, this,
                [this, index] { selectCategory(m_editor->tmpl().lookups.categories.value(index)); });
        // The last item is the stretch: with two chips the row has three items, and the new chip
        // goes in at index 2, before it.
        m_chipRow->insertWidget(m_chipRow->count() - 1, chip);
        m_chips.append(chip);
    }
    for (qsizetype i = 0; i < categories.size(); ++i) {
        QPushButton *chip = m_chips[i];
        const bool selected = m_selected && *m_selected == categories[i];
        chip->setText(categories[i]);
        setRole(chip, selected ? role::filled : role::outlined);
        // A checkable button toggles itself on a click, so a click on the selected chip would
        // uncheck it. Setting the state from the selection puts it back.
        chip->setChecked(selected);
    }
    // The strip's height comes from the chips' size hints, so it is fitted after their texts and
    // roles are set.
    fitChipStrip();
    m_categoryHeading->setText(m_selected ? QStringLiteral("Subcategories of \"%1\"").arg(*m_selected)
                                          : QStringLiteral("Add a category to begin"));
    m_deleteCategory->setVisible(m_selected.has_value());
    m_noCategory->setVisible(!m_selected);
    m_subcategoryBar->setVisible(m_selected.has_value());
    if (m_selected)
        showList(categoriesTab);
    else
        m_lists[categoriesTab]->setEntries({});
    // Must follow the filling of the list, because both conditions read its row count. With a
    // category selected exactly one of the list and the empty line is shown; without one, neither
    // is.
    m_lists[categoriesTab]->setVisible(m_selected.has_value()
                                       && m_lists[categoriesTab]->rows()->rowCount() > 0);
    m_emptyLines[categoriesTab]->setVisible(m_selected.has_value()
                                            && m_lists[categoriesTab]->rows()->rowCount() == 0);
}

// The strip is as high as its chips, and the scroll bar, shown when they are wider than the
// page, gets its own room below them rather than taking it from them.
void LookupsEditorScreen::fitChipStrip()
{
    // The bar's maximum is above 0 only when the chips are wider than the strip. With chips 48
    // high and a bar 14 high, the strip is 48 when they fit and 62 when they do not.
    const QScrollBar *bar = m_chipStrip->horizontalScrollBar();
    m_chipStrip->setFixedHeight(m_chipStrip->widget()->sizeHint().height()
                                + (bar->maximum() > 0 ? bar->sizeHint().height() : 0));
}

// ---- Changes --------------------------------------------------------------------------------

void LookupsEditorScreen::selectCategory(const QString &name)
{
    // A name the template does not hold is ignored and the earlier selection stays. There is no
    // shortcut for the category already selected, because its chip has to be checked again after
    // the click.
    if (!m_editor->tmpl().lookups.categories.contains(name))
        return;
    m_selected = name;
    showCategories();
}

void LookupsEditorScreen::add(Tab tab, const QString &text)
{
    // A subcategory needs a category to belong to, so without a selection nothing is added.
    if (tab == categoriesTab && !m_selected)
        return;
    // The id is appended before the editor is called, so that rebuild() counts as many ids as
    // entries and leaves the ids of the other rows alone.
    if (tab != categoriesTab)
        m_rowIds[tab].append(QString::number(m_nextRowId++));
    (void)m_editor->addLookupEntry(tabList[tab], selectedCategory(), text);
}

void LookupsEditorScreen::remove(Tab tab, int row)
{
    if (row < 0 || row >= entries(tab).size())
        return;
    // Taking out the id of the same row keeps the others with their entries: of the ids 0, 1 and
    // 2, removing row 1 leaves 0 and 2. Rebuild() would otherwise see a wrong count and renew them
    // all.
    if (tab != categoriesTab)
        m_rowIds[tab].removeAt(row);
    (void)m_editor->removeLookupEntry(tabList[tab], selectedCategory(), row);
}

void LookupsEditorScreen::move(Tab tab, int from, int to)
{
    // Both positions must lie within the current list; QList::move() below requires it.
    const qsizetype count = entries(tab).size();
    if (tab == categoriesTab || from < 0 || from >= count || to < 0 || to >= count)
        return;
    // The target is the position after the move: the ids 0, 1 and 2 moved from 0 to 2 become 1, 2
    // and 0. The ids go first, so the refresh shows each entry with the id it had.
    m_rowIds[tab].move(from, to);
    (void)m_editor->moveLookupEntry(tabList[tab], QString(), from, to);
}

QFuture<void> LookupsEditorScreen::editEntry(Tab tab, int row)
{
    const Tab shownTab = tab;
    const int shownRow = row;
    const QStringList shown = entries(shownTab);
    if (shownRow < 0 || shownRow >= shown.size())
        co_return;
    // The old text and the category are noted before the dialog opens, since the list and the
    // selection can both change while it waits. The editor gets them with the row number to
    // recognise the entry.
    const QString before = shown[shownRow];
    const QString category = selectedCategory();
    TextQuestion question;
    question.title = before.isEmpty() ? QStringLiteral("Add") : QStringLiteral("Edit");
    question.initialText = before;
    question.acceptText = QStringLiteral("Save");
    question.maxLength = templatelimits::maxTextLength;
    // The method pauses here until the dialog is done. Without an answer the entry stays as it
    // was.
    const std::optional<QString> answer = co_await askText(this, question);
    // The list may have changed while the dialog was open: only the same entry is replaced.
    if (answer)
        (void)m_editor->replaceLookupEntry(tabList[shownTab], category, shownRow, before, *answer);
}

QFuture<void> LookupsEditorScreen::addCategory()
{
    TextQuestion question;
    question.title = QStringLiteral("Add");
    question.acceptText = QStringLiteral("Save");
    question.maxLength = templatelimits::maxTextLength;
    const std::optional<QString> answer = co_await askText(this, question);
    // A dialog left without an answer and an answer of blanks both give an empty name, and nothing
    // is added.
    const QString name = answer ? answer->trimmed() : QString();
    if (name.isEmpty())
        co_return;
    // A name already in the list is chosen, not added.
    (void)m_editor->addCategory(name);
    // Looks the name up in the template again, so if it is not there the earlier selection stays.
    selectCategory(name);
}

QFuture<void> LookupsEditorScreen::deleteCategory()
{
    if (!m_selected)
        co_return;
    // Copied because the selection may change while the question is open: the category deleted is
    // the one the question named.
    const QString name = *m_selected;
    const qsizetype count = m_editor->tmpl().lookups.subcategoriesFor(name).size();
    // A category without subcategories is deleted without asking.
    if (count > 0) {
        Confirmation question;
        question.title = QStringLiteral("Delete this category?");
        const QString subcategories
            = count == 1 ? QStringLiteral("1 subcategory") : QStringLiteral("%1 subcategories").arg(count);
        question.message = QStringLiteral("\"%1\" and its %2 will be removed.").arg(name, subcategories);
        question.confirmText = QStringLiteral("Delete");
        question.destructive = true;
        // A question closed without an answer counts as a no.
        const std::optional<bool> confirmed = co_await askConfirmation(this, question);
        if (!confirmed.value_or(false))
            co_return;
    }
    (void)m_editor->deleteCategory(name);
    // With the deleted name gone from the list, the selection falls to the first category left, or
    // to none, and the chips are drawn to match.
    keepSelectionValid();
    showCategories();
}
