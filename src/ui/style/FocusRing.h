#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>

#include <functional>

class QPainter;
class QWidget;

namespace vantermoor::ui {

// The outline a focus ring follows: a continuous rounded rectangle in the control's own
// coordinates (a capsule when the radius is half the height).
struct FocusShape {
    QRectF rect;
    qreal radius = 0;
};

// The keyboard focus ring of the Mac: a band of the accent colour laid just outside a control's
// outline, shown while the control holds the keyboard focus that the keyboard gave it (Tab or
// Backtab), never when a click or the program put the focus there. It hides while the window is
// inactive and returns when the window is active again.
//
// The ring is drawn by a small transparent widget laid over the control's surroundings, so it may
// reach beyond the control's own rectangle without changing the control's size.
namespace FocusRing {

// The width of the band, in points.
inline constexpr qreal width = 3;

// Gives `control` a focus ring along the outline `shape` returns (asked each time the ring is
// drawn, so it may follow the control's state). Setting it again replaces the outline.
void attach(QWidget *control, std::function<FocusShape()> shape);
// Gives `control` a focus ring along its whole rectangle with corner `radius`.
void attach(QWidget *control, qreal radius);
// Gives `control` a ring along its whole rectangle with corner `radius` unless an outline was
// attached to it: what a button style or a base class offers yields to the control's own outline
// (a card drawn with a larger radius keeps it), whichever comes first.
void offer(QWidget *control, qreal radius);

// Whether `control` shows its ring now.
bool isShown(const QWidget *control);

// Shows or hides the ring of `control` as keyboard focus would, without moving the focus (so that
// several controls of a screenshot can show the focused state at once). A control without a ring
// gets one along its whole rectangle.
void show(QWidget *control, bool shown = true);

// The colour of the band: the accent colour at half strength (0.65 in the dark appearance).
QColor color(const QPalette &palette);

// Paints the band around `shape` (given in the painter's coordinates).
void paint(QPainter &painter, const FocusShape &shape, const QPalette &palette);

} // namespace FocusRing

} // namespace vantermoor::ui
