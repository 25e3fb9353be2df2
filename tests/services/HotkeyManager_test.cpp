// Global shortcuts on the simulated Mac: registration with the program's signature and fresh
// ids, the application-menu combinations refused, registrations refused by the platform, local
// key presses, pressed hot keys reaching their action, and the suspension while a shortcut is
// recorded.

#include "services/HotkeyManager.h"

#include "services/NotificationCenter.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::uint32_t kSignature = fourCharCode("VNTM");

const Hotkey kOptionSpace{keycode::kSpace, hotkey::kOption, QStringLiteral("⌥ Space")};
const Hotkey kCommandH{keycode::kH, hotkey::kCommand, QStringLiteral("⌘ H")};
const Hotkey kControlOptionK{keycode::kK, hotkey::kControl | hotkey::kOption, QStringLiteral("⌃ ⌥ K")};

void postRecording(const QVariant &object) {
    NotificationCenter::defaultCenter().post(notification::kShortcutRecordingChanged, object);
}

class HotkeyManagerTest : public SimHostFixture {
protected:
    HotkeyManager::Action recorder() {
        return [this](const QString &key) { ran.append(key); };
    }
    // A press of a registered combination and the actions it ran once the main thread got to it.
    std::optional<Status> press(std::uint32_t keyCode, std::uint32_t modifiers) {
        const auto answer = host->pressHotKey(keyCode, modifiers);
        spin();
        return answer;
    }

    QStringList ran;
};

TEST_F(HotkeyManagerTest, RegistersInKeyOrderWithFreshIdsAndReportsMenuCombinations) {
    HotkeyManager manager(host->hotKeys());
    const std::map<QString, Hotkey> keys{{QStringLiteral("panel"), kOptionSpace}, {QStringLiteral("dark"), kCommandH}, {QStringLiteral("clean"), kControlOptionK}};

    for (int installation = 0; installation < 2; ++installation) {
        EXPECT_THAT(manager.install(keys, recorder()), ElementsAre(QStringLiteral("“⌘ H”是应用菜单快捷键，请重新设置")));
        // "clean" gets id 1 and "panel" id 2, at every installation; "dark" uses no id.
        EXPECT_THAT(host->hotKeyRegistrations(),
                    ElementsAre(SimHost::RegisteredHotKey{keycode::kK, hotkey::kControl | hotkey::kOption, {kSignature, 1}},
                                SimHost::RegisteredHotKey{keycode::kSpace, hotkey::kOption, {kSignature, 2}}));
    }

    EXPECT_EQ(press(keycode::kSpace, hotkey::kOption), kSuccess);
    EXPECT_EQ(press(keycode::kK, hotkey::kControl | hotkey::kOption), kSuccess);
    EXPECT_THAT(ran, ElementsAre(QStringLiteral("panel"), QStringLiteral("clean")));

    // A failure to read the pressed key's id is the handler's answer; nothing runs.
    host->scriptCallFault({QStringLiteral("hotKeys.eventParameter"), QStringLiteral("49/2048"), CallFaultKind::Fail, hotkey::kEventParameterNotFound});
    EXPECT_EQ(press(keycode::kSpace, hotkey::kOption), hotkey::kEventParameterNotFound);
    EXPECT_EQ(ran.size(), 2);

    // A new installation replaces every earlier registration.
    EXPECT_THAT(manager.install({{QStringLiteral("dnd"), kOptionSpace}}, recorder()), IsEmpty());
    EXPECT_THAT(host->hotKeyRegistrations(), ElementsAre(SimHost::RegisteredHotKey{keycode::kSpace, hotkey::kOption, {kSignature, 1}}));
    host->clearFaults();
    EXPECT_EQ(press(keycode::kSpace, hotkey::kOption), kSuccess);
    EXPECT_EQ(ran.last(), QStringLiteral("dnd"));
}

TEST(HotkeyManager, KnowsTheApplicationMenuCombinations) {
    const struct {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        bool reserved;
    } cases[] = {
        {keycode::kH, hotkey::kCommand, true},
        {keycode::kH, hotkey::kOption | hotkey::kCommand, true},
        {keycode::kH, hotkey::kShift | hotkey::kCommand, false},
        {keycode::kZ, hotkey::kCommand, true},
        {keycode::kZ, hotkey::kShift | hotkey::kCommand, true},
        {keycode::kZ, hotkey::kControl | hotkey::kCommand, false},
        {keycode::kF, hotkey::kControl | hotkey::kCommand, true},
        {keycode::kSpace, hotkey::kCommand, true},
        {keycode::kSpace, hotkey::kOption, false},
        {keycode::kTab, hotkey::kCommand, true},
        {keycode::kK, hotkey::kCommand, true},
        {43, hotkey::kCommand, true},  // comma: the settings window
        {22, hotkey::kCommand, true},  // 6
        {26, hotkey::kCommand, false}, // 7
        {keycode::kA, hotkey::kCommand | hotkey::kControl | hotkey::kShift, false},
        // Caps lock and other flags do not count.
        {12, hotkey::kCommand | 0x0400u, true},  // Q
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HotkeyManager::reserved(Hotkey{c.keyCode, c.modifiers, QString()}), c.reserved) << c.keyCode << "/" << c.modifiers;
    }
}

TEST_F(HotkeyManagerTest, AShortcutAnotherApplicationHoldsIsReportedAndStillAnsweredLocally) {
    HotkeyManager manager(host->hotKeys());
    // The default Mac's input menu holds ⌃ Space; a scripted refusal stands for any other holder.
    const Hotkey controlSpace{keycode::kSpace, hotkey::kControl, QStringLiteral("⌃ Space")};
    host->scriptCallFault({QStringLiteral("hotKeys.register"), QStringLiteral("40/6144"), CallFaultKind::Fail, hotkey::kHotKeyExists});
    const QStringList messages = manager.install(
        {{QStringLiteral("panel"), controlSpace}, {QStringLiteral("clean"), kControlOptionK}, {QStringLiteral("awake"), kOptionSpace}}, recorder());
    EXPECT_THAT(messages, ElementsAre(QStringLiteral("clean（⌃ ⌥ K）注册失败，可能已被其他应用占用"),
                                      QStringLiteral("呼出面板（⌃ Space）注册失败，可能已被其他应用占用")));
    // The ids of refused registrations stay used.
    EXPECT_THAT(host->hotKeyRegistrations(), ElementsAre(SimHost::RegisteredHotKey{keycode::kSpace, hotkey::kOption, {kSignature, 1}}));

    EXPECT_TRUE(manager.handleLocal(KeyStroke{keycode::kSpace, hotkey::kControl, false, QStringLiteral(" ")}));
    EXPECT_TRUE(manager.handleLocal(KeyStroke{keycode::kK, hotkey::kControl | hotkey::kOption, false, QStringLiteral("k")}));
    EXPECT_THAT(ran, ElementsAre(QStringLiteral("panel"), QStringLiteral("clean")));
}

TEST_F(HotkeyManagerTest, AnswersLocalKeyPressesThatMatchASavedShortcut) {
    HotkeyManager manager(host->hotKeys());
    manager.install({{QStringLiteral("panel"), kOptionSpace}, {QStringLiteral("dark"), kCommandH}, {QStringLiteral("awake"), kOptionSpace}}, recorder());

    // Of two shortcuts with one combination, the key that sorts first runs.
    EXPECT_TRUE(manager.handleLocal(KeyStroke{keycode::kSpace, hotkey::kOption, false, QStringLiteral(" ")}));
    // Caps lock and the like are ignored.
    EXPECT_TRUE(manager.handleLocal(KeyStroke{keycode::kSpace, hotkey::kOption | 0x0400u, false, QStringLiteral(" ")}));
    EXPECT_THAT(ran, ElementsAre(QStringLiteral("awake"), QStringLiteral("awake")));

    // A repeat, another combination, or an application-menu combination is not answered.
    EXPECT_FALSE(manager.handleLocal(KeyStroke{keycode::kSpace, hotkey::kOption, true, QStringLiteral(" ")}));
    EXPECT_FALSE(manager.handleLocal(KeyStroke{keycode::kSpace, hotkey::kOption | hotkey::kShift, false, QStringLiteral(" ")}));
    EXPECT_FALSE(manager.handleLocal(KeyStroke{keycode::kH, hotkey::kCommand, false, QStringLiteral("h")}));
    EXPECT_EQ(ran.size(), 2);

    // An action that installs the shortcuts again while it runs.
    manager.install({{QStringLiteral("panel"), kOptionSpace}}, [&](const QString &key) {
        manager.install({{QStringLiteral("night"), kOptionSpace}}, recorder());
        ran.append(key);
    });
    EXPECT_TRUE(manager.handleLocal(KeyStroke{keycode::kSpace, hotkey::kOption, false, QStringLiteral(" ")}));
    EXPECT_EQ(ran.last(), QStringLiteral("panel"));
    EXPECT_EQ(press(keycode::kSpace, hotkey::kOption), kSuccess);
    EXPECT_EQ(ran.last(), QStringLiteral("night"));
}

TEST_F(HotkeyManagerTest, SuspendsEveryRegistrationWhileAShortcutIsRecorded) {
    HotkeyManager manager(host->hotKeys());
    QList<QStringList> reported;
    manager.errorsChanged = [&](const QStringList &messages) { reported.append(messages); };

    // A recording that ends before anything was installed installs nothing.
    postRecording(true);
    postRecording(false);
    EXPECT_TRUE(reported.isEmpty());

    manager.install({{QStringLiteral("panel"), kOptionSpace}, {QStringLiteral("dark"), kCommandH}}, recorder());
    ASSERT_EQ(host->registeredHotKeys(), 1u);

    postRecording(true);
    EXPECT_TRUE(manager.suspended());
    EXPECT_EQ(host->registeredHotKeys(), 0u);
    // The combination pressed now reaches the recorder, not the action.
    EXPECT_EQ(press(keycode::kSpace, hotkey::kOption), std::nullopt);
    EXPECT_FALSE(manager.handleLocal(KeyStroke{keycode::kSpace, hotkey::kOption, false, QStringLiteral(" ")}));
    // Installing meanwhile only keeps the shortcuts.
    EXPECT_THAT(manager.install({{QStringLiteral("panel"), kControlOptionK}, {QStringLiteral("dark"), kCommandH}}, recorder()), IsEmpty());
    EXPECT_EQ(host->registeredHotKeys(), 0u);
    EXPECT_TRUE(reported.isEmpty());

    // The end registers what was kept and reports its problems; any object but true ends it.
    for (const QVariant &end : {QVariant(false), QVariant(), QVariant(QStringLiteral("true"))}) {
        postRecording(true);
        postRecording(end);
        EXPECT_FALSE(manager.suspended()) << end.typeName();
        EXPECT_THAT(host->hotKeyRegistrations(),
                    ElementsAre(SimHost::RegisteredHotKey{keycode::kK, hotkey::kControl | hotkey::kOption, {kSignature, 1}}));
    }
    ASSERT_EQ(reported.size(), 3);
    EXPECT_THAT(reported.last(), ElementsAre(QStringLiteral("“⌘ H”是应用菜单快捷键，请重新设置")));
    EXPECT_EQ(press(keycode::kK, hotkey::kControl | hotkey::kOption), kSuccess);
    EXPECT_THAT(ran, ElementsAre(QStringLiteral("panel")));

    // Other notifications change nothing.
    NotificationCenter::defaultCenter().post(QStringLiteral("SomethingElse"), true);
    EXPECT_FALSE(manager.suspended());
}

} // namespace
