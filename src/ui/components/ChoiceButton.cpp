/*
 * Sets up the checkable base shared by the choice buttons and installs their assistive controls.
 */
#include "ui/components/ChoiceButton.h"

#include "ui/components/AccessibleControls.h"

namespace vantermoor::ui {

ChoiceButton::ChoiceButton(QWidget *parent) : HoverButton(parent) {
    installAccessibleControls();
    setCheckable(true);
}

} // namespace vantermoor::ui
