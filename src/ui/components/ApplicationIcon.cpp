#include "ui/components/ApplicationIcon.h"

#include "ui/components/AccessibleControls.h"
#include "ui/style/Shapes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace vantermoor::ui {

ApplicationIcon::ApplicationIcon(const QByteArray &icon, int side, QWidget *parent) : QWidget(parent) {
    installAccessibleControls();
    setFixedSize(side, side);
    if (icon.isEmpty()) return;
    // A drawing (SVG: XML text) is kept as one, so that it is drawn sharp at any size; anything
    // else is a picture.
    if (icon.trimmed().startsWith('<')) {
        auto drawing = std::make_unique<QSvgRenderer>(icon);
        if (drawing->isValid()) m_drawing = std::move(drawing);
        return;
    }
    m_picture = QImage::fromData(icon);
}

ApplicationIcon::~ApplicationIcon() = default;

void ApplicationIcon::paintMark(QPainter &painter, const QRectF &rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = rect.width();
    QLinearGradient tile(rect.topLeft(), rect.bottomLeft());
    tile.setColorAt(0, QColor(0x5f, 0xc4, 0x8f));
    tile.setColorAt(1, QColor(0x23, 0x8a, 0x69));
    painter.fillPath(continuousRoundedRect(rect, s * 0.225), tile);

    // The leaf, standing on the boat as its sail.
    const auto at = [&](qreal x, qreal y) { return QPointF(rect.left() + x * s, rect.top() + y * s); };
    QPainterPath leaf;
    leaf.moveTo(at(0.52, 0.62));
    leaf.cubicTo(at(0.30, 0.52), at(0.34, 0.26), at(0.62, 0.18));
    leaf.cubicTo(at(0.70, 0.38), at(0.66, 0.56), at(0.52, 0.62));
    painter.fillPath(leaf, QColor(255, 255, 255, 235));
    // The hull.
    QPainterPath hull;
    hull.moveTo(at(0.18, 0.64));
    hull.lineTo(at(0.82, 0.64));
    hull.cubicTo(at(0.76, 0.78), at(0.64, 0.80), at(0.50, 0.80));
    hull.cubicTo(at(0.36, 0.80), at(0.24, 0.78), at(0.18, 0.64));
    painter.fillPath(hull, Qt::white);
    painter.restore();
}

void ApplicationIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_drawing) {
        m_drawing->render(&painter, QRectF(rect()));
    } else if (!m_picture.isNull()) {
        // Scaled down in one smooth step to the device's pixels, not by the painter's filter.
        QImage scaled = m_picture.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(devicePixelRatioF());
        const QSizeF shown = scaled.deviceIndependentSize();
        painter.drawImage(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), scaled);
    } else {
        paintMark(painter, rect());
    }
}

} // namespace vantermoor::ui
