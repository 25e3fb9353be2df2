#include "ui/components/RowDivider.h"

#include "ui/style/QuickStyle.h"

#include <QPainter>

namespace vantermoor::ui {

RowDivider::RowDivider(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

void RowDivider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(QRectF(inset, 0, width() - 2 * inset, 1), QuickStyle::separator(palette()));
}

} // namespace vantermoor::ui
