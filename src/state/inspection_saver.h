#pragma once

#include "core/inspection.h"
#include "state/serial_saver.h"

#include <memory>

class AppState;
class Repository;

// Writes one inspection to the store through a serial saver (its verbs and signals). A write
// that ends well re-sorts AppState's inspections before saved() is emitted. AppState keeps one
// saver per inspection for the whole run, so a save started when an inspection closes still
// completes (and is waited for at quit) after its controller is gone.
class InspectionSaver : public SerialSaver
{
    Q_OBJECT
public:
    InspectionSaver(AppState &appState, Repository &repository, std::shared_ptr<Inspection> inspection);

    const std::shared_ptr<Inspection> &inspection() const { return m_inspection; }

private:
    std::shared_ptr<Inspection> m_inspection;
};
