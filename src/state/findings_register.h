#pragma once

#include "core/register_item.h"
#include "export/register_row.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class InspectionEntry;

// The fleet's register of findings and jobs: every finding or job of every stored inspection,
// drafts and completed ones, taken from the inspections' summaries (the summary cache keeps
// them, so no record is read for the register), sorted, then filtered as the user asks.

// One line of the register: a finding or job and the inspection it belongs to.
struct RegisterLine
{
    QString inspectionKey; // the store key of the inspection's file
    bool inspectionCompleted = false;
    RegisterItem item;
    // The title, the notes and the topic's text, case-folded, for the search; made when empty.
    QString searchText;

    friend bool operator==(const RegisterLine &, const RegisterLine &) = default;
};

// What the search looks in: the item's title, notes and topic text, case-folded.
QString registerSearchText(const RegisterItem &item);

// The status chips, in order.
enum class RegisterShow { all, open, overdue, done };
inline constexpr int registerShowCount = 4;

struct RegisterFilter
{
    RegisterItem::Kind kind = RegisterItem::Kind::finding;
    RegisterShow show = RegisterShow::all;
    QString vessel; // empty: every vessel
    QString category; // empty: every category
    std::optional<QDate> from; // of the inspection's date, both ends included
    std::optional<QDate> to;
    QString search; // in the title, the notes and the topic's text, case ignored

    friend bool operator==(const RegisterFilter &, const RegisterFilter &) = default;
};

// What the register shows under a filter.
struct RegisterView
{
    // Positions in the sorted lines of those that pass.
    QList<qsizetype> shown;
    // Per chip, the lines that pass every other filter.
    std::array<int, registerShowCount> counts {};
    // The open (and overdue) lines per category among those passing every filter but the
    // category and the status, largest first; "(none)" for those without a category.
    QList<std::pair<QString, int>> openByCategory;
};

// The register lines of the inspections (copies found in the data folder are not listed).
QList<RegisterLine> registerLinesOf(const QList<std::shared_ptr<InspectionEntry>> &inspections);

// Sorts the lines by a column, keeping the order of equals; a line without the column's value
// (no vessel, no date) goes last whichever way. The status is the one of the day.
void sortRegisterLines(QList<RegisterLine> &lines, RegisterColumn column, bool descending,
                       const QDate &today);

bool passesRegisterShow(const RegisterItem &item, RegisterShow show, const QDate &today);
RegisterView filterRegister(const QList<RegisterLine> &lines, const RegisterFilter &filter,
                            const QDate &today);

// The vessels and categories of the lines of a kind, sorted, for the filter lists.
QStringList registerVessels(const QList<RegisterLine> &lines, RegisterItem::Kind kind);
QStringList registerCategories(const QList<RegisterLine> &lines, RegisterItem::Kind kind);

// The label of the chart's bar of the lines without a category.
inline const QString noCategoryLabel = QStringLiteral("(none)");
