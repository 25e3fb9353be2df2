#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vantermoor::platform {

namespace eventtap {

// Event types a keyboard tap sees, and the two the system sends when it switched the tap off.
inline constexpr std::uint32_t kKeyDown = 10;
inline constexpr std::uint32_t kKeyUp = 11;
inline constexpr std::uint32_t kFlagsChanged = 12;
inline constexpr std::uint32_t kTapDisabledByTimeout = 0xFFFFFFFEu;
inline constexpr std::uint32_t kTapDisabledByUserInput = 0xFFFFFFFFu;

inline constexpr std::uint64_t kKeyboardEventMask = (1u << kKeyDown) | (1u << kKeyUp) | (1u << kFlagsChanged);

} // namespace eventtap

struct TapEvent {
    std::uint32_t type = 0;
    std::int64_t keyCode = 0;  // the keyboard event's key-code field
};

enum class TapVerdict { Pass, Swallow };

// Runs on the main thread for every tapped event.
using TapCallback = std::function<TapVerdict(const TapEvent &event)>;

// A keyboard event tap. Destroying it removes its source from the main run loop.
class EventTap {
public:
    virtual ~EventTap() = default;

    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // Ends the tap for good; it receives nothing afterwards.
    virtual void invalidate() = 0;
};

enum class MouseButton { Left, Right };

// Input events seen system-wide: keyboard taps that may swallow what they see, and a monitor of
// the mouse buttons pressed in other applications.
class EventTaps {
public:
    virtual ~EventTaps() = default;

    // A tap at the login-session level, inserted ahead of the existing taps, filtering (its
    // callback may swallow events), for the events of the mask, its source on the main run loop
    // and enabled; null when the system refuses it (without accessibility trust it does).
    virtual std::unique_ptr<EventTap> createKeyboardTap(std::uint64_t eventMask, TapCallback callback) = 0;

    // Observes the left and right mouse button going down in another application (a global
    // monitor: it only watches, the click reaches that application unchanged; clicks in this
    // application's own windows are not reported). The observer runs on the main thread after
    // the click and stays installed for the life of the area.
    virtual void observeMouseDownInOtherApplications(std::function<void(MouseButton button)> observer) = 0;
};

} // namespace vantermoor::platform
