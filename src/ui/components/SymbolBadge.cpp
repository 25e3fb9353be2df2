#include "ui/components/SymbolBadge.h"

#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QPainter>

#include <cmath>

namespace vantermoor::ui {

SymbolBadge::SymbolBadge(QString symbol, bool active, qreal size, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_active(active), m_size(size) {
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

void SymbolBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QPalette &colours = palette();
    const QRectF box(0, 0, m_size, m_size);
    fillRounded(painter, box, radius,
                m_active ? QuickStyle::withOpacity(QuickStyle::accent(colours), 0.1) : QuickStyle::withOpacity(QuickStyle::primary(colours), 0.045));
    const qreal glyph = symbolSide(m_size * glyphScale);
    paintSymbol(painter, QRectF(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph, glyph), m_symbol,
                m_active ? QuickStyle::accent(colours) : QuickStyle::secondary(colours));
}

} // namespace vantermoor::ui
