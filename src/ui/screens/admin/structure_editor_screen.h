#pragma once

#include "ui/kit/page.h"

#include <QFuture>
#include <QString>

#include <memory>

class QBoxLayout;
class QLabel;
class ScrollColumn;
class QPushButton;
class QWidget;
class ReorderList;
class TemplateEditor;
struct Template;
struct TopicDef;

// The outline of one template: its sections in order and the topics of each. Sections are a
// reorderable list; the section chosen in it shows its topics below, also reorderable, with
// "Add topic" and "Delete section". A topic opens the topic editor. Every change goes through
// the template's editor and is stored at once; section numbers and the codes of the form
// "{section}.{position}" follow the order after each change. The lists are refreshed in place.
// Side by side on a wide window; on a narrow one the chosen section's topics come below the
// sections, and a click on a section scrolls to them.
class StructureEditorScreen : public Page
{
    Q_OBJECT
public:
    StructureEditorScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QWidget *parent = nullptr);

    static QString titleFor(const QString &templateName);
    // "Multiple choice", then "  -  has rules" when a rule demands something.
    static QString topicSubtitle(const TopicDef &topic);

    ReorderList *sectionList() const { return m_sections; }
    ReorderList *topicList() const { return m_topics; }
    // Shows the topics of the section (none: no section chosen).
    void chooseSection(const QString &sectionId);
    QString chosenSection() const { return m_chosen; }

    QFuture<void> addSection();
    QFuture<void> deleteSection();
    QFuture<void> addTopic();
    QFuture<void> openTopic(int row);
    QFuture<void> deleteTopic(int row);

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int chosenIndex() const;
    void showChosenTopics();
    void moveTopic(int from, int to);
    QFuture<void> editTopic(QString sectionId, QString topicId);

    TemplateEditor *m_editor;
    QString m_chosen; // the id of the section whose topics are shown
    QBoxLayout *m_split = nullptr;
    ScrollColumn *m_scroll = nullptr;
    QLabel *m_topicsLabel = nullptr;
    ReorderList *m_sections = nullptr;
    QLabel *m_sectionsEmpty = nullptr;
    QWidget *m_detail = nullptr;
    QLabel *m_detailTitle = nullptr;
    QLabel *m_detailSubtitle = nullptr;
    QLabel *m_noTopics = nullptr;
    ReorderList *m_topics = nullptr;
    QLabel *m_chooseHint = nullptr;
    QPushButton *m_addTopic = nullptr;
    QPushButton *m_deleteSection = nullptr;
    QPushButton *m_addSectionBelow = nullptr; // in place of the floating one on a narrow window
};
