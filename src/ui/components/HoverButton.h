#pragma once

#include "ui/style/ButtonStyles.h"

#include <QAbstractButton>

namespace vantermoor::ui {

// The base of the components that are buttons drawing their own label: it repaints when the
// pointer enters or leaves, leaves the keyboard focus where it is when clicked, and shows the
// focus ring when the keyboard brings the focus to it.
class HoverButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit HoverButton(QWidget *parent = nullptr);

    ButtonState state() const { return ButtonState::of(this); }

protected:
    // Takes the hover from where the pointer is now, after a menu or popover of its own closes:
    // while one is open no leave reaches the button, so it would keep its wash otherwise.
    void followPointer();

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace vantermoor::ui
