#pragma once

#include "ui/panel/PanelView.h"

#include <QRect>

#include <optional>
#include <vector>

namespace vantermoor {

// Where the quick panel goes, in Qt's global coordinates (y grows downwards).
namespace PanelPlacement {

// The panel's content is laid out for this width and, before it shows, for the tallest panel.
inline constexpr int kWidth = ui::PanelView::panelWidth;
inline constexpr double kMinimumHeight = 280;
inline constexpr double kMaximumHeight = ui::PanelView::tallestPanel;
// Stands in for the visible frame when there is no screen at all.
inline const QRect kNoScreen(0, 0, 1200, 850);

// The visible frame the panel goes on: that of the screen holding the status button, else that
// of the main screen (the first), else kNoScreen. `frames` and `visibleFrames` are the screens'
// in the same order.
QRect visibleFrame(const std::vector<QRect> &frames, const std::vector<QRect> &visibleFrames, const std::optional<QRect> &button);

// The panel's height: its content's, at least 280, at most 700 and the visible height less 20.
int height(double preferred, const QRect &visible);

// The panel's frame: 400 wide, centred under the button with its top 6 points below it (or, with
// no button on screen, 16 points from the right and 8 from the top of the visible frame), its
// bottom kept 8 points above the visible bottom, then its left edge kept 8 points inside the
// visible left and at most 408 points from the visible right (which wins on a narrow screen).
QRect frame(double preferredHeight, const QRect &visible, const std::optional<QRect> &button);

} // namespace PanelPlacement

} // namespace vantermoor
