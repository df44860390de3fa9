#pragma once

#include "core/template.h"
#include "core/template_rules.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppState;
class TemplateSaver;

// How a choice of a new logo ended.
enum class LogoChange { changed, cancelled, notAnImage };

// The editing of one template: every change the template editors make goes through it. The
// template is the object AppState lists, changed in place; it is written through the
// template's one saver in AppState, and changed() is emitted after every change.
//
// Two kinds of change, each with one rule for a failed write:
// - Typed text (the settings' texts; a topic's code, label, hint, option texts and typed rule
//   values) lands in the template at once and is written after the pause, which each
//   keystroke restarts. A failed write keeps it: the saver writes it again with the next
//   change, when the editor goes and at quit. Typed text is never taken back.
// - Every other change (a switch, a slider step, the logo, the name, the outline, a topic's
//   type, options and rules, the dropdown lists) is written at once and yields a future. It
//   stays only when its write succeeds. When the write fails, the template goes back to what
//   it was before the first change that write carried (typed text entered since is kept),
//   changed() is emitted, AppState's listeners are told, and the future fails with the error.
//   The window reports every failed template write; a caller awaiting the future may say more.
// A change that leaves the template as it was writes nothing; its future is ready at once. A
// change that would break a limit of templatelimits is not made: its future fails at once
// with the limit's message (FormatError), which AppState::templateChangeRefused also carries to
// the window. Typed text is cut at the limit of a text.
//
// One editor changes a template at a time (that of the page on top). An editor destroyed
// while a write runs leaves its change to the saver, which keeps it and writes it again.
class TemplateEditor : public QObject
{
    Q_OBJECT
public:
    TemplateEditor(AppState &appState, std::shared_ptr<Template> tmpl, QObject *parent = nullptr);
    // Writes pending typing at once (not awaited; a failure is reported by the window).
    ~TemplateEditor() override;

    const Template &tmpl() const { return *m_template; }
    const std::shared_ptr<Template> &sharedTemplate() const { return m_template; }
    // The topic of the section, or nullptr when either is gone.
    const TopicDef *topic(const QString &sectionId, const QString &topicId) const;

    // The template. The name is trimmed; blank text or the same name changes nothing.
    QFuture<void> rename(QString name);
    // Lets the user choose a picture from the library, reduces and stores it like every photo,
    // and makes it the logo. A cancelled choice and a file that is not an image change nothing.
    // A logo photo is never deleted when the logo changes or goes: inspections started earlier
    // name it in their own copy of the template and print it.
    QFuture<LogoChange> pickLogo();
    QFuture<void> removeLogo();

    // Settings. Typed: the text setting becomes the text as typed (blank included).
    void setSettingText(QString TemplateSettings::*setting, const QString &text);
    QFuture<void> setJobsEnabled(bool on);
    QFuture<void> setIncludeUnansweredInExport(bool on);
    QFuture<void> setTopicsPerPage(int count);
    // The sign-off roles, in the order the report lists them. Texts are trimmed; blank text and
    // a role listed already change nothing (a signature is known by its role).
    QFuture<void> addSignOffRole(const QString &role);
    // Replaces the role at the row only while it still reads before.
    QFuture<void> replaceSignOffRole(int row, const QString &before, const QString &role);
    QFuture<void> removeSignOffRole(int row);
    QFuture<void> moveSignOffRole(int from, int to);

    // The outline. Positions count from 0; one that is out of range, or an id that names
    // nothing, changes nothing. Every change but adding a section renumbers (template_rules.h).
    // Appends a section numbered after the last; yields its id once written.
    QFuture<QString> addSection(QString title);
    QFuture<void> moveSection(int from, int to);
    QFuture<void> deleteSection(const QString &sectionId);
    // Appends a new topic to the section; yields its id once written (empty when the section
    // is gone).
    QFuture<QString> addTopic(QString sectionId);
    QFuture<void> moveTopic(const QString &sectionId, int from, int to);
    QFuture<void> deleteTopic(const QString &sectionId, const QString &topicId);
    // After a topic's code may have been typed in the position form.
    QFuture<void> renumber();

    // Topics. Replaces the topic of the same id in the section.
    QFuture<void> updateTopic(const QString &sectionId, const TopicDef &topic);
    // Typed: the code and label trimmed, the hint trimmed (none when that is empty).
    void setTopicTexts(const QString &sectionId, const QString &topicId, const QString &code,
                       const QString &label, const QString &hint);
    // Typed: the option at the index becomes the text as typed.
    void setOptionText(const QString &sectionId, const QString &topicId, int index, const QString &text);
    // Typed: the answer the rule at the index names becomes the text as typed; blank text names
    // none, so the rule applies to every answer.
    void setRuleValue(const QString &sectionId, const QString &topicId, int index, const QString &text);

    // The dropdown lists; category names the subcategories' list. Texts are trimmed, and blank
    // text changes nothing.
    QFuture<void> addLookupEntry(LookupList list, const QString &category, const QString &text);
    // Replaces the entry at the row only while it still reads before (the list may have changed
    // while the new text was asked for).
    QFuture<void> replaceLookupEntry(LookupList list, const QString &category, int row, const QString &before,
                                     const QString &text);
    QFuture<void> removeLookupEntry(LookupList list, const QString &category, int row);
    QFuture<void> moveLookupEntry(LookupList list, const QString &category, int from, int to);
    // A name that already is a category changes nothing.
    QFuture<void> addCategory(const QString &name);
    QFuture<void> deleteCategory(const QString &name);

Q_SIGNALS:
    void changed();

private:
    using Change = std::function<void(Template &)>;

    // The write that carries the changes made since it was asked for, and what it would take
    // back.
    struct OpenWrite
    {
        QFuture<void> written;
        Template before; // the template before the first change it carries
        std::vector<Change> typed; // typing entered since, kept when it fails
        std::vector<QPromise<void>> waiters; // one per change it carries
    };

    // A change written at once, under the rule above.
    QFuture<void> change(const Change &apply);
    // Typed text, written after the pause.
    void type(const Change &apply);
    // Settles the open write once it has ended: its changes stay, or are taken back.
    void settleEndedWrite();

    AppState &m_appState;
    std::shared_ptr<Template> m_template;
    std::shared_ptr<TemplateSaver> m_saver;
    std::optional<OpenWrite> m_write;
};
