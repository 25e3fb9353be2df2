#pragma once

namespace vantermoor::ui {

// Tells assistive tools how to read the standard controls: `Switch` and `CheckBox` as checkboxes
// (checkable, checked while on, with "toggle" and "press" doing what a click does: a switch then
// only asks), `ProgressIndicator` as a busy progress indicator. The controls call it themselves.
void installAccessibleControls();

} // namespace vantermoor::ui
