#pragma once

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace vantermoor::platform {

// Virtual key codes: the physical key positions of a Mac keyboard (named after the key on a US
// layout), as global hot keys, event taps and key events carry them.
namespace keycode {

inline constexpr std::uint32_t kA = 0;
inline constexpr std::uint32_t kF = 3;
inline constexpr std::uint32_t kH = 4;
inline constexpr std::uint32_t kZ = 6;
inline constexpr std::uint32_t kK = 40;
inline constexpr std::uint32_t kReturn = 36;
inline constexpr std::uint32_t kTab = 48;
inline constexpr std::uint32_t kSpace = 49;
inline constexpr std::uint32_t kDelete = 51;
inline constexpr std::uint32_t kEscape = 53;
inline constexpr std::uint32_t kF1 = 122;
inline constexpr std::uint32_t kLeftArrow = 123;
inline constexpr std::uint32_t kRightArrow = 124;
inline constexpr std::uint32_t kDownArrow = 125;
inline constexpr std::uint32_t kUpArrow = 126;

} // namespace keycode

// One key press in the platform's terms.
struct KeyStroke {
    std::uint32_t keyCode = 0;
    // The modifier mask of hot keys (hotkey::kCommand, kShift, kOption, kControl); no other bits.
    std::uint32_t modifiers = 0;
    bool isRepeat = false;
    // What the key types ignoring the modifiers, under the layout in use ("a" for the A key);
    // empty for keys that type nothing visible (function keys, arrows, Escape, Return, ...).
    QString charactersIgnoringModifiers;

    friend bool operator==(const KeyStroke &, const KeyStroke &) = default;
};

// The modifier mask of Qt's modifiers, as Qt reports a Mac keyboard: Qt's Control is the
// Command key and Qt's Meta the Control key. Keypad and group-switch flags are dropped.
std::uint32_t modifierMask(Qt::KeyboardModifiers modifiers);

// Whether Qt's key is a modifier key (shift, control, option, command, caps lock and the like),
// which the platform reports as a change of modifiers rather than as a key press.
bool isModifierKey(int qtKey);

// A Qt key (with its modifiers and auto-repeat flag) in the platform's terms as a US keyboard
// layout has it: the key that types Qt's key there, and what that key types there without
// modifiers ("1" for the key of "!" and "1"). Absent for a key that has no virtual key code in
// the table, modifier keys among them. A Mac reads the key code from the event itself
// (Keyboard.h); this table stands in for it where the platform gives no Mac key codes.
std::optional<KeyStroke> keyStroke(int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat);

// How a shortcut's label names a key that types nothing visible ("F5", "⎋", "⇞"); empty for
// keys that type a character and for unknown key codes.
QString keyDisplayName(std::uint32_t keyCode);

} // namespace vantermoor::platform
