#include "ui/components/HoverButton.h"

#include "ui/style/FocusRing.h"

#include <QCursor>

namespace vantermoor::ui {

HoverButton::HoverButton(QWidget *parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    // The ring of the quiet style's wash; components of another shape give their own outline.
    FocusRing::offer(this, QuietButtonStyle::radius);
}

void HoverButton::followPointer() {
    const bool over = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (over == underMouse()) return;
    setAttribute(Qt::WA_UnderMouse, over);
    update();
}

void HoverButton::enterEvent(QEnterEvent *event) {
    QAbstractButton::enterEvent(event);
    update();
}

void HoverButton::leaveEvent(QEvent *event) {
    QAbstractButton::leaveEvent(event);
    update();
}

} // namespace vantermoor::ui
