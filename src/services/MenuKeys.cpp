/*
 * Holds the menus' key equivalents in one table and answers three lookups on it: a command's key,
 * a combination's command, and whether a physical key with modifiers is reserved. The reserved
 * check turns the table and the kept-free combinations into physical key strokes once, through
 * platform::keyStroke, and compares the caller's key code and masked modifiers with them. The
 * other two lookups scan the table in order and return the first match.
 */
#include "services/MenuKeys.h"

#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vantermoor {

namespace {

// Entries sit in menu order, which menuKeys hands out; a combination listed twice would make
// menuKeyFor return only the first of its entries.
const std::array kMenuKeys{
    // The application menu.
    MenuKey{"openSettingsMenu", -1, Qt::CTRL | Qt::Key_Comma},
    MenuKey{"hide:", -1, Qt::CTRL | Qt::Key_H},
    MenuKey{"hideOtherApplications:", -1, Qt::ALT | Qt::CTRL | Qt::Key_H},
    MenuKey{"terminate:", -1, Qt::CTRL | Qt::Key_Q},
    // File.
    MenuKey{"closeWindow:", -1, Qt::CTRL | Qt::Key_W},
    // Edit.
    MenuKey{"undo:", -1, Qt::CTRL | Qt::Key_Z},
    MenuKey{"redo:", -1, Qt::SHIFT | Qt::CTRL | Qt::Key_Z},
    MenuKey{"cut:", -1, Qt::CTRL | Qt::Key_X},
    MenuKey{"copy:", -1, Qt::CTRL | Qt::Key_C},
    MenuKey{"paste:", -1, Qt::CTRL | Qt::Key_V},
    MenuKey{"selectAll:", -1, Qt::CTRL | Qt::Key_A},
    // View: the settings window's pages, in their order.
    MenuKey{"openPage:", 0, Qt::CTRL | Qt::Key_1},
    MenuKey{"openPage:", 1, Qt::CTRL | Qt::Key_2},
    MenuKey{"openPage:", 2, Qt::CTRL | Qt::Key_3},
    MenuKey{"openPage:", 3, Qt::CTRL | Qt::Key_4},
    MenuKey{"openPage:", 4, Qt::CTRL | Qt::Key_5},
    MenuKey{"openPage:", 5, Qt::CTRL | Qt::Key_6},
    // Window.
    MenuKey{"performMiniaturize:", -1, Qt::CTRL | Qt::Key_M},
    MenuKey{"toggleFullScreen:", -1, Qt::META | Qt::CTRL | Qt::Key_F},
};

// Not in the menus and kept free all the same: the system's own application switcher and
// Spotlight, and the find and link commands a Mac application's menus conventionally hold.
const std::array<QKeyCombination, 4> kKeptFree{Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_Space, Qt::CTRL | Qt::Key_F,
                                               Qt::CTRL | Qt::Key_K};

// The reserved combinations as physical keys with their modifier masks.
const std::vector<platform::KeyStroke> &reservedStrokes() {
    // Built on the first call (a function-local static, initialised once even across threads) and
    // kept for the process; a combination for which keyStroke yields nothing is dropped, so it is
    // never reserved.
    static const std::vector<platform::KeyStroke> strokes = [] {
        std::vector<platform::KeyStroke> made;
        const auto add = [&made](QKeyCombination key) {
            if (const auto stroke = platform::keyStroke(key.key(), key.keyboardModifiers(), false)) made.push_back(*stroke);
        };
        for (const MenuKey &entry : kMenuKeys) add(entry.key);
        for (const QKeyCombination key : kKeptFree) add(key);
        return made;
    }();
    return strokes;
}

} // namespace

std::span<const MenuKey> menuKeys() { return kMenuKeys; }

// Command and tag must both match: menuKey("openPage:") with the default tag -1 finds nothing, as
// every "openPage:" entry carries a tag from 0 to 5, while menuKey("openPage:", 2) gives Ctrl+3.
std::optional<QKeyCombination> menuKey(const QString &command, int tag) {
    for (const MenuKey &entry : kMenuKeys) {
        if (entry.tag == tag && command == QLatin1StringView(entry.command)) return entry.key;
    }
    return std::nullopt;
}

// Whole combinations are compared, modifiers included: Ctrl+H finds "hide:" and Alt+Ctrl+H
// "hideOtherApplications:". The pointer points into the static table and stays valid for the
// process.
const MenuKey *menuKeyFor(QKeyCombination key) {
    const auto found = std::find_if(kMenuKeys.begin(), kMenuKeys.end(), [key](const MenuKey &entry) { return entry.key == key; });
    return found == kMenuKeys.end() ? nullptr : &*found;
}

bool isReservedCombination(std::uint32_t keyCode, std::uint32_t modifiers) {
    // Modifier bits outside the hot-key mask are dropped first, so raw flags may be passed; the
    // rest must equal a stroke's modifiers exactly, so a combination with one modifier more than a
    // listed one is not reserved by it.
    const std::uint32_t mask = modifiers & platform::hotkey::kModifierMask;
    const auto &strokes = reservedStrokes();
    return std::any_of(strokes.begin(), strokes.end(),
                       [&](const platform::KeyStroke &stroke) { return stroke.keyCode == keyCode && stroke.modifiers == mask; });
}

} // namespace vantermoor
