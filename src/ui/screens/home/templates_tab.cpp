/*
 * Shows the templates as cards, then the copies found in the data folder, an import button and a
 * note, and runs the operations these offer. AppState holds the data: an operation changes it
 * there, and its templatesChanged signal leads back to rebuild, so no operation touches the cards
 * to show its result. The operations are coroutines whose futures the click handlers ignore, which
 * is why failures are handled inside them. Work on copies also goes through a busy state shared by
 * the page, so that one such action runs at a time.
 */
#include "ui/screens/home/templates_tab.h"

#include "core/template.h"
#include "core/template_limits.h"
#include "export/save_file.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/template_editor.h"
#include "state/template_file.h"
#include "store/repository.h"
#include "store/storage.h"
#include "ui/controls/card.h"
#include "ui/controls/group_label.h"
#include "ui/controls/popup_menu.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform.h"
#include "ui/kit/theme.h"
#include "ui/screens/inspection/start_inspection_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor manageBorder(0xCB, 0xD3, 0xDD);

} // namespace

TemplatesTab::TemplatesTab(HullmarkApp &app, QWidget *parent)
    : Page(app, parent)
    // Room below the last entry, so that the floating button never covers it.
    , m_list(new ScrollColumn(8, 90))
{
    setAppBarVisible(false);
    setBody(m_list);
    rebuildOn(&state(), &AppState::templatesChanged);
    rebuild();
}

QAbstractScrollArea *TemplatesTab::scrollArea() const
{
    return m_list;
}

void TemplatesTab::rebuild()
{
    // A short column of cards without a text field: rebuilt whole, the scroll column keeps
    // the scroll position and the focus.
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    for (const auto &tmpl : state().templates())
        layout->addWidget(templateCard(tmpl));
    // The label appears only together with at least one copy, never over an empty group.
    if (!state().templateCopies().isEmpty()) {
        layout->addWidget(new GroupLabel(QStringLiteral("Copies")));
        for (const Repository::TemplateCopy &copy : state().templateCopies())
            layout->addWidget(copyCard(copy.tmpl.name, copy.key));
    }
    layout->addWidget(importRow());

    QLabel *note
        = textLabel(QStringLiteral("Templates can be copied per vessel or vessel type, and moved to another "
                                   "device as a file. Editing a copy never touches the original."),
                    12, 400, palette::secondaryText);
    note->setWordWrap(true);
    note->setContentsMargins(16, 4, 16, 4);
    layout->addWidget(note);
    // The column is handed over only once it is filled, so the list is not shown half built.
    m_list->setColumn(column);
}

QWidget *TemplatesTab::importRow()
{
    auto *import = new QPushButton(makeIcon(Icon::upload, palette::brandNavy),
                                   QStringLiteral("Import a template file"));
    setRole(import, role::outlined);
    import->setIconSize(QSize(20, 20));
    import->setCursor(Qt::PointingHandCursor);
    // The button stays visible in a read-only data folder but is disabled there, since an import
    // adds a template to the store.
    connect(import, &QPushButton::clicked, this, &TemplatesTab::importTemplate);
    import->setEnabled(!state().readOnly());
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addWidget(import);
    return row;
}

// The click handlers hold the shared pointer by value, so the template stays alive as long as a
// card offers it, even if the state drops it from its list in the meantime.
QWidget *TemplatesTab::templateCard(const std::shared_ptr<Template> &tmpl)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("templateCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = textLabel(tmpl->name, 15, 600, palette::bodyText);
    title->setWordWrap(true);
    texts->addWidget(title);
    QString subtitle = countText(int(tmpl->sections.size()), QStringLiteral("section"))
        + QStringLiteral("  -  ") + countText(tmpl->topicCount(), QStringLiteral("topic"));
    if (tmpl->settings.jobsEnabled)
        subtitle += QStringLiteral("  -  Jobs on");
    texts->addWidget(textLabel(subtitle, 12.5, 400, palette::secondaryText));
    row->addLayout(texts, 1);

    auto *manage = new QToolButton;
    manage->setText(QStringLiteral("Manage"));
    manage->setIcon(makeIcon(Icon::arrowDropDown, palette::brandNavy));
    manage->setIconSize(QSize(18, 18));
    manage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    manage->setLayoutDirection(Qt::RightToLeft); // the arrow after the word
    manage->setToolTip(QStringLiteral("Rename, copy, export or delete"));
    manage->setCursor(Qt::PointingHandCursor);
    manage->setFont(appFont(13, 600));
    manage->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: 6px;"
                                         " padding: 5px 6px 5px 10px; background: white; }"
                                         "QToolButton:hover { background: #F1F4F9; }")
                              .arg(palette::brandNavy.name(), manageBorder.name()));
    row->addWidget(manage, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);

    // A data folder that takes no writes leaves only the export.
    const bool writable = !state().readOnly();
    card->setClickable(writable);
    card->setAccessibleName(tmpl->name);
    connect(card, &Card::clicked, this, [this, tmpl] { startInspection(tmpl); });
    // The menu is put together anew at each click. The export entry leaves out the last field, the
    // one that carries the writable flag in the other four. The futures returned by the operations
    // are dropped here, so an error not handled within an operation would go unnoticed.
    connect(manage, &QToolButton::clicked, this, [this, manage, tmpl, writable] {
        popupMenu(
            this, manage,
            {{QStringLiteral("Start inspection"), QStringLiteral("start"),
              [this, tmpl] { startInspection(tmpl); }, writable},
             {QStringLiteral("Rename"), QStringLiteral("rename"), [this, tmpl] { renameTemplate(tmpl); },
              writable},
             {QStringLiteral("Copy"), QStringLiteral("copy"), [this, tmpl] { copyTemplate(tmpl); }, writable},
             {QStringLiteral("Export as file"), QStringLiteral("export"),
              [this, tmpl] { exportTemplate(tmpl); }},
             {QStringLiteral("Delete"), QStringLiteral("delete"), [this, tmpl] { confirmDelete(tmpl); },
              writable}});
    });
    return Card::inList(card);
}

// A copy is identified by its key, not by its title, which may equal that of a template or of
// another copy. Both buttons pass the key on to the state.
QWidget *TemplatesTab::copyCard(const QString &title, const QString &key)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("copyCard"));
    QVBoxLayout *content = card->content();
    content->setSpacing(8);
    QLabel *name = textLabel(title, 15, 600, palette::bodyText);
    name->setWordWrap(true);
    content->addWidget(name);
    QLabel *mark = textLabel(QStringLiteral("Copy found in the data folder"), 12, 600, palette::issueOrange);
    mark->setObjectName(QStringLiteral("copyMark"));
    content->addWidget(mark);
    // The name the file has on disk, which the user finds in the folder.
    QLabel *file = textLabel(keyFileName(key), 12, 400, palette::secondaryText);
    file->setObjectName(QStringLiteral("copyFile"));
    file->setWordWrap(true);
    // Selectable so that the user can copy the name and search the folder for it.
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(file);

    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    auto *keepButton = new QPushButton(QStringLiteral("Keep as a separate template"), buttons);
    setRole(keepButton, role::outlined);
    auto *removeButton = new QPushButton(QStringLiteral("Remove the copy"), buttons);
    setRole(removeButton, role::text);
    for (QPushButton *button : {keepButton, removeButton}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setEnabled(!state().readOnly());
        row->addWidget(button);
    }
    row->addStretch(1);
    // A store operation under way (this card's or another's) keeps the buttons disabled.
    buttons->setEnabled(!isBusy());
    content->addWidget(buttons);
    // The actions below capture this pointer and the key rather than the page, so the store calls
    // themselves need nothing from the card or the tab.
    AppState *appState = &state();
    connect(keepButton, &QPushButton::clicked, this, [this, buttons, appState, key] {
        runCopyAction(
            buttons,
            [appState, key] {
                // The continuation drops the template, because runCopyAction takes actions that
                // return QFuture<void>. An exception skips the continuation and passes into the
                // resulting future, so a failure still reaches the handler there. The Sync policy
                // needs no further thread for this empty step.
                return appState->keepTemplateCopy(key).then(QtFuture::Launch::Sync,
                                                            [](const std::shared_ptr<Template> &) {});
            },
            QStringLiteral("Could not keep the copy"));
    });
    connect(removeButton, &QPushButton::clicked, this, [this, buttons, appState, key] {
        runCopyAction(
            buttons, [appState, key] { return appState->removeTemplateCopy(key); },
            QStringLiteral("Could not remove the copy"));
    });
    card->setAccessibleName(title);
    return Card::inList(card);
}

// ---- Operations ---------------------------------------------------------------------------
// Coroutines of the page: each step after an await runs only while the page exists, and
// shows its message only while the page is on the navigation stack.

QFuture<void> TemplatesTab::runCopyAction(QWidget *buttons, std::function<QFuture<void>()> action,
                                          QString failure)
{
    // The guard below is given only the buttons of one card. A click on another card's buttons
    // during a running operation is turned away here, without a message.
    if (isBusy())
        co_return;
    // Must come before the action starts, so that the buttons are disabled first. As a local of
    // the coroutine it lives across the await and is released when the coroutine ends, after a
    // failure as well as after a success.
    const BusyGuard busy(*this, buttons);
    const QFuture<void> running = action();
    try {
        co_await running;
    } catch (...) {
        reportFailure(failure, std::current_exception());
    }
}

// Reached from a click on the card and from the "Start inspection" entry of its menu.
void TemplatesTab::startInspection(const std::shared_ptr<Template> &tmpl)
{
    if (isShown())
        app().navigator().push(new StartInspectionScreen(app(), tmpl));
}

// Call it from within a catch block, as the callers here do, so that std::current_exception has an
// exception to give. Both texts go into a single arg call: a "%1" that happens to stand in the
// error text is then left as it is instead of being replaced.
void TemplatesTab::reportFailure(const QString &what, const std::exception_ptr &error)
{
    if (isShown())
        showSnackBar(QStringLiteral("%1: %2").arg(what, errorText(error)));
}

// The pointer is taken by value, as in the other coroutines here: the coroutine's frame then owns
// a share of the template while the question is open, when the menu handler that passed it may
// already be gone.
QFuture<void> TemplatesTab::confirmDelete(std::shared_ptr<Template> tmpl)
{
    const Confirmation question {
        QStringLiteral("Delete this template?"),
        QStringLiteral("Inspections already started from it are not affected - each one keeps its own copy. "
                       "It can be restored from Deleted items in the admin area for 30 days."),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), true};
    const std::optional<bool> confirmed = co_await askConfirmation(this, question);
    // Stops on an explicit no and on an empty optional alike; only a true answer goes on to
    // delete.
    if (confirmed != true)
        co_return;
    try {
        co_await state().deleteTemplate(tmpl);
    } catch (...) {
        reportFailure(QStringLiteral("Could not delete the template"), std::current_exception());
    }
}

QFuture<void> TemplatesTab::importTemplate()
{
    const std::optional<QString> path
        = co_await app().platform().openFile(this, QStringLiteral("Template"), QStringLiteral("json"));
    // An empty optional means that no file was picked, and nothing is shown. The import runs on as
    // a coroutine of its own, not awaited here, and reports its own errors.
    if (path)
        importTemplateFile(*path);
}

// Needs only a path, not the file dialog. The pool read and the import share one handler, so an
// unreadable file and a rejected content give the same opening words, followed by the text of the
// error itself.
QFuture<void> TemplatesTab::importTemplateFile(QString path)
{
    try {
        const QString text = co_await templatefile::readInPool(path);
        const std::shared_ptr<Template> tmpl = co_await state().importTemplate(text);
        if (isShown())
            showSnackBar(QStringLiteral("Imported \"%1\"").arg(tmpl->name));
    } catch (...) {
        reportFailure(QStringLiteral("That file could not be read"), std::current_exception());
    }
}

QFuture<void> TemplatesTab::exportTemplate(std::shared_ptr<Template> tmpl)
{
    // The content is fixed before the first await, so a change made to the template while the user
    // picks a location does not end up in the file.
    const QByteArray bytes = repository().exportTemplateJson(*tmpl).toUtf8();
    // Asked at once, while this page certainly exists.
    const SaveLocationPicker pick
        = [this](const QString &name, const QString &label, const QString &extension) {
              return app().platform().saveFileLocation(this, name, label, extension);
          };
    // The picker is a local of this coroutine and so stays alive until the awaited save has ended.
    try {
        const SaveResult result
            = co_await saveFileImpl(bytes, templatefile::exportFileName(tmpl->name), pick);
        if (isShown())
            showSnackBar(result.message());
    } catch (...) {
        reportFailure(QStringLiteral("Could not save the file"), std::current_exception());
    }
}

QFuture<void> TemplatesTab::copyTemplate(std::shared_ptr<Template> tmpl)
{
    TextQuestion question {QStringLiteral("Copy template"), QStringLiteral("New name"),
                           tmpl->name + QStringLiteral(" (copy)"), QStringLiteral("Copy")};
    question.maxLength = templatelimits::maxNameLength;
    const std::optional<QString> answer = co_await askText(this, question);
    // Cancelling and entering only blanks end the same way, as an empty name. Otherwise the outer
    // blanks go: " Tug " becomes "Tug", and that trimmed form is both stored and shown in the
    // message.
    const QString name = answer.value_or(QString()).trimmed();
    if (name.isEmpty())
        co_return;
    try {
        co_await state().copyTemplate(tmpl, name);
        if (isShown())
            showSnackBar(QStringLiteral("Created \"%1\"").arg(name));
    } catch (...) {
        reportFailure(QStringLiteral("Could not copy the template"), std::current_exception());
    }
}

QFuture<void> TemplatesTab::renameTemplate(std::shared_ptr<Template> tmpl)
{
    TextQuestion question {QStringLiteral("Rename template"), QStringLiteral("Template name"), tmpl->name,
                           QStringLiteral("Save")};
    question.maxLength = templatelimits::maxNameLength;
    const std::optional<QString> answer = co_await askText(this, question);
    // Only a cancelled dialog stops here. Unlike copyTemplate, this method passes the answer on as
    // typed, without trimming it or testing for an empty text.
    if (!answer)
        co_return;
    // The name changes in memory only with its write; a failed write is taken back and
    // reported by the window, as for every template change.
    TemplateEditor editor(state(), tmpl);
    // The editor above is a local of the coroutine, so it exists until the awaited rename has
    // finished. The handler is empty on purpose: a message from here would repeat the one the
    // window shows.
    try {
        co_await editor.rename(*answer);
    } catch (...) { }
}
