// Qt key events in the platform's terms: the virtual key codes of the keys shortcuts use, the
// modifier mask, the repeat flag, what a key types without modifiers, and display names.

#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"
#include "support/PrintTo.h"

#include <QKeySequence>

#include <gtest/gtest.h>

using namespace vantermoor::platform;

namespace {

TEST(KeyCodes, TranslatesTheKeysShortcutsUse) {
    const struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t keyCode;
        const char *characters;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, 53, ""},
        {Qt::Key_Space, Qt::NoModifier, 49, " "},
        {Qt::Key_Return, Qt::NoModifier, 36, ""},
        {Qt::Key_Tab, Qt::NoModifier, 48, ""},
        {Qt::Key_Backtab, Qt::ShiftModifier, 48, ""},
        {Qt::Key_Backspace, Qt::NoModifier, 51, ""},
        {Qt::Key_Delete, Qt::NoModifier, 117, ""},
        {Qt::Key_A, Qt::NoModifier, 0, "a"},
        {Qt::Key_H, Qt::NoModifier, 4, "h"},
        {Qt::Key_K, Qt::NoModifier, 40, "k"},
        {Qt::Key_Q, Qt::NoModifier, 12, "q"},
        {Qt::Key_Z, Qt::ShiftModifier, 6, "z"},
        {Qt::Key_1, Qt::NoModifier, 18, "1"},
        {Qt::Key_5, Qt::NoModifier, 23, "5"},
        {Qt::Key_6, Qt::NoModifier, 22, "6"},
        {Qt::Key_0, Qt::NoModifier, 29, "0"},
        // A shifted key is still its key: "!" is the key of "1".
        {Qt::Key_Exclam, Qt::ShiftModifier, 18, "1"},
        {Qt::Key_Question, Qt::ShiftModifier, 44, "/"},
        {Qt::Key_Comma, Qt::NoModifier, 43, ","},
        {Qt::Key_F1, Qt::NoModifier, 122, ""},
        {Qt::Key_F5, Qt::NoModifier, 96, ""},
        {Qt::Key_F12, Qt::NoModifier, 111, ""},
        {Qt::Key_Left, Qt::NoModifier, 123, ""},
        {Qt::Key_Right, Qt::NoModifier, 124, ""},
        {Qt::Key_Down, Qt::NoModifier, 125, ""},
        {Qt::Key_Up, Qt::NoModifier, 126, ""},
        // The keypad has keys of its own.
        {Qt::Key_1, Qt::KeypadModifier, 83, "1"},
        {Qt::Key_Enter, Qt::KeypadModifier, 76, ""},
    };
    for (const auto &c : cases) {
        const auto stroke = keyStroke(c.qtKey, c.modifiers, false);
        ASSERT_TRUE(stroke.has_value()) << QKeySequence(c.qtKey).toString().toStdString();
        EXPECT_EQ(stroke->keyCode, c.keyCode) << QKeySequence(c.qtKey).toString().toStdString();
        EXPECT_EQ(stroke->charactersIgnoringModifiers, QString::fromUtf8(c.characters)) << c.keyCode;
        EXPECT_FALSE(stroke->isRepeat);
    }

    // Modifiers alone are no key press; keys without a code here are not translated.
    for (int modifier : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt, Qt::Key_CapsLock, Qt::Key_VolumeUp, Qt::Key_unknown}) {
        EXPECT_FALSE(keyStroke(modifier, Qt::NoModifier, false).has_value()) << modifier;
    }
}

TEST(KeyCodes, MapsModifiersAsQtReportsAMacKeyboardAndKeepsTheRepeatFlag) {
    // Qt's Control is the Command key, its Meta the Control key.
    EXPECT_EQ(modifierMask(Qt::ControlModifier), hotkey::kCommand);
    EXPECT_EQ(modifierMask(Qt::MetaModifier), hotkey::kControl);
    EXPECT_EQ(modifierMask(Qt::AltModifier), hotkey::kOption);
    EXPECT_EQ(modifierMask(Qt::ShiftModifier), hotkey::kShift);
    EXPECT_EQ(modifierMask(Qt::MetaModifier | Qt::ShiftModifier), 4608u);
    EXPECT_EQ(modifierMask(Qt::KeypadModifier | Qt::GroupSwitchModifier), 0u);

    const auto repeated = keyStroke(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier, true);
    ASSERT_TRUE(repeated.has_value());
    EXPECT_EQ(*repeated, (KeyStroke{4, hotkey::kCommand | hotkey::kOption, true, QStringLiteral("h")}));
}

TEST(KeyCodes, NamesKeysThatTypeNothingVisible) {
    EXPECT_EQ(keyDisplayName(122), QStringLiteral("F1"));
    EXPECT_EQ(keyDisplayName(96), QStringLiteral("F5"));
    EXPECT_EQ(keyDisplayName(126), QStringLiteral("↑"));
    EXPECT_EQ(keyDisplayName(49), QStringLiteral("Space"));
    EXPECT_EQ(keyDisplayName(116), QStringLiteral("⇞"));
    // Keys that type a character go by it; unknown codes have no name.
    EXPECT_EQ(keyDisplayName(0), QString());
    EXPECT_EQ(keyDisplayName(83), QString());
    EXPECT_EQ(keyDisplayName(200), QString());
}

} // namespace
