/*
 * Translates between Qt key events and the platform's virtual key codes and hot-key modifier
 * masks, using two fixed US-layout tables: the main block and the numeric keypad. keyStroke looks
 * a Qt key up by its unshifted or shifted value and pairs the found code with the modifier mask
 * and the typed characters. keyDisplayName goes the other way, from a code to a label name. Both
 * search the tables linearly, and the first match wins.
 */
#include "platform/KeyCodes.h"

#include "platform/HotKeys.h"

#include <array>
#include <span>

namespace vantermoor::platform {

namespace {

// One physical key: the Qt keys it produces (unshifted and shifted), what it types without
// modifiers, and the name a label uses when it types nothing visible.
struct Key {
    // The platform's virtual key code. Codes are not in key order, and one (76, Enter) appears in
    // both tables.
    std::uint32_t code;
    std::array<int, 2> qtKeys;  // 0 when the key has one
    // The text the key types unshifted. It is empty for keys that type nothing visible, which are
    // then labelled by name; Space has both.
    const char *characters;
    // Empty for keys whose characters serve as their label.
    const char *name;
};

// The keys of the main block, for a US layout.
const std::array kMainKeys{
    Key{0, {Qt::Key_A}, "a", ""},
    Key{1, {Qt::Key_S}, "s", ""},
    Key{2, {Qt::Key_D}, "d", ""},
    Key{3, {Qt::Key_F}, "f", ""},
    Key{4, {Qt::Key_H}, "h", ""},
    Key{5, {Qt::Key_G}, "g", ""},
    Key{6, {Qt::Key_Z}, "z", ""},
    Key{7, {Qt::Key_X}, "x", ""},
    Key{8, {Qt::Key_C}, "c", ""},
    Key{9, {Qt::Key_V}, "v", ""},
    Key{11, {Qt::Key_B}, "b", ""},
    Key{12, {Qt::Key_Q}, "q", ""},
    Key{13, {Qt::Key_W}, "w", ""},
    Key{14, {Qt::Key_E}, "e", ""},
    Key{15, {Qt::Key_R}, "r", ""},
    Key{16, {Qt::Key_Y}, "y", ""},
    Key{17, {Qt::Key_T}, "t", ""},
    Key{18, {Qt::Key_1, Qt::Key_Exclam}, "1", ""},
    Key{19, {Qt::Key_2, Qt::Key_At}, "2", ""},
    Key{20, {Qt::Key_3, Qt::Key_NumberSign}, "3", ""},
    Key{21, {Qt::Key_4, Qt::Key_Dollar}, "4", ""},
    Key{22, {Qt::Key_6, Qt::Key_AsciiCircum}, "6", ""},
    Key{23, {Qt::Key_5, Qt::Key_Percent}, "5", ""},
    Key{24, {Qt::Key_Equal, Qt::Key_Plus}, "=", ""},
    Key{25, {Qt::Key_9, Qt::Key_ParenLeft}, "9", ""},
    Key{26, {Qt::Key_7, Qt::Key_Ampersand}, "7", ""},
    Key{27, {Qt::Key_Minus, Qt::Key_Underscore}, "-", ""},
    Key{28, {Qt::Key_8, Qt::Key_Asterisk}, "8", ""},
    Key{29, {Qt::Key_0, Qt::Key_ParenRight}, "0", ""},
    Key{30, {Qt::Key_BracketRight, Qt::Key_BraceRight}, "]", ""},
    Key{31, {Qt::Key_O}, "o", ""},
    Key{32, {Qt::Key_U}, "u", ""},
    Key{33, {Qt::Key_BracketLeft, Qt::Key_BraceLeft}, "[", ""},
    Key{34, {Qt::Key_I}, "i", ""},
    Key{35, {Qt::Key_P}, "p", ""},
    Key{36, {Qt::Key_Return}, "", "Return"},
    Key{37, {Qt::Key_L}, "l", ""},
    Key{38, {Qt::Key_J}, "j", ""},
    Key{39, {Qt::Key_Apostrophe, Qt::Key_QuoteDbl}, "'", ""},
    Key{40, {Qt::Key_K}, "k", ""},
    Key{41, {Qt::Key_Semicolon, Qt::Key_Colon}, ";", ""},
    Key{42, {Qt::Key_Backslash, Qt::Key_Bar}, "\\", ""},
    Key{43, {Qt::Key_Comma, Qt::Key_Less}, ",", ""},
    Key{44, {Qt::Key_Slash, Qt::Key_Question}, "/", ""},
    Key{45, {Qt::Key_N}, "n", ""},
    Key{46, {Qt::Key_M}, "m", ""},
    Key{47, {Qt::Key_Period, Qt::Key_Greater}, ".", ""},
    Key{48, {Qt::Key_Tab, Qt::Key_Backtab}, "", "Tab"},
    Key{49, {Qt::Key_Space}, " ", "Space"},
    Key{50, {Qt::Key_QuoteLeft, Qt::Key_AsciiTilde}, "`", ""},
    Key{51, {Qt::Key_Backspace}, "", "Delete"},
    Key{53, {Qt::Key_Escape}, "", "⎋"},
    Key{64, {Qt::Key_F17}, "", "F17"},
    Key{76, {Qt::Key_Enter}, "", "⌤"},
    Key{79, {Qt::Key_F18}, "", "F18"},
    Key{80, {Qt::Key_F19}, "", "F19"},
    Key{90, {Qt::Key_F20}, "", "F20"},
    Key{96, {Qt::Key_F5}, "", "F5"},
    Key{97, {Qt::Key_F6}, "", "F6"},
    Key{98, {Qt::Key_F7}, "", "F7"},
    Key{99, {Qt::Key_F3}, "", "F3"},
    Key{100, {Qt::Key_F8}, "", "F8"},
    Key{101, {Qt::Key_F9}, "", "F9"},
    Key{103, {Qt::Key_F11}, "", "F11"},
    Key{105, {Qt::Key_F13}, "", "F13"},
    Key{106, {Qt::Key_F16}, "", "F16"},
    Key{107, {Qt::Key_F14}, "", "F14"},
    Key{109, {Qt::Key_F10}, "", "F10"},
    Key{111, {Qt::Key_F12}, "", "F12"},
    Key{113, {Qt::Key_F15}, "", "F15"},
    // A PC keyboard's Insert key sits where a Mac keyboard has Help.
    Key{114, {Qt::Key_Help, Qt::Key_Insert}, "", "Help"},
    Key{115, {Qt::Key_Home}, "", "↖"},
    Key{116, {Qt::Key_PageUp}, "", "⇞"},
    Key{117, {Qt::Key_Delete}, "", "⌦"},
    Key{118, {Qt::Key_F4}, "", "F4"},
    Key{119, {Qt::Key_End}, "", "↘"},
    Key{120, {Qt::Key_F2}, "", "F2"},
    Key{121, {Qt::Key_PageDown}, "", "⇟"},
    Key{122, {Qt::Key_F1}, "", "F1"},
    Key{123, {Qt::Key_Left}, "", "←"},
    Key{124, {Qt::Key_Right}, "", "→"},
    Key{125, {Qt::Key_Down}, "", "↓"},
    Key{126, {Qt::Key_Up}, "", "↑"},
};

// The numeric keypad: Qt reports the same keys as the main block with the keypad flag.
const std::array kKeypadKeys{
    Key{65, {Qt::Key_Period}, ".", ""},
    Key{67, {Qt::Key_Asterisk}, "*", ""},
    Key{69, {Qt::Key_Plus}, "+", ""},
    Key{71, {Qt::Key_Clear}, "", "⌧"},
    Key{75, {Qt::Key_Slash}, "/", ""},
    Key{76, {Qt::Key_Enter}, "", "⌤"},
    Key{78, {Qt::Key_Minus}, "-", ""},
    Key{81, {Qt::Key_Equal}, "=", ""},
    Key{82, {Qt::Key_0}, "0", ""},
    Key{83, {Qt::Key_1}, "1", ""},
    Key{84, {Qt::Key_2}, "2", ""},
    Key{85, {Qt::Key_3}, "3", ""},
    Key{86, {Qt::Key_4}, "4", ""},
    Key{87, {Qt::Key_5}, "5", ""},
    Key{88, {Qt::Key_6}, "6", ""},
    Key{89, {Qt::Key_7}, "7", ""},
    Key{91, {Qt::Key_8}, "8", ""},
    Key{92, {Qt::Key_9}, "9", ""},
};

// Returns the first entry in table order whose unshifted or shifted Qt key matches. For example,
// Qt::Key_Exclam finds code 18 through the shifted slot, and Qt::Key_Backtab finds Tab's 48. The
// zero check keeps a one-key entry's empty second slot from matching a qtKey of 0.
const Key *byQtKey(std::span<const Key> keys, int qtKey) {
    for (const Key &key : keys) {
        if (key.qtKeys[0] == qtKey || (key.qtKeys[1] != 0 && key.qtKeys[1] == qtKey)) return &key;
    }
    return nullptr;
}

} // namespace

// Qt on macOS reports Command as ControlModifier and Control as MetaModifier, hence the crossed
// pairs. Shift with Command, for instance, gives 512 | 256 = 768. Keypad and other flags are
// dropped, leaving only bits of the registration mask.
std::uint32_t modifierMask(Qt::KeyboardModifiers modifiers) {
    std::uint32_t mask = 0;
    if (modifiers & Qt::ControlModifier) mask |= hotkey::kCommand;
    if (modifiers & Qt::ShiftModifier) mask |= hotkey::kShift;
    if (modifiers & Qt::AltModifier) mask |= hotkey::kOption;
    if (modifiers & Qt::MetaModifier) mask |= hotkey::kControl;
    return mask;
}

// True for keys that only modify others, including caps lock and the super and hyper keys, none of
// which have an entry in the tables.
bool isModifierKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: return true;
    default: return false;
    }
}

std::optional<KeyStroke> keyStroke(int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    const Key *key = nullptr;
    // With the keypad flag, the keypad table is tried first, so Qt::Key_5 gives 87 with the flag
    // and 23 without it. A flagged key that the keypad table lacks falls back to the main block.
    if (modifiers & Qt::KeypadModifier) key = byQtKey(kKeypadKeys, qtKey);
    if (!key) key = byQtKey(kMainKeys, qtKey);
    // Keys in neither table, modifier keys on their own among them, yield no stroke.
    if (!key) return std::nullopt;
    return KeyStroke{key->code, modifierMask(modifiers), autoRepeat, QString::fromUtf8(key->characters)};
}

QString keyDisplayName(std::uint32_t keyCode) {
    // Searches the main block before the keypad, so code 76, present in both with the same name,
    // resolves from the main block. An unknown code gives an empty string, as do character keys
    // whose name is empty.
    for (const std::span<const Key> keys : {std::span<const Key>(kMainKeys), std::span<const Key>(kKeypadKeys)}) {
        for (const Key &key : keys) {
            if (key.code == keyCode) return QString::fromUtf8(key.name);
        }
    }
    return {};
}

} // namespace vantermoor::platform
