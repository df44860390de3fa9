/*
 * Shows the fleet as a scrolling list of rows and opens the vessel page to add or edit one. The
 * state's fleet is the only source of the rows: the constructor subscribes to its change signal
 * and builds the list once, and each later signal builds a new column from scratch. A click on a
 * row or on the floating button ends in the same edit() call, with a vessel or with nothing.
 */
#include "ui/screens/admin/fleet_editor_screen.h"

#include "core/vessel.h"
#include "state/app_state.h"
#include "ui/controls/row_button.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/admin/vessel_edit_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FleetEditorScreen::FleetEditorScreen(HullmarkApp &app, QWidget *parent)
    : Page(app, parent)
    , m_list(new ScrollColumn(8, 90))
{
    appBar()->setTitle(title);
    setBody(m_list);
    auto *add = new QPushButton(makeIcon(Icon::add, Qt::white), QStringLiteral("Add vessel"));
    setRole(add, role::fab);
    add->setObjectName(QStringLiteral("addVessel"));
    add->setIconSize(QSize(20, 20));
    connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    setFloatingButton(add);
    rebuildOn(&state(), &AppState::fleetChanged);
    // Fills the page on opening, without waiting for the fleet to change.
    rebuild();
}

QString FleetEditorScreen::subtitleOf(const Vessel &vessel)
{
    // Empty parts leave no separator behind: IMO 1234567 with no flag and the subtype Tug gives
    // "IMO 1234567  -  Tug", and a vessel with none of the three gives an empty string.
    QStringList parts;
    const QString imo = vessel.value(QStringLiteral("imo"));
    if (!imo.isEmpty())
        parts.append(QStringLiteral("IMO ") + imo);
    for (const QString &key : {QStringLiteral("flag"), QStringLiteral("subtype")}) {
        const QString value = vessel.value(key);
        if (!value.isEmpty())
            parts.append(value);
    }
    return parts.join(QStringLiteral("  -  "));
}

void FleetEditorScreen::rebuild()
{
    // A short list of rows without a text field: rebuilt whole, the scroll column keeps the
    // scroll position and the focus.
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    const QList<Vessel> &fleet = state().fleet();
    if (fleet.isEmpty()) {
        QLabel *empty
            = textLabel(QStringLiteral("No vessels yet. Tap + to add one."), 14, 400, palette::secondaryText);
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        // The stretch hands the label the column's spare height, and the alignment centres the
        // text in it.
        layout->addWidget(empty, 1);
        m_list->setColumn(column, true);
        return;
    }
    for (qsizetype i = 0; i < fleet.size(); ++i) {
        const Vessel &vessel = fleet[i];
        // A divider goes before each row but the first, so three vessels get two lines.
        if (i > 0)
            layout->addWidget(divider());
        auto *row = new RowButton(vessel.name);
        row->setObjectName(QStringLiteral("vesselRow"));
        // Qt paints a style sheet background on a custom widget only with this attribute. The type
        // selector keeps the white off the labels inside the row.
        row->setAttribute(Qt::WA_StyledBackground, true);
        row->setStyleSheet(QStringLiteral("RowButton { background: white; }"));
        row->row()->setContentsMargins(16, 10, 12, 10);
        row->row()->addWidget(iconLabel(Icon::boat, 24, palette::accentBlue), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *name = textLabel(vessel.name, 14.5, 600, palette::bodyText);
        name->setWordWrap(true);
        texts->addWidget(name);
        QLabel *subtitle = textLabel(subtitleOf(vessel), 12, 400, palette::secondaryText);
        subtitle->setObjectName(QStringLiteral("vesselSubtitle"));
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
        row->row()->addLayout(texts, 1);
        row->row()->addWidget(iconLabel(Icon::chevronRight, 20, palette::mutedGrey), 0, Qt::AlignVCenter);
        // The vessel is captured by value: the loop's reference points into the state's list,
        // which may have changed by the time of the click.
        connect(row, &QAbstractButton::clicked, this, [this, vessel] { edit(vessel); });
        layout->addWidget(row);
    }
    m_list->setColumn(column);
}

// Does nothing unless this page is shown, so a late click does not push a second page over the
// first.
void FleetEditorScreen::edit(const std::optional<Vessel> &vessel)
{
    // The list follows the state by itself; nothing waits for the page.
    if (isShown())
        app().navigator().push(new VesselEditScreen(app(), vessel));
}
