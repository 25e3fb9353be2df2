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
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace vantermoor::ui
