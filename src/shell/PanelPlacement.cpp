/*
 * Places the quick panel: it picks a visible frame, clamps the content height, then positions and
 * clamps the rectangle.
 */
#include "shell/PanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace vantermoor::PanelPlacement {

QRect visibleFrame(const std::vector<QRect> &frames, const std::vector<QRect> &visibleFrames, const std::optional<QRect> &button) {
    if (frames.empty() || visibleFrames.size() != frames.size()) return kNoScreen;
    if (button) {
        for (std::size_t index = 0; index < frames.size(); ++index) {
            // The screen containing the button's centre wins; a button on no screen falls back to
            // the first.
            if (frames[index].contains(button->center())) return visibleFrames[index];
        }
    }
    return visibleFrames.front();
}

int height(double preferred, const QRect &visible) {
    const double height = std::min({static_cast<double>(visible.height()) - 20, kMaximumHeight, std::max(preferred, kMinimumHeight)});
    return static_cast<int>(std::lround(height));
}

QRect frame(double preferredHeight, const QRect &visible, const std::optional<QRect> &button) {
    const int panelHeight = height(preferredHeight, visible);
    // Edges as the Mac measures them: the right and bottom edges lie past the last point.
    const double right = visible.x() + visible.width();
    const double bottom = visible.y() + visible.height();
    double x = right - 416;
    double top = visible.y() + 8;
    if (button) {
        x = button->x() + button->width() / 2.0 - kWidth / 2.0;
        top = button->y() + button->height() + 6;
    }
    // With a visible bottom of 900 and a 600-point panel, the top can be at most 900 − 8 − 600 =
    // 292.
    top = std::min(top, bottom - 8 - panelHeight);
    x = std::max(x, visible.x() + 8.0);
    // Applied after the left clamp, so on a screen too narrow for both, the right limit decides.
    x = std::min(x, right - 408);
    return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(top)), kWidth, panelHeight);
}

} // namespace vantermoor::PanelPlacement
