#pragma once

#include "core/vessel.h"

#include <QList>

// The built-in fleet an empty store receives: 23 invented vessels in a fixed order.
QList<Vessel> buildSampleFleet();
