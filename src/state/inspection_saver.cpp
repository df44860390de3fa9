#include "state/inspection_saver.h"

#include "state/app_state.h"
#include "store/repository.h"

#include <utility>

InspectionSaver::InspectionSaver(AppState &appState, Repository &repository,
                                 std::shared_ptr<Inspection> inspection)
    : SerialSaver([this, &repository] { return repository.saveInspection(*m_inspection); })
    , m_inspection(std::move(inspection))
{
    // Connected first, so the list is in order before anyone hears of the write.
    connect(this, &SerialSaver::saved, &appState, &AppState::inspectionChanged);
}
