/*
 * Paints a one-point line inset from either side. The widget stays one point high and expands
 * across its row.
 */
#include "ui/components/Divider.h"

#include "ui/style/QuickStyle.h"

#include <QPainter>

namespace vantermoor::ui {

Divider::Divider(int inset, QWidget *parent) : Divider(inset, inset, parent) {}

Divider::Divider(int leading, int trailing, QWidget *parent) : QWidget(parent), m_leading(leading), m_trailing(trailing) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::setLineShown(bool shown) {
    if (shown == m_lineShown) return;
    m_lineShown = shown;
    update();
}

void Divider::paintEvent(QPaintEvent *) {
    // With the line hidden the widget still takes its one point in the layout and paints nothing.
    if (!m_lineShown) return;
    QPainter painter(this);
    painter.fillRect(QRectF(m_leading, 0, width() - m_leading - m_trailing, 1), QuickStyle::separator(palette()));
}

} // namespace vantermoor::ui
