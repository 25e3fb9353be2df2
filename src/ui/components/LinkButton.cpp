/*
 * A text-only button sized from its title's metrics plus padding. It is painted in the accent
 * colour, dimmed while pressed and faded by disabledButtonOpacity while disabled. The focus ring
 * is attached with the class's corner radius.
 */
#include "ui/components/LinkButton.h"

#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace vantermoor::ui {

LinkButton::LinkButton(const QString &title, QWidget *parent) : HoverButton(parent) {
    setFont(QuickStyle::font(13));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusRing::attach(this, radius);
    setTitle(title);
}

void LinkButton::setTitle(const QString &title) {
    // Kept apart from the button's text, which would read a single "&" as a mnemonic.
    m_title = title;
    setAccessibleName(title);
    // The size hint depends on the title, so layouts are told to ask again.
    updateGeometry();
    update();
}

QSize LinkButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Width is the title's advance plus 3 on each side, and height the font's line height plus 1
    // on each side, both rounded up.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_title))) + 2 * horizontalPadding,
                 static_cast<int>(std::ceil(metrics.height())) + 2 * verticalPadding);
}

void LinkButton::changeEvent(QEvent *event) {
    HoverButton::changeEvent(event);
    // A new font changes the measured title, so the hint is refreshed.
    if (event->type() == QEvent::FontChange) updateGeometry();
}

void LinkButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    paintWithOpacity(painter, box, isEnabled() ? 1.0 : disabledButtonOpacity, [&](QPainter &layer) {
        layer.setFont(font());
        layer.setPen(QuickStyle::withOpacity(QuickStyle::accent(palette()), isDown() ? 0.6 : 1.0));
        layer.drawText(box.adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter | Qt::TextSingleLine, m_title);
    });
}

} // namespace vantermoor::ui
