#include "ui/screens/home/data_folder_notice.h"

#include "state/app_state.h"
#include "store/repository.h"
#include "ui/controls/text_label.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/platform.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

DataFolderNotice::DataFolderNotice(HullmarkApp &app, QWidget *parent)
    : QFrame(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("dataFolderNotice"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 6, 8, 6);
    layout->setSpacing(4);
    m_text = textLabel(QString(), 13, 500, QColor(0x8A, 0x5A, 0x12));
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    auto *details = new QPushButton(QStringLiteral("Details"));
    auto *folder = new QPushButton(QStringLiteral("Show folder"));
    for (QPushButton *button : {details, folder}) {
        setRole(button, role::text);
        button->setProperty("compact", true);
        layout->addWidget(button);
    }
    connect(details, &QPushButton::clicked, this, &DataFolderNotice::showDetails);
    connect(folder, &QPushButton::clicked, this, [this] {
        m_app.platform().openWithDefaultProgram(m_app.repository().storage().describeLocation());
    });
    refresh();
    connect(&app.state(), &AppState::unreadableFilesChanged, this, &DataFolderNotice::refresh);
}

void DataFolderNotice::refresh()
{
    const qsizetype count = m_app.state().unreadableFiles().size();
    m_text->setText(text(count));
    setVisible(count > 0);
}

QString DataFolderNotice::text(qsizetype count)
{
    return QStringLiteral("%1 file(s) in the data folder could not be read").arg(count);
}

void DataFolderNotice::showDetails()
{
    // Over the window, not this notice, whose colours it would take on.
    auto *dialog = new ModalDialog(window(), text(m_app.state().unreadableFiles().size()));
    Storage &storage = m_app.repository().storage();
    QLabel *intro
        = textLabel(QStringLiteral("They are left as they are in %1.").arg(storage.describeLocation()), 13,
                    400, palette::secondaryText);
    intro->setWordWrap(true);
    dialog->content()->addWidget(intro);
    // Each file with its reason; a long list scrolls.
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const UnreadableFile &file : m_app.state().unreadableFiles()) {
        QLabel *name = textLabel(storage.fileNameOf(file.key), 13.5, 600, palette::bodyText);
        QLabel *reason = textLabel(file.reason, 12.5, 400, palette::secondaryText);
        for (QLabel *label : {name, reason}) {
            label->setWordWrap(true);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            rows->addWidget(label);
        }
        rows->addSpacing(6);
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("unreadableList"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(360);
    dialog->content()->addWidget(scroll);
    QPushButton *close = dialog->addButton(QStringLiteral("Close"), role::text);
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(true); });
    (void)dialog->ask();
}
