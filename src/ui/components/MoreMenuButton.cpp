/*
 * A fixed-size borderless button that owns a styled menu. It pops the menu up under itself on
 * press and repaints as the menu shows or hides, so its open look follows the menu.
 */
#include "ui/components/MoreMenuButton.h"

#include "ui/components/SelectionMenu.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Symbols.h"

#include <QMenu>
#include <QPainter>

namespace vantermoor::ui {

MoreMenuButton::MoreMenuButton(QSize frame, const QString &name, const QString &help, QWidget *parent) : HoverButton(parent), m_frame(frame) {
    setFixedSize(frame);
    setToolTip(help);
    setAccessibleName(name);
    // Parented to the button, the menu is destroyed with it.
    m_menu = new QMenu(this);
    ApplicationStyle::apply(m_menu);
    // Opening on pressed rather than clicked brings the menu up as the mouse goes down, as a
    // pull-down does.
    connect(this, &QAbstractButton::pressed, this, &MoreMenuButton::showMenu);
    // The button is drawn as open while its menu shows.
    connect(m_menu, &QMenu::aboutToShow, this, qOverload<>(&QWidget::update));
    connect(m_menu, &QMenu::aboutToHide, this, qOverload<>(&QWidget::update));
}

void MoreMenuButton::showMenu() {
    // A press while the menu is already showing does nothing, so it is never popped up twice.
    if (m_menu->isVisible()) return;
    popUpUnder(*this, *m_menu);
}

void MoreMenuButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    // Borderless: no wash under the pointer, a faint one while the menu is open.
    ButtonState shown = state();
    shown.hovered = false;
    shown.pressed = shown.pressed || m_menu->isVisible();
    QuietButtonStyle::paint(painter, box, palette(), shown, [&](QPainter &layer) {
        const qreal glyph = symbolSide(13);
        paintSymbol(layer, QRectF(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph, glyph), QStringLiteral("ellipsis"),
                    QuickStyle::secondary(palette()));
    });
}

} // namespace vantermoor::ui
