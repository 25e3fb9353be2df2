#pragma once

#include "platform/Host.h"

#include <functional>
#include <memory>

namespace vantermoor {

// The main display's brightness through the DisplayServices framework, which is loaded when the
// service is created and closed when it is destroyed. Both of its functions are taken or
// neither; without them every read and set fails with its sentence. Main thread only.
class BrightnessService {
public:
    explicit BrightnessService(platform::Host &host);
    BrightnessService(const BrightnessService &) = delete;
    BrightnessService &operator=(const BrightnessService &) = delete;

    // The main display's brightness, 0 to 1.
    double read();
    // Sets a new brightness, kept within [0.05, 1] so that the screen never goes dark, and
    // confirms it by reading it back.
    void set(double value);
    // Puts back a brightness the display itself reported earlier (a scene's value from before
    // it ran), even one below the 0.05 that new targets are kept above, and confirms it. Scene
    // writes go through here: a scene's own targets are never below 0.05, so for them this is
    // set().
    void restore(double value);

private:
    void apply(double target);

    platform::Displays &m_displays;
    // Declared before the functions taken from it, so that it is closed after them.
    std::unique_ptr<platform::Library> m_handle;
    std::function<platform::library::GetBrightness> m_get;
    std::function<platform::library::SetBrightness> m_set;
};

} // namespace vantermoor
