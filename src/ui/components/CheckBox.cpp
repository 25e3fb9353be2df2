/*
 * Lays out and paints a checkbox as a box, an optional symbol, a label and a wrapping detail.
 * Sizing, hit testing and painting all measure through the same few helpers, so they agree.
 * textLeft, labelHeight and detailHeight feed sizeHint, heightForWidth and paintEvent, and boxRect
 * is shared by painting and the focus ring. offerWholeLabel recomputes the label's cut whenever
 * its text, font, style or width changes, because each of those moves where the single line ends.
 */
#include "ui/components/CheckBox.h"

#include "ui/components/AccessibleControls.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <cmath>

namespace vantermoor::ui {

// The focus ring asks for its outline each time it is used, so it follows the box as boxRect moves
// with the height or the detail.
CheckBox::CheckBox(const QString &label, const QString &symbol, QWidget *parent) : HoverButton(parent), m_symbol(symbol) {
    installAccessibleControls();
    setCheckable(true);
    setLabel(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FocusRing::attach(this, [this] { return FocusShape{boxRect(), boxRadius}; });
}

void CheckBox::setLabel(const QString &label) {
    // Kept apart from the button's text, which would read a single "&" as a mnemonic.
    m_label = label;
    setAccessibleName(label);
    offerWholeLabel();
    updateGeometry();
    update();
}

// The blocker silences every signal of the button until the function returns, so an owner
// mirroring its own record is not called back by its own change.
void CheckBox::setCheckedSilently(bool checked) {
    const QSignalBlocker blocker(this);
    setChecked(checked);
    update();
}

// Regular and large share 14 points. The return after the switch covers a value outside the enum.
qreal CheckBox::boxSide(ControlSize size) {
    switch (size) {
    case ControlSize::mini:
        return 10;
    case ControlSize::small:
        return 12;
    case ControlSize::regular:
    case ControlSize::large:
        return 14;
    }
    return 14;
}

void CheckBox::setLabelFont(const QFont &font) {
    m_labelFont = font;
    offerWholeLabel();
    updateGeometry();
    update();
}

// Height-for-width is turned on only when there is a detail, since only the wrapped detail makes
// the height depend on the width. This matches hasHeightForWidth.
void CheckBox::setDetail(const QString &detail) {
    m_detail = detail;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(!detail.isEmpty());
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QFont CheckBox::detailFont() const { return QuickStyle::font(11); }

// For example, at the regular size without a symbol the label starts at 14 + 6 = 20. A symbol adds
// its side plus 5 more.
qreal CheckBox::textLeft() const {
    qreal x = boxSide(controlSize(this)) + spacing;
    if (!m_symbol.isEmpty()) x += symbolSide(labelFont().pixelSize()) + symbolSpacing;
    return x;
}

// The label's line is as tall as the box or the font's line, whichever is more, so a small font
// still centres on the box.
qreal CheckBox::labelHeight() const { return std::max(boxSide(controlSize(this)), QFontMetricsF(labelFont()).height()); }

// The bounding rectangle gets at least 1 point of width and an effectively unlimited height, so
// the text wraps at the width and its full height is measured.
qreal CheckBox::detailHeight(qreal width) const {
    if (m_detail.isEmpty()) return 0;
    const QRectF bounds = QFontMetricsF(detailFont()).boundingRect(QRectF(0, 0, std::max<qreal>(1, width), 1e6), Qt::TextWordWrap, m_detail);
    return detailSpacing + bounds.height();
}

// The detail wraps in what is left to the right of the label's start. At width 200 and the regular
// size without a symbol, that is 180, and the height is the label's line plus 4 plus the wrapped
// lines.
int CheckBox::heightForWidth(int width) const {
    return static_cast<int>(std::ceil(labelHeight() + detailHeight(width - textLeft())));
}

QFont CheckBox::labelFont() const {
    if (m_labelFont) return *m_labelFont;
    switch (controlSize(this)) {
    case ControlSize::mini:
        return QuickStyle::font(9);
    case ControlSize::small:
        return QuickStyle::font(11);
    case ControlSize::regular:
    case ControlSize::large:
        break;
    }
    return QuickStyle::font(13);
}

// Without a detail the box centres in the whole height. For example, a height of 22 and a side of
// 14 give a top of 4.
QRectF CheckBox::boxRect() const {
    const qreal side = boxSide(controlSize(this));
    // Beside the label's line when a detail follows it.
    const qreal line = m_detail.isEmpty() ? height() : labelHeight();
    return QRectF(0, (line - side) / 2, side, side);
}

QSize CheckBox::sizeHint() const {
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const qreal box = boxSide(controlSize(this));
    qreal width = box;
    if (!m_symbol.isEmpty()) width += spacing + symbolSide(font.pixelSize());
    // After a symbol the label uses the symbol's smaller spacing, which matches textLeft.
    if (!m_label.isEmpty()) width += (m_symbol.isEmpty() ? spacing : symbolSpacing) + metrics.horizontalAdvance(m_label);
    if (!m_detail.isEmpty()) {
        // A long detail asks for a line of a readable length and wraps beyond it.
        const qreal detail = std::min<qreal>(QFontMetricsF(detailFont()).horizontalAdvance(m_detail), 320);
        width = std::max(width, textLeft() + detail);
        const int wide = static_cast<int>(std::ceil(width));
        return QSize(wide, heightForWidth(wide));
    }
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(std::max(box, metrics.height()))));
}

// The height stays the preferred one. With a detail, that is the height at the preferred width.
QSize CheckBox::minimumSizeHint() const {
    // Narrower than its label, the label is shortened at its end.
    return QSize(static_cast<int>(std::ceil(boxSide(controlSize(this)))), sizeHint().height());
}

// A style change can change the control size, and with it the fonts and the box side, so the
// label's cut and the size hint are redone.
void CheckBox::changeEvent(QEvent *event) {
    HoverButton::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        offerWholeLabel();
        updateGeometry();
    }
}

void CheckBox::resizeEvent(QResizeEvent *event) {
    HoverButton::resizeEvent(event);
    offerWholeLabel();
}

LimitedText::Layout CheckBox::labelLayout() const {
    // Half a point of slack keeps a label from being cut when it overruns the room by rounding
    // alone.
    return LimitedText::oneLine(m_label, labelFont(), std::max<qreal>(0, width() - textLeft()) + 0.5);
}

void CheckBox::offerWholeLabel() { LimitedText::offerWhole(*this, m_label, labelLayout().cut); }

void CheckBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const bool dark = QuickStyle::appearance(colours) == Appearance::dark;
    const QRectF box = boxRect();
    // Everything is drawn through the layer, so the opacity of a disabled checkbox applies to the
    // box, the mark and the text alike.
    paintWithOpacity(painter, rect(), isEnabled() ? 1.0 : disabledButtonOpacity, [&](QPainter &layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            fillRounded(layer, box, boxRadius, QuickStyle::accent(colours));
        } else {
            // A white box sitting on a faint shadow, or a lifted grey one in the dark.
            fillRounded(layer, box.translated(0, 0.5), boxRadius, QColor(0, 0, 0, dark ? 60 : 20));
            fillRounded(layer, box, boxRadius, dark ? QColor(0x5a, 0x5a, 0x5c) : QColor(Qt::white));
            strokeRoundedInside(layer, box, boxRadius, 0.5, dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 70));
        }
        // The press darkens either state, painted over the fill.
        if (isDown()) fillRounded(layer, box, boxRadius, QColor(0, 0, 0, 30));
        if (isChecked()) {
            // The check is laid out in fractions of the side, so it scales with the box. At a side
            // of 14 the stroke is 14 × 0.13 = 1.82 wide.
            const qreal s = box.width();
            QPainterPath check;
            check.moveTo(box.left() + 0.25 * s, box.top() + 0.52 * s);
            check.lineTo(box.left() + 0.43 * s, box.top() + 0.71 * s);
            check.lineTo(box.left() + 0.76 * s, box.top() + 0.29 * s);
            QPen pen(Qt::white, s * 0.13);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            layer.strokePath(check, pen);
        }

        const QFont font = labelFont();
        const QColor text = QuickStyle::primary(colours);
        // This is the same line boxRect centres on, so the symbol and the label line up with the
        // box.
        const qreal line = m_detail.isEmpty() ? height() : labelHeight();
        qreal x = box.right() + spacing;
        if (!m_symbol.isEmpty()) {
            const qreal glyph = symbolSide(font.pixelSize());
            paintSymbol(layer, QRectF(x, line / 2.0 - glyph / 2, glyph, glyph), m_symbol, text);
            x += glyph + symbolSpacing;
        }
        if (!m_label.isEmpty()) {
            // The label gets every remaining point up to the right edge, and the layout decides
            // where it is cut.
            LimitedText::paint(layer, QRectF(x, 0, std::max<qreal>(0, width() - x), line), labelLayout(), text);
        }
        if (!m_detail.isEmpty()) {
            layer.setFont(detailFont());
            layer.setPen(toneColor(colours, Tone::secondary));
            // The detail fills the rest of the height below the label's line, which heightForWidth
            // sized for it.
            layer.drawText(QRectF(x, line + detailSpacing, std::max<qreal>(0, width() - x), height() - line - detailSpacing),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_detail);
        }
    });
}

} // namespace vantermoor::ui
