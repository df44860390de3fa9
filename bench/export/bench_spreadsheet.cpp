// The findings register of 2,000 inspections of 10 findings each (20,000 rows) written as .xlsx
// and as .csv, each to a file saved in one step, with the size of the file.

#include "bench_main.h"
#include "export/findings_csv.h"
#include "export/findings_xlsx.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int inspections = 2000;
constexpr int findingsPerInspection = 10;

// Texts as long as a superintendent writes them, with now and then a line break or an emoji.
QList<RegisterRow> registerRows()
{
    const QStringList categories {QStringLiteral("Hull"), QStringLiteral("Safety"),
                                  QStringLiteral("Machinery"), QStringLiteral("Navigation"),
                                  QStringLiteral("Pollution prevention")};
    const QStringList statuses {QStringLiteral("Open"), QStringLiteral("Closed"), QStringLiteral("Overdue")};
    QList<RegisterRow> rows;
    rows.reserve(inspections * findingsPerInspection);
    const QDate first(2024, 1, 1);
    for (int i = 0; i < inspections; ++i) {
        // Three inspections share a day: 0 to 2 fall on 1 January 2024, and the last (1999) comes
        // 666 days later, on 28 October 2025.
        const QDate inspected = first.addDays(i / 3);
        for (int f = 0; f < findingsPerInspection; ++f) {
            // The row's number in the whole register, 0 to 19,999, from which the patterns below
            // are cut. Inspection 12, finding 3 gives 123: topic code 4.4, status Open, due after
            // 30 days.
            const int n = i * findingsPerInspection + f;
            RegisterRow row;
            row.vessel = QStringLiteral("Vessel %1").arg(i % 40);
            row.inspectionDate = inspected;
            row.templateName = QStringLiteral("Condition survey");
            row.topicCode = QStringLiteral("%1.%2").arg(f + 1).arg(n % 7);
            row.title = QStringLiteral("Corrosion found on the starboard side frame %1 near the ballast tank")
                            .arg(n);
            // Ten findings are two rounds of the five categories, so the category depends on f
            // alone; the status, in a cycle of three, shifts from one inspection to the next.
            row.category = categories[n % categories.size()];
            row.subcategory = QStringLiteral("Structure");
            row.type = QStringLiteral("Observation");
            row.department = f % 2 ? QStringLiteral("Deck") : QStringLiteral("Engine");
            // Every fourth row keeps its due date unset, so the writers meet that case too.
            if (n % 4 != 0)
                row.dueDate = inspected.addDays(30);
            row.status = statuses[n % statuses.size()];
            // True for findings 0 and 5 of each inspection. The line break makes a CSV field need
            // quotes, and the emoji takes two UTF-16 units.
            row.notes = n % 5 == 0
                ? QStringLiteral("Measured 4 mm wastage.\nRepair before next port \U0001F6A2")
                : QStringLiteral("Photographed and reported to the master.");
            rows.append(row);
        }
    }
    return rows;
}

// The rows are built before the loop, outside the measured time. Each pass writes to the same
// path, so the size read afterwards is that of one file.
void registerXlsx(benchmark::State &state)
{
    const QList<RegisterRow> rows = registerRows();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("register.xlsx"));
    for (auto _ : state)
        writeFindingsXlsx(path, rows);
    state.counters["rows"] = double(rows.size());
    state.counters["fileKiB"] = double(QFileInfo(path).size()) / 1024.0;
}
BENCHMARK(registerXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();

void registerCsv(benchmark::State &state)
{
    // The same rows as for the .xlsx, as nothing in them is random, so the two times can be
    // compared.
    const QList<RegisterRow> rows = registerRows();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("register.csv"));
    for (auto _ : state)
        writeFindingsCsv(path, rows);
    state.counters["rows"] = double(rows.size());
    // Read while dir exists: its destructor deletes the folder with the file.
    state.counters["fileKiB"] = double(QFileInfo(path).size()) / 1024.0;
}
BENCHMARK(registerCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
