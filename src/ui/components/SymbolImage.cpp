/*
 * Works out the symbol's side once, from the font size, at construction; the frame starts as a
 * square of that side and can only grow through setFrame. sizeHint rounds the frame up to whole
 * pixels, and paintEvent centres the symbol in whatever size the widget really has, coloured by
 * toneColor at each paint.
 */
#include "ui/components/SymbolImage.h"

#include "ui/style/Symbols.h"

#include <QPainter>

#include <cmath>

namespace vantermoor::ui {

SymbolImage::SymbolImage(QString symbol, qreal fontSize, Tone tone, qreal opacity, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_side(symbolSide(fontSize)), m_tone(tone), m_opacity(opacity),
      m_frame(m_side, m_side) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolImage::setSymbol(const QString &symbol) {
    // Setting the same symbol again repaints nothing.
    if (symbol == m_symbol) return;
    m_symbol = symbol;
    update();
}

void SymbolImage::setTone(Tone tone, qreal opacity) {
    m_tone = tone;
    m_opacity = opacity;
    update();
}

void SymbolImage::setFrame(QSizeF frame) {
    // The frame never shrinks below the symbol on either axis: with a side of 16, a frame of 30 ×
    // 10 becomes 30 × 16.
    m_frame = frame.expandedTo(QSizeF(m_side, m_side));
    // The size hint changed, so layouts are told to ask again.
    updateGeometry();
    update();
}

QSize SymbolImage::sizeHint() const { return QSize(static_cast<int>(std::ceil(m_frame.width())), static_cast<int>(std::ceil(m_frame.height()))); }

void SymbolImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    // Centred in the widget's size rather than the frame, so a widget a layout made larger still
    // shows the symbol in its middle.
    const QRectF symbolRect(box.center().x() - m_side / 2, box.center().y() - m_side / 2, m_side, m_side);
    paintSymbol(painter, symbolRect, m_symbol, toneColor(palette(), m_tone, m_opacity));
}

} // namespace vantermoor::ui
