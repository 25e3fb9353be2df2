/*
 * Draws a fixed square button with one symbol centred in the quiet button style. The label serves
 * as both tooltip and accessible name. A new symbol only repaints, since the size never depends on
 * it.
 */
#include "ui/components/IconButton.h"

#include "ui/style/Symbols.h"

#include <QPainter>

namespace vantermoor::ui {

IconButton::IconButton(QString symbol, const QString &label, QWidget *parent) : HoverButton(parent), m_symbol(std::move(symbol)) {
    setFixedSize(side, side);
    setLabel(label);
}

void IconButton::setSymbol(const QString &symbol) {
    m_symbol = symbol;
    update();
}

void IconButton::setLabel(const QString &label) {
    setToolTip(label);
    setAccessibleName(label);
}

void IconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    QuietButtonStyle::paint(painter, box, palette(), state(), [&](QPainter &layer) {
        const qreal glyph = symbolSide(13);
        // The glyph box is symbolSide(13) square and centred. With the 30-pt side, its corner sits
        // at 15 minus half the glyph in each direction.
        paintSymbol(layer, QRectF(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph, glyph), m_symbol,
                    palette().color(QPalette::Active, QPalette::ButtonText));
    });
}

} // namespace vantermoor::ui
