/*
 * Draws the badge through the static paint, which views that draw their own content call at any
 * origin, so those views and the widget draw the same badge. The widget is a fixed square of the
 * badge size rounded up; setSymbol and setActive change only what is painted.
 */
#include "ui/components/SymbolBadge.h"

#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QPainter>

#include <cmath>

namespace vantermoor::ui {

SymbolBadge::SymbolBadge(QString symbol, bool active, qreal size, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_active(active), m_size(size) {
    // The size is fixed once, from m_size, which nothing later changes: a badge of 30.5 pt is a 31
    // × 31 widget.
    setFixedSize(sizeHint());
}

QSize SymbolBadge::sizeHint() const {
    const int side = static_cast<int>(std::ceil(m_size));
    return QSize(side, side);
}

void SymbolBadge::setSymbol(const QString &symbol) {
    m_symbol = symbol;
    update();
}

void SymbolBadge::setActive(bool active) {
    m_active = active;
    update();
}

void SymbolBadge::paint(QPainter &painter, QPointF origin, const QPalette &colours, const QString &symbol, bool active, qreal size) {
    const QRectF box(origin, QSizeF(size, size));
    fillRounded(painter, box, radius,
                active ? QuickStyle::withOpacity(QuickStyle::accent(colours), 0.1) : QuickStyle::withOpacity(QuickStyle::primary(colours), 0.045));
    // The glyph box comes from symbolSide applied to 0.47 of the badge, so a 32 pt badge asks for
    // a symbol at 15.04, and is centred in the badge.
    const qreal glyph = symbolSide(size * glyphScale);
    paintSymbol(painter, QRectF(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph, glyph), symbol,
                active ? QuickStyle::accent(colours) : QuickStyle::secondary(colours));
}

void SymbolBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paint(painter, QPointF(0, 0), palette(), m_symbol, m_active, m_size);
}

} // namespace vantermoor::ui
