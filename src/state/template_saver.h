#pragma once

#include "core/template.h"
#include "state/serial_saver.h"

#include <memory>

class AppState;

// Stores one template for the editors that change it in place, through a serial saver (its
// verbs and signals): typing asks for a write after a pause, a switch, a slider step or a new
// logo at once; leaving an editor and quitting flush.
//
// AppState keeps one saver per template for the whole run, so a write asked for by an editor
// that has since closed still ends (and is waited for at quit).
class TemplateSaver : public SerialSaver
{
    Q_OBJECT
public:
    TemplateSaver(AppState &appState, std::shared_ptr<Template> tmpl);

    const std::shared_ptr<Template> &tmpl() const { return m_template; }

private:
    std::shared_ptr<Template> m_template;
};
