#pragma once

#include <QString>

#include <functional>

class QAccessibleInterface;
class QWidget;

namespace vantermoor::ui {

// Makes assistive tools read every widget of the class `className` (as its meta-object names it,
// "vantermoor::ui::SelectionMenu") through the interface `make` builds for it. One factory serves
// every class registered; registering a class again replaces its interface. Main thread only.
void registerAccessibleInterface(const QString &className, std::function<QAccessibleInterface *(QWidget *widget)> make);

// Tells assistive tools how to read the standard controls: `Switch` and `CheckBox` as checkboxes
// (checkable, checked while on, with "toggle" and "press" doing what a click does: a switch then
// only asks), `ProgressIndicator` as a busy progress indicator. The controls call it themselves.
void installAccessibleControls();

} // namespace vantermoor::ui
