/*
 * Computes, measures and paints an action's heading from a Content value that contentFor builds
 * from the model and the action. The static paint, height, idealWidth and shownSecondLine all lay
 * out the second line through secondLayout at the same text width, so the height a layout asks for
 * matches what paint draws. The widget keeps one Content and answers heightForWidth through a
 * memo. Each time the model reports a change of action status, follow rebuilds the content, and it
 * clears the memo only when the content actually changed.
 */
#include "ui/tiles/QuickActionHeading.h"

#include "app/model/AppModel.h"
#include "ui/components/LimitedText.h"
#include "ui/components/SymbolBadge.h"
#include "ui/tiles/ActionGlyph.h"
#include "ui/tiles/TileBinding.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantermoor::ui {

namespace {

QFont nameFont() { return QuickStyle::font(13, QFont::Medium); }

// The room left for text beside the glyph and its spacing, never below 1, so that layout and
// elision always get a positive width even when the rect is no wider than the glyph.
qreal textWidth(qreal width) { return std::max<qreal>(1, width - ActionGlyph::side - QuickActionHeading::spacing); }

// The second line laid out in the text's width; no lines when there is none.
LimitedText::Layout secondLayout(const QuickActionHeading::Content &content, qreal width) {
    if (content.secondLine.isEmpty()) return {};
    return LimitedText::layout(content.secondLine, QuickStyle::caption(), textWidth(width), content.secondLines);
}

// The name line's font height, plus the line spacing and the second block's height only when the
// second line laid out into lines, so an empty second line adds no gap.
qreal textHeight(const LimitedText::Layout &second) {
    qreal height = QFontMetricsF(nameFont()).height();
    if (!second.lines.isEmpty()) height += QuickActionHeading::lineSpacing + second.height();
    return height;
}

} // namespace

QuickActionHeading::QuickActionHeading(AppModel &model, ActionDefinition action, bool showDetail, bool showStatus, QWidget *parent)
    : QWidget(parent), m_model(model), m_action(std::move(action)), m_showDetail(showDetail), m_showStatus(showStatus) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_action.name);
    // Built before the widget follows the model, so the first size hints and paint already have
    // content.
    m_content = contentFor(model, m_action, showDetail, showStatus);
    followActionStatus(model, this, [this] { follow(); });
}

QuickActionHeading::Content QuickActionHeading::contentFor(const AppModel &model, const ActionDefinition &action, bool showDetail, bool showStatus) {
    Content content;
    content.symbol = action.symbol;
    content.active = model.actionIsOn(action);
    content.name = action.name;
    if (showDetail) {
        content.secondLine = action.detail;
        // Both a detail and a status may take two lines; secondIsDetail is what lets idealWidth
        // tell them apart.
        content.secondLines = 2;
        content.secondIsDetail = true;
    } else if (showStatus) {
        content.secondLine = model.actionStatus(action);
        content.secondTone = content.active ? Tone::accent : Tone::secondary;
        content.secondLines = 2;
    }
    return content;
}

void QuickActionHeading::paint(QPainter &painter, const QRectF &rect, const QPalette &palette, const Content &content) {
    SymbolBadge::paint(painter, QPointF(rect.left(), rect.center().y() - ActionGlyph::side / 2), palette, content.symbol, content.active,
                       ActionGlyph::side);
    const qreal left = rect.left() + ActionGlyph::side + spacing;
    const qreal width = textWidth(rect.width());
    // Laid out once, for the block's height and for painting.
    const LimitedText::Layout second = secondLayout(content, rect.width());
    const qreal total = textHeight(second);
    // Starts the text block so that it is centred vertically in rect, as the glyph is.
    qreal y = rect.center().y() - total / 2;

    const QFont name = nameFont();
    const qreal nameHeight = QFontMetricsF(name).height();
    painter.save();
    painter.setFont(name);
    painter.setPen(QuickStyle::primary(palette));
    painter.drawText(QRectF(left, y, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(name).elidedText(content.name, Qt::ElideRight, width));
    painter.restore();
    y += nameHeight + lineSpacing;
    if (!second.lines.isEmpty()) LimitedText::paint(painter, QRectF(left, y, width, second.height()), second, toneColor(palette, content.secondTone));
}

QStringList QuickActionHeading::shownSecondLine(const Content &content, qreal width) { return secondLayout(content, width).lines; }

qreal QuickActionHeading::height(const Content &content, qreal width) {
    // Never shorter than the glyph, so a heading with only a name still fits its icon.
    return std::max(ActionGlyph::side, textHeight(secondLayout(content, width)));
}

qreal QuickActionHeading::idealWidth(const Content &content) {
    qreal text = QFontMetricsF(nameFont()).horizontalAdvance(content.name);
    // Only a status counts toward the ideal width, so the size hint is wide enough to show it on
    // one line. A detail is left to wrap within whatever width the layout gives.
    if (!content.secondLine.isEmpty() && !content.secondIsDetail) {
        text = std::max(text, QFontMetricsF(QuickStyle::caption()).horizontalAdvance(content.secondLine));
    }
    return ActionGlyph::side + spacing + text;
}

int QuickActionHeading::heightForWidth(int width) const {
    // Layouts ask for the same widths repeatedly, so heights are memoised per width. Each result
    // is rounded up so the text is never clipped.
    return m_heights.height(width, [this](int wide) { return static_cast<int>(std::ceil(height(m_content, wide))); });
}

QSize QuickActionHeading::sizeHint() const {
    const int width = static_cast<int>(std::ceil(idealWidth(m_content)));
    return QSize(width, heightForWidth(width));
}

QSize QuickActionHeading::minimumSizeHint() const {
    // The minimum height is the one needed with 60 units of text beside the glyph, while the
    // minimum width is the glyph alone.
    return QSize(static_cast<int>(ActionGlyph::side), static_cast<int>(std::ceil(height(m_content, ActionGlyph::side + spacing + 60))));
}

void QuickActionHeading::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paint(painter, rect(), palette(), m_content);
}

void QuickActionHeading::follow() {
    Content content = contentFor(m_model, m_action, m_showDetail, m_showStatus);
    // Equal content needs neither a layout pass nor a repaint.
    if (content == m_content) return;
    // A status may take a second line where another took one.
    const bool resized = content.secondLine != m_content.secondLine || content.secondLines != m_content.secondLines;
    m_content = std::move(content);
    // Cached heights were measured for the old content.
    m_heights.forget();
    setAccessibleDescription(m_content.secondLine);
    // Only the second line's text or line count can change the height; other changes just repaint.
    if (resized) updateGeometry();
    update();
}

} // namespace vantermoor::ui
