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

class EventTaps {
public:
    virtual ~EventTaps() = default;

    // A tap at the login-session level, inserted ahead of the existing taps, filtering (its
    // callback may swallow events), for the events of the mask, its source on the main run loop
    // and enabled; null when the system refuses it (without accessibility trust it does).
    virtual std::unique_ptr<EventTap> createKeyboardTap(std::uint64_t eventMask, TapCallback callback) = 0;
};

} // namespace vantermoor::platform
