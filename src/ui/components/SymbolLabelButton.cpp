/*
 * Gives the button a width hint with no room for its title, so its width comes from the layout;
 * titleRoom gives the title what is left after side padding, symbol and spacing. LimitedText cuts
 * the title to that room both for painting and for offerWholeTitle, which runs on each setTitle
 * and resize so offerWhole learns whether the title is cut at the current width. paintEvent draws
 * the card fill, then the quiet button's wash with the symbol and title, then the card's border on
 * top.
 */
#include "ui/components/SymbolLabelButton.h"

#include "ui/components/LimitedText.h"
#include "ui/components/Surface.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantermoor::ui {

SymbolLabelButton::SymbolLabelButton(const QString &symbol, const QString &title, int fontSize, qreal verticalPadding, bool card, QWidget *parent)
    : HoverButton(parent), m_symbol(symbol), m_fontSize(fontSize), m_verticalPadding(verticalPadding), m_card(card) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The focus ring takes the card's corner radius only when there is a card.
    if (card) FocusRing::attach(this, Surface::radius);
    setTitle(title);
}

QFont SymbolLabelButton::labelFont() const { return QuickStyle::font(m_fontSize); }

void SymbolLabelButton::setTitle(const QString &title) {
    m_title = title;
    // As a button's text an "&" would mark a mnemonic; the title itself is painted as it is.
    setText(escapeMnemonics(title));
    // Assistive tools read the title unescaped.
    setAccessibleName(title);
    offerWholeTitle();
    updateGeometry();
    update();
}

void SymbolLabelButton::setSymbol(const QString &symbol) {
    m_symbol = symbol;
    update();
}

void SymbolLabelButton::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

// Clamped at 0 on a narrow button; with a 16 pt symbol, a button 120 wide leaves 120 − 12 − 16 − 5
// = 87 for the title.
qreal SymbolLabelButton::titleRoom(qreal width) const { return std::max<qreal>(0, width - 2 * sidePadding - symbolSide(m_fontSize) - spacing); }

void SymbolLabelButton::resizeEvent(QResizeEvent *event) {
    HoverButton::resizeEvent(event);
    offerWholeTitle();
}

void SymbolLabelButton::offerWholeTitle() {
    LimitedText::offerWhole(*this, m_title, LimitedText::oneLine(m_title, labelFont(), titleRoom(width())).cut);
}

QSize SymbolLabelButton::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const qreal glyph = symbolSide(m_fontSize);
    // The title adds nothing, so a long title never widens a row of these buttons.
    const qreal width = 2 * sidePadding + glyph + spacing;
    // The height is the taller of a text line and the symbol, plus the padding above and below.
    const qreal height = std::max(metrics.height(), glyph) + 2 * m_verticalPadding;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QSize SymbolLabelButton::minimumSizeHint() const {
    // At its narrowest the button drops the spacing too, keeping just the symbol and its side
    // padding.
    return QSize(static_cast<int>(std::ceil(2 * sidePadding + symbolSide(m_fontSize))), sizeHint().height());
}

void SymbolLabelButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box = rect();
    const QPalette &colours = palette();
    // The card lies under the button: the wash shows on it, and a disabled button fades on an
    // unfaded card.
    if (m_card) Surface::paintBackground(painter, box, colours, m_selected);
    QuietButtonStyle::paint(painter, box, colours, state(), [&](QPainter &layer) {
        const QFont font = labelFont();
        const QFontMetricsF metrics(font);
        const qreal glyph = symbolSide(m_fontSize);
        const LimitedText::Layout shown = LimitedText::oneLine(m_title, font, titleRoom(box.width()));
        // Measuring the line actually shown centres the title as cut; an empty layout counts as no
        // width.
        const qreal title = shown.lines.isEmpty() ? 0 : metrics.horizontalAdvance(shown.lines.constFirst());
        const qreal content = glyph + spacing + title;
        // The symbol and the title are centred together as one group, and the title may then run
        // to the right edge.
        qreal x = box.center().x() - content / 2;
        const QColor colour = QuickStyle::primary(colours);
        paintSymbol(layer, QRectF(x, box.center().y() - glyph / 2, glyph, glyph), m_symbol, colour);
        x += glyph + spacing;
        LimitedText::paint(layer, QRectF(x, box.top(), box.right() - x, box.height()), shown, colour);
    });
    // Painted last, the border lies over both the wash and the label.
    if (m_card) Surface::paintBorder(painter, box, colours, m_selected);
}

} // namespace vantermoor::ui
