// The system gateway on the simulated Mac: reading and writing settings through the real
// simulated tools and platform areas, the keep-awake assertion, and the scene contexts that keep
// a scene's values on the device or power source they were read from.

#include "services/SystemGateway.h"

#include "platform/sim/FocusState.h"
#include "platform/sim/PreferenceState.h"
#include "support/Async.h"
#include "support/Failure.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <vector>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// Shared toggle values, used both as inputs to the gateway and as the values the tests expect to
// read back.
const SettingValue on = SettingValue::toggle(true);
const SettingValue off = SettingValue::toggle(false);
const QString kFinder = QStringLiteral("com.apple.finder");
const QString kDock = QStringLiteral("com.apple.dock");
// Expected for every scene-context mismatch, whether the microphone, the main display or the power
// source changed, so one constant serves all those checks.
const QString kContextChanged = QStringLiteral("设备或供电来源已变化，未更改其他目标；切回原目标后可重试恢复");
// Expected in place of the raw osascript error when the tool reports it may not send Apple events;
// the tool's own stderr is not passed through.
const QString kAutomation = QStringLiteral("自动化访问尚未允许。请在系统设置 → 隐私与安全性 → 自动化中允许青禾小舟控制“系统事件”或所选应用。");

// Completes at once, so any wait the gateway makes through SystemGatewayOptions::pause costs the
// tests no time.
QCoro::Task<> noPause(double) { co_return; }

class SystemGatewayTest : public SimHostFixture {
protected:
    // The base SetUp must run first because it creates host; each test then gets a fresh gateway
    // over a fresh simulated Mac.
    void SetUp() override {
        SimHostFixture::SetUp();
        SystemGatewayOptions options;
        options.pause = noPause;
        gateway = std::make_unique<SystemGateway>(*host, options);
    }

    // Blocks until the gateway's read task finishes and returns its value.
    std::optional<SettingValue> read(SettingKey key) { return await(gateway->read(key)); }
    // value_or(std::nullopt) flattens the awaited result, so a key without a context (such as
    // dark) and a result carrying no value both compare as nullopt.
    std::optional<QString> contextOf(SettingKey key) { return await(gateway->sceneContext(key)).value_or(std::nullopt); }
    // The tool runs since the test began, each as one line: "defaults write com.apple.finder ...".
    QStringList runLines() {
        QStringList lines;
        // Tool name and arguments are joined with single spaces, so an argument that itself
        // contains spaces reads the same as two separate arguments.
        for (const ToolRun &run : host->toolRuns()) lines << (QStringList{run.tool} + run.arguments).join(QLatin1Char(' '));
        return lines;
    }
    void setAudio(const QString &key, const QJsonValue &value) {
        // Writes straight into the simulated state under audio/<key>, changing the audio devices
        // without the gateway's knowledge, as the system would.
        host->store().update([&](QJsonObject &state) { setValueAt(state, {QStringLiteral("audio"), key}, value); });
    }

    std::unique_ptr<SystemGateway> gateway;
};

// Checks that the value's kind is tested before anything on the system is touched.
TEST_F(SystemGatewayTest, AValueOfTheWrongKindIsRefusedBeforeAnySystemCall) {
    EXPECT_EQ(awaitError(gateway->write(SettingKey::brightness, on)), QStringLiteral("无效亮度"));
    EXPECT_EQ(awaitError(gateway->writeScene(SettingKey::brightness, off, std::nullopt)), QStringLiteral("无效亮度"));
    // Each toggle key refuses a level value; the streamed key name shows which one failed.
    for (const SettingKey key : {SettingKey::dark, SettingKey::awake, SettingKey::desktop, SettingKey::lowpower}) {
        EXPECT_EQ(awaitError(gateway->write(key, SettingValue::level(0.5))), QStringLiteral("无效的开关值")) << key.rawValue().toStdString();
    }
    // No tool ran and no assertion was taken, so every refusal above came before any system call.
    EXPECT_TRUE(host->toolRuns().empty());
    EXPECT_TRUE(host->heldAssertions().empty());
    // Brightness still reads the simulated starting level, so the refused writes changed nothing.
    EXPECT_EQ(read(SettingKey::brightness), SettingValue::level(0.62f));
}

TEST_F(SystemGatewayTest, KeepAwakeHoldsOneAssertionUnderItsOwnName) {
    EXPECT_TRUE(await(gateway->write(SettingKey::awake, on)));
    // A second switch-on must not add a second assertion; the size check below expects exactly
    // one.
    EXPECT_TRUE(await(gateway->write(SettingKey::awake, on)));
    const auto held = host->heldAssertions();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].name, QStringLiteral("青禾小舟保持唤醒"));
    EXPECT_EQ(held[0].type, QStringLiteral("NoDisplaySleepAssertion"));
    EXPECT_EQ(held[0].level, 255u);
    // The gateway remembers the id of the assertion it holds; 0 means none held, as the failure
    // cases below check.
    EXPECT_EQ(gateway->assertion(), held[0].id);
    EXPECT_EQ(read(SettingKey::awake), on);

    EXPECT_TRUE(await(gateway->write(SettingKey::awake, off)));
    EXPECT_TRUE(host->heldAssertions().empty());
    EXPECT_EQ(read(SettingKey::awake), off);
    // Nothing held: switching off calls nothing (this release would fail).
    host->scriptCallFault(CallFault{QStringLiteral("power.releaseAssertion"), {}, CallFaultKind::Fail, power::kNotFound, 0, 1});
    // Returns true even though release is scripted to fail, because with no assertion held release
    // is never called.
    EXPECT_TRUE(await(gateway->write(SettingKey::awake, off)));
    // Clears the unused scripted fault so it cannot hit the release in the later steps.
    host->clearFaults();

    host->scriptCallFault(CallFault{QStringLiteral("power.createAssertion"), {}, CallFaultKind::Fail, power::kNoResources, 0, 1});
    // The error message carries, in parentheses, the code the creation call returned.
    EXPECT_EQ(awaitError(gateway->write(SettingKey::awake, on)), QStringLiteral("无法建立唤醒请求（-536870210）"));
    // A failed creation leaves no id behind.
    EXPECT_EQ(gateway->assertion(), 0u);

    EXPECT_TRUE(await(gateway->write(SettingKey::awake, on)));
    host->scriptCallFault(CallFault{QStringLiteral("power.releaseAssertion"), {}, CallFaultKind::Fail, power::kNotPrivileged, 0, 1});
    // The release failure is reported with the code the release call returned.
    EXPECT_EQ(awaitError(gateway->write(SettingKey::awake, off)), QStringLiteral("无法释放唤醒请求（-536870207）"));
    EXPECT_NE(gateway->assertion(), 0u) << "kept, so that switching off can be tried again";
    // Awake still reads on, since the assertion is still held after the failed release.
    EXPECT_EQ(read(SettingKey::awake), on);

    // At shut-down the assertion is released and forgotten whatever the answer.
    host->scriptCallFault(CallFault{QStringLiteral("power.releaseAssertion"), {}, CallFaultKind::Fail, power::kNotPrivileged, 0, 1});
    // Unlike write(awake, off), releaseAssertion clears the id even though the scripted release
    // fails.
    gateway->releaseAssertion();
    EXPECT_EQ(gateway->assertion(), 0u);
}

// Each key maps its stored preference to a toggle: desktop inverts CreateDesktop, and a string
// "false" or "YES" is not taken as a boolean, while dark is on only for the string "Dark".
TEST_F(SystemGatewayTest, StoredPreferencesReadWithTheirDefaults) {
    struct Case {
        SettingKey key;
        QString domain;
        QString name;
        std::optional<PreferenceValue> stored;
        SettingValue expected;
    };
    const std::vector<Case> cases{
        {SettingKey::desktop, kFinder, QStringLiteral("CreateDesktop"), std::nullopt, off},
        {SettingKey::desktop, kFinder, QStringLiteral("CreateDesktop"), PreferenceValue::boolean(false), on},
        {SettingKey::desktop, kFinder, QStringLiteral("CreateDesktop"), PreferenceValue::string(QStringLiteral("false")), off},
        {SettingKey::hidden, kFinder, QStringLiteral("AppleShowAllFiles"), std::nullopt, off},
        {SettingKey::hidden, kFinder, QStringLiteral("AppleShowAllFiles"), PreferenceValue::integer(1), on},
        {SettingKey::dock, kDock, QStringLiteral("autohide"), std::nullopt, off},
        {SettingKey::dock, kDock, QStringLiteral("autohide"), PreferenceValue::boolean(true), on},
        {SettingKey::dock, kDock, QStringLiteral("autohide"), PreferenceValue::string(QStringLiteral("YES")), off},
        {SettingKey::dark, kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"), std::nullopt, off},
        {SettingKey::dark, kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"), PreferenceValue::string(QStringLiteral("Dark")), on},
        {SettingKey::dark, kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"), PreferenceValue::string(QStringLiteral("Light")), off},
        {SettingKey::dark, kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"), PreferenceValue::integer(1), off},
    };
    // Cases run in order on one host; each setPreference replaces the previous stored value, with
    // nullopt meaning nothing stored.
    for (const Case &c : cases) {
        host->setPreference(c.domain, c.name, c.stored);
        // On failure the message names the key and the stored kind, or "missing".
        EXPECT_EQ(read(c.key), c.expected) << c.key.rawValue().toStdString() << " " << (c.stored ? c.stored->kind().toStdString() : "missing");
    }
}

TEST_F(SystemGatewayTest, FinderSettingsAreWrittenAndTheFinderRestartedOnlyAfterASuccessfulWrite) {
    EXPECT_TRUE(await(gateway->write(SettingKey::desktop, on)));
    EXPECT_TRUE(await(gateway->write(SettingKey::hidden, on)));
    // Desktop on is written as CreateDesktop false, matching the inverted read, and every
    // successful write is followed by one killall Finder.
    EXPECT_EQ(runLines(), (QStringList{QStringLiteral("defaults write com.apple.finder CreateDesktop -bool false"), QStringLiteral("killall Finder"),
                                       QStringLiteral("defaults write com.apple.finder AppleShowAllFiles -bool true"), QStringLiteral("killall Finder")}));
    EXPECT_EQ(read(SettingKey::desktop), on);
    EXPECT_EQ(read(SettingKey::hidden), on);
    // The simulated workspace records each Finder restart, so two successful writes leave two
    // entries.
    EXPECT_EQ(valueAt(host->store().read(), {QStringLiteral("workspace"), QStringLiteral("relaunches")}).toArray().size(), 2);

    // A refused write: no restart.
    host->scriptCallFault(CallFault{QStringLiteral("preferences.write"), preferenceTarget(kFinder, QStringLiteral("AppleShowAllFiles")),
                                    CallFaultKind::Fail, 0, 0, 1});
    // The gateway's error ends with the defaults tool's own failure text.
    const QString refused = awaitError(gateway->write(SettingKey::hidden, off));
    EXPECT_TRUE(refused.endsWith(QStringLiteral("Could not write domain com.apple.finder; exiting"))) << refused.toStdString();
    // The refused write is the last run: no killall Finder followed it.
    EXPECT_EQ(runLines().last(), QStringLiteral("defaults write com.apple.finder AppleShowAllFiles -bool false"));

    // A write that went through stays written when the restart fails.
    host->scriptToolFault(ToolFault{QStringLiteral("killall"), {}, 1, {}, QStringLiteral("No matching processes belonging to you were found"), 0, false, 1});
    // A failing killall surfaces its stderr as the gateway's error.
    EXPECT_EQ(awaitError(gateway->write(SettingKey::desktop, off)), QStringLiteral("No matching processes belonging to you were found"));
    // Desktop off was still stored (true, because the key is inverted) despite the failed restart.
    EXPECT_EQ(host->storedPreference(kFinder, QStringLiteral("CreateDesktop")), PreferenceValue::boolean(true));
}

// Dark mode and Dock hiding are set through osascript scripts to System Events, not through
// defaults writes.
TEST_F(SystemGatewayTest, DarkModeAndDockHidingGoThroughSystemEvents) {
    EXPECT_TRUE(await(gateway->write(SettingKey::dark, on)));
    EXPECT_TRUE(await(gateway->write(SettingKey::dock, on)));
    const std::vector<ToolRun> expected{
        {QStringLiteral("osascript"),
         {QStringLiteral("-e"), QStringLiteral("tell application \"System Events\" to tell appearance preferences to set dark mode to true")}},
        {QStringLiteral("osascript"), {QStringLiteral("-e"), QStringLiteral("tell application \"System Events\" to tell dock preferences to set autohide to true")}},
    };
    EXPECT_EQ(host->toolRuns(), expected);
    // Dark on leaves AppleInterfaceStyle set to "Dark" in the global domain; dark off removes the
    // key entirely.
    EXPECT_EQ(host->storedPreference(kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle")), PreferenceValue::string(QStringLiteral("Dark")));
    EXPECT_EQ(read(SettingKey::dark), on);
    EXPECT_EQ(read(SettingKey::dock), on);

    EXPECT_TRUE(await(gateway->write(SettingKey::dark, off)));
    EXPECT_TRUE(await(gateway->write(SettingKey::dock, off)));
    EXPECT_EQ(host->storedPreference(kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle")), std::nullopt);
    EXPECT_EQ(read(SettingKey::dark), off);
    EXPECT_EQ(read(SettingKey::dock), off);

    host->scriptToolFault(ToolFault{QStringLiteral("osascript"), {}, 1, {},
                                    QStringLiteral("0:93: execution error: Not authorized to send Apple events to System Events. (-1743)"), 0, false, 1});
    // The authorization refusal in osascript's stderr is turned into kAutomation.
    EXPECT_EQ(awaitError(gateway->write(SettingKey::dark, on)), kAutomation);
    // Dark mode stays off after the refused script.
    EXPECT_EQ(read(SettingKey::dark), off);
}

TEST_F(SystemGatewayTest, DoNotDisturbIsOnOffOrNamesTheOtherFocus) {
    // Puts the do-not-disturb shortcut into the simulated state before another focus is made
    // active.
    host->store().update([](QJsonObject &state) { importShortcut(state, DNDShortcut::name); });
    host->setFocus(QStringLiteral("工作"));
    // While another focus is active, reading dnd is an error that names that focus, not on or off.
    EXPECT_EQ(awaitError(gateway->read(SettingKey::dnd)), QStringLiteral("当前使用“工作”；点开启可切换为勿扰模式"));
    EXPECT_TRUE(await(gateway->write(SettingKey::dnd, on)));
    EXPECT_EQ(read(SettingKey::dnd), on);
    // Switching on replaces the other focus with do-not-disturb.
    EXPECT_EQ(host->focus(), kDoNotDisturbFocus);
}

TEST_F(SystemGatewayTest, ScenesAreBoundToTheMicrophoneTheDisplayAndThePowerSource) {
    // Contexts tie the microphone to the default input, brightness to the main display, and low
    // power to the power source; dark mode has no context.
    EXPECT_EQ(contextOf(SettingKey::mic), QStringLiteral("48"));
    EXPECT_EQ(contextOf(SettingKey::brightness), QStringLiteral("1:1552:41237:4251086178"));
    EXPECT_EQ(contextOf(SettingKey::lowpower), QStringLiteral("adapter"));
    EXPECT_EQ(contextOf(SettingKey::dark), std::nullopt);

    // Returns the failure message thrown by validateSceneContext, or an empty string when it
    // throws nothing.
    const auto validation = [&](SettingKey key, const QString &context) {
        return failure([&] { gateway->validateSceneContext(key, context); });
    };
    EXPECT_EQ(validation(SettingKey::mic, QStringLiteral("48")), QString());
    // A key without a context accepts any context string.
    EXPECT_EQ(validation(SettingKey::dark, QStringLiteral("whatever")), QString());
    // A scene saved without a context is accepted for a key that has one.
    EXPECT_EQ(failure([&] { gateway->validateSceneContext(SettingKey::mic, std::nullopt); }), QString());

    // The USB microphone becomes the default input, then no input at all.
    setAudio(QStringLiteral("defaultInput"), 63);
    // A different default input no longer matches the saved microphone context.
    EXPECT_EQ(validation(SettingKey::mic, QStringLiteral("48")), kContextChanged);
    setAudio(QStringLiteral("defaultInput"), 0);
    EXPECT_EQ(validation(SettingKey::mic, QStringLiteral("48")), kContextChanged);
    // With no default input at all, asking for the microphone context fails outright instead of
    // returning nullopt.
    EXPECT_EQ(awaitError(gateway->sceneContext(SettingKey::mic)), QStringLiteral("没有可用的输入设备"));

    // The external display becomes the main display.
    host->store().update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("displays"), QStringLiteral("main")}, 2); });
    EXPECT_EQ(validation(SettingKey::brightness, QStringLiteral("1:1552:41237:4251086178")), kContextChanged);

    // The Mac leaves its adapter, or cannot tell its source: told without running any tool.
    const auto runs = host->toolRuns().size();
    host->setProvidingPowerSource(power::kBatteryPower);
    EXPECT_EQ(validation(SettingKey::lowpower, QStringLiteral("adapter")), kContextChanged);
    EXPECT_EQ(validation(SettingKey::lowpower, QStringLiteral("battery")), QString());
    host->setProvidingPowerSource(std::nullopt);
    // When the source cannot be told, even a battery context counts as changed.
    EXPECT_EQ(validation(SettingKey::lowpower, QStringLiteral("battery")), kContextChanged);
    EXPECT_EQ(host->toolRuns().size(), runs);

    // High power cannot be restored by switching low power.
    host->setProvidingPowerSource(power::kACPower);
    // Puts the simulated Mac on adapter power and into high energy mode.
    ASSERT_TRUE(await(gateway->power().setMode(EnergyMode::high, PowerSource::adapter)).has_value());
    // In high mode the low-power context cannot be taken, because switching low power alone cannot
    // bring high mode back.
    EXPECT_EQ(awaitError(gateway->sceneContext(SettingKey::lowpower)), QStringLiteral("当前能耗状态无法完整恢复，请在场景操作区使用能耗模式"));
}

TEST_F(SystemGatewayTest, SceneWritesHoldToTheirContext) {
    // The adapter context matches the simulated source, so the scene write goes through.
    EXPECT_TRUE(await(gateway->writeScene(SettingKey::lowpower, on, QStringLiteral("adapter"))));
    EXPECT_EQ(read(SettingKey::lowpower), on);
    // The last tool run is a pmset -g query, the re-read that confirms the write.
    EXPECT_TRUE(runLines().last().startsWith(QStringLiteral("pmset -g"))) << "confirmed by reading the settings again";

    // Restoring onto another source writes nothing.
    host->setProvidingPowerSource(power::kBatteryPower);
    const auto runs = host->toolRuns().size();
    // On battery, the adapter-bound restore is refused and the tool run count stays the same.
    EXPECT_EQ(awaitError(gateway->writeScene(SettingKey::lowpower, off, QStringLiteral("adapter"))), kContextChanged);
    EXPECT_EQ(host->toolRuns().size(), runs);
    // A microphone context naming a device other than the current default input is refused, and
    // mic still reads off.
    EXPECT_EQ(awaitError(gateway->writeScene(SettingKey::mic, on, QStringLiteral("63"))), kContextChanged);
    EXPECT_EQ(read(SettingKey::mic), off);

    // A scene puts back a brightness below the floor of new targets as it was.
    const auto display = contextOf(SettingKey::brightness);
    // A scene write keeps 0.02 as given, below the floor that plain writes apply.
    EXPECT_TRUE(await(gateway->writeScene(SettingKey::brightness, SettingValue::level(0.02), display)));
    EXPECT_NEAR(*read(SettingKey::brightness)->number(), 0.02, 1e-6);
    EXPECT_TRUE(await(gateway->write(SettingKey::brightness, SettingValue::level(0.02))));
    // The same level through plain write comes back as 0.05, the floor for new targets.
    EXPECT_NEAR(*read(SettingKey::brightness)->number(), 0.05, 1e-6);
}

} // namespace
