#pragma once

#include "ui/kit/page.h"

#include <optional>

class ScrollColumn;
struct Vessel;

// The fleet: one row per vessel in the fleet's order (by name), each opening the vessel page;
// "Add vessel" opens it empty. Keeps nothing of its own: it follows the state.
class FleetEditorScreen : public Page
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Fleet - vessels");

    explicit FleetEditorScreen(HullmarkApp &app, QWidget *parent = nullptr);

    // "IMO {imo}", the flag and the subtype, those not empty, joined by "  -  ".
    static QString subtitleOf(const Vessel &vessel);

protected:
    void rebuild() override;

private:
    void edit(const std::optional<Vessel> &vessel);

    ScrollColumn *m_list;
};
