/*
 * Shows the admin area as one scrolling column of cards and runs the operations that the cards
 * start. Change signals from the application state and its admin settings lead to rebuild(), which
 * makes the whole column anew from the current state; only the set of expanded templates is
 * carried over on the page itself. Clicks either push an editor page through openPage() or start a
 * coroutine that asks the user, starts a write and hands its future to follow(), which reports the
 * outcome. A successful write asks for no rebuild here, so the display relies on the change
 * signals.
 */
#include "ui/screens/admin/admin_screen.h"

#include "app_version.h"
#include "core/template.h"
#include "state/admin_settings.h"
#include "state/app_state.h"
#include "state/auto_backup.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "store/repository.h"
#include "store/storage.h"
#include "ui/controls/card.h"
#include "ui/controls/collapsible_card.h"
#include "ui/controls/group_label.h"
#include "ui/controls/row_button.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/content_width.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform.h"
#include "ui/kit/theme.h"
#include "ui/screens/admin/backup_actions.h"
#include "ui/screens/admin/deleted_items_screen.h"
#include "ui/screens/admin/fleet_editor_screen.h"
#include "ui/screens/admin/lookups_editor_screen.h"
#include "ui/screens/admin/structure_editor_screen.h"
#include "ui/screens/admin/template_settings_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// ---- The editors this page opens ----------------------------------------------------------
// Each gives the page of its editor, or an empty factory while the editor is not offered; an
// entry without a page is shown disabled.

using PageFactory = std::function<Page *(HullmarkApp &)>;
using TemplatePageFactory = std::function<Page *(HullmarkApp &, const std::shared_ptr<Template> &)>;

// The editor is constructed only when the factory is called, on a click, so building the card
// creates no editor page.
PageFactory fleetEditor()
{
    return [](HullmarkApp &app) -> Page * { return new FleetEditorScreen(app); };
}

PageFactory deletedItems()
{
    return [](HullmarkApp &app) -> Page * { return new DeletedItemsScreen(app); };
}

TemplatePageFactory structureEditor()
{
    // The template is passed on as the shared pointer, so the editor is given the very object that
    // the card was built from, not a copy.
    return [](HullmarkApp &app, const std::shared_ptr<Template> &tmpl) -> Page * {
        return new StructureEditorScreen(app, tmpl);
    };
}

TemplatePageFactory lookupsEditor()
{
    return [](HullmarkApp &app, const std::shared_ptr<Template> &tmpl) -> Page * {
        return new LookupsEditorScreen(app, tmpl);
    };
}

TemplatePageFactory settingsEditor()
{
    return [](HullmarkApp &app, const std::shared_ptr<Template> &tmpl) -> Page * {
        return new TemplateSettingsScreen(app, tmpl);
    };
}

// ---- Pieces of the page -------------------------------------------------------------------

QHBoxLayout *cardRow()
{
    // The row has no parent yet. The caller must add it to a layout, which then takes ownership of
    // it.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    return row;
}

// A list row of an editor: the icon, the label and a chevron; disabled when there is no
// page to open.
RowButton *adminAction(Icon icon, const QString &text, const std::function<void()> &action)
{
    auto *button = new RowButton(text);
    // An empty std::function is the sign that there is nothing to open. It turns the row off,
    // greys both icons and leaves the click unconnected, so an empty function is never called.
    const bool enabled = static_cast<bool>(action);
    button->setEnabled(enabled);
    const QColor iconColour = enabled ? palette::brandNavy : palette::disabledText;
    button->row()->addWidget(iconLabel(icon, 20, iconColour));
    button->row()->addWidget(textLabel(text, 14, 400, palette::bodyText), 1);
    button->row()->addWidget(
        iconLabel(Icon::chevronRight, 20, enabled ? palette::mutedGrey : palette::disabledText));
    // The button is the context of the connection, so the action goes away with the row. Actions
    // capture the page, which therefore has to outlive its rows.
    if (enabled)
        QObject::connect(button, &QAbstractButton::clicked, button, action);
    return button;
}

QWidget *withMargins(QWidget *child, int left, int top, int right, int bottom)
{
    // The layout gives the child to the wrapper as its parent, so the caller owns only the wrapper
    // until that is placed in a layout too.
    auto *wrapper = new QWidget;
    auto *layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(child);
    return wrapper;
}

} // namespace

AdminScreen::AdminScreen(HullmarkApp &app, QWidget *parent)
    : Page(app, parent)
    , m_list(new ScrollColumn(8, 24))
    , m_backups(new BackupActions(*this))
{
    appBar()->setTitle(title);
    // Replaces the empty body that the Page constructor put in, and stays for the life of the
    // page: a rebuild changes the column inside the list, not the list.
    setBody(m_list);

    rebuildOn(&state(), &AppState::templatesChanged);
    rebuildOn(&state(), &AppState::fleetChanged);
    rebuildOn(&state().admin(), &AdminSettings::adminChanged);
    // The signals report only later changes, so the first column has to be built here. Called
    // directly rather than scheduled, it is there before the page is first shown. The members that
    // the builders use, m_list and m_backups, are already set by the initialiser list.
    rebuild();
}

// No pointer to a card or a row may be kept across this call, since each card is made anew.
// Anything that must survive has to live in the state or on the page, as m_expanded does.
void AdminScreen::rebuild()
{
    // A short column of cards without a text field: rebuilt whole, the scroll column keeps
    // the scroll position and the focus.
    m_list->setColumn(buildColumn());
}

QWidget *AdminScreen::buildColumn()
{
    // Filled in by newColumn, which hands back the column widget and its layout together.
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);

    layout->addWidget(new GroupLabel(QStringLiteral("Security")));
    layout->addWidget(buildSecurityCard());

    layout->addWidget(new GroupLabel(QStringLiteral("Fleet")));
    layout->addWidget(buildFleetCard());

    layout->addWidget(new GroupLabel(QStringLiteral("Templates")));
    // The cards follow the order of the state's list. With no templates, only the button for a new
    // one stands under the label.
    for (const std::shared_ptr<Template> &tmpl : state().templates())
        layout->addWidget(buildTemplateCard(tmpl));
    layout->addWidget(buildNewTemplateButton());

    layout->addWidget(new GroupLabel(QStringLiteral("About")));
    layout->addWidget(buildAboutCard());

    layout->addWidget(new GroupLabel(QStringLiteral("Storage")));
    layout->addWidget(buildStorageCard());
    layout->addWidget(buildBackupCard());
    layout->addWidget(buildDeletedCard());

    QLabel *note = textLabel(
        QStringLiteral("All data stays on this device. There is no login, no server and nothing is "
                       "uploaded. Keep a backup somewhere else, such as a USB stick."),
        12, 400, palette::secondaryText);
    note->setWordWrap(true);
    note->setContentsMargins(16, 10, 16, 4);
    layout->addWidget(note);
    return column;
}

QWidget *AdminScreen::buildSecurityCard()
{
    // Read once, so that the icon, the texts, the button caption and the row for removal all
    // describe the same state. A change of the PIN is shown by the next rebuild, not by editing
    // this card.
    const bool locked = state().admin().locked();
    auto *card = new Card;
    card->setObjectName(QStringLiteral("securityCard"));
    card->content()->setSpacing(12);

    QHBoxLayout *pinRow = cardRow();
    pinRow->addWidget(locked ? iconLabel(Icon::lock, 24, palette::answeredGreen)
                             : iconLabel(Icon::lockOpen, 24, palette::labelText));
    pinRow->addLayout(locked ? titleBlock(QStringLiteral("Admin PIN is set"), 14.5,
                                          QStringLiteral("The admin area asks for this PIN before opening."))
                             : titleBlock(QStringLiteral("Set an admin PIN"), 14.5,
                                          QStringLiteral("Protect the admin area so only you can open it.")),
                      1);
    auto *setButton = new QPushButton(locked ? QStringLiteral("Change") : QStringLiteral("Set PIN"));
    setRole(setButton, role::text);
    setButton->setCursor(Qt::PointingHandCursor);
    // Setting and changing share one slot: the new PIN simply takes the place of the old one, and
    // only the caption differs.
    connect(setButton, &QPushButton::clicked, this, &AdminScreen::setPin);
    pinRow->addWidget(setButton, 0, Qt::AlignVCenter);
    card->content()->addLayout(pinRow);

    // Without a PIN there is nothing to remove, so the row is left out rather than disabled.
    if (locked) {
        auto *remove = new RowButton(QStringLiteral("Remove PIN"));
        remove->row()->setContentsMargins(0, 6, 0, 6);
        remove->row()->addWidget(iconLabel(Icon::lockOpen, 24, palette::labelText));
        remove->row()->addWidget(textLabel(QStringLiteral("Remove PIN"), 14.5, 600, palette::bodyText), 1);
        connect(remove, &QAbstractButton::clicked, this, &AdminScreen::removePin);
        card->content()->addWidget(remove);
    }

    QHBoxLayout *hideRow = cardRow();
    hideRow->addWidget(iconLabel(Icon::visibilityOff, 24, palette::labelText));
    hideRow->addLayout(
        titleBlock(QStringLiteral("Hide the admin button"), 14.5,
                   QStringLiteral("Removes the gear icon. Open admin by long-pressing the \"%1\" "
                                  "title on the home screen.")
                       .arg(appversion::name)),
        1);
    auto *hide = new ToggleSwitch;
    hide->setText(QStringLiteral("Hide the admin button"));
    hide->setAccessibleName(QStringLiteral("Hide the admin button"));
    // The position comes from the stored setting and is set before the signal is connected, so
    // filling in the switch cannot start requestHidden.
    hide->setChecked(state().admin().hideButton());
    connect(hide, &ToggleSwitch::toggleRequested, this, &AdminScreen::requestHidden);
    hideRow->addWidget(hide, 0, Qt::AlignVCenter);
    card->content()->addLayout(hideRow);
    return Card::inList(card);
}

QWidget *AdminScreen::buildFleetCard()
{
    return buildPageCard(QStringLiteral("fleetCard"), Icon::boat, QStringLiteral("Vessels & particulars"),
                         countText(state().fleet().size(), QStringLiteral("vessel"))
                             + QStringLiteral("  -  preload on selection"),
                         fleetEditor());
}

QWidget *AdminScreen::buildDeletedCard()
{
    // The title is the constant of the page that the card opens, and the number of days comes from
    // the repository, so neither can drift from the code that uses it.
    return buildPageCard(
        QStringLiteral("deletedCard"), Icon::deleteBin, DeletedItemsScreen::title,
        QStringLiteral("Deleted templates and inspections, kept %1 days").arg(Repository::deletedKeepDays),
        deletedItems());
}

// A card that opens a page: the icon, the title over the subtitle, and a chevron; disabled
// when there is no page to open.
QWidget *AdminScreen::buildPageCard(const QString &name, Icon icon, const QString &title,
                                    const QString &subtitle, const std::function<Page *(HullmarkApp &)> &page)
{
    auto *card = new Card;
    card->setObjectName(name);
    card->setAccessibleName(title);
    const QColor iconColour = page ? palette::brandNavy : palette::disabledText;
    QHBoxLayout *row = cardRow();
    row->addWidget(iconLabel(icon, 24, iconColour));
    row->addLayout(titleBlock(title, 15, subtitle), 1);
    row->addWidget(iconLabel(Icon::chevronRight, 20, page ? palette::mutedGrey : palette::disabledText), 0,
                   Qt::AlignVCenter);
    card->content()->addLayout(row);
    if (page) {
        card->setClickable(true);
        // The factory is captured by value because the argument is a temporary of the caller, long
        // gone when the click comes. Each click calls it again and so opens a fresh page.
        connect(card, &Card::clicked, this, [this, page] { openPage(page(app())); });
    } else {
        // Disables the whole card, its texts included, to match the grey icons chosen above.
        card->setEnabled(false);
    }
    return Card::inList(card);
}

QWidget *AdminScreen::buildTemplateCard(const std::shared_ptr<Template> &tmpl)
{
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("templateActions"));
    auto *actionList = new QVBoxLayout(actions);
    actionList->setContentsMargins(0, 2, 0, 2);
    actionList->setSpacing(0);
    // Turns an editor factory into the action of a row. An empty factory gives an empty action,
    // which adminAction shows as a disabled row. The shared pointer in the action keeps the
    // template alive for as long as the row exists, even if the state drops it meanwhile.
    const auto opener = [this, tmpl](const TemplatePageFactory &editor) -> std::function<void()> {
        if (!editor)
            return {};
        return [this, tmpl, editor] { openPage(editor(app(), tmpl)); };
    };
    actionList->addWidget(adminAction(Icon::sliders, QStringLiteral("Sections, topics & validation rules"),
                                      opener(structureEditor())));
    actionList->addWidget(adminAction(Icon::list, QStringLiteral("Dropdown lists"), opener(lookupsEditor())));
    actionList->addWidget(adminAction(Icon::settings, QStringLiteral("Settings, logo & Jobs switch"),
                                      opener(settingsEditor())));

    // Expansion is remembered by id and not by name or pointer, so it holds when a template is
    // renamed or its object is replaced by another with the same id.
    const QString id = tmpl->id;
    auto *card = new CollapsibleCard(tmpl->name,
                                     countText(tmpl->sections.size(), QStringLiteral("section"))
                                         + QStringLiteral("  -  ")
                                         + countText(tmpl->topicCount(), QStringLiteral("topic")),
                                     actions, m_expanded.contains(id));
    card->setObjectName(QStringLiteral("templateCard"));
    card->header()->setObjectName(QStringLiteral("templateHeader"));
    // Opening the card of a template with id "t1" inserts "t1"; at the next rebuild contains("t1")
    // is true and the new card starts open. Closing it removes the id again. An id whose template
    // is gone matches no card.
    connect(card, &CollapsibleCard::expandedChanged, this, [this, id](bool expanded) {
        if (expanded)
            m_expanded.insert(id);
        else
            m_expanded.remove(id);
    });
    return Card::inList(card);
}

QWidget *AdminScreen::buildNewTemplateButton()
{
    auto *button
        = new QPushButton(makeIcon(Icon::add, palette::brandNavy), QStringLiteral("New blank template"));
    setRole(button, role::outlined);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, &AdminScreen::newTemplate);
    // The button is not a card, so it gets its distance from the edges through a wrapper instead
    // of Card::inList.
    return withMargins(button, 12, 8, 12, 6);
}

QWidget *AdminScreen::buildAboutCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("aboutCard"));
    QHBoxLayout *row = cardRow();
    row->addWidget(iconLabel(Icon::info, 24, palette::labelText));
    // The same constant that copyRevision puts on the clipboard, so the text shown and the text
    // copied agree.
    row->addLayout(titleBlock(QStringLiteral("App revision"), 14.5, appversion::revision), 1);
    auto *copy = new QToolButton;
    copy->setIcon(makeIcon(Icon::copy, palette::brandNavy));
    copy->setIconSize(QSize(20, 20));
    copy->setToolTip(QStringLiteral("Copy"));
    copy->setAccessibleName(QStringLiteral("Copy"));
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    setRole(copy, role::text);
    connect(copy, &QToolButton::clicked, this, &AdminScreen::copyRevision);
    row->addWidget(copy, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    return Card::inList(card);
}

QWidget *AdminScreen::buildStorageCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("storageCard"));
    QHBoxLayout *row = cardRow();
    // Kept at the top because a long path wraps onto several lines, and a centred icon would slide
    // down away from the title.
    row->addWidget(iconLabel(Icon::folder, 24, palette::labelText), 0, Qt::AlignTop);
    QVBoxLayout *texts = titleBlock(QStringLiteral("Data location"), 14.5, QString());
    // The path is a label of its own instead of the block's subtitle, because it needs wrapping,
    // text selection by mouse and keyboard, and an object name.
    QLabel *path = textLabel(repository().storage().describeLocation(), 12.5, 400, palette::secondaryText);
    path->setObjectName(QStringLiteral("dataLocation"));
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    path->setCursor(Qt::IBeamCursor);
    texts->addWidget(path);
    row->addLayout(texts, 1);
    card->content()->addLayout(row);
    return Card::inList(card);
}

QWidget *AdminScreen::buildBackupCard()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("backupCard"));
    card->content()->setSpacing(0);
    // The future is dropped on purpose: the click handler cannot wait for the operation. A failure
    // that ends up in that future goes unnoticed here, so BackupActions has to report its own
    // errors.
    card->content()->addWidget(adminAction(Icon::download, QStringLiteral("Back up everything..."),
                                           [this] { (void)m_backups->backUp(); }));
    card->content()->addWidget(adminAction(Icon::upload, QStringLiteral("Restore from a backup..."),
                                           [this] { (void)m_backups->restore(); }));
    // May be null, when there is no automatic backup to configure. The set-up action then stays
    // empty and its row disabled, while the status below says that backups are off.
    const AutoBackup *automatic = state().autoBackup();
    std::function<void()> setUp;
    if (automatic != nullptr)
        setUp = [this] { (void)m_backups->setUpAutomatic(); };
    card->content()->addWidget(adminAction(Icon::folder, QStringLiteral("Automatic backup..."), setUp));
    // The folder doubles as the on switch: an empty one means off. The test for null must come
    // first, as the folder is read through the pointer.
    if (automatic != nullptr && !automatic->folder().isEmpty())
        card->content()->addWidget(adminAction(Icon::close, QStringLiteral("Turn off automatic backups"),
                                               [this] { m_backups->turnOffAutomatic(); }));
    // Uses the same test as the row above, so the text and the offer to turn backups off go
    // together. With a keep() of 5, the sentence ends in "the newest 5 stay."
    QLabel *status = textLabel(
        automatic == nullptr || automatic->folder().isEmpty()
            ? QStringLiteral("Automatic backups are off.")
            : QStringLiteral("Each day's first start, and a quit after changes, back up into %1; the "
                             "newest %2 stay.")
                  .arg(QDir::toNativeSeparators(automatic->folder()))
                  .arg(automatic->keep()),
        12.5, 400, palette::secondaryText);
    status->setObjectName(QStringLiteral("autoBackupStatus"));
    status->setWordWrap(true);
    status->setContentsMargins(0, 6, 0, 4);
    card->content()->addWidget(status);
    // Both stay off while one of them runs.
    card->setEnabled(!isBusy());
    return Card::inList(card);
}

// ---- Operations ---------------------------------------------------------------------------

void AdminScreen::openPage(Page *page)
{
    // A click may still be delivered after this page has left the stack, and must not open an
    // editor over whatever is shown then.
    if (page != nullptr && isShown())
        app().navigator().push(page);
}

// The operations are coroutines of the page: a step after an await is dropped with the page.
QFuture<void> AdminScreen::follow(QFuture<void> write, QString doneMessage)
{
    // Both parameters are taken by value because they must live in the coroutine's frame: a
    // reference could dangle once the await has suspended and the caller has returned. Errors of
    // the write end here, so the future that follow() returns finishes normally either way, and a
    // caller awaiting it cannot tell failure from success.
    try {
        co_await write;
    } catch (...) {
        if (isShown())
            showSnackBar(QStringLiteral("Could not save: %1").arg(errorText(std::current_exception())));
        // The switch, above all, shows what the state holds now.
        scheduleRebuild();
        co_return;
    }
    // An empty message means success stays silent, as for the hide switch and a new template.
    if (isShown() && !doneMessage.isEmpty())
        showSnackBar(doneMessage);
}

QFuture<void> AdminScreen::setPin()
{
    TextQuestion question;
    question.title = QStringLiteral("Set admin PIN");
    question.label = QStringLiteral("New PIN (digits)");
    question.acceptText = QStringLiteral("Save");
    question.hidden = true;
    question.digitsKeyboard = true;
    const std::optional<QString> answer = co_await askText(this, question);
    // A dismissed dialog and a blank answer both become the empty string and end the operation,
    // leaving an existing PIN as it is. So " 1234 " is saved as "1234", while three spaces change
    // nothing. Removing the PIN goes through removePin alone.
    const QString pin = answer.value_or(QString()).trimmed();
    if (pin.isEmpty())
        co_return;
    co_await follow(state().admin().setPin(pin), QStringLiteral("Admin PIN set"));
}

QFuture<void> AdminScreen::removePin()
{
    // An empty optional, not an empty string, stands for having no PIN. With no step after the
    // write, this needs no coroutine of its own and passes on the future of follow().
    return follow(state().admin().setPin(std::nullopt), QStringLiteral("Admin PIN removed"));
}

QFuture<void> AdminScreen::requestHidden(bool hide)
{
    // Only hiding without a PIN needs a confirmation. Hiding with a PIN set, or showing the button
    // again, goes straight to the write. Declining returns before anything is saved.
    if (hide && !state().admin().locked()) {
        const bool confirmed = co_await confirmHideWithoutPin();
        if (!confirmed)
            co_return;
    }
    co_await follow(state().admin().setHideButton(hide), QString());
}

QFuture<bool> AdminScreen::confirmHideWithoutPin()
{
    // The braces fill the question by position: title, text, the button that declines, then the
    // button that accepts. A dismissed dialog gives no value, and an empty optional compared with
    // true is false, so only an explicit yes counts as consent.
    return askConfirmation(this,
                           {QStringLiteral("Hide without a PIN?"),
                            QStringLiteral("Anyone who long-presses the home title can still open the admin "
                                           "area. Set a PIN as well for real protection."),
                            QStringLiteral("Cancel"), QStringLiteral("Hide anyway")})
        .then([](std::optional<bool> answer) { return answer == true; });
}

QFuture<std::optional<QString>> AdminScreen::askName()
{
    return askText(this,
                   {QStringLiteral("New template"), QStringLiteral("Template name"), QString(),
                    QStringLiteral("Create")})
        .then([](const std::optional<QString> &answer) -> std::optional<QString> {
            // Cancelling and entering only spaces both give no name, so the caller has a single
            // case to test. " Tug " becomes "Tug". Whether another template has that name is not
            // checked here.
            const QString name = answer.value_or(QString()).trimmed();
            if (name.isEmpty())
                return std::nullopt;
            return name;
        });
}

QFuture<void> AdminScreen::newTemplate()
{
    const std::optional<QString> name = co_await askName();
    if (!name)
        co_return;
    // Held as a QFuture<void>, since follow() needs only the end of the write or its error, not a
    // value. The page does not add the card itself: that is left to the templatesChanged signal.
    const QFuture<void> created(state().newBlankTemplate(*name));
    co_await follow(created, QString());
}

void AdminScreen::copyRevision()
{
    QGuiApplication::clipboard()->setText(appversion::revision);
    showSnackBar(QStringLiteral("Version copied"));
}
