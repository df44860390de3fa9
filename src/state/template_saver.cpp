#include "state/template_saver.h"

#include "state/app_state.h"

#include <utility>

// saveTemplate serialises the template before its first await: a change made while the write
// runs asks for the next one.
TemplateSaver::TemplateSaver(AppState &appState, std::shared_ptr<Template> tmpl)
    : SerialSaver([this, &appState] { return appState.saveTemplate(m_template); })
    , m_template(std::move(tmpl))
{ }
