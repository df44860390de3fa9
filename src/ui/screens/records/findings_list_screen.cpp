/*
 * Shows the inspection's findings as rows and opens the editor for an existing or a new one.
 * entries gives the base class the id and closed state of each finding, and rowAt builds a row for
 * one position. Both read the controller's list directly, with no copy kept here, so rows reflect
 * the findings as they are when asked for.
 */
#include "ui/screens/records/findings_list_screen.h"

#include "core/inspection.h"
#include "state/inspection_controller.h"
#include "ui/controls/record_row_model.h"
#include "ui/kit/theme.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui/screens/records/record_text.h"

#include <QPushButton>

FindingsListScreen::FindingsListScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent)
    : RecordListScreen(app, controller, QStringLiteral("Findings"),
                       {QStringLiteral("All"), QStringLiteral("Open"), QStringLiteral("Closed")},
                       {Icon::warning, QStringLiteral("No findings here yet."),
                        QStringLiteral("Tap \"New Finding\", or raise one from inside a topic.")},
                       parent)
{
    auto *add = new QPushButton(makeIcon(Icon::add, Qt::white), QStringLiteral("New Finding"));
    setRole(add, role::fab);
    setStyleFlag(add, "issue", true);
    add->setIconSize(QSize(20, 20));
    add->setCursor(Qt::PointingHandCursor);
    add->setAccessibleName(add->text());
    connect(add, &QPushButton::clicked, this, &FindingsListScreen::newFinding);
    setFloatingButton(add);
    // Started here because a virtual call made in the base class's constructor would not reach
    // this class's entries and rowAt.
    rebuild();
}

RecordRow FindingsListScreen::rowOf(const Finding &finding)
{
    const RecordText text = RecordText::of(finding);
    RecordRow row;
    row.id = finding.id;
    row.icon = finding.closed ? Icon::checkCircleOutline : Icon::warning;
    row.iconColour = finding.closed ? palette::answeredGreen : palette::issueOrange;
    row.title = text.title;
    // A finding without codes gets no line for them, rather than an empty one.
    if (!text.codes.isEmpty())
        row.lines.append({text.codes, palette::secondaryText, false});
    addDueLine(row, text);
    // The trailing icon and count appear only with photos: three photos give the text " 3", whose
    // space sets it off from the icon.
    if (!finding.photoIds.isEmpty()) {
        row.hasTrailing = true;
        row.trailingIcon = Icon::photoLibrary;
        row.trailingText = QStringLiteral(" %1").arg(finding.photoIds.size());
    }
    return row;
}

// Keeps the order of the inspection's list and skips none, closed ones included, so a position
// here is also the position rowAt expects.
QList<RecordListScreen::Entry> FindingsListScreen::entries() const
{
    QList<Entry> out;
    for (const Finding &finding : controller()->inspection().findings)
        out.append({finding.id, finding.closed});
    return out;
}

// The index counts in the full list of findings and must be within it, as at does not allow for a
// position outside.
RecordRow FindingsListScreen::rowAt(qsizetype index) const
{
    return rowOf(controller()->inspection().findings.at(index));
}

// Searches by id, since positions can shift as findings come and go. An id no longer in the list
// opens nothing.
void FindingsListScreen::open(const QString &findingId)
{
    for (const Finding &finding : controller()->inspection().findings) {
        if (finding.id == findingId) {
            FindingEditScreen::open(*this, controller(), finding, false);
            return;
        }
    }
}

void FindingsListScreen::newFinding()
{
    // Checked first because the new record itself comes from the controller. The true marks it as
    // new, so the editor leaves out the Closed switch.
    if (controller() != nullptr)
        FindingEditScreen::open(*this, controller(), controller()->newStandaloneFinding(), true);
}
