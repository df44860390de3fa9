#pragma once

#include <QFuture>
#include <QObject>

class BackupRestore;
class Page;

// What the admin area's backup card does: back up the data folder where the user chooses,
// restore a backup as asked, and set up or turn off the automatic backups. Each operation is a
// coroutine of this object, a child of the page: a step after an await is dropped with the
// page. The page is busy while one runs, the card (found by its object name "backupCard")
// disabled; the outcome goes to the snack bar and the page rebuilds to show the state.
class BackupActions : public QObject
{
    Q_OBJECT
public:
    explicit BackupActions(Page &page);

    // Writes every file of the data folder into one archive where the user chooses.
    QFuture<void> backUp();
    // Checks a backup the user picks, shows what it holds and restores it as asked.
    QFuture<void> restore();
    // Asks for the folder and the count of automatic backups, then writes the day's first.
    QFuture<void> setUpAutomatic();
    void turnOffAutomatic();

private:
    QWidget *card() const;

    Page &m_page;
    BackupRestore *m_backups;
};
