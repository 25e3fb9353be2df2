// Key events of the application's own windows in the platform's terms: a Mac's keyboard reads
// the physical key from the event whatever the layout, the simulated Mac's keyboard has the US
// layout.

#include "platform/HotKeys.h"
#include "platform/Keyboard.h"
#include "platform/sim/SimHost.h"
#include "support/PrintTo.h"

#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantermoor::platform;

namespace {

// A key press as Qt delivers it on a Mac: Qt's key from what the key types under the layout,
// the native virtual key from the physical key.
QKeyEvent macKeyPress(int key, Qt::KeyboardModifiers modifiers, std::uint32_t virtualKey, const QString &text, bool autoRepeat = false) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers, 0, virtualKey, 0, text, autoRepeat);
}

TEST(Keyboard, AMacKeyboardGivesThePhysicalKeyAndWhatItTypesUnderTheLayout) {
    const struct {
        const char *what;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t virtualKey;
        const char *text;
        KeyStroke stroke;
    } cases[] = {
        // German: Z and Y swap places; ⌃⌥ on the Z key is the key a US layout calls Y (16).
        {"German Z", Qt::Key_Z, Qt::MetaModifier | Qt::AltModifier, 16, "z", {16, hotkey::kControl | hotkey::kOption, false, QStringLiteral("z")}},
        {"German Y", Qt::Key_Y, Qt::ControlModifier, 6, "y", {6, hotkey::kCommand, false, QStringLiteral("y")}},
        {"German Ö", Qt::Key_Odiaeresis, Qt::AltModifier, 41, "ö", {41, hotkey::kOption, false, QStringLiteral("ö")}},
        // French: A sits where a US layout has Q.
        {"French A", Qt::Key_A, Qt::ControlModifier, 12, "a", {12, hotkey::kCommand, false, QStringLiteral("a")}},
        // Shift is part of what a key types on a Mac.
        {"US !", Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 18, "!", {18, hotkey::kCommand | hotkey::kShift, false, QStringLiteral("!")}},
        // Keys that type nothing visible, and keys Qt has no name for, keep their code.
        {"F5", Qt::Key_F5, Qt::ControlModifier, 96, "", {96, hotkey::kCommand, false, QString()}},
        {"ISO §", Qt::Key_unknown, Qt::AltModifier, 10, "", {10, hotkey::kOption, false, QString()}},
        {"repeated A", Qt::Key_A, Qt::MetaModifier, 0, "a", {0, hotkey::kControl, true, QStringLiteral("a")}},
    };
    const NativeKeyboard keyboard;
    for (const auto &c : cases) {
        const QKeyEvent event = macKeyPress(c.key, c.modifiers, c.virtualKey, QString::fromUtf8(c.text), c.stroke.isRepeat);
        EXPECT_EQ(keyboard.keyStroke(event), c.stroke) << c.what;
    }
    // A modifier going down alone is a change of modifiers, not a key press.
    for (const auto &[key, virtualKey] : {std::pair(Qt::Key_Shift, 56u), std::pair(Qt::Key_Meta, 59u), std::pair(Qt::Key_CapsLock, 57u)}) {
        EXPECT_EQ(keyboard.keyStroke(macKeyPress(key, Qt::NoModifier, virtualKey, QString())), std::nullopt) << key;
    }
}

TEST(Keyboard, TheSimulatedMacHasTheUSLayout) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sim::SimHost host(dir.filePath(QStringLiteral("mac")));
    // This machine's native key says nothing about a Mac's keys: the table decides.
    EXPECT_EQ(host.keyboard().keyStroke(macKeyPress(Qt::Key_Z, Qt::MetaModifier, 29, QStringLiteral("z"))),
              (KeyStroke{6, hotkey::kControl, false, QStringLiteral("z")}));
    EXPECT_EQ(host.keyboard().keyStroke(macKeyPress(Qt::Key_Shift, Qt::ShiftModifier, 50, QString())), std::nullopt);
}

} // namespace
