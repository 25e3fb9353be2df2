#pragma once

#include "platform/KeyCodes.h"

#include <optional>

class QKeyEvent;

namespace vantermoor::platform {

// The keyboard: a key event of this application's own windows in the platform's terms. The
// services and the widgets never work out a key code themselves; only the platform knows which
// physical key was pressed under the keyboard layout in use.
class Keyboard {
public:
    virtual ~Keyboard() = default;

    // The key press: its virtual key code names the physical key whatever the layout (a global
    // hot key registered with it lands on that same key), its characters are what the key types
    // under the layout in use. Absent for a modifier key pressed alone, which the platform
    // reports as a change of modifiers, not as a key press.
    virtual std::optional<KeyStroke> keyStroke(const QKeyEvent &event) const = 0;
};

// The keyboard of a Mac as Qt reports it there: the event's native virtual key is the key code
// of the physical key, and Qt's key is the character the key types ignoring the modifiers, taken
// by Qt from the layout in use (a German keyboard's Z key, where a US keyboard has Y, gives the
// code of that position and "z").
class NativeKeyboard final : public Keyboard {
public:
    std::optional<KeyStroke> keyStroke(const QKeyEvent &event) const override;
};

} // namespace vantermoor::platform
