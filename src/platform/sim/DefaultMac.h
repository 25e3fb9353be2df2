#pragma once

#include <QJsonObject>

namespace vantermoor::platform::sim {

// The state a new simulated host starts with, and returns to on reset: a MacBook Pro on its
// adapter with an external 5K display, four audio outputs and two inputs, one removable volume,
// a few paired Bluetooth devices, a handful of running applications, the display-colour clients
// present, and the Do Not Disturb companion shortcut not installed.
QJsonObject defaultMacState();

} // namespace vantermoor::platform::sim
