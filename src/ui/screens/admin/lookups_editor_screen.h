#pragma once

#include "ui/kit/page.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class LineField;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class ReorderList;
class TemplateEditor;
struct Template;

// The dropdown lists of one template: finding categories with their subcategories, finding
// types, departments, job types and vessel names, one tab each. The simple lists are reordered
// by dragging or with "Move up" / "Move down"; every change goes through the template's editor
// and is stored at once. Inspections keep the copy of the template they were started with. The
// lists and the chips are refreshed in place when the template changes.
class LookupsEditorScreen : public Page
{
    Q_OBJECT
public:
    enum Tab { categoriesTab, findingTypesTab, departmentsTab, jobTypesTab, vesselsTab };

    LookupsEditorScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QWidget *parent = nullptr);

    static QString titleFor(const QString &templateName);

    QTabWidget *tabs() const { return m_tabs; }
    // The list of a simple tab, or the subcategories for the categories tab.
    ReorderList *list(Tab tab) const { return m_lists[tab]; }
    // The text field of a tab's add bar.
    LineField *addField(Tab tab) const { return m_addFields[tab]; }
    QString selectedCategory() const { return m_selected.value_or(QString()); }
    // The category chips in the order of the categories.
    QList<QPushButton *> categoryChips() const { return m_chips; }

    QFuture<void> editEntry(Tab tab, int row);
    QFuture<void> addCategory();
    QFuture<void> deleteCategory();
    void selectCategory(const QString &name);

protected:
    void rebuild() override;

private:
    QStringList entries(Tab tab) const; // the simple tab's list, or the selected subcategories
    // Keeps the selected category one of the categories: the first one, or none, otherwise.
    void keepSelectionValid();
    QWidget *buildSimpleTab(Tab tab, const QString &noun);
    QWidget *buildCategoriesTab();
    QWidget *addBar(Tab tab, const QString &noun);
    void add(Tab tab, const QString &text);
    void remove(Tab tab, int row);
    void move(Tab tab, int from, int to);
    void showList(Tab tab);
    void showCategories();
    void fitChipStrip();

    TemplateEditor *m_editor;
    std::optional<QString> m_selected;
    QTabWidget *m_tabs = nullptr;
    std::array<ReorderList *, 5> m_lists {};
    std::array<LineField *, 5> m_addFields {};
    std::array<QLabel *, 5> m_emptyLines {};
    // Ids of the rows of the simple lists, moved along with their entries (a text may stand
    // twice, so the text cannot tell rows apart).
    std::array<QStringList, 5> m_rowIds;
    int m_nextRowId = 0;

    QScrollArea *m_chipStrip = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QList<QPushButton *> m_chips;
    QLabel *m_categoryHeading = nullptr;
    QToolButton *m_deleteCategory = nullptr;
    QLabel *m_noCategory = nullptr;
    QWidget *m_subcategoryBar = nullptr;
};
