// What a finding and a job need before they can be saved: the messages for each draft, and
// lookup fields required only while their lists offer something to pick.

#include "state/finding_validation.h"
#include "state/job_validation.h"

#include <QTest>

namespace {

// One category with subcategories, one without.
Lookups findingLookups()
{
    Lookups lookups;
    lookups.categories = {QStringLiteral("Hull"), QStringLiteral("Paperwork")};
    // "Paperwork" gets no entry in this map, which is how a category without subcategories looks
    // to the validator.
    lookups.subcategories.insert(QStringLiteral("Hull"),
                                 {QStringLiteral("Corrosion"), QStringLiteral("Damage")});
    return lookups;
}

// Only the two lists a job picks from are filled; the finding's lists stay empty.
Lookups jobLookups()
{
    Lookups lookups;
    lookups.jobTypes = {QStringLiteral("Repair"), QStringLiteral("Survey")};
    lookups.departments = {QStringLiteral("Deck"), QStringLiteral("Engine")};
    return lookups;
}

// Rows of both tests use this text: the finding and the job checks word a missing title alike.
const QString titleRequired = QStringLiteral("Title is required.");
// The draft holds the title as last stored; the text in the field is what is checked.
const QString storedTitle = QStringLiteral("Stored title");

} // namespace

// Each test calls one validation function per row. The functions get all they need as arguments,
// so no state or store is set up.
class TestRecordValidation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findingErrors_data();
    void findingErrors();
    void jobErrors_data();
    void jobErrors();
};

// The expected messages are a list in the order category, subcategory, title, and a row fails if
// the order differs. An empty list means the finding can be saved.
void TestRecordValidation::findingErrors_data()
{
    QTest::addColumn<Lookups>("lookups");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("subcategory");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("messages");

    const QString category = QStringLiteral("Category is required.");
    const QString subcategory = QStringLiteral("Subcategory is required.");
    // With no category picked yet the subcategory is asked for as well, since the lists do offer
    // some.
    QTest::newRow("empty finding: all three") << findingLookups() << ""
                                              << ""
                                              << "" << QStringList {category, subcategory, titleRequired};
    QTest::newRow("category chosen") << findingLookups() << "Hull"
                                     << ""
                                     << "" << QStringList {subcategory, titleRequired};
    // Blanks around a title do not count against it: "  Rust on deck " passes, while the next
    // row's three blanks alone count as no title.
    QTest::newRow("all given") << findingLookups() << "Hull"
                               << "Corrosion"
                               << "  Rust on deck " << QStringList {};
    QTest::newRow("title of blanks") << findingLookups() << "Hull"
                                     << "Damage"
                                     << "   " << QStringList {titleRequired};
    // The same empty subcategory that is an error under "Hull" passes here, because "Paperwork"
    // offers none to pick.
    QTest::newRow("category without subcategories") << findingLookups() << "Paperwork"
                                                    << ""
                                                    << "Log book" << QStringList {};
    // Default lookups have empty lists, so neither category nor subcategory can be demanded and
    // only the title remains.
    QTest::newRow("blank template: only the title") << Lookups() << ""
                                                    << ""
                                                    << "" << QStringList {titleRequired};
    QTest::newRow("blank template with a title saves") << Lookups() << ""
                                                       << ""
                                                       << "Rust" << QStringList {};
}

void TestRecordValidation::findingErrors()
{
    QFETCH(Lookups, lookups);
    QFETCH(QString, category);
    QFETCH(QString, subcategory);
    QFETCH(QString, title);
    QFETCH(QStringList, messages);

    Finding draft;
    // If the check looked at this stored title instead of the text passed in, the rows that expect
    // a missing title would get no such message.
    draft.title = storedTitle;
    draft.category = category;
    draft.subcategory = subcategory;
    QCOMPARE(findingvalidation::errors(lookups, draft, title), messages);
}

// Built like the finding's rows, but the two lists do not depend on each other: picking a job type
// leaves the department message as it was.
void TestRecordValidation::jobErrors_data()
{
    QTest::addColumn<Lookups>("lookups");
    QTest::addColumn<QString>("jobType");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("messages");

    const QString jobType = QStringLiteral("Job Type is required.");
    const QString department = QStringLiteral("Department is required.");
    QTest::newRow("empty job: all three") << jobLookups() << ""
                                          << ""
                                          << "" << QStringList {jobType, department, titleRequired};
    QTest::newRow("type chosen") << jobLookups() << "Repair"
                                 << ""
                                 << "" << QStringList {department, titleRequired};
    // Both lists are answered, so the blank title is the only thing left to report.
    QTest::newRow("title of blanks") << jobLookups() << "Repair"
                                     << "Deck"
                                     << "   " << QStringList {titleRequired};
    QTest::newRow("all given, title with spaces") << jobLookups() << "Survey"
                                                  << "Engine"
                                                  << "  Chip and paint " << QStringList {};
    // A list without entries cannot be picked from: it is not required.
    QTest::newRow("blank template: only the title") << Lookups() << ""
                                                    << ""
                                                    << "" << QStringList {titleRequired};
    QTest::newRow("blank template with a title saves") << Lookups() << ""
                                                       << ""
                                                       << "Paint" << QStringList {};
}

void TestRecordValidation::jobErrors()
{
    QFETCH(Lookups, lookups);
    QFETCH(QString, jobType);
    QFETCH(QString, department);
    QFETCH(QString, title);
    QFETCH(QStringList, messages);

    // The draft carries the picks under test and a stored title that must not be used.
    Job draft;
    draft.title = storedTitle;
    draft.jobType = jobType;
    draft.department = department;
    QCOMPARE(jobvalidation::errors(lookups, draft, title), messages);
}

// The moc include below belongs to this main: the class with Q_OBJECT exists only in this source
// file.
QTEST_MAIN(TestRecordValidation)
#include "test_record_validation.moc"
