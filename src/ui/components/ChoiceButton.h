#pragma once

#include "ui/components/HoverButton.h"

namespace vantermoor::ui {

// The base of the buttons that pick one of several choices: the chips, the appearance cards, the
// keep-awake durations, the rows of a list to pick from. The button is checkable only so that
// assistive tools read the chosen one as checked; the check mark is its owner's to set, from the
// choice the owner holds, and nothing else moves it: a click only asks. Assistive tools press it
// (or toggle it) to the same effect as a click.
class ChoiceButton : public HoverButton {
    Q_OBJECT

public:
    explicit ChoiceButton(QWidget *parent = nullptr);

protected:
    void nextCheckState() override {}
};

} // namespace vantermoor::ui
