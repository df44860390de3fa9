#pragma once

#include "core/template.h"

// The changes that bring a template stored by an earlier generation of the program up to
// date. Each changes the template in place and tells whether it changed anything, so that
// an unchanged template is not written again.
namespace templateupgrades {

// Rules of section topics no longer demand remarks; rules left demanding nothing go.
bool dropMandatoryRemarks(Template &tmpl);
// Header fields of the IMO number, manager and P&I club go, "Port / Anchorage" becomes
// "Place", and the report texts of the older generation get the current ones.
bool migrateHeaderFields(Template &tmpl);
// The older list of four finding types becomes the current list of five.
bool migrateFindingTypes(Template &tmpl);
// Date fields and topics whose label asks for a time of day become date-and-time ones.
bool migrateDateTimeTopics(Template &tmpl);

} // namespace templateupgrades
