// The photo dialog opens where the last picture came from, kept in the user's settings.
#include "app/dialog_image_picker.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestPhotoFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startFolder_data();
    void startFolder();
};

void TestPhotoFolder::startFolder_data()
{
    QTest::addColumn<QString>("picked"); // relative to a temporary folder; empty: nothing picked yet
    QTest::addColumn<bool>("removeAfter");
    QTest::addColumn<bool>("opensThere");
    QTest::newRow("first run: the pictures folder") << QString() << false << false;
    QTest::newRow("after a pick: its folder") << QStringLiteral("deck/photo.jpg") << false << true;
    QTest::newRow("that folder gone (a USB stick): the pictures folder")
        << QStringLiteral("stick/photo.jpg") << true << false;
}

void TestPhotoFolder::startFolder()
{
    QFETCH(QString, picked);
    QFETCH(bool, removeAfter);
    QFETCH(bool, opensThere);

    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QString folder;
    if (!picked.isEmpty()) {
        const QString file = dir.filePath(picked);
        folder = QFileInfo(file).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        DialogImagePicker::rememberFolderOf(settings, file);
        if (removeAfter)
            QVERIFY(QDir(folder).removeRecursively());
    }
    // Kept between runs: read back through a new settings object.
    settings.sync();
    const QSettings again(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // Else the pictures folder, or the home folder on a system without one.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString fallback = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    QCOMPARE(DialogImagePicker::startFolder(again), opensThere ? folder : fallback);
}

QTEST_GUILESS_MAIN(TestPhotoFolder)
#include "test_photo_folder.moc"
