#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace vantermoor::ui {

// The icons of the views. The views name their icons by system symbol names ("bolt",
// "keyboard", "sun.max", ...); one table maps every such name to drawings of one open icon set,
// Bootstrap Icons (MIT): outlined by default, filled for the ".fill" names, all on one grid with
// one stroke width. Where the set has no single drawing for a name, the table composes it from two
// of the set's drawings (a badge on a base, a glyph in a circle, a slash across). Only the drawings
// the table uses are compiled into the program as Qt resources (":/symbols/<drawing>.svg", with the
// set's licence as ":/symbols/LICENSE"), so nothing is looked up on the host at run time. The
// painter recolours the drawing, so it takes the colour of the text beside it.

// Every symbol name the table knows, in the table's order.
QStringList symbolNames();

// Whether `name` is in the table.
bool isKnownSymbol(const QString &name);

// The resource files `name` is drawn from (several for a composed symbol); empty when the name is
// unknown.
QStringList symbolFiles(const QString &name);

// The side of the square box of a symbol shown at a font size of `fontSize` points, so that it
// sits with text of that size as a glyph of the system's symbol font would.
qreal symbolSide(qreal fontSize);

// Paints `name` in `color`, as large as fits in `rect` and centred in it, aligned to device pixels.
// An unknown name paints nothing.
void paintSymbol(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);

// `name` in `color` as a square pixmap of `side` points at `devicePixelRatio`; null when unknown.
QPixmap symbolPixmap(const QString &name, qreal side, const QColor &color, qreal devicePixelRatio);

// `name` as an icon in `color`, drawn sharp at any size and pixel ratio (for menus, tool tips and
// other places that take an icon). The button styles tint an icon's shape with the colour of the
// label, whatever colour it was made in.
QIcon symbolIcon(const QString &name, const QColor &color = QColor(0, 0, 0, 217));

} // namespace vantermoor::ui
