#pragma once

#include <QRect>

#include <functional>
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

    // Observers of the screen parameters: a display's mode changed, a display came online or
    // went offline, went to sleep or woke, or entered or left a mirror set. Each runs on the
    // main thread after the change (never inside the call that made it), once for changes that
    // come together, and stays installed for the life of the host.
    virtual void observeParameters(std::function<void()> observer) = 0;

    // Where windows may go: each screen's frame without the menu bar and the Dock, in the order
    // and coordinates of frames().
    virtual std::vector<QRect> visibleFrames() = 0;
};

} // namespace vantermoor::platform
