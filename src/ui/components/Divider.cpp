#include "ui/components/Divider.h"

#include "ui/style/QuickStyle.h"

#include <QPainter>

namespace vantermoor::ui {

Divider::Divider(int inset, QWidget *parent) : QWidget(parent), m_inset(inset) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

void Divider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(QRectF(m_inset, 0, width() - 2 * m_inset, 1), QuickStyle::separator(palette()));
}

} // namespace vantermoor::ui
