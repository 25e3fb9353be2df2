#include "ui/style/Shapes.h"

#include <QCache>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantermoor::ui {

namespace {

// How far the easing of a corner reaches beyond the arc, as a share of the radius.
constexpr qreal cornerSmoothing = 0.6;

constexpr qreal radians(qreal degrees) { return degrees * M_PI / 180.0; }

// The measures of one corner, the same for all four.
struct Corner {
    qreal radius = 0;
    qreal reach = 0;  // how far the corner reaches into each edge
    qreal a = 0, b = 0, c = 0, d = 0;
    qreal arcDegrees = 90;
};

Corner cornerFor(qreal radius, qreal width, qreal height) {
    Corner corner;
    const qreal limit = std::max<qreal>(0, std::min(width, height) / 2);
    qreal r = std::clamp<qreal>(radius, 0, limit);
    qreal smoothing = cornerSmoothing;
    if (r > 0 && (1 + smoothing) * r > limit) smoothing = std::max<qreal>(0, limit / r - 1);
    corner.radius = r;
    corner.reach = (1 + smoothing) * r;
    if (r <= 0) return corner;

    // The corner is a circular arc of (1 - smoothing) × 90° in the middle, joined to each edge by a
    // cubic curve whose first two control points lie on the edge (curvature 0 where it leaves).
    corner.arcDegrees = 90 * (1 - smoothing);
    const qreal arcSection = std::sin(radians(corner.arcDegrees / 2)) * r * std::sqrt(2.0);
    const qreal alpha = (90 - corner.arcDegrees) / 2;
    const qreal arcEndToCorner = r * std::tan(radians(alpha / 2));
    const qreal beta = 45 * smoothing;
    corner.c = arcEndToCorner * std::cos(radians(beta));
    corner.d = corner.c * std::tan(radians(beta));
    corner.b = (corner.reach - arcSection - corner.c - corner.d) / 3;
    corner.a = 2 * corner.b;
    return corner;
}

// Appends one corner to `path`. `tip` is the rectangle's corner point, `in` the direction of the
// edge arriving at it and `out` the direction of the edge leaving it; the path is at the point
// `reach` before the tip on the incoming edge.
void appendCorner(QPainterPath &path, const Corner &corner, QPointF tip, QPointF in, QPointF out) {
    auto at = [&](qreal before, qreal after) { return tip - before * in + after * out; };
    const qreal p = corner.reach;
    const qreal a = corner.a, b = corner.b, c = corner.c, d = corner.d;
    if (corner.radius <= 0) {
        path.lineTo(tip);
        return;
    }
    path.cubicTo(at(p - a, 0), at(p - a - b, 0), at(p - a - b - c, d));
    const QPointF centre = at(corner.radius, corner.radius);
    const QPointF start = at(p - a - b - c, d);
    // Qt measures arc angles counter-clockwise with y pointing up.
    const qreal startAngle = -std::atan2(start.y() - centre.y(), start.x() - centre.x()) * 180.0 / M_PI;
    const QRectF circle(centre.x() - corner.radius, centre.y() - corner.radius, 2 * corner.radius, 2 * corner.radius);
    path.arcTo(circle, startAngle, -corner.arcDegrees);
    path.cubicTo(at(0, p - a - b), at(0, p - a), at(0, p));
}

// One pass of a box blur of `radius` pixels along the rows (`step` 1) or the columns (`step`
// the row length) of an alpha buffer; the edges are held at zero.
void boxBlur(std::vector<int> &alpha, int width, int height, int radius, bool alongRows) {
    if (radius <= 0) return;
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int stride = alongRows ? 1 : width;
    const int lineStride = alongRows ? width : 1;
    const int window = 2 * radius + 1;
    std::vector<int> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        int *start = alpha.data() + static_cast<ptrdiff_t>(l) * lineStride;
        for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = start[static_cast<ptrdiff_t>(i) * stride];
        int sum = 0;
        for (int i = 0; i <= std::min(radius, length - 1); ++i) sum += line[static_cast<size_t>(i)];
        for (int i = 0; i < length; ++i) {
            start[static_cast<ptrdiff_t>(i) * stride] = sum / window;
            const int entering = i + radius + 1;
            const int leaving = i - radius;
            if (entering < length) sum += line[static_cast<size_t>(entering)];
            if (leaving >= 0) sum -= line[static_cast<size_t>(leaving)];
        }
    }
}

// The shadow picture of a shape of `size` points: its alpha blurred by three box passes (close to a
// Gaussian), in `color`, with `blur` points of room on every side.
QImage shadowImage(QSizeF size, qreal radius, qreal blur, const QColor &color, qreal ratio) {
    const int pad = static_cast<int>(std::ceil(blur * ratio)) + 1;
    const QSize shape = (size * ratio).toSize();
    const int width = shape.width() + 2 * pad, height = shape.height() + 2 * pad;
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(pad, pad, shape.width(), shape.height()), radius * ratio), Qt::black);
    }
    std::vector<int> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x) alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = qAlpha(row[x]);
    }
    const int pass = std::max(1, static_cast<int>(std::lround(blur * ratio / 3)));
    for (int i = 0; i < 3; ++i) {
        boxBlur(alpha, width, height, pass, true);
        boxBlur(alpha, width, height, pass, false);
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] * color.alpha() / 255;
            row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal radius, qreal blur, const QColor &color) {
    if (rect.isEmpty() || color.alpha() == 0) return;
    const qreal ratio = devicePixelRatio(painter);
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(color.rgba())
                            .arg(ratio);
    static QCache<QString, QImage> pictures(8);
    QImage *picture = pictures.object(key);
    if (!picture) {
        picture = new QImage(shadowImage(rect.size(), radius, blur, color, ratio));
        pictures.insert(key, picture);
    }
    // The room the picture leaves around the shape, as `shadowImage` made it.
    const qreal pad = (std::ceil(blur * ratio) + 1) / ratio;
    painter.drawImage(rect.topLeft() - QPointF(pad, pad), *picture);
}

QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    const Corner corner = cornerFor(radius, rect.width(), rect.height());
    const qreal p = corner.reach;
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + p, t);
    path.lineTo(r - p, t);
    appendCorner(path, corner, {r, t}, {1, 0}, {0, 1});
    path.lineTo(r, b - p);
    appendCorner(path, corner, {r, b}, {0, 1}, {-1, 0});
    path.lineTo(l + p, b);
    appendCorner(path, corner, {l, b}, {-1, 0}, {0, -1});
    path.lineTo(l, t + p);
    appendCorner(path, corner, {l, t}, {0, -1}, {1, 0});
    path.closeSubpath();
    return path;
}

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color) {
    if (color.alpha() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, radius), color);
    painter.restore();
}

void strokeRoundedInside(QPainter &painter, const QRectF &rect, qreal radius, qreal lineWidth, const QColor &color) {
    if (color.alpha() == 0 || lineWidth <= 0) return;
    const qreal inset = lineWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, lineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max<qreal>(0, radius - inset)));
    painter.restore();
}

qreal devicePixelRatio(const QPainter &painter) {
    // A widget rendered into a picture paints on the widget, whose ratio is its screen's, while the
    // painter's transform carries the picture's.
    const QTransform transform = painter.deviceTransform();
    const qreal scale = std::sqrt(std::abs(transform.m11() * transform.m22() - transform.m12() * transform.m21()));
    const qreal device = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::max(device, scale > 0 ? scale : 1.0);
}

void paintWithOpacity(QPainter &painter, const QRectF &rect, qreal opacity, const std::function<void(QPainter &)> &paint) {
    if (opacity >= 1) {
        paint(painter);
        return;
    }
    if (rect.isEmpty() || opacity <= 0) return;
    // The layer matches the device's pixel density, so what it holds stays sharp.
    const qreal ratio = devicePixelRatio(painter);
    const QRectF bounds = rect.toAlignedRect();
    QPixmap layer((bounds.size() * ratio).toSize());
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.setFont(painter.font());
        layerPainter.setPen(painter.pen());
        layerPainter.translate(-bounds.topLeft());
        paint(layerPainter);
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawPixmap(bounds.topLeft(), layer);
    painter.restore();
}

} // namespace vantermoor::ui
