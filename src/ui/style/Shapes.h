#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <functional>

class QPainter;

namespace vantermoor::ui {

// A rounded rectangle whose corners use the continuous (squircle) style: each corner eases out of
// the straight edge into the arc instead of meeting it abruptly, so the curvature has no jump.
// The rounding reaches (1 + 0.6) × `radius` into each edge; in a rectangle too small for that,
// the easing shrinks first and the radius after, so the shape stays a proper rounded rectangle.
QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius);

// Fills the continuous rounded rectangle.
void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color);

// Strokes the continuous rounded rectangle along its inside edge: the line is inset by half its
// width, so it never spills outside the shape.
void strokeRoundedInside(QPainter &painter, const QRectF &rect, qreal radius, qreal lineWidth, const QColor &color);

// Paints the soft shadow of a continuous rounded rectangle: the shape in `color`, blurred so that
// it fades out over `blur` points beyond its edge. The shadow of the shape is drawn whole, also
// under the shape itself, so the shape is painted after it. Pictures are kept for the last sizes
// asked, so a menu repainting a row does not blur again.
void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal radius, qreal blur, const QColor &color);

// The number of device pixels per point that `painter` draws at: the pixel ratio of the screen, or
// of the picture a widget is rendered into.
qreal devicePixelRatio(const QPainter &painter);

// Paints what `paint` draws onto a transparent layer of `rect` and lays that layer over `painter`
// at `opacity`, so overlapping parts (a fill, its border, a label) fade together as one picture.
// With opacity 1 it paints directly.
void paintWithOpacity(QPainter &painter, const QRectF &rect, qreal opacity, const std::function<void(QPainter &)> &paint);

} // namespace vantermoor::ui
