#pragma once

#include <QKeyCombination>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace vantermoor {

// The key equivalents of the application's menus, defined once: the main menu and the status
// menu take their keys from here, the local monitor sends a key press to the menu command this
// table names for it, and the shortcut recorder refuses every combination here, so that a
// command added to a menu is reserved with it. Keys are in Qt's terms as Qt reports a Mac
// keyboard: Qt's Control is the Command key and its Meta the Control key (⌃⌘F is
// Meta+Control+F).
struct MenuKey {
    // The command's name as the menus know it ("terminate:", "openPage:", ...).
    const char *command;
    // Which of the commands of that name (the page's position for "openPage:"); -1 for a command
    // that is one of a kind.
    int tag;
    QKeyCombination key;
};

// Every key equivalent of the menus, in menu order.
std::span<const MenuKey> menuKeys();

// The key equivalent of the command (with its tag), if it has one.
std::optional<QKeyCombination> menuKey(const QString &command, int tag = -1);

// The menu command whose key equivalent the combination is, if any.
const MenuKey *menuKeyFor(QKeyCombination key);

// Whether the physical key with the hot-key modifier mask (exactly those modifiers) is one of the
// menus' key equivalents or one the system and a Mac application's conventions keep for
// themselves: such a combination is never a global shortcut. Keys are matched as they sit on a US
// keyboard, as the menus' keys are.
bool isReservedCombination(std::uint32_t keyCode, std::uint32_t modifiers);

} // namespace vantermoor
