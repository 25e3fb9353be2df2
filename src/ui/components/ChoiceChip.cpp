/*
 * Sizes and paints a chip from its title and optional symbol. sizeHint and paintEvent add up the
 * same widths (symbol, spacing and title), so the content painted centred fits the width the chip
 * asked for.
 */
#include "ui/components/ChoiceChip.h"

#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QPainter>

#include <cmath>

namespace vantermoor::ui {

// The focus ring follows the chip's own corner radius rather than the quiet wash's.
ChoiceChip::ChoiceChip(const QString &title, QString symbol, bool selected, QWidget *parent) : ChoiceButton(parent), m_symbol(std::move(symbol)) {
    setText(title);
    if (!title.isEmpty()) setAccessibleName(title);
    setChecked(selected);
    setFixedHeight(chipHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusRing::attach(this, radius);
}

// Selecting changes the title's weight, and with it the width, so the geometry is asked for again.
// An unchanged state does nothing.
void ChoiceChip::setSelected(bool selected) {
    if (selected == isChecked()) return;
    setChecked(selected);
    updateGeometry();
    update();
}

int ChoiceChip::sidePadding() const { return text().isEmpty() ? 10 : 12; }

QFont ChoiceChip::titleFont() const { return QuickStyle::font(12, isSelected() ? QFont::Medium : QFont::Normal); }

// For example, a title alone takes 2 × 12 plus its advance, and a symbol alone takes 2 × 10 plus
// the glyph's side.
QSize ChoiceChip::sizeHint() const {
    qreal width = 2 * sidePadding();
    const qreal glyph = symbolSide(12);
    if (!m_symbol.isEmpty()) width += glyph;
    if (!m_symbol.isEmpty() && !text().isEmpty()) width += spacing;
    if (!text().isEmpty()) width += QFontMetricsF(titleFont()).horizontalAdvance(text());
    return QSize(static_cast<int>(std::ceil(width)), chipHeight);
}

void ChoiceChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    const QPalette &colours = palette();
    const bool selected = isSelected();
    QuietButtonStyle::paint(painter, box, colours, state(), [&](QPainter &layer) {
        // The chip's own card lies over the quiet wash.
        fillRounded(layer, box, radius, selected ? QuickStyle::withOpacity(QuickStyle::accent(colours), 0.08) : QuickStyle::surface(colours));
        if (selected) {
            strokeRoundedInside(layer, box, radius, 1, QuickStyle::withOpacity(QuickStyle::accent(colours), 0.55));
        } else {
            strokeRoundedInside(layer, box, radius, 0.5, QuickStyle::border(colours));
        }
        const QColor colour = selected ? QuickStyle::accent(colours) : QuickStyle::secondary(colours);
        const QFont font = titleFont();
        const qreal glyph = symbolSide(12);
        qreal content = 0;
        if (!m_symbol.isEmpty()) content += glyph;
        if (!m_symbol.isEmpty() && !text().isEmpty()) content += spacing;
        if (!text().isEmpty()) content += QFontMetricsF(font).horizontalAdvance(text());
        // The content is centred as one block, so the icon and the title stay together in the
        // middle whatever the chip's width.
        qreal x = box.center().x() - content / 2;
        if (!m_symbol.isEmpty()) {
            paintSymbol(layer, QRectF(x, box.center().y() - glyph / 2, glyph, glyph), m_symbol, colour);
            x += glyph + spacing;
        }
        if (!text().isEmpty()) {
            layer.setFont(font);
            layer.setPen(colour);
            // The title's rectangle runs to the right edge and is aligned left, so the title
            // starts exactly where the centred block placed it.
            layer.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        }
    });
}

} // namespace vantermoor::ui
