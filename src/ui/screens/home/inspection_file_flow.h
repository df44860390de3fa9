#pragma once

#include "state/inspection_transfer.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

class Page;
class QWidget;

// The steps the user goes through to send an inspection as a file and to open one, shared by
// the home screen and an open inspection's export page. Messages go to the window's snack bar,
// also when the page has gone meanwhile.

// The file-type filter of inspection files.
inline const QString inspectionFileFilterLabel = QStringLiteral("Hullmark inspection");

// Whether the inspection can be sent: a listed one, not a copy found in the data folder.
bool canSendInspection(const Page &page, const std::shared_ptr<Inspection> &inspection);

// Asks where to save the inspection's file, suggesting "{vessel} {yyyy-MM-dd}.hullmark", and
// writes it there after the inspection's pending save. The page is busy meanwhile (the button
// disabled). Completes when the outcome is shown.
QFuture<void> sendInspectionAsFile(Page *page, std::shared_ptr<Inspection> inspection, QWidget *button);

// Checks the inspection file at the path (asked for with the open-file picker when none) and
// adds its inspection; when one of its id is listed, asks "Replace" or "Keep both" first. The
// page is busy meanwhile. Completes when the outcome is shown.
QFuture<void> openInspectionFile(Page *page, std::optional<QString> path = std::nullopt);

// The question when a listed inspection has the received one's id: the choice, none on
// "Cancel" or when dismissed.
QFuture<std::optional<ReceivedInspectionChoice>> askReplaceOrKeepBoth(QWidget *parent,
                                                                      const Inspection &received);
