/*
 * Measures and paints a ChoiceRow by hand from font metrics. heightForWidth() wraps the detail
 * into the width left after the padding, the spacing, the mark and any caption. paintEvent() lays
 * out the same pieces from right to left: mark, then caption, then text. The width it gives the
 * text therefore matches the one that was measured, and the painted block fits the height the
 * layout granted. The chosen state is the button's checked state, painted as an accent band under
 * the QuietButtonStyle layer and as a filled check mark.
 */
#include "ui/sheets/ChoiceRow.h"

#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"
#include "ui/style/Shapes.h"
#include "ui/style/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantermoor::ui {

namespace {

QFont titleFont() { return QuickStyle::font(13, QFont::Medium); }
QFont detailFont() { return QuickStyle::font(11); }
QFont captionFont() { return QuickStyle::font(11); }
// The mark beside 13 pt text.
qreal markSide() { return symbolSide(13); }

// The width is kept at least 1 so that a row squeezed to nothing still measures. The box is made
// very tall so that the measured height is never capped by it.
qreal wrappedHeight(const QFont &font, const QString &text, qreal width) {
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max<qreal>(1, width), 1e6), Qt::TextWordWrap, text).height();
}

} // namespace

ChoiceRow::ChoiceRow(const QString &title, const QString &detail, Look look, QWidget *parent)
    : ChoiceButton(parent), m_title(title), m_detail(detail), m_look(look) {
    // Assistive tools get the title alone; the detail and caption are not part of the name.
    setAccessibleName(title);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Lets the layout ask for a height at each width, since the wrapped detail grows taller as the
    // row narrows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChoiceRow::setCaption(const QString &caption) {
    // An unchanged caption returns early, so it causes no relayout or repaint.
    if (caption == m_caption) return;
    m_caption = caption;
    // A caption changes trailingWidth() and so the text width and height; the layout must ask
    // again.
    updateGeometry();
    update();
}

void ChoiceRow::setChosen(bool chosen) {
    setChecked(chosen);
    update();
}

qreal ChoiceRow::trailingWidth() const {
    // Without a caption this is the mark alone. A caption adds its advance plus one spacing, for
    // the gap between the caption and the mark.
    qreal width = markSide();
    if (!m_caption.isEmpty()) width += QFontMetricsF(captionFont()).horizontalAdvance(m_caption) + spacing;
    return width;
}

// For a row 300 wide with no caption, this gives 300 − 24 − 12 − the mark's side, with the default
// padding of 12 on each side and spacing 12.
qreal ChoiceRow::textWidth(qreal width) const { return std::max<qreal>(1, width - 2 * m_look.padding - spacing - trailingWidth()); }

int ChoiceRow::heightForWidth(int width) const {
    const qreal text = QFontMetricsF(titleFont()).height() + m_look.lineSpacing + wrappedHeight(detailFont(), m_detail, textWidth(width));
    // The text block or the mark, whichever is taller, plus padding above and below, rounded up. A
    // short detail therefore never makes the row lower than the mark needs.
    return static_cast<int>(std::ceil(2 * m_look.padding + std::max(text, markSide())));
}

QSize ChoiceRow::sizeHint() const {
    // Wide enough for the longer of the title and the detail on one line, so at its preferred
    // width the detail does not wrap.
    const qreal text = std::max(QFontMetricsF(titleFont()).horizontalAdvance(m_title), QFontMetricsF(detailFont()).horizontalAdvance(m_detail));
    const int width = static_cast<int>(std::ceil(2 * m_look.padding + text + spacing + trailingWidth()));
    return QSize(width, heightForWidth(width));
}

// The width leaves no room for text, so the row may shrink until the title is elided. The height
// is the one a 200-wide row would need.
QSize ChoiceRow::minimumSizeHint() const { return QSize(2 * m_look.padding + static_cast<int>(std::ceil(trailingWidth())), heightForWidth(200)); }

void ChoiceRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const QRectF box = rect();
    const QColor accent = QuickStyle::accent(colours);
    if (isChosen()) {
        const QColor band = QuickStyle::withOpacity(accent, 0.06);
        // The band is painted before QuietButtonStyle::paint, so whatever that layer draws lies
        // over it.
        if (m_look.bandRadius > 0) {
            fillRounded(painter, box, m_look.bandRadius, band);
        } else {
            painter.fillRect(box, band);
        }
    }
    QuietButtonStyle::paint(painter, box, colours, state(), [&](QPainter &layer) {
        const QRectF content = box.adjusted(m_look.padding, m_look.padding, -m_look.padding, -m_look.padding);
        const qreal middle = content.center().y();
        const qreal mark = markSide();
        qreal right = content.right();
        // The mark sits at the right edge of the padded content, centred vertically.
        const QRectF markRect(right - mark, middle - mark / 2, mark, mark);
        if (isChosen()) {
            paintSymbol(layer, markRect, QStringLiteral("checkmark.circle.fill"), accent);
        } else {
            paintSymbol(layer, markRect, QStringLiteral("circle"), toneColor(colours, Tone::secondary, m_look.circleOpacity));
        }
        // Each trailing piece moves `right` left by its width and one spacing.
        right -= mark + spacing;
        if (!m_caption.isEmpty()) {
            const qreal captionWidth = QFontMetricsF(captionFont()).horizontalAdvance(m_caption);
            layer.setFont(captionFont());
            layer.setPen(toneColor(colours, Tone::secondary));
            layer.drawText(QRectF(right - captionWidth, content.top(), captionWidth + 1, content.height()), Qt::AlignRight | Qt::AlignVCenter,
                           m_caption);
            right -= captionWidth + spacing;
        }

        // The title and the detail, centred together beside the mark.
        const qreal width = std::max<qreal>(1, right - content.left());
        const qreal titleHeight = QFontMetricsF(titleFont()).height();
        // The width here equals textWidth() for the same row, so the wrapped detail takes the
        // height that heightForWidth() asked for.
        const qreal detailHeight = wrappedHeight(detailFont(), m_detail, width);
        // Centres the title, gap and detail as one block on the row's middle, so a one-line detail
        // and a wrapped one both sit centred.
        const qreal top = middle - (titleHeight + m_look.lineSpacing + detailHeight) / 2;
        layer.setFont(titleFont());
        layer.setPen(QuickStyle::primary(colours));
        // The title stays on one line and is elided at the right; only the detail wraps.
        layer.drawText(QRectF(content.left(), top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetricsF(titleFont()).elidedText(m_title, Qt::ElideRight, width));
        layer.setFont(detailFont());
        layer.setPen(toneColor(colours, Tone::secondary));
        layer.drawText(QRectF(content.left(), top + titleHeight + m_look.lineSpacing, width, detailHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       m_detail);
    });
}

} // namespace vantermoor::ui
