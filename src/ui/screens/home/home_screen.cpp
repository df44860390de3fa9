#include "ui/screens/home/home_screen.h"

#include "core/dates.h"
#include "core/inspection.h"
#include "core/template.h"
#include "export/save_file.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/inspection_entry.h"
#include "state/template_editor.h"
#include "store/repository.h"
#include "ui/controls/card.h"
#include "ui/controls/empty_panel.h"
#include "ui/controls/group_label.h"
#include "ui/controls/popup_menu.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/content_width.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform.h"
#include "ui/kit/theme.h"
#include "ui/screens/admin/admin_screen.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/start_inspection_screen.h"

#include <algorithm>
#include <cstdlib>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include "state/future_coroutine.h"
#include "store/pool_task.h"
#include "store/store_error.h"

namespace {

const QColor manageBorder(0xCB, 0xD3, 0xDD);

// A rounded pill in the colour of the state, drawn by the theme: a style sheet of its own on
// each card's pill would be restyled whenever the list is reparented.
QLabel *tag(const QString &text, bool completed)
{
    QLabel *l = plainLabel(text, 11, 700, completed ? palette::answeredGreen : palette::issueOrange);
    setRole(l, role::stateTag);
    setStyleFlag(l, "completed", completed);
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return l;
}

// Reads a template file as UTF-8 text, refusing what cannot be one.
QString readTemplateFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw StoreError(QStringLiteral("%1 is a folder, not a file.").arg(info.fileName()));
    const auto tooLarge = [&info] {
        return StoreError(QStringLiteral("%1 is larger than %2 MB, too large for a template.")
                              .arg(info.fileName())
                              .arg(HomeScreen::maxTemplateFileBytes / (1024 * 1024)));
    };
    if (info.size() > HomeScreen::maxTemplateFileBytes)
        throw tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("%1 (%2)").arg(info.fileName(), file.errorString()));
    // One byte past the limit tells a file that grew since it was measured.
    const QByteArray bytes = file.read(HomeScreen::maxTemplateFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("%1 (%2)").arg(info.fileName(), file.errorString()));
    if (bytes.size() > HomeScreen::maxTemplateFileBytes)
        throw tooLarge();
    return QString::fromUtf8(bytes);
}

bool isTemplateFileUrl(const QUrl &url)
{
    return url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
}

} // namespace

HomeScreen::HomeScreen(HullmarkApp &app, QWidget *parent)
    : Page(app, parent)
{
    setAcceptDrops(true);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(longPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (state().hideAdminButton())
            openAdmin();
    });
    rebuildOn(&state());
    rebuild();
}

void HomeScreen::setCurrentTab(int index)
{
    showTab(index);
}

QString HomeScreen::exportFileName(const QString &templateName)
{
    QString kept;
    for (const QChar c : templateName) {
        const char16_t u = c.unicode();
        const bool asciiWord = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        const bool space = u == u' ' || (u >= u'\t' && u <= u'\r');
        if (asciiWord || space)
            kept.append(c);
    }
    return kept.trimmed() + QStringLiteral(".hmtemplate.json");
}

void HomeScreen::rebuild()
{
    for (int i = 0; i < m_lists.size(); ++i)
        m_scroll[i] = m_lists[i]->verticalScrollBar()->value();
    m_lists.clear();
    m_inspectionColumn = nullptr;
    m_inspectionList = nullptr;
    m_tabBar = nullptr;
    m_stack = nullptr;
    appBar()->clearActions();

    if (state().loading()) {
        setAppBarVisible(false);
        setFloatingButton(nullptr);
        auto *waiting = new QWidget;
        auto *layout = new QVBoxLayout(waiting);
        auto *spinner = new QProgressBar(waiting);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(160);
        layout->addStretch(1);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        layout->addStretch(1);
        setBody(waiting);
        return;
    }

    setAppBarVisible(true);
    appBar()->setTitleWidget(buildTitleBlock());
    if (!state().hideAdminButton()) {
        const bool locked = state().adminLocked();
        QToolButton *admin
            = appBar()->addAction(locked ? Icon::lock : Icon::settings, QStringLiteral("Admin area"));
        connect(admin, &QToolButton::clicked, this, &HomeScreen::openAdmin);
    }

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar = new QTabBar(body);
    m_tabBar->addTab(QStringLiteral("INSPECTIONS"));
    m_tabBar->addTab(QStringLiteral("TEMPLATES"));
    m_tabBar->setExpanding(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setCursor(Qt::PointingHandCursor);
    m_tabBar->setAttribute(Qt::WA_StyledBackground, true);
    m_tabBar->setStyleSheet(QStringLiteral("QTabBar { background: %1; }").arg(palette::brandNavy.name()));
    layout->addWidget(m_tabBar);
    m_stack = new QStackedWidget(body);
    m_stack->addWidget(buildInspectionsTab());
    m_stack->addWidget(buildTemplatesTab());
    layout->addWidget(m_stack, 1);
    setBody(body);

    m_tabBar->setCurrentIndex(m_tab);
    m_stack->setCurrentIndex(m_tab);
    connect(m_tabBar, &QTabBar::currentChanged, this, &HomeScreen::showTab);

    auto *start = new QPushButton(makeIcon(Icon::add, Qt::white), QStringLiteral("New Inspection"));
    setRole(start, role::fab);
    start->setObjectName(QStringLiteral("newInspection"));
    start->setIconSize(QSize(20, 20));
    connect(start, &QPushButton::clicked, this, [this] { startInspection(nullptr); });
    setFloatingButton(start);

    // The lists have their size once laid out; then the scroll positions come back.
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (int i = 0; i < m_lists.size(); ++i)
                m_lists[i]->verticalScrollBar()->setValue(m_scroll[i]);
        },
        Qt::QueuedConnection);
}

void HomeScreen::showTab(int index)
{
    m_tab = index == templatesTab ? templatesTab : inspectionsTab;
    if (m_tabBar != nullptr && m_tabBar->currentIndex() != m_tab)
        m_tabBar->setCurrentIndex(m_tab);
    if (m_stack != nullptr)
        m_stack->setCurrentIndex(m_tab);
}

QWidget *HomeScreen::buildTitleBlock()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("homeTitle"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
    QLabel *title = textLabel(homeTitle, 17, 600, Qt::white, block);
    title->setAlignment(Qt::AlignCenter);
    QLabel *rev = textLabel(QStringLiteral("Rev. ") + revision, 11, 300, QColor(255, 255, 255, 190), block);
    rev->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 190); background: transparent;"));
    rev->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(rev);
    layout->addStretch(1);
    block->installEventFilter(this);
    title->installEventFilter(this);
    rev->installEventFilter(this);
    return block;
}

QScrollArea *HomeScreen::buildList(QWidget *column, bool fill)
{
    // Room above the first entry, and below the last so that the floating button never
    // covers it.
    auto *area = new ScrollColumn(8, 90);
    area->setColumn(column, fill);
    area->viewport()->installEventFilter(this);
    m_lists.append(area);
    return area;
}

QWidget *HomeScreen::buildInspectionsTab()
{
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    m_pendingCards.clear();
    m_inspectionColumn = nullptr;
    if (state().inspections().isEmpty() && state().inspectionCopies().isEmpty()) {
        layout->addWidget(new EmptyPanel(Icon::assignment, QStringLiteral("No inspections yet"),
                                         QStringLiteral("Tap \"New Inspection\" to start one.")),
                          1);
        return buildList(column, true);
    }
    // A group label is an entry without an inspection.
    const QList<std::shared_ptr<InspectionEntry>> drafts = state().drafts();
    const QList<std::shared_ptr<InspectionEntry>> finished = state().finished();
    if (!drafts.isEmpty()) {
        m_pendingCards.append({QStringLiteral("In progress"), nullptr});
        for (const auto &entry : drafts)
            m_pendingCards.append({QString(), entry});
    }
    if (!finished.isEmpty()) {
        m_pendingCards.append({QStringLiteral("Completed"), nullptr});
        for (const auto &entry : finished)
            m_pendingCards.append({QString(), entry});
    }
    // Copies found in the data folder stand apart, after the inspections themselves.
    if (!state().inspectionCopies().isEmpty()) {
        m_pendingCards.append({QStringLiteral("Copies"), nullptr});
        for (const auto &entry : state().inspectionCopies())
            m_pendingCards.append({QString(), entry});
    }
    m_inspectionColumn = layout;
    // About a tall window's worth of cards, or as many as were shown before a rebuild so that
    // the scroll position comes back.
    const qsizetype first = std::max<qsizetype>(firstCards, m_cardsBuilt);
    m_cardsBuilt = 0;
    appendCards(first);
    QScrollArea *list = buildList(column);
    m_inspectionList = list;
    m_inspectionListPainted = false;
    // The other cards are made once the list has been painted, as they come near the view: a
    // long list costs what is seen, and the window shows as soon as its first cards are made.
    QScrollBar *bar = list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &HomeScreen::appendCardsNearView);
    connect(bar, &QScrollBar::rangeChanged, this, &HomeScreen::appendCardsNearView);
    return list;
}

void HomeScreen::appendCardsNearView()
{
    if (m_inspectionList == nullptr || !m_inspectionListPainted || m_pendingCards.isEmpty())
        return;
    const QScrollBar *bar = m_inspectionList->verticalScrollBar();
    if (bar->value() + 2 * bar->pageStep() >= bar->maximum())
        appendCards(cardsPerStep);
}

void HomeScreen::appendCards(qsizetype count)
{
    if (m_inspectionColumn == nullptr)
        return;
    qsizetype made = 0;
    while (!m_pendingCards.isEmpty() && made < count) {
        const PendingCard next = m_pendingCards.takeFirst();
        if (next.entry) {
            m_inspectionColumn->addWidget(inspectionCard(next.entry));
            ++m_cardsBuilt;
            ++made;
        } else {
            m_inspectionColumn->addWidget(new GroupLabel(next.label));
        }
    }
}

QWidget *HomeScreen::inspectionCard(const std::shared_ptr<InspectionEntry> &entry)
{
    const InspectionSummary summary = entry->summary();
    if (entry->isCopy()) {
        AppState *appState = &state();
        return copyCard(
            summary.vessel.isEmpty() ? summary.templateName : summary.vessel, entry->key(),
            QStringLiteral("Keep as a separate inspection"),
            [appState, entry] {
                return appState->keepInspectionCopy(entry).then(
                    QtFuture::Launch::Sync, [](const std::shared_ptr<InspectionEntry> &) {});
            },
            [appState, entry] { return appState->removeInspectionCopy(entry); },
            [this, entry] { openInspection(entry, InspectionController::Access::readOnly); });
    }
    auto *card = new Card;
    card->setObjectName(QStringLiteral("inspectionCard"));
    QVBoxLayout *content = card->content();
    content->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    const QString &vessel = summary.vessel;
    QLabel *title
        = plainLabel(vessel.isEmpty() ? summary.templateName : vessel, 15.5, 700, palette::bodyText);
    title->setWordWrap(true);
    top->addWidget(title, 1);
    top->addWidget(summary.completed ? tag(QStringLiteral("Completed"), true)
                                     : tag(QStringLiteral("Draft"), false));
    auto *menuButton = new QToolButton;
    menuButton->setIcon(makeIcon(Icon::moreVert, palette::labelText));
    menuButton->setIconSize(QSize(20, 20));
    menuButton->setAutoRaise(true);
    menuButton->setToolTip(QStringLiteral("More"));
    menuButton->setAccessibleName(QStringLiteral("More"));
    menuButton->setCursor(Qt::PointingHandCursor);
    top->addWidget(menuButton);
    content->addLayout(top);

    QString line = summary.templateName;
    const QString dates = formatDateRange(summary.date);
    if (!dates.isEmpty())
        line += QStringLiteral("  -  ") + dates;
    QLabel *subtitle = plainLabel(line, 12.5, 400, palette::secondaryText);
    subtitle->setWordWrap(true);
    content->addWidget(subtitle);

    const int answered = summary.answered;
    const int total = summary.topicCount;
    auto *progress = new QProgressBar;
    progress->setTextVisible(false);
    progress->setRange(0, 1000);
    progress->setValue(total > 0 ? int(1000LL * answered / total) : 0);
    progress->setFixedHeight(6);
    content->addWidget(progress);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(plainLabel(QStringLiteral("%1 of %2 answered").arg(answered).arg(total), 12, 400,
                                 palette::secondaryText));
    bottom->addStretch(1);
    if (summary.findingCount > 0)
        bottom->addWidget(plainLabel(countText(summary.findingCount, QStringLiteral("finding")), 12, 600,
                                     palette::issueOrange));
    content->addLayout(bottom);

    card->setClickable(true);
    card->setAccessibleName(vessel.isEmpty() ? summary.templateName : vessel);
    connect(card, &Card::clicked, this, [this, entry] { openInspection(entry); });
    connect(menuButton, &QToolButton::clicked, this, [this, menuButton, entry] {
        popupMenu(this, menuButton, {{QStringLiteral("Delete"), QStringLiteral("delete"), [this, entry] {
                                          confirmDeleteInspection(entry);
                                      }}});
    });
    return Card::inList(card);
}

QWidget *HomeScreen::buildTemplatesTab()
{
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    for (const auto &tmpl : state().templates())
        layout->addWidget(templateCard(tmpl));
    if (!state().templateCopies().isEmpty()) {
        layout->addWidget(new GroupLabel(QStringLiteral("Copies")));
        AppState *appState = &state();
        for (const Repository::TemplateCopy &copy : state().templateCopies()) {
            const QString key = copy.key;
            layout->addWidget(copyCard(
                copy.tmpl.name, key, QStringLiteral("Keep as a separate template"),
                [appState, key] {
                    return appState->keepTemplateCopy(key).then(QtFuture::Launch::Sync,
                                                                [](const std::shared_ptr<Template> &) {});
                },
                [appState, key] { return appState->removeTemplateCopy(key); }, nullptr));
        }
    }

    auto *import = new QPushButton(makeIcon(Icon::upload, palette::brandNavy),
                                   QStringLiteral("Import a template file"));
    setRole(import, role::outlined);
    import->setIconSize(QSize(20, 20));
    import->setCursor(Qt::PointingHandCursor);
    connect(import, &QPushButton::clicked, this, &HomeScreen::importTemplate);
    auto *importRow = new QWidget;
    auto *importLayout = new QVBoxLayout(importRow);
    importLayout->setContentsMargins(12, 12, 12, 8);
    importLayout->addWidget(import);
    layout->addWidget(importRow);

    QLabel *note
        = textLabel(QStringLiteral("Templates can be copied per vessel or vessel type, and moved to another "
                                   "device as a file. Editing a copy never touches the original."),
                    12, 400, palette::secondaryText);
    note->setWordWrap(true);
    note->setContentsMargins(16, 4, 16, 4);
    layout->addWidget(note);
    return buildList(column);
}

QWidget *HomeScreen::templateCard(const std::shared_ptr<Template> &tmpl)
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

    card->setClickable(true);
    card->setAccessibleName(tmpl->name);
    connect(card, &Card::clicked, this, [this, tmpl] { startInspection(tmpl); });
    connect(manage, &QToolButton::clicked, this, [this, manage, tmpl] {
        popupMenu(
            this, manage,
            {{QStringLiteral("Start inspection"), QStringLiteral("start"),
              [this, tmpl] { startInspection(tmpl); }},
             {QStringLiteral("Rename"), QStringLiteral("rename"), [this, tmpl] { renameTemplate(tmpl); }},
             {QStringLiteral("Copy"), QStringLiteral("copy"), [this, tmpl] { copyTemplate(tmpl); }},
             {QStringLiteral("Export as file"), QStringLiteral("export"),
              [this, tmpl] { exportTemplate(tmpl); }},
             {QStringLiteral("Delete"), QStringLiteral("delete"),
              [this, tmpl] { confirmDeleteTemplate(tmpl); }}});
    });
    return Card::inList(card);
}

QWidget *HomeScreen::copyCard(const QString &title, const QString &key, const QString &keepText,
                              std::function<QFuture<void>()> keep, std::function<QFuture<void>()> remove,
                              std::function<void()> open)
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
    QString fileName = key;
    fileName.replace(QLatin1Char('/'), QStringLiteral("__"));
    QLabel *file = textLabel(fileName, 12, 400, palette::secondaryText);
    file->setObjectName(QStringLiteral("copyFile"));
    file->setWordWrap(true);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(file);

    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    auto *keepButton = new QPushButton(keepText, buttons);
    setRole(keepButton, role::outlined);
    auto *removeButton = new QPushButton(QStringLiteral("Remove the copy"), buttons);
    setRole(removeButton, role::text);
    for (QPushButton *button : {keepButton, removeButton}) {
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    row->addStretch(1);
    // A store operation under way (this card's or another's) keeps the buttons disabled.
    buttons->setEnabled(!isBusy());
    content->addWidget(buttons);
    connect(keepButton, &QPushButton::clicked, this, [this, buttons, keep] {
        runCopyAction(buttons, keep, QStringLiteral("Could not keep the copy"));
    });
    connect(removeButton, &QPushButton::clicked, this, [this, buttons, remove] {
        runCopyAction(buttons, remove, QStringLiteral("Could not remove the copy"));
    });

    card->setAccessibleName(title);
    if (open) {
        card->setClickable(true);
        connect(card, &Card::clicked, this, open);
    }
    return Card::inList(card);
}

// ---- Operations ---------------------------------------------------------------------------

QFuture<void> HomeScreen::runCopyAction(QWidget *buttons, std::function<QFuture<void>()> action,
                                        QString failure)
{
    if (isBusy())
        co_return;
    const BusyGuard busy(*this, buttons);
    const QFuture<void> running = action();
    try {
        co_await running;
    } catch (...) {
        reportFailure(failure, std::current_exception());
    }
}

void HomeScreen::startInspection(const std::shared_ptr<Template> &tmpl)
{
    if (isShown())
        app().navigator().push(new StartInspectionScreen(app(), tmpl));
}

QFuture<void> HomeScreen::openInspection(std::shared_ptr<InspectionEntry> entry,
                                         InspectionController::Access access)
{
    if (!isShown())
        co_return;
    // A record not yet in memory is read first; a tap meanwhile opens nothing more.
    if (m_opening)
        co_return;
    m_opening = true;
    try {
        std::shared_ptr<Inspection> inspection = co_await state().openInspection(entry);
        m_opening = false;
        if (isShown())
            app().navigator().push(new InspectionShell(app(), std::move(inspection), nullptr, access));
    } catch (...) {
        m_opening = false;
        reportFailure(access == InspectionController::Access::readOnly
                          ? QStringLiteral("Could not open the copy")
                          : QStringLiteral("Could not open the inspection"),
                      std::current_exception());
    }
}

void HomeScreen::reportFailure(const QString &what, const std::exception_ptr &error)
{
    if (isShown())
        showSnackBar(QStringLiteral("%1: %2").arg(what, errorText(error)));
}

// The operations below are coroutines of the page: each step after an await runs only while
// the page exists (otherwise the coroutine is dropped), and shows its message only while the
// page is on the navigation stack.

QFuture<void> HomeScreen::openAdmin()
{
    if (state().adminLocked()) {
        const std::optional<bool> right = co_await askPin();
        if (right != true)
            co_return;
    }
    if (isShown())
        app().navigator().push(new AdminScreen(app()));
}

namespace {

// Checks the typed PIN off the user-interface thread: a right one closes the dialog with
// true, a wrong one shows the error and leaves the dialog open.
QFuture<void> checkPin(ModalDialog &dialog, AppState &state, QString typed, QLabel *error, QPushButton *open)
{
    bool right = false;
    try {
        right = co_await state.checkAdminPin(typed);
    } catch (...) {
        right = false;
    }
    if (right) {
        dialog.finishWith(true);
        co_return;
    }
    error->show();
    open->setEnabled(true);
}

QFuture<QString> readTemplateFileAsync(const QString &path)
{
    return runInPool(*QThreadPool::globalInstance(), [path] { return readTemplateFile(path); });
}

} // namespace

QFuture<std::optional<bool>> HomeScreen::askPin()
{
    auto *dialog = new ModalDialog(this, QStringLiteral("Admin PIN"));
    auto *caption = new QLabel(QStringLiteral("Enter PIN"), dialog);
    caption->setFont(appFont(12.5, 600));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(palette::labelText.name()));
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("pinField"));
    field->setAccessibleName(QStringLiteral("Enter PIN"));
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    caption->setBuddy(field);
    auto *error = new QLabel(QStringLiteral("Wrong PIN"), dialog);
    error->setObjectName(QStringLiteral("pinError"));
    error->setFont(appFont(12));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(palette::requiredRed.name()));
    error->hide();
    dialog->content()->addWidget(caption);
    dialog->content()->addWidget(field);
    dialog->content()->addWidget(error);
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"), role::text);
    QPushButton *open = dialog->addButton(QStringLiteral("Open"), role::text);
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(false); });
    const auto submit = [this, dialog, field, error, open] {
        if (!open->isEnabled())
            return; // a check is running
        open->setEnabled(false);
        // The text exactly as typed, blanks included.
        checkPin(*dialog, state(), field->text(), error, open);
    };
    connect(open, &QPushButton::clicked, dialog, submit);
    connect(field, &QLineEdit::returnPressed, dialog, submit);
    field->setFocus();
    return dialog->ask().then([](const QVariant &answer) {
        return answer.isValid() ? std::optional<bool>(answer.toBool()) : std::nullopt;
    });
}

QFuture<void> HomeScreen::confirmDeleteInspection(std::shared_ptr<InspectionEntry> entry)
{
    const Confirmation question {
        QStringLiteral("Delete this inspection?"),
        QStringLiteral("The answers, findings and photos will be removed from this device."),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), true};
    const std::optional<bool> confirmed = co_await askConfirmation(this, question);
    if (confirmed != true)
        co_return;
    try {
        co_await state().deleteInspection(entry);
    } catch (...) {
        reportFailure(QStringLiteral("Could not delete the inspection"), std::current_exception());
    }
}

QFuture<void> HomeScreen::confirmDeleteTemplate(std::shared_ptr<Template> tmpl)
{
    const Confirmation question {
        QStringLiteral("Delete this template?"),
        QStringLiteral("Inspections already started from it are not affected - each one keeps its own copy."),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), true};
    const std::optional<bool> confirmed = co_await askConfirmation(this, question);
    if (confirmed != true)
        co_return;
    try {
        co_await state().deleteTemplate(tmpl);
    } catch (...) {
        reportFailure(QStringLiteral("Could not delete the template"), std::current_exception());
    }
}

QFuture<void> HomeScreen::importTemplate()
{
    const std::optional<QString> path
        = co_await app().platform().openFile(this, QStringLiteral("Template"), QStringLiteral("json"));
    if (path)
        importTemplateFile(*path);
}

QFuture<void> HomeScreen::importTemplateFile(QString path)
{
    try {
        const QString text = co_await readTemplateFileAsync(path);
        const std::shared_ptr<Template> tmpl = co_await state().importTemplate(text);
        if (isShown())
            showSnackBar(QStringLiteral("Imported \"%1\"").arg(tmpl->name));
    } catch (...) {
        reportFailure(QStringLiteral("That file could not be read"), std::current_exception());
    }
}

QFuture<void> HomeScreen::exportTemplate(std::shared_ptr<Template> tmpl)
{
    const QByteArray bytes = repository().exportTemplateJson(*tmpl).toUtf8();
    // Asked at once, while this page certainly exists.
    const SaveLocationPicker pick
        = [this](const QString &name, const QString &label, const QString &extension) {
              return app().platform().saveFileLocation(this, name, label, extension);
          };
    try {
        const SaveResult result = co_await saveFileImpl(bytes, exportFileName(tmpl->name), pick);
        if (isShown())
            showSnackBar(result.message());
    } catch (...) {
        reportFailure(QStringLiteral("Could not save the file"), std::current_exception());
    }
}

QFuture<void> HomeScreen::copyTemplate(std::shared_ptr<Template> tmpl)
{
    const TextQuestion question {QStringLiteral("Copy template"), QStringLiteral("New name"),
                                 tmpl->name + QStringLiteral(" (copy)"), QStringLiteral("Copy")};
    const std::optional<QString> answer = co_await askText(this, question);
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

QFuture<void> HomeScreen::renameTemplate(std::shared_ptr<Template> tmpl)
{
    const TextQuestion question {QStringLiteral("Rename template"), QStringLiteral("Template name"),
                                 tmpl->name, QStringLiteral("Save")};
    const std::optional<QString> answer = co_await askText(this, question);
    if (!answer)
        co_return;
    // The name changes in memory only with its write; a failed write is taken back and
    // reported by the window, as for every template change.
    TemplateEditor editor(state(), tmpl);
    try {
        co_await editor.rename(*answer);
    } catch (...) { }
}

// ---- Events -------------------------------------------------------------------------------

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    const QWidget *titleBlock = appBar()->titleWidget();
    const bool onTitle = watched == titleBlock || (titleBlock != nullptr && watched->parent() == titleBlock);
    if (onTitle) {
        // A long press on the title opens the admin area when its button is hidden.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                m_longPress.start();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
        case QEvent::Hide:
            m_longPress.stop();
            break;
        default:
            break;
        }
        return false;
    }
    if (m_inspectionList != nullptr && watched == m_inspectionList->viewport()
        && event->type() == QEvent::Paint && !m_inspectionListPainted) {
        m_inspectionListPainted = true;
        QMetaObject::invokeMethod(this, &HomeScreen::appendCardsNearView, Qt::QueuedConnection);
    }
    // A horizontal swipe over a list switches the tab.
    const bool onList = std::any_of(m_lists.cbegin(), m_lists.cend(), [watched](const QScrollArea *area) {
        return area->viewport() == watched;
    });
    const bool mouseButton
        = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (onList && mouseButton) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_swipeStart = mouse->position().toPoint();
            m_swiping = true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_swiping) {
            m_swiping = false;
            const QPoint moved = mouse->position().toPoint() - m_swipeStart;
            if (std::abs(moved.x()) > 80 && std::abs(moved.x()) > 2 * std::abs(moved.y()))
                showTab(moved.x() < 0 ? templatesTab : inspectionsTab);
        }
    }
    return Page::eventFilter(watched, event);
}

void HomeScreen::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (m_tab == templatesTab && urls.size() == 1 && isTemplateFileUrl(urls.first()))
        event->acceptProposedAction();
}

void HomeScreen::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (m_tab != templatesTab || urls.size() != 1 || !isTemplateFileUrl(urls.first()))
        return;
    event->acceptProposedAction();
    importTemplateFile(urls.first().toLocalFile());
}
