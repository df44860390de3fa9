#include "state/template_saver.h"

#include "state/app_state.h"

#include <utility>

// saveTemplate serialises the template before its first await: a change made while the write
// runs asks for the next one.
TemplateSaver::TemplateSaver(AppState &appState, std::shared_ptr<Template> tmpl)
    : m_template(std::move(tmpl))
    , m_serial([this, &appState] { return appState.saveTemplate(m_template); })
{
    connect(&m_serial, &SerialSaver::saved, this, &TemplateSaver::saved);
    connect(&m_serial, &SerialSaver::failed, this, &TemplateSaver::failed);
}
