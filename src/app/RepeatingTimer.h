#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace vantermoor {

// A repeating timer of the main thread. It stops when it is destroyed, which may happen inside
// its own tick.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
};

// Starts a repeating timer that calls `tick` on the main thread every `interval`. Whatever counts
// seconds takes one of these, so that tests fire the ticks themselves instead of waiting.
using TimerFactory = std::function<std::unique_ptr<RepeatingTimer>(std::chrono::milliseconds interval, std::function<void()> tick)>;

// Timers of the main thread's event loop; they also fire while a menu is tracked or a modal
// dialog runs, since those run the same loop.
TimerFactory mainThreadTimers();

} // namespace vantermoor
