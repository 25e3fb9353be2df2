// Scripted faults of the simulated Mac reach whoever calls the platform: tool runs that fail,
// hang or wait, and in every area a call that fails, a change that is accepted but does not
// show, or a change that shows only after some reads.

#include "platform/sim/SimHost.h"

#include "platform/ToolLocator.h"
#include "services/CommandRunner.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// Checks that faults scripted on the simulated host reach callers of each platform area through
// the same calls the program uses: tool runs through CommandRunner, and direct calls on
// preferences, power, audio, displays, brightness, colour, workspace, trash, Bluetooth, login
// item, hot keys, activation policy and event taps. Each test scripts a fault, makes the matching
// call, checks the failure, ignored change or late change, then repeats the call to see the area
// behave normally again. Faults are given a kind (Fail, Ignore, Lag), a status to return, a number
// of reads to lag and a number of uses, and only calls whose name and target both match are
// affected. The fixture supplies the host, and helpers such as await, awaitError and spin drive
// the asynchronous calls and queued notifications.
const QString kWindowManager = QStringLiteral("com.apple.WindowManager");

// Fixture that adds a short way to script a call fault on the fixture's host; every test below
// uses it or builds a CallFault directly when it also needs the after field.
class SimFaultsTest : public SimHostFixture {
protected:
    // Arguments follow CallFault's field order: the call's name, its target, the kind, the status
    // a Fail returns, the reads a Lag holds back, and the number of uses. Tests that pass times as
    // 1 see the fault used up after one matching call; the default of -1 is left to the host to
    // interpret.
    void fault(QString call, QString target, CallFaultKind kind, Status status = 0, int reads = 0, int times = -1) {
        host->scriptCallFault(CallFault{std::move(call), std::move(target), kind, status, reads, times});
    }

};

// Tool faults match by tool and, when given, by leading arguments, and they can fail with scripted
// output, exit with a bare status, hang or delay.
TEST_F(SimFaultsTest, ToolRunsEndAsScripted) {
    const QStringList read{QStringLiteral("read"), kWindowManager, QStringLiteral("GloballyEnabled")};
    ToolFault failing;
    failing.tool = QStringLiteral("defaults");
    failing.arguments = {QStringLiteral("read")};
    failing.exitStatus = 1;
    failing.output = QStringLiteral("execution error: Not authorized to send Apple events (-1743)\n");
    failing.times = 1;
    // This fault names only the "read" argument, so a "write" run of the same tool does not match,
    // and its times of 1 lets only the first read fail.
    host->scriptToolFault(failing);
    // Another form of the tool is not affected; the scripted run fails once, then the tool works.
    EXPECT_EQ(await(CommandRunner::run(QStringLiteral("/usr/bin/defaults"),
                                       {QStringLiteral("write"), kWindowManager, QStringLiteral("GloballyEnabled"), QStringLiteral("-bool"), QStringLiteral("true")}, 30)),
              QString());
    // The failing run's scripted output is turned by the runner into its own message, so only the
    // prefix is compared.
    EXPECT_TRUE(awaitError(CommandRunner::run(QStringLiteral("/usr/bin/defaults"), read, 30)).startsWith(QStringLiteral("自动化访问尚未允许")));
    // Reads "1" because the write above set the value to true; the read fault was used up by the
    // previous run.
    EXPECT_EQ(await(CommandRunner::run(QStringLiteral("/usr/bin/defaults"), read, 30)), QStringLiteral("1"));

    ToolFault silent;
    silent.tool = QStringLiteral("killall");
    silent.exitStatus = 3;
    host->scriptToolFault(silent);
    // No arguments are given in this fault, so the run with "Finder" matches; the exit status 3
    // shows in the runner's message.
    EXPECT_EQ(awaitError(CommandRunner::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("Finder")}, 30)), QStringLiteral("操作未完成或已超时（3）"));

    // A hanging tool is ended by the runner's time-out.
    ToolFault hanging;
    hanging.tool = QStringLiteral("defaults");
    hanging.hang = true;
    host->scriptToolFault(hanging);
    // With a time-out of 0.3 seconds the hanging run is ended rather than waited for; the status
    // in the message comes from how the runner ends it.
    EXPECT_EQ(awaitError(CommandRunner::run(QStringLiteral("/usr/bin/defaults"), read, 0.3)), QStringLiteral("操作未完成或已超时（15）"));

    // A slow tool still does its work.
    host->clearFaults();
    ToolFault slow;
    slow.tool = QStringLiteral("defaults");
    slow.delayMilliseconds = 100;
    host->scriptToolFault(slow);
    // A delay of 100 ms stays well inside the 30-second time-out, so the run returns the stored
    // value unchanged.
    EXPECT_EQ(await(CommandRunner::run(QStringLiteral("/usr/bin/defaults"), read, 30)), QStringLiteral("1"));
}

// Preference faults are matched on "domain/key" targets for writes and on the bare domain for
// synchronize.
TEST_F(SimFaultsTest, APreferenceWriteCanFailBeIgnoredOrShowLate) {
    PreferenceDomains &preferences = host->preferenceDomains();
    // Runs the tool's write through the runner, the same path the program takes, so the preference
    // fault is seen through the tool's exit.
    const auto write = [](bool value) {
        return CommandRunner::run(QStringLiteral("/usr/bin/defaults"),
                                  {QStringLiteral("write"), kWindowManager, QStringLiteral("GloballyEnabled"), QStringLiteral("-bool"),
                                   value ? QStringLiteral("true") : QStringLiteral("false")},
                                  30);
    };
    // The write target joins domain and key with a slash; the synchronize fault below uses the
    // domain alone.
    const QString target = kWindowManager + QStringLiteral("/GloballyEnabled");

    fault(QStringLiteral("preferences.synchronize"), kWindowManager, CallFaultKind::Fail, 0, 0, 1);
    // Only this first synchronize fails; the second succeeds because the fault was scripted for
    // one use.
    EXPECT_FALSE(preferences.synchronize(kWindowManager));
    EXPECT_TRUE(preferences.synchronize(kWindowManager));

    fault(QStringLiteral("preferences.write"), target, CallFaultKind::Fail, 0, 0, 1);
    // The failed write surfaces as the tool's own error text, compared by its ending.
    EXPECT_TRUE(awaitError(write(true)).endsWith(QStringLiteral("Could not write domain com.apple.WindowManager; exiting")));

    // Accepted, but the value stays: the tool's own read-back shows it.
    fault(QStringLiteral("preferences.write"), target, CallFaultKind::Ignore, 0, 0, 1);
    EXPECT_EQ(await(write(true)), QString());
    // The read-back gives "0": neither the failed write nor the ignored one stored true, so the
    // seeded false remains.
    EXPECT_EQ(await(CommandRunner::run(QStringLiteral("/usr/bin/defaults"), {QStringLiteral("read"), kWindowManager, QStringLiteral("GloballyEnabled")}, 30)),
              QStringLiteral("0"));

    // Written, but this process's reads see it only after three more reads.
    fault(QStringLiteral("preferences.write"), target, CallFaultKind::Lag, 0, 3, 1);
    EXPECT_EQ(await(write(true)), QString());
    std::vector<std::optional<bool>> seen;
    for (int i = 0; i < 5; ++i) {
        // Synchronize runs before each copy so every read in the loop asks the store afresh; an
        // ASSERT stops the loop if it fails.
        ASSERT_TRUE(preferences.synchronize(kWindowManager));
        seen.push_back(preferences.copyValue(kWindowManager, QStringLiteral("GloballyEnabled"))->boolValue());
    }
    // Worked trace: reads 1 to 3 are counted off by the lag and show false, read 4 shows true, and
    // read 5 stays true.
    EXPECT_EQ(seen, (std::vector<std::optional<bool>>{false, false, false, true, true}));
}

// Power faults return the scripted IOKit-style status and leave the host's list of held assertions
// as it was.
TEST_F(SimFaultsTest, PowerAssertionsFailWithTheScriptedStatus) {
    Power &power = host->power();
    // The target of an assertion creation is its type, here the no-display-sleep one.
    fault(QStringLiteral("power.createAssertion"), power::kNoDisplaySleepAssertion, CallFaultKind::Fail, power::kNoResources, 0, 1);
    const auto refused = power.createAssertion(power::kNoDisplaySleepAssertion, power::kAssertionLevelOn, QStringLiteral("青禾小舟保持唤醒"));
    EXPECT_EQ(refused.status, power::kNoResources);
    // A refused creation must not leave an assertion held.
    EXPECT_TRUE(host->heldAssertions().empty());

    const auto held = power.createAssertion(power::kNoDisplaySleepAssertion, power::kAssertionLevelOn, QStringLiteral("青禾小舟保持唤醒"));
    ASSERT_TRUE(held.ok());
    // A granted assertion has a nonzero id; the release fault below uses that id, written as a
    // decimal number, as its target.
    EXPECT_NE(held.value, 0u);
    ASSERT_EQ(host->heldAssertions().size(), 1u);
    EXPECT_EQ(host->heldAssertions().front().name, QStringLiteral("青禾小舟保持唤醒"));

    fault(QStringLiteral("power.releaseAssertion"), QString::number(held.value), CallFaultKind::Fail, power::kError, 0, 1);
    EXPECT_EQ(power.releaseAssertion(held.value), power::kError);
    // The host still lists the assertion, so a caller may retry the release.
    EXPECT_EQ(host->heldAssertions().size(), 1u) << "a failed release keeps the assertion";
    EXPECT_EQ(power.releaseAssertion(held.value), kSuccess);
    // A third release finds nothing: the second one already removed the assertion.
    EXPECT_EQ(power.releaseAssertion(held.value), power::kNotFound);
    EXPECT_TRUE(host->heldAssertions().empty());

    // The power-sources information missing for one read: the source is unknown, then known again.
    fault(QStringLiteral("power.providingSource"), QString(), CallFaultKind::Fail, 0, 0, 1);
    EXPECT_EQ(power.providingPowerSourceType(), std::nullopt);
    // Once the one-use fault is spent the seeded source, AC power, is reported again.
    EXPECT_EQ(power.providingPowerSourceType(), power::kACPower);
    // Without a fault, the host can also be set to have no providing source at all.
    host->setProvidingPowerSource(std::nullopt);
    EXPECT_EQ(power.providingPowerSourceType(), std::nullopt);
}

// Audio fault targets name the object id, the property, scope and element of the address; the same
// address on another object does not match.
TEST_F(SimFaultsTest, AudioCallsFailOrShowLate) {
    Audio &audio = host->audio();
    const AudioPropertyAddress volume{audio::kVolumeScalar, audio::kScopeOutput, 2};
    // The target names device 55 and element 2, the address used by the set below.
    fault(QStringLiteral("audio.set"), QStringLiteral("55/volm/outp/2"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1);
    EXPECT_EQ(audio.setFloat32(55, volume, 0.2f), audio::kUnspecifiedError);
    // The refused set left the seeded volume of 0.6 in place.
    EXPECT_FLOAT_EQ(audio.getFloat32(55, volume).value, 0.6f);

    fault(QStringLiteral("audio.get"), QStringLiteral("1/dIn /glob/0"), CallFaultKind::Fail, audio::kUnknownPropertyError, 0, 1);
    // The read fails with the scripted status even though the default input device exists.
    EXPECT_EQ(audio.getUInt32(audio::kSystemObject, {audio::kDefaultInputDevice, audio::kScopeGlobal, audio::kMainElement}).status,
              audio::kUnknownPropertyError);

    // The device list's size, and whether a control is settable, can fail to be asked.
    const AudioPropertyAddress devices{audio::kDevices, audio::kScopeGlobal, audio::kMainElement};
    fault(QStringLiteral("audio.size"), QStringLiteral("1/dev#/glob/0"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1);
    // The size query fails once, then reports the seeded size of the device list.
    EXPECT_EQ(audio.propertyDataSize(audio::kSystemObject, devices).status, audio::kUnspecifiedError);
    EXPECT_EQ(audio.propertyDataSize(audio::kSystemObject, devices).value, 20u);
    const AudioPropertyAddress speakers{audio::kVolumeScalar, audio::kScopeOutput, audio::kMainElement};
    fault(QStringLiteral("audio.settable"), QStringLiteral("42/volm/outp/0"), CallFaultKind::Fail, audio::kUnknownPropertyError, 0, 1);
    // hasProperty is a different call from "audio.settable", so the fault does not touch it.
    EXPECT_TRUE(audio.hasProperty(42, speakers));
    EXPECT_EQ(audio.isPropertySettable(42, speakers).status, audio::kUnknownPropertyError);
    // After the one failing query, the control reports that it can be set.
    EXPECT_TRUE(audio.isPropertySettable(42, speakers).value);

    const AudioPropertyAddress output{audio::kDefaultOutputDevice, audio::kScopeGlobal, audio::kMainElement};
    // A lag of one read: the set succeeds, but the first get still sees the old default.
    fault(QStringLiteral("audio.set"), QStringLiteral("1/dOut/glob/0"), CallFaultKind::Lag, 0, 1, 1);
    EXPECT_EQ(audio.setUInt32(audio::kSystemObject, output, 46), kSuccess);
    // Worked trace: 42 is the seeded default output, shown by the lagged read; the next read shows
    // 46.
    EXPECT_EQ(audio.getUInt32(audio::kSystemObject, output).value, 42u);
    EXPECT_EQ(audio.getUInt32(audio::kSystemObject, output).value, 46u);
}

// Display faults can fail a call with a status, or accept a change that never reaches the display.
TEST_F(SimFaultsTest, DisplayCallsFailOrIgnoreTheChange) {
    Displays &displays = host->displays();
    fault(QStringLiteral("displays.onlineCount"), QString(), CallFaultKind::Fail, display::kFailure, 0, 1);
    // The count itself fails; no count value is checked here.
    EXPECT_EQ(displays.onlineDisplayCount().status, display::kFailure);

    // The first mode of display 1 serves as the change that the faults below accept or refuse.
    const DisplayMode target = displays.allModes(1).front();
    fault(QStringLiteral("displays.setMode"), QStringLiteral("1"), CallFaultKind::Ignore, 0, 0, 1);
    EXPECT_EQ(displays.setMode(1, target), kSuccess);
    // 107 is the seeded current mode of display 1, so the ignored change left it in place.
    EXPECT_EQ(displays.currentMode(1)->ioModeID, 107) << "accepted, not applied";

    fault(QStringLiteral("displays.currentMode"), QStringLiteral("1"), CallFaultKind::Fail, 0, 0, 1);
    // A failed current-mode read gives no mode rather than a stale one.
    EXPECT_FALSE(displays.currentMode(1).has_value());

    // The configuration can be refused, or answered with success and none given.
    fault(QStringLiteral("displays.beginConfiguration"), QString(), CallFaultKind::Fail, display::kNoneAvailable, 0, 1);
    EXPECT_EQ(displays.beginConfiguration().status, display::kNoneAvailable);
    fault(QStringLiteral("displays.beginConfiguration"), QString(), CallFaultKind::Ignore, 0, 0, 1);
    const auto missing = displays.beginConfiguration();
    EXPECT_TRUE(missing.ok());
    // Success with no configuration object: callers must check the pointer as well as the status.
    EXPECT_EQ(missing.value, nullptr);

    auto configuration = displays.beginConfiguration();
    ASSERT_TRUE(configuration.ok());
    ASSERT_NE(configuration.value, nullptr);
    // Configuring a mode only records it; nothing is applied until complete succeeds.
    ASSERT_EQ(configuration.value->configureMode(1, target), kSuccess);
    fault(QStringLiteral("displays.completeConfiguration"), QStringLiteral("1"), CallFaultKind::Fail, display::kCannotComplete, 0, 1);
    EXPECT_EQ(configuration.value->complete(DisplayConfigureOption::Permanently), display::kCannotComplete);
    // The failed completion left display 1 on its seeded mode 107.
    EXPECT_EQ(displays.currentMode(1)->ioModeID, 107);
}

// The after field lets a fault skip its first matching calls before it begins to apply.
TEST_F(SimFaultsTest, AFaultCanLetTheFirstMatchingCallsThrough) {
    // Two reads of the display go through, the third fails, and the fault is used up.
    CallFault unreadable{QStringLiteral("displays.currentMode"), QStringLiteral("1"), CallFaultKind::Fail, 0, 0, 1};
    // after = 2 with times = 1: two matching calls pass, the third fails, then the fault is spent.
    unreadable.after = 2;
    host->scriptCallFault(unreadable);
    Displays &displays = host->displays();
    // Display 2 is another target, so this read is not one of the two counted.
    EXPECT_TRUE(displays.currentMode(2).has_value()) << "another target does not count";
    std::vector<bool> read;
    for (int i = 0; i < 4; ++i) read.push_back(displays.currentMode(1).has_value());
    // Worked trace: reads 1 and 2 pass, read 3 is the faulted one, read 4 passes because the
    // single use is spent.
    EXPECT_EQ(read, (std::vector<bool>{true, true, false, true}));

    // A change goes through once, then is refused.
    Audio &audio = host->audio();
    const AudioPropertyAddress volume{audio::kVolumeScalar, audio::kScopeOutput, 1};
    CallFault refused{QStringLiteral("audio.set"), QStringLiteral("55/volm/outp/1"), CallFaultKind::Fail, audio::kUnspecifiedError, 0, 1};
    // One matching set passes before the fault applies.
    refused.after = 1;
    host->scriptCallFault(refused);
    EXPECT_EQ(audio.setFloat32(55, volume, 0.2f), kSuccess);
    EXPECT_EQ(audio.setFloat32(55, volume, 0.3f), audio::kUnspecifiedError);
    // The refused 0.3 left the 0.2 stored by the first set.
    EXPECT_FLOAT_EQ(audio.getFloat32(55, volume).value, 0.2f);
    // The fault had one use, so the next set goes through.
    EXPECT_EQ(audio.setFloat32(55, volume, 0.4f), kSuccess);
}

// Brightness is reached through a loaded library's function and colour through runtime objects;
// both honour scripted faults.
TEST_F(SimFaultsTest, BrightnessAndColourCallsFailOrShowLate) {
    auto services = host->libraries().open(library::kDisplayServices);
    ASSERT_NE(services, nullptr);
    fault(QStringLiteral("brightness.get"), QStringLiteral("1"), CallFaultKind::Fail, display::kIllegalArgument, 0, 1);
    float value = 0;
    // The library function returns the fault's status in place of a brightness.
    EXPECT_EQ(services->function<library::GetBrightness>(library::kGetBrightnessSymbol)(1, &value), display::kIllegalArgument);

    ASSERT_NE(host->libraries().open(library::kCoreBrightness), nullptr);
    // The blue-light client can be created only once its framework has been opened on the line
    // above.
    auto night = host->objectRuntime().instantiate(QStringLiteral("CBBlueLightClient"));
    ASSERT_NE(night, nullptr);
    // Buffer that the status call fills; it is zeroed here and before each read in the loop below.
    std::array<std::byte, 64> status{};
    fault(QStringLiteral("colour.status"), QStringLiteral("CBBlueLightClient"), CallFaultKind::Fail, 0, 0, 1);
    // The call returns 0, that is false, when the status read fails.
    EXPECT_EQ(night->call(QStringLiteral("getBlueLightStatus:"), std::span<std::byte>(status)), 0);

    // Switched on, but the status shows it only from the third read.
    fault(QStringLiteral("colour.set"), QStringLiteral("CBBlueLightClient/enabled"), CallFaultKind::Lag, 0, 2, 1);
    // The set itself reports success, 1, despite the lag.
    EXPECT_EQ(night->call(QStringLiteral("setEnabled:"), std::uint8_t{1}), 1);
    std::vector<int> enabled;
    for (int i = 0; i < 3; ++i) {
        // Zeroing the buffer first makes sure each value comes from this read and not an earlier
        // one.
        status.fill(std::byte{0});
        ASSERT_EQ(night->call(QStringLiteral("getBlueLightStatus:"), std::span<std::byte>(status)), 1);
        // Byte 1 of the status is taken as the enabled flag, and byte 32 is checked as the
        // availability flag on the next line.
        enabled.push_back(static_cast<int>(status[1]));
        EXPECT_EQ(status[32], std::byte{1}) << "available";
    }
    // Worked trace: reads 1 and 2 are held back by the lag and show 0, read 3 shows 1.
    EXPECT_EQ(enabled, (std::vector<int>{0, 0, 1}));

    auto tone = host->objectRuntime().instantiate(QStringLiteral("CBTrueToneClient"));
    fault(QStringLiteral("colour.set"), QStringLiteral("CBTrueToneClient/enabled"), CallFaultKind::Fail, 0, 0, 1);
    EXPECT_EQ(tone->call(QStringLiteral("setEnabled:"), std::uint8_t{0}), 0);
    // The refused switch-off left the true-tone client enabled.
    EXPECT_EQ(tone->call(QStringLiteral("enabled")), 1);
}

// Workspace faults: ignored hides and activations, failed ejects, failed opens of applications and
// URLs.
TEST_F(SimFaultsTest, WorkspaceCallsFailOrAreIgnored) {
    Workspace &workspace = host->workspace();
    // An application that ignores the request to hide.
    fault(QStringLiteral("workspace.hide"), QStringLiteral("1288"), CallFaultKind::Ignore);
    EXPECT_TRUE(workspace.hide(1288));
    // hide returned true, yet the application is not hidden; a caller must check the state to
    // know.
    EXPECT_FALSE(workspace.application(1288)->hidden);
    EXPECT_TRUE(workspace.hide(1342));
    // Process 1342 is not the target, so its hide takes effect.
    EXPECT_TRUE(workspace.application(1342)->hidden);

    // An activation that was ignored, by another application or this one, is not announced.
    // (The observer stays installed for the rest of the test, so it holds its list itself.)
    const auto activated = std::make_shared<std::vector<std::int32_t>>();
    // Records each announced activation by process id.
    workspace.observeActivation([activated](const RunningApplication &application) { activated->push_back(application.pid); });
    fault(QStringLiteral("workspace.activate"), QStringLiteral("1342"), CallFaultKind::Ignore, 0, 0, 1);
    EXPECT_TRUE(workspace.activate(1342));
    // The ignored activation leaves 1342 hidden from the hide above.
    EXPECT_TRUE(workspace.application(1342)->hidden);
    fault(QStringLiteral("application.activate"), QStringLiteral("frontmost"), CallFaultKind::Ignore, 0, 0, 1);
    host->application().activateIgnoringOtherApps();
    // The ignored activation of this process leaves another application in front.
    EXPECT_NE(workspace.frontmostApplication()->pid, ::getpid());
    // Lets queued notifications be delivered, so an empty list means none was sent rather than
    // none delivered yet.
    spin();
    EXPECT_TRUE(activated->empty());

    fault(QStringLiteral("workspace.eject"), QStringLiteral("/Volumes/旅行备份"), CallFaultKind::Fail, -47, 0, 1);
    // The inner try checks the error's description and rethrows, so EXPECT_THROW still sees an
    // Error.
    EXPECT_THROW(
        {
            try {
                workspace.unmountAndEject(QStringLiteral("/Volumes/旅行备份"));
            } catch (const Error &error) {
                EXPECT_EQ(error.description(), QStringLiteral("未能推出“旅行备份”，因为一个或多个程序可能正在使用它。（错误 -47）"));
                throw;
            }
        },
        Error);
    // The one-use fault is spent, so this eject goes through.
    workspace.unmountAndEject(QStringLiteral("/Volumes/旅行备份"));
    // One volume stays mounted after the ejected one is gone.
    EXPECT_EQ(workspace.mountedVolumes().size(), 1u);

    const QString saver = QStringLiteral("/System/Library/CoreServices/ScreenSaverEngine.app");
    fault(QStringLiteral("workspace.openApplication"), saver, CallFaultKind::Fail, -10810, 0, 1);
    EXPECT_EQ(awaitError(workspace.openApplication(saver)), QStringLiteral("未能打开应用程序“ScreenSaverEngine”。（错误 -10810）"));
    // A second open succeeds and the opened application comes to the front.
    ASSERT_TRUE(await(workspace.openApplication(saver)));
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, QStringLiteral("com.apple.ScreenSaver.Engine"));

    const QUrl pane(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    // The URL fault's target is the URL's string form.
    fault(QStringLiteral("workspace.open"), pane.toString(), CallFaultKind::Fail, 0, 0, 1);
    EXPECT_FALSE(workspace.open(pane));
    EXPECT_TRUE(workspace.open(pane));
}

// A trash fault throws a FileError carrying the scripted errno and leaves the item in place.
TEST_F(SimFaultsTest, MovingToTheTrashFailsWithTheScriptedError) {
    const QString folder = host->userFolders().home() + QStringLiteral("/Library/Caches/Old");
    // The folder is made inside the simulated home, where the trash accepts items.
    ASSERT_TRUE(QDir().mkpath(folder));
    fault(QStringLiteral("trash.move"), folder, CallFaultKind::Fail, EACCES, 0, 1);
    // A successful move would reach ADD_FAILURE; a FileError is caught and its code checked.
    try {
        host->trash().moveToTrash(folder);
        ADD_FAILURE() << "the move succeeded";
    } catch (const FileError &error) {
        EXPECT_EQ(error.code(), EACCES);
    }
    // The refused move left the folder where it was.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    host->trash().moveToTrash(folder);
    // Without the fault the folder is moved away.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Bluetooth faults return the scripted status while still reporting that the device was found.
TEST_F(SimFaultsTest, BluetoothConnectionsFailWithTheScriptedStatus) {
    Bluetooth &bluetooth = host->bluetooth();
    fault(QStringLiteral("bluetooth.connect"), QStringLiteral("ac-3c-0b-12-34-56"), CallFaultKind::Fail, bluetooth::kConnectionRejected, 0, 1);
    // The fault was scripted on the lower-case dashed address, yet this upper-case,
    // colon-separated form matches, so addresses are compared in one normalised form.
    const auto refused = await(bluetooth.connect(QStringLiteral("AC:3C:0B:12:34:56")));
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->deviceFound);
    EXPECT_EQ(refused->status, bluetooth::kConnectionRejected);

    const auto connected = await(bluetooth.connect(QStringLiteral("ac-3c-0b-12-34-56")));
    EXPECT_EQ(connected->status, kSuccess);
    // After the successful connect the paired list shows the device connected.
    const auto devices = bluetooth.pairedDevices().value();
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [](const PairedDevice &d) { return d.name == QStringLiteral("AirPods Pro") && d.connected; }));

    // A device out of range never answers; an unknown address is no device.
    EXPECT_EQ(await(bluetooth.connect(QStringLiteral("58-d3-49-0a-77-10")))->status, bluetooth::kPageTimeout);
    // An address the host does not know reports no device found.
    EXPECT_FALSE(await(bluetooth.connect(QStringLiteral("00-00-00-00-00-00")))->deviceFound);
}

// Session areas: login item, hot keys, hot-key event parameters, activation policy and event taps.
TEST_F(SimFaultsTest, SessionCallsFailWithTheScriptedStatus) {
    fault(QStringLiteral("loginItem.register"), QString(), CallFaultKind::Fail, 1, 0, 1);
    // A failed registration throws and leaves the status at not registered.
    EXPECT_THROW(host->loginItem().registerItem(), Error);
    EXPECT_EQ(host->loginItem().status(), LoginItemStatus::NotRegistered);
    host->loginItem().registerItem();
    EXPECT_EQ(host->loginItem().status(), LoginItemStatus::Enabled);

    // Registered, but the status shows it only from the second read.
    host->loginItem().unregisterItem();
    fault(QStringLiteral("loginItem.register"), QString(), CallFaultKind::Lag, 0, 1, 1);
    host->loginItem().registerItem();
    // Worked trace: with a lag of one read, the first status read still says not registered and
    // the second says enabled.
    EXPECT_EQ(host->loginItem().status(), LoginItemStatus::NotRegistered);
    EXPECT_EQ(host->loginItem().status(), LoginItemStatus::Enabled);

    // A registration refused, one answered with success but no reference, then one that holds.
    fault(QStringLiteral("hotKeys.register"), QStringLiteral("49/2048"), CallFaultKind::Fail, hotkey::kHotKeyExists, 0, 1);
    // The target is the key code and modifier number of this call, so only registrations of key 49
    // with kOption match.
    EXPECT_EQ(host->hotKeys().registerHotKey(49, hotkey::kOption, {0x564E544D, 1}).status, hotkey::kHotKeyExists);
    fault(QStringLiteral("hotKeys.register"), QStringLiteral("49/2048"), CallFaultKind::Ignore, 0, 0, 1);
    const auto empty = host->hotKeys().registerHotKey(49, hotkey::kOption, {0x564E544D, 1});
    EXPECT_TRUE(empty.ok());
    // An ignored registration succeeds with a zero reference and registers nothing.
    EXPECT_EQ(empty.value, 0u);
    EXPECT_EQ(host->registeredHotKeys(), 0u);
    // The third try, with both faults spent, holds.
    EXPECT_TRUE(host->hotKeys().registerHotKey(49, hotkey::kOption, {0x564E544D, 1}).ok());
    EXPECT_EQ(host->registeredHotKeys(), 1u);

    // A press whose hot-key id cannot be read out of the event reaches the handler as that failure.
    std::vector<HotKeyEvent> events;
    // The handler returns the event's parameter status, so pressHotKey's result shows whether the
    // id could be read.
    host->hotKeys().installHandler([&](const HotKeyEvent &event) {
        events.push_back(event);
        return event.parameterStatus;
    });
    fault(QStringLiteral("hotKeys.eventParameter"), QStringLiteral("49/2048"), CallFaultKind::Fail, hotkey::kEventParameterNotFound, 0, 1);
    // The scripted failure travels through the event to the handler and back as the press's
    // result.
    EXPECT_EQ(host->pressHotKey(49, hotkey::kOption), hotkey::kEventParameterNotFound);
    EXPECT_EQ(host->pressHotKey(49, hotkey::kOption), kSuccess);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].parameterStatus, hotkey::kEventParameterNotFound);
    // The second press carries the id registered above.
    EXPECT_EQ(events[1].id, (HotKeyID{0x564E544D, 1}));

    // The Dock icon can be refused, or granted late.
    Application &application = host->application();
    // The target "activationPolicy" is the one used for every policy change.
    fault(QStringLiteral("application.setActivationPolicy"), QStringLiteral("activationPolicy"), CallFaultKind::Fail, 0, 0, 1);
    EXPECT_FALSE(application.setActivationPolicy(ActivationPolicy::Regular));
    // The refused change leaves the starting policy, Accessory.
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::Accessory);
    fault(QStringLiteral("application.setActivationPolicy"), QStringLiteral("activationPolicy"), CallFaultKind::Lag, 0, 1, 1);
    EXPECT_TRUE(application.setActivationPolicy(ActivationPolicy::Regular));
    // Worked trace: with a lag of one read, the first read after the change is still Accessory,
    // the second Regular.
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::Accessory);
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::Regular);

    // Keyboard taps need accessibility trust, so it is granted first, leaving the fault as the
    // only reason for the first failure.
    host->setAccessibilityTrusted(true);
    fault(QStringLiteral("eventTaps.create"), QString(), CallFaultKind::Fail, 0, 0, 1);
    const auto swallow = [](const TapEvent &) { return TapVerdict::Swallow; };
    // The failed creation gives no tap; the next, with the fault spent, gives one.
    EXPECT_EQ(host->eventTaps().createKeyboardTap(eventtap::kKeyboardEventMask, swallow), nullptr);
    EXPECT_NE(host->eventTaps().createKeyboardTap(eventtap::kKeyboardEventMask, swallow), nullptr);
}

} // namespace
