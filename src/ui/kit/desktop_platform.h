#pragma once

#include "ui/kit/platform.h"

// The desktop's pickers: the native file dialogs, a calendar in English (United States) and
// a 24-hour time dialog, each window-modal over the parent's window.
class DesktopPlatform : public Platform
{
public:
    QFuture<std::optional<QString>> openFile(QWidget *parent, const QString &filterLabel,
                                             const QString &extension) override;
    QFuture<std::optional<QString>> saveFileLocation(QWidget *parent, const QString &suggestedName,
                                                     const QString &filterLabel,
                                                     const QString &extension) override;
    QFuture<std::optional<QString>> chooseFolder(QWidget *parent, const QString &start) override;
    QFuture<std::optional<QDate>> pickDate(QWidget *parent, QDate first, QDate last, QDate initial) override;
    QFuture<std::optional<QTime>> pickTime(QWidget *parent, QTime initial) override;
    void openWithDefaultProgram(const QString &path) override;
};
