#pragma once

#include "platform/Status.h"

#include <cstdint>
#include <functional>

namespace vantermoor::platform {

// The identity a registration carries back to the handler: a four-character signature and a
// number.
struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;

    friend bool operator==(const HotKeyID &, const HotKeyID &) = default;
};

// A registration; 0 stands for none.
using HotKeyRef = std::uint64_t;

namespace hotkey {

inline constexpr Status kEventNotHandled = -9874;
inline constexpr Status kEventParameterNotFound = -9870;
inline constexpr Status kHotKeyExists = -9878;
inline constexpr Status kParameterError = -50;

// Modifier masks of a registration.
inline constexpr std::uint32_t kCommand = 256;
inline constexpr std::uint32_t kShift = 512;
inline constexpr std::uint32_t kOption = 2048;
inline constexpr std::uint32_t kControl = 4096;
// The modifiers a combination is told apart by; caps lock, function and keypad flags do not count.
inline constexpr std::uint32_t kModifierMask = kCommand | kShift | kOption | kControl;

} // namespace hotkey

// A pressed hot key as the handler receives it: reading the hot-key id from the event may fail,
// and the handler answers that failure's status.
struct HotKeyEvent {
    Status parameterStatus = kSuccess;
    HotKeyID id;
};

// Runs on the main thread; answers the event's status (success, or "not handled").
using HotKeyHandler = std::function<Status(const HotKeyEvent &event)>;

// Global hot keys: combinations that reach this application while another one is in front.
class HotKeys {
public:
    virtual ~HotKeys() = default;

    // Installs the one handler for pressed hot keys on the application's event target.
    virtual Status installHandler(HotKeyHandler handler) = 0;
    // Registers a key code with a modifier mask; on success a registration (which may still be 0).
    virtual Result<HotKeyRef> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) = 0;
    virtual Status unregisterHotKey(HotKeyRef ref) = 0;
};

} // namespace vantermoor::platform
