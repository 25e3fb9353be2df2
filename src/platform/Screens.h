#pragma once

#include <QRect>

#include <vector>

namespace vantermoor::platform {

// The screens the desktop spans now.
class Screens {
public:
    virtual ~Screens() = default;

    // Each screen's whole frame (menu bar and Dock areas included) in points, in Qt's global
    // coordinates (origin at the top left of the main screen, y growing downwards), in the
    // platform's order: the screen with the menu bar first. Empty when no screen is attached.
    virtual std::vector<QRect> frames() = 0;

    // Where windows may go: each screen's frame without the menu bar and the Dock, in the order
    // and coordinates of frames().
    virtual std::vector<QRect> visibleFrames() = 0;
};

} // namespace vantermoor::platform
