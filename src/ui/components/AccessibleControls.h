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
// (checkable, checked while on), every `ChoiceButton` (a chip, a card, a row to pick) as a radio
// button checked while chosen, all with "press" and "toggle" doing exactly what a click does (a
// switch then only asks, a choice is made by its owner); `ProgressIndicator` as a busy progress
// indicator; `ApplicationIcon` as no element at all (read as invisible). The controls call it
// themselves.
void installAccessibleControls();

} // namespace vantermoor::ui
