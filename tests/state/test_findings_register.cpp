// The fleet's register: the status rule, the filters and the sort over a small set of lines,
// and the lines following the store through a save, a delete and a change made elsewhere.

#include "core/dates.h"
#include "state/findings_register.h"
#include "state/inspection_controller.h"
#include "state_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace statefixture;

namespace {

// The status rule, the filters and the sort all take the day as an argument, so the tables below
// pin it here and their results don't move with the clock.
const QDate today(2026, 6, 15);

// Builds an item from just the parts a row needs. The title is derived from the id ("Title of
// c1"), and one of the search rows relies on that text. Without the last three arguments the item
// is an open finding with no due date.
RegisterItem item(const QString &id, const QString &vessel, const QDate &day, const QString &category,
                  std::optional<QDate> due = {}, bool done = false,
                  RegisterItem::Kind kind = RegisterItem::Kind::finding)
{
    RegisterItem i;
    i.kind = kind;
    i.id = id;
    i.vessel = vessel;
    i.inspectionDate = day;
    i.category = category;
    i.title = QStringLiteral("Title of %1").arg(id);
    i.dueDate = due;
    i.done = done;
    return i;
}

// Three inspections of two vessels, and one without a vessel or a date.
QList<RegisterLine> smallRegister()
{
    // The two days lie on either side of 1 April, the start of the date filter's range: a March
    // inspection falls before it and a May one inside.
    const QDate march(2026, 3, 10), may(2026, 5, 2);
    QList<RegisterLine> lines {
        {QStringLiteral("a"),
         false,
         item(QStringLiteral("a1"), QStringLiteral("Nordic Star"), march, QStringLiteral("Hull"),
              today.addDays(-3)),
         {}},
        {QStringLiteral("a"),
         false,
         item(QStringLiteral("a2"), QStringLiteral("Nordic Star"), march, QStringLiteral("Safety"), {}, true),
         {}},
        {QStringLiteral("b"),
         true,
         item(QStringLiteral("b1"), QStringLiteral("Baltic Dawn"), may, QStringLiteral("Hull"),
              today.addDays(4)),
         {}},
        {QStringLiteral("b"),
         true,
         item(QStringLiteral("b2"), QStringLiteral("Baltic Dawn"), may, QString()),
         {}},
        {QStringLiteral("c"),
         false,
         item(QStringLiteral("c1"), QString(), QDate(), QStringLiteral("Hull")),
         {}},
        {QStringLiteral("c"),
         false,
         item(QStringLiteral("j1"), QStringLiteral("Nordic Star"), march, QString(), today.addDays(-1), false,
              RegisterItem::Kind::job),
         {}},
    };
    // Positions 2 and 3 are b1 and b2. Their texts must be set before the loop below, which builds
    // each search text from the item as it is at that moment; set later, they could not be found
    // by a search.
    lines[2].item.notes = QStringLiteral("Pitting near the ballast tank");
    lines[3].item.topicText = QStringLiteral("Condition of the mooring winches");
    for (RegisterLine &line : lines)
        line.searchText = registerSearchText(line.item);
    return lines;
}

// "a1 b2": the ids in order.
QStringList ids(const char *spaced)
{
    // Skipping empty parts means a doubled or trailing space adds no empty id, which would
    // otherwise fail a comparison.
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A filter's result is a list of positions into the lines it was given, not copies of them. The
// positions are therefore read against that same list, in the same order; after a sort they would
// point at other items.
QStringList idsOf(const QList<RegisterLine> &lines, const QList<qsizetype> &positions)
{
    QStringList ids;
    for (qsizetype at : positions)
        ids.append(lines.at(at).item.id);
    return ids;
}

QStringList idsOf(const QList<RegisterLine> &lines)
{
    QStringList ids;
    for (const RegisterLine &line : lines)
        ids.append(line.item.id);
    return ids;
}

QStringList registerIds(const AppState &state)
{
    // The lines are built afresh from the state's current inspections at each call, so a result
    // taken earlier does not follow later changes.
    return idsOf(registerLinesOf(state.inspections()));
}

} // namespace

// The table tests run on hand-made lines and need no store: smallRegister gives six lines, a
// filter or a sort is applied, and the ids are compared in order. The last test goes the whole way
// instead, from a controller's save through the store and the app state to the lines, and checks
// that they are rebuilt correctly after each kind of change.
class TestFindingsRegister : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusRule_data();
    void statusRule();
    void filters_data();
    void filters();
    void sortPutsMissingValuesLast_data();
    void sortPutsMissingValuesLast();
    void chartCountsOpenFindingsPerCategory();
    void linesFollowTheStore();
};

// The rows fix the order of the checks. Being done wins over the date: closed and 30 days past due
// is still Closed. An open item is overdue only when its date lies before today, so 0 days gives
// Open and -1 gives Overdue. The kind only chooses between the words Closed and Completed.
void TestFindingsRegister::statusRule_data()
{
    QTest::addColumn<bool>("job");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("dueInDays"); // 999: no due date
    QTest::addColumn<QString>("status");
    QTest::newRow("open, no due date") << false << false << 999 << QStringLiteral("Open");
    QTest::newRow("open, due today") << false << false << 0 << QStringLiteral("Open");
    QTest::newRow("open, due yesterday") << false << false << -1 << QStringLiteral("Overdue");
    QTest::newRow("closed, due long ago") << false << true << -30 << QStringLiteral("Closed");
    QTest::newRow("job open, due yesterday") << true << false << -1 << QStringLiteral("Overdue");
    QTest::newRow("job completed") << true << true << -1 << QStringLiteral("Completed");
}

void TestFindingsRegister::statusRule()
{
    QFETCH(bool, job);
    QFETCH(bool, done);
    QFETCH(int, dueInDays);
    QFETCH(QString, status);
    const RegisterItem i
        = item(QStringLiteral("x"), {}, {}, {},
               dueInDays == 999 ? std::nullopt : std::optional<QDate>(today.addDays(dueInDays)), done,
               job ? RegisterItem::Kind::job : RegisterItem::Kind::finding);
    // The rule and the finished row are both compared, so a row can't show a status other than the
    // one the rule gives.
    QCOMPARE(registerStatus(i, today), status);
    QCOMPARE(registerRowOf(i, today).status, status);
}

void TestFindingsRegister::filters_data()
{
    QTest::addColumn<RegisterFilter>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("counts"); // all, open, overdue, done

    // A plain filter takes findings only, which is why the job j1 is absent. Of the five, a2 is
    // closed and four are open; a1, due three days ago, is counted both as open and as overdue, so
    // the numbers don't add up to the total.
    QTest::newRow("everything") << RegisterFilter {} << ids("a1 a2 b1 b2 c1") << QList<int> {5, 4, 1, 1};
    RegisterFilter open;
    open.show = RegisterShow::open;
    QTest::newRow("open") << open << ids("a1 b1 b2 c1") << QList<int> {5, 4, 1, 1};
    RegisterFilter vessel;
    vessel.vessel = QStringLiteral("Nordic Star");
    vessel.show = RegisterShow::open;
    // The counts follow the vessel but not the choice of what to show: only a1 is listed, yet the
    // total is 2 and the done count 1, from the closed a2.
    QTest::newRow("one vessel's open findings") << vessel << ids("a1") << QList<int> {2, 1, 1, 1};
    RegisterFilter overdue;
    overdue.show = RegisterShow::overdue;
    QTest::newRow("overdue") << overdue << ids("a1") << QList<int> {5, 4, 1, 1};
    RegisterFilter category;
    category.category = QStringLiteral("Hull");
    QTest::newRow("category") << category << ids("a1 b1 c1") << QList<int> {3, 3, 1, 0};
    RegisterFilter none;
    // The label shown for a missing category also works as a filter value and matches items whose
    // category is empty, here b2.
    none.category = noCategoryLabel;
    QTest::newRow("without a category") << none << ids("b2") << QList<int> {1, 1, 0, 0};
    RegisterFilter dates;
    dates.from = QDate(2026, 4, 1);
    dates.to = QDate(2026, 5, 31);
    QTest::newRow("inspection dates; no date is outside") << dates << ids("b1 b2") << QList<int> {2, 2, 0, 0};
    RegisterFilter notes;
    // Surrounding spaces and letter case don't matter: this finds "ballast" in the notes of b1.
    notes.search = QStringLiteral("  BALLAST ");
    QTest::newRow("search in the notes") << notes << ids("b1") << QList<int> {1, 1, 0, 0};
    RegisterFilter topic;
    topic.search = QStringLiteral("mooring");
    QTest::newRow("search in the topic's text") << topic << ids("b2") << QList<int> {1, 1, 0, 0};
    RegisterFilter title;
    title.search = QStringLiteral("of c1");
    QTest::newRow("search in the title") << title << ids("c1") << QList<int> {1, 1, 0, 0};
    RegisterFilter jobs;
    jobs.kind = RegisterItem::Kind::job;
    jobs.show = RegisterShow::overdue;
    QTest::newRow("jobs") << jobs << ids("j1") << QList<int> {1, 1, 1, 0};
}

void TestFindingsRegister::filters()
{
    QFETCH(RegisterFilter, filter);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, counts);
    const QList<RegisterLine> lines = smallRegister();
    const RegisterView view = filterRegister(lines, filter, today);
    QCOMPARE(idsOf(lines, view.shown), shown);
    // All four counts are compared along with the ids, since a wrong count can go with a right
    // list.
    QCOMPARE(QList<int>(view.counts.begin(), view.counts.end()), counts);
}

void TestFindingsRegister::sortPutsMissingValuesLast_data()
{
    QTest::addColumn<RegisterColumn>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("order");
    // Items with equal keys keep the order they had: a1, a2 and j1 share a vessel and stay in that
    // order in both directions. Descending swaps the two vessels but leaves c1, which has none, at
    // the end, so it is not simply the reversed list.
    QTest::newRow("vessel") << RegisterColumn::vessel << false << ids("b1 b2 a1 a2 j1 c1");
    QTest::newRow("vessel, descending") << RegisterColumn::vessel << true << ids("a1 a2 j1 b1 b2 c1");
    QTest::newRow("inspection date") << RegisterColumn::inspectionDate << false << ids("a1 a2 j1 b1 b2 c1");
    QTest::newRow("inspection date, descending")
        << RegisterColumn::inspectionDate << true << ids("b1 b2 a1 a2 j1 c1");
    // Due days relative to today are -3 for a1, -1 for j1 and +4 for b1. The three without a date
    // follow in their old order.
    QTest::newRow("due date") << RegisterColumn::dueDate << false << ids("a1 j1 b1 a2 b2 c1");
    QTest::newRow("status") << RegisterColumn::status << false << ids("a2 b1 b2 c1 a1 j1");
}

void TestFindingsRegister::sortPutsMissingValuesLast()
{
    QFETCH(RegisterColumn, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, order);
    QList<RegisterLine> lines = smallRegister();
    // The sort works in place, so each row starts from a newly built list.
    sortRegisterLines(lines, column, descending, today);
    QCOMPARE(idsOf(lines), order);
}

void TestFindingsRegister::chartCountsOpenFindingsPerCategory()
{
    const QList<RegisterLine> lines = smallRegister();
    RegisterFilter filter;
    filter.category = QStringLiteral("Safety"); // the chart keeps every category's bar
    filter.show = RegisterShow::done;
    const RegisterView view = filterRegister(lines, filter, today);
    // Neither the category nor the show setting narrows the chart. Hull has a1, b1 and c1 open,
    // and b2 counts under the label for no category. Safety gets no bar because its one finding is
    // closed, and the job j1 is not counted.
    const QList<std::pair<QString, int>> expected {{QStringLiteral("Hull"), 3}, {noCategoryLabel, 1}};
    QCOMPARE(view.openByCategory, expected);
}

void TestFindingsRegister::linesFollowTheStore()
{
    MemoryStorage storage;
    LoadedApp app(storage);
    const std::shared_ptr<Inspection> inspection
        = await(app.state.startInspection(app.state.templates().first(), {}));
    // An inspection without findings or jobs adds no line, not even an empty one.
    QVERIFY(registerIds(app.state).isEmpty());

    // A finding saved through the controller is in the register at once, with its topic's text.
    const TopicDef &topic = inspection->tmpl.sections[0].topics[0];
    {
        InspectionController controller(app.state, inspection, app.repository);
        // The new finding is a loose value until updateFinding puts it into the inspection, so
        // title and category can be filled in first.
        Finding finding = controller.newFindingFor(topic);
        finding.title = QStringLiteral("Rust on the rail");
        finding.category = QStringLiteral("Hull");
        controller.updateFinding(finding);
        await(controller.saveNow());
    }
    QCOMPARE(registerIds(app.state).size(), 1);
    const RegisterLine line = registerLinesOf(app.state.inspections()).first();
    QCOMPARE(line.item.title, QStringLiteral("Rust on the rail"));
    QCOMPARE(line.item.topicText, topic.label);
    QCOMPARE(line.inspectionKey, Repository::inspectionKey(inspection->id));

    // A next start answers from the summary cache with the same lines.
    {
        // A second repository and state over the same storage stand for a restart: nothing is
        // shared with the first state but the stored files.
        Repository repository(storage);
        AppState again(repository);
        again.setImagePicker(std::make_unique<FakePicker>());
        await(again.load());
        QCOMPARE(registerLinesOf(again.inspections()), registerLinesOf(app.state.inspections()));
    }

    // Changed elsewhere: the finding closed in the file, which a look at the folder takes in.
    Inspection theirs = *inspection;
    // This edits a copy, so the record in memory stays as it was. The bytes are then put straight
    // into the storage, past the repository, and the app learns of them only in refreshFromFolder.
    theirs.findings[0].closed = true;
    theirs.findings[0].title = QStringLiteral("Rail painted");
    theirs.updatedAt = DateTime::now();
    storage.put(Repository::inspectionKey(inspection->id), Repository::inspectionBytes(theirs));
    await(app.state.refreshFromFolder());
    const QList<RegisterLine> after = registerLinesOf(app.state.inspections());
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first().item.title, QStringLiteral("Rail painted"));
    // The finding's closed flag arrives in the register as the item's done flag.
    QVERIFY(after.first().item.done);

    // Deleted: gone from the register.
    await(app.state.deleteInspection(app.state.inspections().first()));
    QVERIFY(registerIds(app.state).isEmpty());
}

QTEST_GUILESS_MAIN(TestFindingsRegister)
#include "test_findings_register.moc"
