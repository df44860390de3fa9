#pragma once

#include <QDate>
#include <QFuture>
#include <QString>
#include <QTime>

#include <optional>

class QWidget;

// The platform's pickers: file dialogs, and the date and time pickers. Every one is
// asynchronous and yields none when the user cancels. Tests substitute one that answers in
// advance; the program uses the desktop's (DesktopPlatform).
class Platform
{
public:
    virtual ~Platform() = default;

    // One file to open, offering one file-type filter (its label and its one extension).
    virtual QFuture<std::optional<QString>> openFile(QWidget *parent, const QString &filterLabel,
                                                     const QString &extension)
        = 0;
    // Where to save a file, suggesting a name and offering one file-type filter.
    virtual QFuture<std::optional<QString>> saveFileLocation(QWidget *parent, const QString &suggestedName,
                                                             const QString &filterLabel,
                                                             const QString &extension)
        = 0;
    // A folder (where backups go), starting at the given one.
    virtual QFuture<std::optional<QString>> chooseFolder(QWidget *parent, const QString &start) = 0;
    // A day between first and last, starting at initial.
    virtual QFuture<std::optional<QDate>> pickDate(QWidget *parent, QDate first, QDate last, QDate initial)
        = 0;
    // An hour and minute, starting at initial.
    virtual QFuture<std::optional<QTime>> pickTime(QWidget *parent, QTime initial) = 0;
    // Opens a file with the desktop's default program for its kind (a saved report).
    virtual void openWithDefaultProgram(const QString &path) = 0;
};
