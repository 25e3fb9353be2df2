/*
 * Lays out text in at most a set number of lines at a given width, shrinking a single line before
 * eliding it, and paints the result. The widget caches heights per width in m_heights, which
 * setText and font or style changes clear. The cut-text tooltip is refreshed after text, font,
 * style or size changes, since each can decide whether the text is cut.
 */
#include "ui/components/LimitedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vantermoor::ui {

namespace {

// The font sizes tried between full size and the smallest allowed, largest first.
constexpr int kShrinkSteps = 10;

// Scales whichever size the font uses, keeping it at least 1: pixel sizes round up, points stay
// fractional. For example, 13 px at 0.55 gives ceil(7.15) = 8 px.
QFont scaled(QFont font, qreal scale) {
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, static_cast<int>(std::ceil(font.pixelSize() * scale))));
    } else {
        font.setPointSizeF(std::max<qreal>(1, font.pointSizeF() * scale));
    }
    return font;
}

} // namespace

LimitedText::LimitedText(const QString &text, const QFont &font, Tone tone, int maxLines, qreal minimumScale, QWidget *parent)
    : QWidget(parent), m_text(text), m_tone(tone), m_maxLines(std::max(1, maxLines)), m_minimumScale(std::clamp<qreal>(minimumScale, 0.1, 1.0)) {
    setFont(font);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LimitedText::setText(const QString &text) {
    if (text == m_text) return;
    m_text = text;
    // Cached heights belong to the old text, so they are dropped before layouts ask again.
    m_heights.forget();
    setAccessibleName(text);
    offerWholeText();
    updateGeometry();
    update();
}

void LimitedText::setTone(Tone tone, qreal opacity) {
    if (tone == m_tone && opacity == m_opacity) return;
    m_tone = tone;
    m_opacity = opacity;
    update();
}

LimitedText::Layout LimitedText::layout(const QString &text, const QFont &font, qreal width, int maxLines, qreal minimumScale) {
    Layout result;
    result.font = font;
    result.lineHeight = QFontMetricsF(font).height();
    if (text.isEmpty()) return result;
    // A zero or negative width is raised to 1 before measuring.
    width = std::max<qreal>(width, 1);

    // Shrinking applies only to a one-line limit on text without newlines. All other text goes
    // through line breaking at full size.
    if (maxLines == 1 && !text.contains(QLatin1Char('\n'))) {
        // One line: shrink first, then cut.
        if (QFontMetricsF(font).horizontalAdvance(text) > width && minimumScale < 1.0) {
            for (int step = 1; step <= kShrinkSteps; ++step) {
                // Each step takes a tenth of the allowed shrink: with minimumScale 0.8 it tries
                // 0.98, 0.96 … 0.8 and stops at the first that fits. If none fits, the smallest
                // font is kept and the text is elided in it.
                const qreal scale = 1.0 - (1.0 - minimumScale) * step / kShrinkSteps;
                const QFont smaller = scaled(font, scale);
                result.font = smaller;
                if (QFontMetricsF(smaller).horizontalAdvance(text) <= width) break;
            }
        }
        // The line height stays that of the full-size font, so a shrunk line takes the same height
        // as an unshrunk one.
        result.lineHeight = QFontMetricsF(font).height();
        result.lines.append(QFontMetricsF(result.font).elidedText(text, Qt::ElideRight, width));
        result.cut = result.lines.constLast() != text;
        return result;
    }

    QTextLayout lines(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.setTextOption(option);
    lines.beginLayout();
    for (;;) {
        QTextLine line = lines.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // On the last allowed line, everything from this line's start is joined onto one line,
        // with its newlines turned to spaces.
        if (result.lines.size() + 1 == maxLines) {
            // The last line allowed takes the rest of the text, cut to the width.
            QString rest = text.mid(line.textStart());
            // When this line already reaches the text's end, the rest is just this line, trimmed,
            // and nothing is cut.
            const bool more = line.textStart() + line.textLength() < text.size();
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (more) {
                result.lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
                result.cut = result.lines.constLast() != rest;
            } else {
                result.lines.append(rest.trimmed());
            }
            break;
        }
        // Earlier lines are trimmed of the spaces left at their breaks.
        result.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    lines.endLayout();
    return result;
}

void LimitedText::paint(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color, int maxLines,
                        qreal minimumScale) {
    paint(painter, rect, layout(text, font, rect.width(), maxLines, minimumScale), color);
}

void LimitedText::paint(QPainter &painter, const QRectF &rect, const Layout &shown, const QColor &color) {
    painter.save();
    painter.setPen(color);
    // Lines are centred as a block: a rect 40 high with two 15-high lines starts drawing at top +
    // 5.
    qreal y = rect.top() + (rect.height() - shown.height()) / 2;
    for (const QString &line : shown.lines) {
        painter.setFont(shown.font);
        painter.drawText(QRectF(rect.left(), y, rect.width(), shown.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += shown.lineHeight;
    }
    painter.restore();
}

// Both recompute the layout at the current width instead of reading a cache.
QStringList LimitedText::shownLines() const { return layout(m_text, font(), width(), m_maxLines, m_minimumScale).lines; }

bool LimitedText::isCut() const { return layout(m_text, font(), width(), m_maxLines, m_minimumScale).cut; }

void LimitedText::offerWhole(QWidget &widget, const QString &text, bool cut) {
    const QString tip = cut ? text : QString();
    // The tooltip is written only when it differs; an uncut text clears it.
    if (tip != widget.toolTip()) widget.setToolTip(tip);
}

void LimitedText::offerWholeText() { offerWhole(*this, m_text, isCut()); }

int LimitedText::heightForWidth(int width) const {
    return m_heights.height(width, [this](int wide) {
        const Layout shown = layout(m_text, font(), wide, m_maxLines, m_minimumScale);
        // An empty text still asks for one line height, because height() of no lines is 0.
        return static_cast<int>(std::ceil(std::max<qreal>(shown.lineHeight, shown.height())));
    });
}

QSize LimitedText::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    // The width hint is the widest newline-separated line at full size, unwrapped and unshrunk,
    // and the height is taken at that width.
    for (const QString &line : m_text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    const int width = static_cast<int>(std::ceil(widest));
    return QSize(width, heightForWidth(std::max(width, 1)));
}

QSize LimitedText::minimumSizeHint() const {
    // Narrower than its text it cuts the text short rather than growing.
    return QSize(0, static_cast<int>(std::ceil(QFontMetricsF(font()).height())));
}

void LimitedText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paint(painter, rect(), m_text, font(), toneColor(palette(), m_tone, m_opacity), m_maxLines, m_minimumScale);
}

void LimitedText::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_heights.forget();
        offerWholeText();
        updateGeometry();
    }
}

void LimitedText::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Width decides whether the text is cut, so the tooltip is checked again on every resize.
    offerWholeText();
}

LimitedText *makeName(const QString &text, const QFont &font, Tone tone) {
    auto *name = new LimitedText(text, font, tone, 1);
    // Its width hint is left out of its row's, so the row never widens for a long name.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    name->setSizePolicy(policy);
    return name;
}

} // namespace vantermoor::ui
