#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace vantermoor::ui {

// The light or dark appearance of the system.
enum class Appearance { light, dark };

// The shared look of the panel, the sheets and the settings window: four colours, two fonts and
// the named colours every view draws with.
//
// The colours are read from a palette rather than stored, so that they follow the light or dark
// appearance and the accent colour the system hands to the application (on a Mac the palette
// carries the system's dynamic colours; elsewhere `systemPalette` supplies the same values).
// Lengths and font sizes are in points: device-independent pixels, which Qt scales to the
// screen's device pixel ratio.
namespace QuickStyle {

// The appearance a palette stands for: dark when its window background is dark.
Appearance appearance(const QPalette &palette);

// The window background (canvas) and the control background (surface).
QColor canvas(const QPalette &palette);
QColor surface(const QPalette &palette);
// The separator colour at opacity 0.3: the hairline of cards and plain buttons.
QColor border(const QPalette &palette);
// The primary colour at opacity 0.045: the wash of a hovered button.
QColor hover(const QPalette &palette);
// The sidebar's material, stood in by an opaque colour per appearance (a Mac blends the desktop
// behind the window into it).
QColor sidebar(const QPalette &palette);
// A selected row while its list does not have the keyboard focus (the Mac's unemphasised
// selection): a neutral grey.
QColor unemphasizedSelection(const QPalette &palette);

// Colour words shared by every view.
QColor accent(const QPalette &palette);
QColor primary(const QPalette &palette);
// Secondary text (also the hierarchical secondary style).
QColor secondary(const QPalette &palette);
// The standard divider line.
QColor separator(const QPalette &palette);
QColor red(const QPalette &palette);
QColor orange(const QPalette &palette);

// `color` with its opacity multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);

// The system font at `size` points and `weight`, with the CJK font that shows every Chinese
// text in simplified forms listed after it. The weight is the one `nearestWeight` picks among the
// faces that CJK family is installed in, so a medium text is drawn in a Medium face where there is
// one rather than in Regular, and a semibold one in the nearest face short of Bold.
QFont font(int size, QFont::Weight weight = QFont::Normal);
// The face weight (100 to 900) a text of weight `requested` is drawn in, given the weights the
// family is installed in: the nearest, the lighter of two equally near; a request between Regular
// and Bold (medium, semibold) takes a face between Regular and Bold where there is one, since Bold
// is too heavy for it. Without any face, the request itself.
int nearestWeight(int requested, const QList<int> &installed);
// System font 20 pt semibold: page titles.
QFont title();
// System font 12 pt regular: captions.
QFont caption();

// The system colours of a Mac in the given appearance, for hosts whose platform does not supply
// them (the simulated Mac, the screenshots). The accent colour is the default blue.
QPalette systemPalette(Appearance appearance);

} // namespace QuickStyle

// The colour a text is drawn in, by role.
enum class Tone { primary, secondary, accent, red, orange, white };

// The colour of `tone` in `palette`, at `opacity`.
QColor toneColor(const QPalette &palette, Tone tone, qreal opacity = 1.0);

// Draws the text of `widget` (a label, a field) in `tone` at `opacity`, and keeps it so when the
// appearance or the accent colour changes.
void setTone(QWidget *widget, Tone tone, qreal opacity = 1.0);

} // namespace vantermoor::ui
