#include "platform/Keyboard.h"

#include <QKeyEvent>

namespace vantermoor::platform {

std::optional<KeyStroke> NativeKeyboard::keyStroke(const QKeyEvent &event) const {
    const int key = event.key();
    if (isModifierKey(key)) return std::nullopt;
    // Qt names a key that types a character by that character's code (upper case for letters);
    // keys that type nothing visible have codes above the range of characters.
    QString characters;
    if (key >= Qt::Key_Space && key < Qt::Key_Escape) {
        const char32_t character = static_cast<char32_t>(key);
        characters = QString::fromUcs4(&character, 1).toLower();
    }
    return KeyStroke{event.nativeVirtualKey(), modifierMask(event.modifiers()), event.isAutoRepeat(), characters};
}

} // namespace vantermoor::platform
