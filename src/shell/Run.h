#pragma once

#include "platform/Host.h"

namespace vantermoor {

// The process entry. With "--diagnostics" anywhere among the arguments it prints the capability
// report (with "--test-awake" as well, the keep-awake test too) and returns 0, or 1 with a
// sentence on standard error when the report cannot be written; it needs no display. Otherwise
// it runs the menu-bar application against this user's Mac until it quits; a second launch
// asks the running one to reopen and returns 0. A Mac that cannot be opened: a sentence on
// standard error and 1.
int run(int argc, char **argv);

// What a launch installs before the delegate makes any window: the system's palette in the Mac's
// appearance, following it as it changes, and the application's style (menus, tool tips and scroll
// bars drawn as a Mac draws them).
void installSystemLook(platform::Host &host);

} // namespace vantermoor
