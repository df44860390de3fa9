/*
 * Applies edits in place to a template shared with AppState and settles what becomes of them once
 * their write ends. Each editing method wraps its edit in a small function and hands it to change
 * or to type. The first change opens a write that holds a snapshot of the template; changes made
 * while it runs join it, and typing is applied at once and also recorded in it. When that write
 * ends, settleEndedWrite closes it and finishes the waiting futures; after a failure it first puts
 * the snapshot back and replays the typing. Both paths settle an ended write before they touch the
 * template, so an edit never joins one that is already over.
 */
#include "state/template_editor.h"

#include "core/format_error.h"
#include "core/template_limits.h"
#include "state/app_state.h"
#include "state/future_coroutine.h"
#include "state/image_picker.h"
#include "state/picked_file.h"
#include "state/template_saver.h"
#include "store/photo_service.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <QFutureWatcher>

#include <utility>

namespace {

SectionDef *findSection(Template &tmpl, const QString &sectionId)
{
    // Walking by non-const reference detaches a list still shared with a snapshot, so a write
    // through the returned pointer leaves the snapshot as it was. The pointer holds only until the
    // list changes.
    for (SectionDef &section : tmpl.sections)
        if (section.id == sectionId)
            return &section;
    return nullptr;
}

TopicDef *findTopic(Template &tmpl, const QString &sectionId, const QString &topicId)
{
    SectionDef *section = findSection(tmpl, sectionId);
    if (section == nullptr)
        return nullptr;
    for (TopicDef &topic : section->topics)
        if (topic.id == topicId)
            return &topic;
    return nullptr;
}

// Typed text past the limit is cut there (the fields take no more; this holds for any caller),
// so that the template is always read again at the next start.
QString typedText(const QString &text)
{
    return text.left(templatelimits::maxTextLength);
}

// Both positions must name existing entries, as QList::move requires. With 3 entries, 0 to 2
// passes and 0 to 3 does not; an empty list passes nothing.
bool inRange(qsizetype size, int from, int to)
{
    return from >= 0 && from < size && to >= 0 && to < size;
}

} // namespace

// The saver is looked up with m_template because tmpl has been moved from by then, which relies on
// m_template being declared before m_saver. AppState is held by reference and must outlive the
// editor.
TemplateEditor::TemplateEditor(AppState &appState, std::shared_ptr<Template> tmpl, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_template(std::move(tmpl))
    , m_saver(appState.templateSaverFor(m_template))
{
    // Passes on only the reloads of this template, so listeners of changed() need not watch
    // AppState as well.
    connect(&appState, &AppState::recordReloaded, this, [this](const QString &id) {
        if (id == m_template->id)
            Q_EMIT changed();
    });
}

// An open write is not settled here: its waiters are destroyed unfinished, which cancels their
// futures, and nothing is rolled back.
TemplateEditor::~TemplateEditor()
{
    (void)m_saver->flush();
}

// The pointer leads into the template's own list, so fetch it again after any change instead of
// keeping it.
const TopicDef *TemplateEditor::topic(const QString &sectionId, const QString &topicId) const
{
    return findTopic(*m_template, sectionId, topicId);
}

// ---- The two kinds of change ----------------------------------------------------------------

QFuture<void> TemplateEditor::change(const Change &apply)
{
    settleEndedWrite();
    Template before = *m_template; // cheap: the lists are shared until one of them changes
    apply(*m_template);
    // Edits that find no target, such as a position out of range, simply return and end here, with
    // no signal and no write.
    if (*m_template == before)
        return QtFuture::makeReadyFuture();
    // A template past a limit would not be read again at the next start.
    if (const std::optional<QString> breach = templatelimits::breach(*m_template)) {
        *m_template = std::move(before);
        // The template is already back as it was, so changed() is not emitted: nothing that
        // listeners had seen is different.
        Q_EMIT m_appState.templateChangeRefused(*breach);
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(FormatError(*breach)));
    }
    // Only the opening change keeps its snapshot; later ones add just a waiter and so stand or
    // fall with it. If topics per page goes from 10 to 20 and then to 30 during one write, before
    // holds 10, and a failure returns to 10.
    const bool opening = !m_write;
    if (opening)
        m_write.emplace(OpenWrite {{}, std::move(before), {}, {}});
    QPromise<void> &waiter = m_write->waiters.emplace_back();
    waiter.start();
    QFuture<void> result = waiter.future();
    Q_EMIT changed();
    m_saver->request();
    if (opening) {
        // Completes once a write holding this change, and every one asked for meanwhile, has
        // ended, with the error of the last.
        m_write->written = m_saver->flush();
        // Owned by the editor, so if the editor goes first the end of the write is no longer
        // handled here.
        auto *watcher = new QFutureWatcher<void>(this);
        // A later edit may have settled this write already. The call then finds no open write, or
        // a newer one that it leaves alone while it still runs.
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            settleEndedWrite();
        });
        // Set after the connection, so that the end of a fast write is not missed.
        watcher->setFuture(m_write->written);
    }
    return result;
}

void TemplateEditor::type(const Change &apply)
{
    settleEndedWrite();
    apply(*m_template);
    // Typing needs recording only while a snapshot exists that could replace it. Typing from
    // before the write opened is already part of that snapshot.
    if (m_write)
        m_write->typed.push_back(apply);
    Q_EMIT changed();
    m_saver->requestAfterPause();
}

void TemplateEditor::settleEndedWrite()
{
    // Also called before each change: a change made after the write ended but before its end
    // was handled belongs to the next write.
    if (!m_write || !m_write->written.isFinished())
        return;
    // Taken out before any signal or waiter runs, so a change made in response opens a write of
    // its own instead of joining this one.
    OpenWrite write = std::move(*m_write);
    m_write.reset();
    std::exception_ptr error;
    try {
        // The future has finished, so this does not block; it is called to rethrow the error the
        // write ended with.
        write.written.waitForFinished();
    } catch (...) {
        error = std::current_exception();
    }
    // The snapshot undoes all the changes of the write together, then the typing is replayed in
    // its order. If jobs were switched on, a label typed and a section added, the switch and the
    // section go and the label stays. Typing into a topic that the rollback removed finds no topic
    // and is dropped.
    if (error) {
        *m_template = std::move(write.before);
        for (const Change &typed : write.typed)
            typed(*m_template);
        Q_EMIT changed();
        m_appState.templateChanged();
    }
    // Finished last, so that a caller resumed by its future sees the template in its settled
    // state. All waiters receive the same error.
    for (QPromise<void> &waiter : write.waiters) {
        if (error)
            waiter.setException(error);
        waiter.finish();
    }
}

// ---- The template ---------------------------------------------------------------------------

QFuture<void> TemplateEditor::rename(QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    // The current name needs no check here, since change compares the whole template and finds it
    // equal.
    return change([trimmed](Template &t) { t.name = trimmed; });
}

QFuture<LogoChange> TemplateEditor::pickLogo()
{
    ImagePicker *picker = m_appState.imagePicker();
    if (picker == nullptr)
        throw StoreError(QStringLiteral("No image picker is available."));
    const QStringList paths = co_await picker->pickImages(ImagePicker::Pick::one);
    if (paths.isEmpty())
        co_return LogoChange::cancelled;
    const QByteArray picked = co_await readPickedFileOffThread(paths.first());
    const std::optional<QByteArray> reduced = co_await resizeImage(picked);
    if (!reduced)
        co_return LogoChange::notAnImage;
    // The photo is stored before the template names it, so a failure up to this point leaves the
    // old logo in place.
    const QString photoId = co_await m_appState.repository().savePhoto(*reduced);
    const QFuture<void> written = change([photoId](Template &t) { t.logoPhotoId = photoId; });
    co_await written;
    co_return LogoChange::changed;
}

QFuture<void> TemplateEditor::removeLogo()
{
    return change([](Template &t) { t.logoPhotoId.reset(); });
}

// ---- Settings -------------------------------------------------------------------------------

void TemplateEditor::setSettingText(QString TemplateSettings::*setting, const QString &text)
{
    // The pointer to member selects the field, so one function serves every text setting and can
    // be replayed after a rollback.
    type([setting, text](Template &t) { t.settings.*setting = text; });
}

QFuture<void> TemplateEditor::setJobsEnabled(bool on)
{
    return change([on](Template &t) { t.settings.jobsEnabled = on; });
}

QFuture<void> TemplateEditor::setIncludeUnansweredInExport(bool on)
{
    return change([on](Template &t) { t.settings.includeUnansweredInExport = on; });
}

QFuture<void> TemplateEditor::setTopicsPerPage(int count)
{
    return change([count](Template &t) { t.settings.topicsPerPage = count; });
}

// ---- The outline ----------------------------------------------------------------------------

QFuture<QString> TemplateEditor::addSection(QString title)
{
    // Built outside the change so that its id is known for the result. If the change is refused or
    // its write fails, the await throws and no id is given.
    const SectionDef section = newSection(title, m_template->sections.size());
    const QFuture<void> written = change([section](Template &t) { t.sections.append(section); });
    co_await written;
    co_return section.id;
}

QFuture<void> TemplateEditor::moveSection(int from, int to)
{
    return change([from, to](Template &t) {
        if (!inRange(t.sections.size(), from, to))
            return;
        // The target is the position after the move: A, B, C with 0 to 2 becomes B, C, A.
        // Renumbering has to follow, since it works on the new order.
        t.sections.move(from, to);
        ::renumber(t);
    });
}

QFuture<void> TemplateEditor::deleteSection(const QString &sectionId)
{
    return change([sectionId](Template &t) {
        t.sections.removeIf([&](const SectionDef &s) { return s.id == sectionId; });
        ::renumber(t);
    });
}

QFuture<QString> TemplateEditor::addTopic(QString sectionId)
{
    QString topicId;
    // topicId may be captured by reference because change runs the function before it returns and
    // does not store it. Functions given to type are stored and must capture by value.
    const QFuture<void> written = change([sectionId, &topicId](Template &t) {
        SectionDef *section = findSection(t, sectionId);
        if (section == nullptr)
            return;
        // The size is read before the append, so it is the new topic's position from 0: a section
        // with 4 topics passes 4.
        const TopicDef topic = newTopic(section->number, section->topics.size());
        section->topics.append(topic);
        topicId = topic.id;
        ::renumber(t);
    });
    co_await written;
    co_return topicId;
}

QFuture<void> TemplateEditor::moveTopic(const QString &sectionId, int from, int to)
{
    return change([sectionId, from, to](Template &t) {
        SectionDef *section = findSection(t, sectionId);
        if (section == nullptr || !inRange(section->topics.size(), from, to))
            return;
        section->topics.move(from, to);
        ::renumber(t);
    });
}

QFuture<void> TemplateEditor::deleteTopic(const QString &sectionId, const QString &topicId)
{
    return change([sectionId, topicId](Template &t) {
        if (SectionDef *section = findSection(t, sectionId))
            section->topics.removeIf([&](const TopicDef &topic) { return topic.id == topicId; });
        ::renumber(t);
    });
}

QFuture<void> TemplateEditor::renumber()
{
    // The :: reaches the free function, which the member of the same name would otherwise hide.
    return change([](Template &t) { ::renumber(t); });
}

// ---- Topics ---------------------------------------------------------------------------------

QFuture<void> TemplateEditor::updateTopic(const QString &sectionId, const TopicDef &topic)
{
    return change([sectionId, topic](Template &t) {
        // Every field is replaced, so the caller's copy must be up to date: typing entered after
        // it was taken is overwritten.
        if (TopicDef *same = findTopic(t, sectionId, topic.id))
            *same = topic;
    });
}

void TemplateEditor::setTopicTexts(const QString &sectionId, const QString &topicId, const QString &code,
                                   const QString &label, const QString &hint)
{
    // Trimmed before the cut, so surrounding spaces do not count towards the limit.
    type([sectionId, topicId, code = typedText(code.trimmed()), label = typedText(label.trimmed()),
          hint = typedText(hint.trimmed())](Template &t) {
        TopicDef *topic = findTopic(t, sectionId, topicId);
        if (topic == nullptr)
            return;
        topic->code = code;
        topic->label = label;
        topic->hint = hint.isEmpty() ? std::nullopt : std::optional<QString>(hint);
    });
}

void TemplateEditor::setOptionText(const QString &sectionId, const QString &topicId, int index,
                                   const QString &text)
{
    type([sectionId, topicId, index, text = typedText(text)](Template &t) {
        TopicDef *topic = findTopic(t, sectionId, topicId);
        // The index is checked on each run because a replay may meet a shorter list. If a fourth
        // option is added and typed into at index 3 and the write fails, the list is back to 3
        // options and the text is dropped.
        if (topic != nullptr && index >= 0 && index < topic->options.size())
            topic->options[index] = text;
    });
}

void TemplateEditor::setRuleValue(const QString &sectionId, const QString &topicId, int index,
                                  const QString &text)
{
    type([sectionId, topicId, index, text = typedText(text)](Template &t) {
        TopicDef *topic = findTopic(t, sectionId, topicId);
        // Trimming only decides whether the text is blank; other text keeps its spaces, as in "
        // yes ".
        if (topic != nullptr && index >= 0 && index < topic->rules.size())
            topic->rules[index].whenValueEquals
                = text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
    });
}

// ---- The dropdown lists ---------------------------------------------------------------------

QFuture<void> TemplateEditor::addLookupEntry(LookupList list, const QString &category, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    // Duplicates are accepted here, unlike in the sign-off roles.
    return change(
        [list, category, trimmed](Template &t) { lookupEntries(t.lookups, list, category).append(trimmed); });
}

QFuture<void> TemplateEditor::replaceLookupEntry(LookupList list, const QString &category, int row,
                                                 const QString &before, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    return change([list, category, row, before, trimmed](Template &t) {
        QStringList &entries = lookupEntries(t.lookups, list, category);
        // The row alone could hit the wrong entry: if row 1 was "Deck" and now reads "Hull" after
        // a removal, nothing is replaced.
        if (row >= 0 && row < entries.size() && entries[row] == before)
            entries[row] = trimmed;
    });
}

QFuture<void> TemplateEditor::removeLookupEntry(LookupList list, const QString &category, int row)
{
    return change([list, category, row](Template &t) {
        QStringList &entries = lookupEntries(t.lookups, list, category);
        if (row >= 0 && row < entries.size())
            entries.removeAt(row);
    });
}

QFuture<void> TemplateEditor::moveLookupEntry(LookupList list, const QString &category, int from, int to)
{
    return change([list, category, from, to](Template &t) {
        QStringList &entries = lookupEntries(t.lookups, list, category);
        if (inRange(entries.size(), from, to))
            entries.move(from, to);
    });
}

QFuture<void> TemplateEditor::addSignOffRole(const QString &role)
{
    const QString trimmed = role.trimmed();
    // The comparison is exact, so roles that differ only in case count as two.
    if (trimmed.isEmpty() || tmpl().settings.signOffRoles.contains(trimmed))
        return QtFuture::makeReadyFuture();
    return change([trimmed](Template &t) { t.settings.signOffRoles.append(trimmed); });
}

QFuture<void> TemplateEditor::replaceSignOffRole(int row, const QString &before, const QString &role)
{
    const QString trimmed = role.trimmed();
    // This looks at all rows, the edited one included, so confirming a role unchanged ends here
    // too.
    if (trimmed.isEmpty() || tmpl().settings.signOffRoles.contains(trimmed))
        return QtFuture::makeReadyFuture();
    return change([row, before, trimmed](Template &t) {
        QStringList &roles = t.settings.signOffRoles;
        if (row >= 0 && row < roles.size() && roles[row] == before)
            roles[row] = trimmed;
    });
}

QFuture<void> TemplateEditor::removeSignOffRole(int row)
{
    return change([row](Template &t) {
        QStringList &roles = t.settings.signOffRoles;
        if (row >= 0 && row < roles.size())
            roles.removeAt(row);
    });
}

QFuture<void> TemplateEditor::moveSignOffRole(int from, int to)
{
    return change([from, to](Template &t) {
        QStringList &roles = t.settings.signOffRoles;
        if (inRange(roles.size(), from, to))
            roles.move(from, to);
    });
}

QFuture<void> TemplateEditor::addCategory(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    return change([trimmed](Template &t) { ::addCategory(t.lookups, trimmed); });
}

QFuture<void> TemplateEditor::deleteCategory(const QString &name)
{
    return change([name](Template &t) { ::deleteCategory(t.lookups, name); });
}
