#include "state/inspection_saver.h"

#include "state/app_state.h"
#include "store/repository.h"

#include <utility>

InspectionSaver::InspectionSaver(AppState &appState, Repository &repository,
                                 std::shared_ptr<Inspection> inspection)
    : m_inspection(std::move(inspection))
    , m_serial([this, &repository] { return repository.saveInspection(*m_inspection); })
{
    // Connected first, so the list is in order before anyone hears of the write.
    connect(&m_serial, &SerialSaver::saved, &appState, &AppState::inspectionChanged);
    connect(&m_serial, &SerialSaver::saved, this, &InspectionSaver::saved);
    connect(&m_serial, &SerialSaver::failed, this, &InspectionSaver::failed);
}
