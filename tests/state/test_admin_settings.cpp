// The admin settings over the settings files: setting, checking and removing the PIN, the
// plain PIN of an earlier version, records that must never open, and the hidden button.

#include "state_fixture.h"

#include "state/admin_settings.h"
#include "store/settings_store.h"
#include "store/store_error.h"

#include <QSignalSpy>
#include <QTest>

using namespace statefixture;

namespace {

// The settings as a start finds them in the store.
struct Admin
{
    // This member stands before admin because members are built in declaration order and admin's
    // constructor receives it. With the two swapped, admin would be given an object that does not
    // exist yet.
    SettingsStore settings;
    AdminSettings admin;

    explicit Admin(MemoryStorage &storage)
        : settings(storage)
        , admin(settings)
    {
        // Waiting for the load here lets a test query the object right after construction.
        // Building a second Admin over the same storage is how the tests play a restart.
        await(admin.load());
    }
};

} // namespace

// Every slot that runs checks builds its own MemoryStorage, so the slots share no state and can
// run in any order or alone.
class TestAdminSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setAndRemovePin();
    void plainPinIsReplacedByHashAcrossRestart();
    void invalidPinRecordNeverOpens_data();
    void invalidPinRecordNeverOpens();
    void hideButtonSurvivesRestart();
    void failedPinWriteChangesNothing();
};

void TestAdminSettings::setAndRemovePin()
{
    MemoryStorage storage;
    Admin a(storage);
    QVERIFY(!a.admin.locked());
    QVERIFY(!await(a.admin.checkPin(QString()))); // no PIN: nothing matches

    // The spy is attached after the check on the empty store, so its count starts with the first
    // setPin.
    QSignalSpy changed(&a.admin, &AdminSettings::adminChanged);
    await(a.admin.setPin(QStringLiteral("4711")));
    QCOMPARE(changed.size(), 1);
    QVERIFY(a.admin.locked());
    // The raw file is read, not just the object, because the point is what reaches the storage: a
    // hash record without the typed digits.
    const QByteArray record = storage.file(SettingsStore::adminPinKey);
    QVERIFY(record.startsWith("$argon2id$"));
    QVERIFY(!record.contains("4711"));
    QCOMPARE(*a.admin.pinRecord(), QString::fromLatin1(record));
    QVERIFY(await(a.admin.checkPin(QStringLiteral("4711"))));
    // A trailing blank makes a different PIN. The input is not trimmed before it is checked.
    QVERIFY(!await(a.admin.checkPin(QStringLiteral("4711 "))));
    QVERIFY(!await(a.admin.checkPin(QStringLiteral("4712"))));

    // The same PIN set again gets a new salt.
    await(a.admin.setPin(QStringLiteral("4711")));
    QVERIFY(storage.file(SettingsStore::adminPinKey) != record);

    // An empty PIN means removal, just as nullopt does below. The file itself goes away and no
    // empty record is left behind.
    await(a.admin.setPin(QString()));
    QVERIFY(!a.admin.locked());
    QVERIFY(!a.admin.pinRecord());
    QVERIFY(!storage.contains(SettingsStore::adminPinKey));
    await(a.admin.setPin(QStringLiteral("1")));
    await(a.admin.setPin(std::nullopt));
    QVERIFY(!storage.contains(SettingsStore::adminPinKey));
    // One signal for each setPin since the spy was attached: "4711", "4711" again, the empty PIN,
    // "1" and nullopt make five. The checkPin calls add none.
    QCOMPARE(changed.size(), 5);
}

void TestAdminSettings::plainPinIsReplacedByHashAcrossRestart()
{
    MemoryStorage storage;
    // The unhashed PIN must be in the storage before Admin is built, since the constructor loads
    // it.
    storage.put(SettingsStore::adminPinKey, "2468");
    {
        Admin a(storage);
        QVERIFY(a.admin.locked());
        QVERIFY(!await(a.admin.checkPin(QStringLiteral("246"))));
        QCOMPARE(storage.file(SettingsStore::adminPinKey), QByteArray("2468")); // a wrong PIN changes nothing
        QVERIFY(await(a.admin.checkPin(QStringLiteral("2468"))));
        // The first correct entry of a plain PIN starts its replacement by a hash, and the result
        // of checkPin does not wait for that work. The macro therefore keeps the event loop
        // running and polls, for at most 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(a.admin.pinRecord()->startsWith(QLatin1String("$argon2id$")), 30000);
        QCOMPARE(*a.admin.pinRecord(), QString::fromLatin1(storage.file(SettingsStore::adminPinKey)));
    }
    const QByteArray record = storage.file(SettingsStore::adminPinKey);
    Admin restarted(storage);
    // Counted after the load and before the checks, so the comparison below sees just the writes
    // that the checks cause.
    const int writes = storage.writeCount(SettingsStore::adminPinKey);
    QVERIFY(await(restarted.admin.checkPin(QStringLiteral("2468"))));
    QVERIFY(!await(restarted.admin.checkPin(QStringLiteral("2469"))));
    // A rewrite would follow a fresh hash, which nobody awaits: wait for that work to end.
    settle();
    // The count is compared as well as the bytes, because writing the same record once more would
    // leave the bytes equal.
    QCOMPARE(storage.writeCount(SettingsStore::adminPinKey), writes);
    QCOMPARE(storage.file(SettingsStore::adminPinKey), record); // a hashed record is not written again
}

void TestAdminSettings::invalidPinRecordNeverOpens_data()
{
    // record is the file as the load finds it; locked is what the settings must report afterwards.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("locked");

    // Only the empty file counts as having no PIN. The rows below hold something unusable and stay
    // locked, so damage to the file does not open the settings.
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("blanks") << QByteArray("   ") << true;
    QTest::newRow("surrounded by blanks") << QByteArray(" 1234 ") << true;
    // The record breaks off after the parameters, with neither salt nor hash behind them.
    QTest::newRow("cut-off hash") << QByteArray("$argon2id$v=19$m=65536,t=2,p=1$") << true;
    QTest::newRow("garbage hash") << QByteArray("$argon2id$not a hash at all") << true;
    // This names another Argon2 variant than the argon2id that setPin writes.
    QTest::newRow("argon2i") << QByteArray("$argon2i$v=19$m=32768,t=4,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                                           "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g")
                             << true;
    // Parameters that would take gigabytes and minutes are refused before any work.
    QTest::newRow("huge parameters") << QByteArray(
        "$argon2id$v=19$m=4194304,t=100,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
        "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g")
                                     << true;
    // The prefix has 10 characters, so the record is 100010 bytes long.
    QTest::newRow("overlong") << (QByteArray("$argon2id$") + QByteArray(100000, 'a')) << true;
}

void TestAdminSettings::invalidPinRecordNeverOpens()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, locked);
    MemoryStorage storage;
    storage.put(SettingsStore::adminPinKey, record);
    Admin a(storage);
    QCOMPARE(a.admin.locked(), locked);
    // The record's own text is tried first, as it stands and trimmed. For " 1234 " that means
    // neither the exact text nor "1234" may open, so such a record is not taken as a plain PIN.
    for (const QString &entered : {QString::fromLatin1(record), QString::fromLatin1(record).trimmed(),
                                   QString(), QStringLiteral("1234")}) {
        QVERIFY(!await(a.admin.checkPin(entered)));
    }
    // A rehash started by one of the checks would end later than the check itself, so pending work
    // must finish before the writes are counted.
    settle();
    // The put above is not counted, so zero means that the settings themselves wrote nothing.
    QCOMPARE(storage.writeCount(SettingsStore::adminPinKey), 0);
    QCOMPARE(storage.file(SettingsStore::adminPinKey), record);
}

void TestAdminSettings::hideButtonSurvivesRestart()
{
    // The storage outlives the Admin objects built over it one after another; it is all that
    // carries over a restart.
    MemoryStorage storage;
    {
        Admin a(storage);
        QSignalSpy changed(&a.admin, &AdminSettings::adminChanged);
        await(a.admin.setHideButton(true));
        QVERIFY(a.admin.hideButton());
        QCOMPARE(storage.file(SettingsStore::adminHiddenKey), QByteArray("true"));
        QCOMPARE(changed.size(), 1);
    }
    {
        Admin a(storage);
        QVERIFY(a.admin.hideButton());
        await(a.admin.setHideButton(false));
        // Switching the option off stores "false" and keeps the file, unlike removing the PIN,
        // which deletes it.
        QCOMPARE(storage.file(SettingsStore::adminHiddenKey), QByteArray("false"));
    }
    Admin a(storage);
    QVERIFY(!a.admin.hideButton());

    // A failed write changes nothing: memory keeps what is stored.
    storage.failWrites(true);
    // A new spy is needed because this Admin is a different sender from the one watched in the
    // first block.
    QSignalSpy changed(&a.admin, &AdminSettings::adminChanged);
    QVERIFY_THROWS_EXCEPTION(StoreError, await(a.admin.setHideButton(true)));
    QVERIFY(!a.admin.hideButton());
    QCOMPARE(storage.file(SettingsStore::adminHiddenKey), QByteArray("false"));
    QCOMPARE(changed.size(), 0);
}

void TestAdminSettings::failedPinWriteChangesNothing()
{
    MemoryStorage storage;
    Admin a(storage);
    // Set while writes still work, so that the failures below have an existing PIN they could
    // damage.
    await(a.admin.setPin(QStringLiteral("1111")));
    const std::optional<QString> record = a.admin.pinRecord();
    storage.failWrites(true);
    QSignalSpy changed(&a.admin, &AdminSettings::adminChanged);
    QVERIFY_THROWS_EXCEPTION(StoreError, await(a.admin.setPin(QStringLiteral("2222"))));
    // Removal has to reach the storage too, so it fails in the same way as a change and must leave
    // the old record in place.
    QVERIFY_THROWS_EXCEPTION(StoreError, await(a.admin.setPin(std::nullopt)));
    QCOMPARE(a.admin.pinRecord(), record);
    QVERIFY(a.admin.locked());
    // The old PIN must still open, which shows that the record is intact and not merely present.
    QVERIFY(await(a.admin.checkPin(QStringLiteral("1111"))));
    QCOMPARE(changed.size(), 0);
}

// The checks need an event loop but no windows, so a main without a GUI is enough. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAdminSettings)
#include "test_admin_settings.moc"
