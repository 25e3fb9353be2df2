#pragma once

#include <QWidget>

namespace vantermoor::ui {

// Shows a widget that was just put in a layout. Where its parent is on the screen it shows now;
// elsewhere it shows with its parent, as a child that was never hidden on purpose does, since
// showing it now would lay it out at once at a size it does not keep. One hidden on purpose is
// shown now wherever it is.
inline void showPlaced(QWidget &widget) {
    const bool hiddenOnPurpose = widget.isHidden() && widget.testAttribute(Qt::WA_WState_ExplicitShowHide);
    const QWidget *parent = widget.parentWidget();
    if (hiddenOnPurpose || !parent || parent->isVisible()) widget.show();
}

// Hides the widget, or shows it as showPlaced() does.
inline void setVisiblePlaced(QWidget &widget, bool visible) {
    if (visible) {
        showPlaced(widget);
    } else {
        widget.hide();
    }
}

} // namespace vantermoor::ui
