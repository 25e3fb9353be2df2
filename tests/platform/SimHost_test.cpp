// The simulated Mac: its folder and seeding, reset, the refusal of tool paths it does not
// simulate, its tools as child processes, and the areas whose behaviour goes beyond storing.

#include "platform/sim/SimHost.h"

#include "core/DNDShortcut.h"
#include "core/Json.h"
#include "platform/ToolLocator.h"
#include "platform/sim/DefaultMac.h"
#include "services/CommandRunner.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// Checks the simulated Mac itself: the private folder it seeds, state kept across openings and
// reset by the "state" tool, which system tool paths map to its tools, and areas whose behaviour
// goes beyond storing values. Most tests act through the same interfaces the program uses, then
// read the host's JSON store to check what was kept; store().update edits that state directly to
// set up cases such as an offline display or a missing library. Tool runs go through CommandRunner
// and the host's locator, while runProcess starts an executable directly to test the tool outside
// a host. Notifications and clicks are queued, so tests call spin before checking them. modeOf
// returns a path's permission bits, or -1 when stat fails.
int modeOf(const QString &path) {
    struct stat info {};
    // A failed stat gives -1, which no permission check below expects, so a missing path fails the
    // comparison.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    // The 07777 mask keeps the permission, set-id and sticky bits and drops the file-type bits.
    return static_cast<int>(info.st_mode & 07777);
}

// Runs an executable directly (not through the host's locator); its exit status and output.
struct ProcessRun {
    // Stays -1, with empty output, when the process does not finish in time.
    int status = -1;
    QString output;
};

ProcessRun runProcess(const QString &program, const QStringList &arguments) {
    QProcess process;
    // Merged channels, so the output holds what the tool wrote to either stream, error text
    // included.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to 30 seconds; a run that does not finish returns the default {-1, empty}.
    if (!process.waitForFinished(30000)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

using SimHostTest = SimHostFixture;

// The seeded host: private folder and state file, tool links, and a Mac with displays, audio,
// power, volumes, devices and applications.
TEST_F(SimHostTest, SeedsABelievableMacInAPrivateFolder) {
    // Only the owner may enter the host folder (0700) or read and write its state file (0600).
    EXPECT_EQ(modeOf(host->folder()), 0700);
    EXPECT_EQ(modeOf(host->store().statePath()), 0600);
    EXPECT_EQ(host->store().read(), defaultMacState());
    // Every tool name, "state" included, is a link to the one tool executable, compared by
    // canonical path.
    for (const char *tool : {"defaults", "killall", "osascript", "pmset", "shortcuts", "state"}) {
        EXPECT_EQ(QFileInfo(host->toolFolder() + QLatin1Char('/') + QLatin1String(tool)).symLinkTarget(),
                  QFileInfo(SimHost::defaultToolExecutable()).canonicalFilePath())
            << tool;
    }

    // Two displays, the built-in one main, each with more than a handful of usable modes.
    Displays &displays = host->displays();
    const auto count = displays.onlineDisplayCount();
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(count.value, 2u);
    const auto ids = displays.onlineDisplayList(count.value);
    ASSERT_EQ(ids.value.size(), 2u);
    // The first id is the built-in display and the main one; the second is neither.
    EXPECT_TRUE(displays.isMain(ids.value[0]) && displays.isBuiltIn(ids.value[0]));
    EXPECT_FALSE(displays.isMain(ids.value[1]) || displays.isBuiltIn(ids.value[1]));
    for (DisplayID id : ids.value) {
        const auto modes = displays.allModes(id);
        // At least ten modes usable on the desktop on each display.
        EXPECT_GE(std::count_if(modes.begin(), modes.end(), [](const DisplayMode &m) { return m.usableForDesktop; }), 10) << id;
        ASSERT_TRUE(displays.currentMode(id).has_value());
        EXPECT_TRUE(displays.screenName(id).has_value());
    }

    // Four outputs and two inputs.
    Audio &audio = host->audio();
    const auto devices = audio.getObjectList(audio::kSystemObject, {audio::kDevices, audio::kScopeGlobal, audio::kMainElement});
    ASSERT_TRUE(devices.ok());
    int outputs = 0;
    int inputs = 0;
    for (AudioObjectID device : devices.value) {
        // A device counts as an output when it has output streams and as an input when it has
        // input streams, so one device may count as both.
        if (!audio.getObjectList(device, {audio::kStreams, audio::kScopeOutput, audio::kMainElement}).value.empty()) ++outputs;
        if (!audio.getObjectList(device, {audio::kStreams, audio::kScopeInput, audio::kMainElement}).value.empty()) ++inputs;
    }
    EXPECT_EQ(outputs, 4);
    EXPECT_EQ(inputs, 2);

    // Power from the adapter; one removable volume; paired devices; running applications.
    EXPECT_EQ(host->power().providingPowerSourceType(), power::kACPower);
    const auto volumes = host->workspace().mountedVolumes();
    // Exactly one volume is both ejectable and not internal.
    EXPECT_EQ(std::count_if(volumes.begin(), volumes.end(), [](const MountedVolume &v) { return v.ejectable == true && v.internal == false; }), 1);
    EXPECT_GE(host->bluetooth().pairedDevices().value().size(), 3u);
    const auto running = host->workspace().runningApplications();
    EXPECT_GE(running.size(), 5u);
    EXPECT_TRUE(std::any_of(running.begin(), running.end(), [](const RunningApplication &a) { return a.bundleIdentifier == QStringLiteral("com.apple.finder"); }));
    // This test process appears among the running applications, so activation tests can use its
    // pid.
    EXPECT_TRUE(std::any_of(running.begin(), running.end(), [](const RunningApplication &a) { return a.pid == ::getpid(); }))
        << "this process is one of the running applications";

    // The display-colour clients exist once their framework is loaded, with the status signature.
    EXPECT_EQ(host->objectRuntime().instantiate(QStringLiteral("CBBlueLightClient")), nullptr);
    ASSERT_NE(host->libraries().open(library::kCoreBrightness), nullptr);
    const auto night = host->objectRuntime().instantiate(QStringLiteral("CBBlueLightClient"));
    ASSERT_NE(night, nullptr);
    const auto status = night->instanceMethod(QStringLiteral("getBlueLightStatus:"));
    ASSERT_TRUE(status.has_value());
    // The status method reports three arguments and a "B" return type in the Objective-C type
    // encoding, with argument 2 starting "^{", a pointer to a struct.
    EXPECT_EQ(status->argumentCount, 3u);
    EXPECT_EQ(status->returnType, QStringLiteral("B"));
    EXPECT_TRUE(status->argumentType(2).value_or(QString()).startsWith(QStringLiteral("^{")));
    EXPECT_NE(host->objectRuntime().instantiate(QStringLiteral("CBTrueToneClient")), nullptr);

    // The companion shortcut ships in the bundle but is not installed.
    EXPECT_TRUE(host->bundle().resourcePath(QStringLiteral("青禾小舟勿扰开关"), QStringLiteral("shortcut"), QStringLiteral("Shortcuts")).has_value());
    // The list of installed shortcuts in the stored state.
    const QJsonArray shortcuts = valueAt(host->store().read(), {QStringLiteral("shortcuts"), QStringLiteral("installed")}).toArray();
    // -1 means no installed shortcut has the companion's name.
    EXPECT_EQ(indexOf(shortcuts, QStringLiteral("name"), QStringLiteral("青禾小舟勿扰开关")), -1);
    EXPECT_EQ(host->bundle().informationDictionary().value(QStringLiteral("CFBundleShortVersionString")), QJsonValue(QStringLiteral("0.7.0")));

    // The user's folders are the host's own.
    EXPECT_TRUE(host->userFolders().home().startsWith(host->folder() + QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(host->userFolders().temporary()).isDir());
    EXPECT_TRUE(QFileInfo(host->userFolders().applicationSupport()).isDir());
    // The focus assertions file is seeded; the shortcut test watches it being replaced.
    EXPECT_TRUE(QFileInfo::exists(host->userFolders().home() + QStringLiteral("/Library/DoNotDisturb/DB/Assertions.json")));
}

// State lives in the folder's store, so a second host object on the same folder sees it, and the
// "state" tool can print or reset it.
TEST_F(SimHostTest, KeepsItsStateAcrossOpeningsAndResetsToTheDefaultMac) {
    // A preference, a display mode and a fault, so all three kinds of state can be seen to survive
    // or be reset.
    host->setPreference(QStringLiteral("com.apple.dock"), QStringLiteral("autohide"), PreferenceValue::boolean(true));
    ASSERT_EQ(host->displays().setMode(2, *host->displays().allModes(2).begin()), kSuccess);
    host->scriptCallFault({QStringLiteral("audio.set"), QString(), CallFaultKind::Fail, audio::kIllegalOperationError});

    // Another opening of the same folder (another process, or a later run) sees the same Mac.
    SimHost again(host->folder());
    EXPECT_EQ(again.storedPreference(QStringLiteral("com.apple.dock"), QStringLiteral("autohide")), PreferenceValue::boolean(true));
    // 201 is the first mode of display 2, set on the line above, now read through another host
    // object.
    EXPECT_EQ(again.displays().currentMode(2)->ioModeID, 201);

    // "state" prints the state; "state reset" brings back the default Mac, faults and all.
    const ProcessRun printed = runProcess(host->toolFolder() + QStringLiteral("/state"), {});
    ASSERT_EQ(printed.status, 0) << printed.output.toStdString();
    // The tool prints the state as JSON equal to what the store holds.
    EXPECT_EQ(json::decode(printed.output.toUtf8()), host->store().read());
    // Logs a tool run so the reset can be seen to clear the run log too.
    logToolRun(host->store(), {QStringLiteral("pmset"), {QStringLiteral("-g")}});
    const ProcessRun reset = runProcess(host->toolFolder() + QStringLiteral("/state"), {QStringLiteral("reset")});
    ASSERT_EQ(reset.status, 0) << reset.output.toStdString();
    // The reset state equals the default Mac exactly, so the fault scripted above is gone as well.
    EXPECT_EQ(host->store().read(), defaultMacState());
    EXPECT_TRUE(host->toolRuns().empty()) << "the run log starts over too";

    // A host in another folder never saw any of it.
    QTemporaryDir other;
    // A host in a fresh folder is seeded with the default state.
    SimHost fresh(other.filePath(QStringLiteral("mac")));
    EXPECT_EQ(fresh.store().read(), defaultMacState());
}

// Only the five system tool paths, written exactly, map into the host's tool folder; anything else
// throws.
TEST_F(SimHostTest, MapsExactlyTheSystemToolPathsAndRefusesEveryOther) {
    const auto locator = host->toolLocator();
    for (const char *tool : {"defaults", "killall", "osascript", "pmset", "shortcuts"}) {
        // Each system path maps to the same name in the tool folder.
        EXPECT_EQ(locator->executable(QStringLiteral("/usr/bin/") + QLatin1String(tool)), host->toolFolder() + QLatin1Char('/') + QLatin1String(tool));
    }
    // Refused: other tools, a path with "..", a relative path, a trailing space, other folders,
    // the host's own state tool under a system path, and the empty string.
    for (const char *path : {"/usr/bin/true", "/bin/sh", "/usr/bin/../bin/killall", "usr/bin/defaults", "/usr/bin/defaults ",
                             "/usr/local/bin/defaults", "/bin/killall", "/usr/bin/state", ""}) {
        EXPECT_THROW(locator->executable(QString::fromUtf8(path)), Error) << path;
    }
    // Through the runner the refusal is the run's failure; nothing of this machine is started.
    EXPECT_EQ(awaitError(CommandRunner::run(QStringLiteral("/usr/bin/true"), {}, 5)),
              QStringLiteral("模拟主机不提供系统工具“/usr/bin/true”，已拒绝运行"));
}

// killall on the simulated Finder ends it and starts a new one; ending other applications follows
// what the host keeps alive.
TEST_F(SimHostTest, KillallRelaunchesTheSimulatedFinderAndTouchesNoRealProcess) {
    const auto finderBefore = host->workspace().runningApplications();
    const auto finder = std::find_if(finderBefore.begin(), finderBefore.end(),
                                     [](const RunningApplication &a) { return a.bundleIdentifier == QStringLiteral("com.apple.finder"); });
    ASSERT_NE(finder, finderBefore.end());
    const std::int32_t oldPid = finder->pid;

    EXPECT_EQ(await(CommandRunner::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("Finder")}, 12)), QString());
    // The old Finder process is marked terminated, not removed.
    EXPECT_TRUE(host->workspace().application(oldPid)->terminated);
    const auto after = host->workspace().runningApplications();
    const auto relaunched = std::find_if(after.begin(), after.end(),
                                         [](const RunningApplication &a) { return a.bundleIdentifier == QStringLiteral("com.apple.finder"); });
    ASSERT_NE(relaunched, after.end());
    // The relaunched Finder has a new pid.
    EXPECT_NE(relaunched->pid, oldPid);
    const QJsonArray relaunches = valueAt(host->store().read(), {QStringLiteral("workspace"), QStringLiteral("relaunches")}).toArray();
    // One relaunch is recorded in the stored workspace state, named Finder.
    ASSERT_EQ(relaunches.size(), 1);
    EXPECT_EQ(relaunches.at(0).toObject().value(QStringLiteral("name")), QJsonValue(QStringLiteral("Finder")));

    // An application that does not run fails as the real tool does; an application the system
    // does not keep alive stays ended.
    EXPECT_EQ(awaitError(CommandRunner::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("Xcode")}, 12)),
              QStringLiteral("No matching processes belonging to you were found"));
    // The kill succeeds, and the check below shows no relaunch followed.
    EXPECT_EQ(await(CommandRunner::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("Notes")}, 12)), QString());
    const auto last = host->workspace().runningApplications();
    EXPECT_TRUE(std::none_of(last.begin(), last.end(), [](const RunningApplication &a) { return a.bundleIdentifier == QStringLiteral("com.apple.Notes"); }));
}

// The tool finds its host from where it is linked; started elsewhere it exits with status 1.
TEST_F(SimHostTest, TheToolRefusesToRunOutsideAHostFolder) {
    // Started directly, the tool cannot know a host.
    const ProcessRun direct = runProcess(SimHost::defaultToolExecutable(), {QStringLiteral("read"), QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(direct.status, 1);
    // The usage message names the layout the tool expects, a bin folder inside a host folder.
    EXPECT_TRUE(direct.output.contains(QStringLiteral("<host>/bin/<tool>")));

    // Linked into some "bin" folder that is no host, it writes nothing there.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath(QStringLiteral("bin"))));
    const QString link = elsewhere.filePath(QStringLiteral("bin/defaults"));
    ASSERT_TRUE(QFile::link(SimHost::defaultToolExecutable(), link));
    // A link inside a "bin" folder that is not a host folder.
    const ProcessRun stray = runProcess(link, {QStringLiteral("write"), QStringLiteral("d"), QStringLiteral("k"), QStringLiteral("-bool"), QStringLiteral("true")});
    EXPECT_EQ(stray.status, 1);
    EXPECT_TRUE(stray.output.contains(QStringLiteral("不是模拟主机的文件夹"))) << stray.output.toStdString();
    // Only the "bin" folder remains in the temporary folder, so the stray run created no state
    // file.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("bin")});
}

// A direct setMode lasts for the session and is not saved; a completed permanent configuration is
// saved in the store.
TEST_F(SimHostTest, DisplayModesChangeForTheSessionOrPermanently) {
    Displays &displays = host->displays();
    const auto modes = displays.allModes(2);
    // Finds a mode of display 2 by id and dereferences it unchecked, so the id must exist among
    // its modes.
    const auto mode = [&](std::int32_t id) { return *std::find_if(modes.begin(), modes.end(), [&](const DisplayMode &m) { return m.ioModeID == id; }); };

    ASSERT_EQ(displays.setMode(2, mode(203)), kSuccess);
    EXPECT_EQ(displays.currentMode(2)->ioModeID, 203);
    // Display 2 is entry 1 of the stored list; its configured mode stays at the seeded 207 after a
    // session change.
    EXPECT_EQ(valueAt(host->store().read(), {QStringLiteral("displays"), QStringLiteral("list")}).toArray().at(1).toObject().value(QStringLiteral("configuredMode")),
              QJsonValue(207))
        << "a session change is not saved";

    auto configuration = displays.beginConfiguration();
    ASSERT_TRUE(configuration.ok());
    ASSERT_NE(configuration.value, nullptr);
    ASSERT_EQ(configuration.value->configureMode(2, mode(206)), kSuccess);
    // Configuring alone changes nothing: display 2 stays on 203 until complete.
    EXPECT_EQ(displays.currentMode(2)->ioModeID, 203) << "nothing changes before the configuration completes";
    ASSERT_EQ(configuration.value->complete(DisplayConfigureOption::Permanently), kSuccess);
    EXPECT_EQ(displays.currentMode(2)->ioModeID, 206);
    // The permanent completion saves 206 as the configured mode.
    EXPECT_EQ(valueAt(host->store().read(), {QStringLiteral("displays"), QStringLiteral("list")}).toArray().at(1).toObject().value(QStringLiteral("configuredMode")),
              QJsonValue(206));

    // A mode of another display is not this display's; an offline display takes no mode.
    EXPECT_EQ(displays.setMode(2, displays.allModes(1).front()), display::kIllegalArgument);
    // Marks the second stored display offline directly in the state.
    host->store().update([](QJsonObject &state) {
        QJsonArray list = valueAt(state, {QStringLiteral("displays"), QStringLiteral("list")}).toArray();
        QJsonObject external = list.at(1).toObject();
        external.insert(QStringLiteral("online"), false);
        list.replace(1, external);
        setValueAt(state, {QStringLiteral("displays"), QStringLiteral("list")}, list);
    });
    // Only the built-in display is online now.
    EXPECT_EQ(displays.onlineDisplayCount().value, 1u);
    EXPECT_FALSE(displays.currentMode(2).has_value());
    // An offline display has no current mode and refuses a mode with a different status than a
    // foreign mode.
    EXPECT_EQ(displays.setMode(2, mode(207)), display::kInvalidOperation);
}

// The default output accepts only devices with output streams; controls exist only where each
// device has them.
TEST_F(SimHostTest, AudioKeepsDefaultsOnDevicesOfTheRightDirection) {
    Audio &audio = host->audio();
    const AudioPropertyAddress output{audio::kDefaultOutputDevice, audio::kScopeGlobal, audio::kMainElement};
    // 42 is the seeded default output.
    EXPECT_EQ(audio.getUInt32(audio::kSystemObject, output).value, 42u);
    // Device 48 is a microphone, so it cannot be the default output.
    EXPECT_EQ(audio.setUInt32(audio::kSystemObject, output, 48), audio::kIllegalOperationError) << "a microphone is no output";
    // Device 55, the display's audio, can be the default output.
    EXPECT_EQ(audio.setUInt32(audio::kSystemObject, output, 55), kSuccess);
    EXPECT_EQ(audio.getUInt32(audio::kSystemObject, output).value, 55u);

    // The display's audio has volume on its two channels only; the microphone has a mute control.
    const AudioPropertyAddress mainVolume{audio::kVolumeScalar, audio::kScopeOutput, audio::kMainElement};
    // Device 55 has volume on its channels, here element 2, but not on the main element.
    EXPECT_FALSE(audio.hasProperty(55, mainVolume));
    EXPECT_TRUE(audio.hasProperty(55, {audio::kVolumeScalar, audio::kScopeOutput, 2}));
    const AudioPropertyAddress mute{audio::kMute, audio::kScopeInput, audio::kMainElement};
    EXPECT_TRUE(audio.isPropertySettable(48, mute).value);
    // Device 63 has no input mute.
    EXPECT_FALSE(audio.hasProperty(63, mute));
    EXPECT_EQ(audio.setFloat32(42, mainVolume, 1.4f), kSuccess);
    // Worked example: 1.4 is stored as 1.0, so scalar volumes are held within 1.0.
    EXPECT_EQ(audio.getFloat32(42, mainVolume).value, 1.0f);
    EXPECT_EQ(audio.getString(42, {audio::kName, audio::kScopeGlobal, audio::kMainElement}).value, QStringLiteral("MacBook Pro扬声器"));
    // An unknown object id fails with the bad-object status.
    EXPECT_EQ(audio.getUInt32(999, mute).status, audio::kBadObjectError);
}

// Hot keys, keyboard taps, and the login item follow the host's rules for this session.
TEST_F(SimHostTest, SessionAreasFollowTheirRules) {
    // A hot key another application holds cannot be registered; this process's own can be pressed.
    HotKeys &hotKeys = host->hotKeys();
    int pressed = 0;
    // Records the id number of the last pressed hot key.
    ASSERT_EQ(hotKeys.installHandler([&](const HotKeyEvent &event) {
        pressed = static_cast<int>(event.id.id);
        return kSuccess;
    }),
              kSuccess);
    // Key 49 with kCommand is held by another application.
    EXPECT_EQ(hotKeys.registerHotKey(49, hotkey::kCommand, {0x564E544D, 1}).status, hotkey::kHotKeyExists);
    const auto ref = hotKeys.registerHotKey(49, hotkey::kOption, {0x564E544D, 2});
    ASSERT_TRUE(ref.ok());
    EXPECT_EQ(host->pressHotKey(49, hotkey::kOption), kSuccess);
    EXPECT_EQ(pressed, 2);
    // The same combination cannot be registered twice, even by this process.
    EXPECT_EQ(hotKeys.registerHotKey(49, hotkey::kOption, {0x564E544D, 3}).status, hotkey::kHotKeyExists);
    EXPECT_EQ(hotKeys.unregisterHotKey(ref.value), kSuccess);
    // After unregistering, a press reaches no handler, so no status is returned.
    EXPECT_EQ(host->pressHotKey(49, hotkey::kOption), std::nullopt);

    // A keyboard tap needs the accessibility trust; once made it sees key events, not others.
    EXPECT_EQ(host->eventTaps().createKeyboardTap(eventtap::kKeyboardEventMask, [](const TapEvent &) { return TapVerdict::Swallow; }), nullptr);
    // Asking with a prompt does not grant trust.
    EXPECT_FALSE(host->accessibility().isTrustedPrompting());
    host->setAccessibilityTrusted(true);
    EXPECT_TRUE(host->accessibility().isTrusted());
    std::vector<std::uint32_t> seen;
    // Swallows key-down events and lets key-up events pass.
    auto tap = host->eventTaps().createKeyboardTap(eventtap::kKeyboardEventMask, [&](const TapEvent &event) {
        seen.push_back(event.type);
        return event.type == eventtap::kKeyDown ? TapVerdict::Swallow : TapVerdict::Pass;
    });
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(host->sendKeyEvent(eventtap::kKeyDown, 53), TapVerdict::Swallow);
    EXPECT_EQ(host->sendKeyEvent(eventtap::kKeyUp, 53), TapVerdict::Pass);
    // Type 1 is not in the keyboard mask, so the tap does not see it and the event passes.
    EXPECT_EQ(host->sendKeyEvent(1, 0), TapVerdict::Pass) << "a mouse event is not tapped";
    // Disabling the taps delivers the disabled type to the handler, as the expected list shows,
    // and leaves no enabled tap.
    host->disableEventTaps(eventtap::kTapDisabledByTimeout);
    EXPECT_EQ(host->enabledEventTaps(), 0u);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{eventtap::kKeyDown, eventtap::kKeyUp, eventtap::kTapDisabledByTimeout}));
    // Drops the tap before the login item part of the test.
    tap.reset();

    // The login item asks for approval where the system wants it.
    LoginItem &login = host->loginItem();
    EXPECT_EQ(login.status(), LoginItemStatus::NotRegistered);
    // The store can mark the login item as needing approval, which registration then reports.
    host->store().update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("loginItem"), QStringLiteral("requiresApproval")}, true); });
    login.registerItem();
    EXPECT_EQ(login.status(), LoginItemStatus::RequiresApproval);
    // Unregistering returns to not registered from the approval state too.
    login.unregisterItem();
    EXPECT_EQ(login.status(), LoginItemStatus::NotRegistered);
}

// Libraries opened at run time hand out functions by symbol and prototype, backed by the host's
// state.
TEST_F(SimHostTest, RunTimeLibrariesExportTheirFunctions) {
    auto services = host->libraries().open(library::kDisplayServices);
    ASSERT_NE(services, nullptr);
    const auto get = services->function<library::GetBrightness>(library::kGetBrightnessSymbol);
    const auto set = services->function<library::SetBrightness>(library::kSetBrightnessSymbol);
    ASSERT_TRUE(get && set);
    // The get symbol asked for with the set prototype gives nothing.
    EXPECT_FALSE(services->function<library::SetBrightness>(library::kGetBrightnessSymbol)) << "a symbol asked for with another prototype";
    float value = -1;
    EXPECT_EQ(get(host->displays().mainDisplay(), &value), kSuccess);
    // 0.62 is the seeded brightness of the main display.
    EXPECT_FLOAT_EQ(value, 0.62f);
    EXPECT_EQ(set(host->displays().mainDisplay(), 0.3f), kSuccess);
    EXPECT_EQ(get(host->displays().mainDisplay(), &value), kSuccess);
    EXPECT_FLOAT_EQ(value, 0.3f);

    auto login = host->libraries().open(library::kLogin);
    ASSERT_NE(login, nullptr);
    const auto lock = login->function<library::LockScreen>(library::kLockScreenSymbol);
    ASSERT_TRUE(lock);
    // Each lock increments the stored count, here from nothing to 1.
    lock();
    EXPECT_EQ(valueAt(host->store().read(), {QStringLiteral("screen"), QStringLiteral("locks")}), QJsonValue(1));

    // A Mac without the framework, or without the function, gives nothing to call.
    host->store().update([](QJsonObject &state) {
        removeValueAt(state, {QStringLiteral("libraries"), library::kLogin});
        setValueAt(state, {QStringLiteral("libraries"), library::kDisplayServices, QStringLiteral("symbols")}, QJsonArray());
    });
    // A library no longer in the state cannot be opened.
    EXPECT_EQ(host->libraries().open(library::kLogin), nullptr);
    // The library opened earlier loses the function too, so symbols are looked up in the current
    // state.
    EXPECT_FALSE(services->function<library::GetBrightness>(library::kGetBrightnessSymbol));
}

// The shortcuts tool lists and runs the companion shortcut, reading and writing files only inside
// the host folder.
TEST_F(SimHostTest, TheShortcutsToolRunsTheCompanionWithFilesInsideTheHostOnly) {
    const QString shortcuts = QStringLiteral("/usr/bin/shortcuts");
    const QStringList listing{QStringLiteral("list"), QStringLiteral("--show-identifiers")};
    const auto before = await(CommandRunner::run(shortcuts, listing, 12));
    ASSERT_TRUE(before.has_value());
    // Before installation the listing does not contain the companion.
    EXPECT_FALSE(before->contains(DNDShortcut::name));

    // Opening the shipped file is the user adding the shortcut in Shortcuts.
    const auto shipped = host->bundle().resourcePath(DNDShortcut::name, QStringLiteral("shortcut"), QStringLiteral("Shortcuts"));
    ASSERT_TRUE(shipped.has_value());
    // Opening the shipped shortcut file installs it, and the listing then carries an identifier
    // that DNDShortcut can find.
    EXPECT_TRUE(host->workspace().open(QUrl::fromLocalFile(*shipped)));
    const auto after = await(CommandRunner::run(shortcuts, listing, 12));
    ASSERT_TRUE(after.has_value());
    const auto identifier = DNDShortcut::identifier(*after);
    ASSERT_TRUE(identifier.has_value()) << after->toStdString();

    // Inode of the focus assertions file; lstat's result is not checked, so a missing file gives
    // whatever the zeroed struct holds.
    const auto inode = [&] {
        struct stat info {};
        ::lstat(QFile::encodeName(host->folder() + QStringLiteral("/home/Library/DoNotDisturb/DB/Assertions.json")).constData(), &info);
        return info.st_ino;
    };
    // Runs the shortcut with the given input and output files as plain text.
    const auto runWith = [&](const QString &input, const QString &output) {
        return runToCompletion(CommandRunner::run(shortcuts, {QStringLiteral("run"), *identifier, QStringLiteral("--input-path"), input,
                                                              QStringLiteral("--output-path"), output, QStringLiteral("--output-type"),
                                                              QStringLiteral("public.plain-text")}, 12));
    };
    const QString exchange = host->userFolders().temporary();
    const QString command = exchange + QStringLiteral("/command.txt");
    const QString answer = exchange + QStringLiteral("/state.txt");
    QFile file(command);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "on" as the command the shortcut reads.
    file.write("on");
    file.close();

    const auto unchanged = inode();
    EXPECT_FALSE(runWith(command, answer).failed());
    EXPECT_EQ(host->focus(), QStringLiteral("勿扰模式"));
    // The inode changes, so the file is replaced rather than rewritten in place.
    EXPECT_NE(inode(), unchanged) << "a Focus change replaces the assertions file";
    QFile written(answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The answer is the prefixed focus name with no trailing newline.
    EXPECT_EQ(written.readAll(), QStringLiteral("vantermoor-dnd-v1:勿扰模式").toUtf8()) << "no line end";

    // Files outside the simulated Mac are neither read nor written.
    QTemporaryDir outside;
    const QString foreign = outside.filePath(QStringLiteral("command.txt"));
    ASSERT_TRUE(QFile::copy(command, foreign));
    // An input file outside the host folder fails the run even with the same contents.
    EXPECT_TRUE(runWith(foreign, answer).failed());
    EXPECT_TRUE(runWith(command, outside.filePath(QStringLiteral("state.txt"))).failed());
    // An output path outside the host folder fails, and no file is created there.
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("state.txt"))));
}

// osascript runs only the scripts the host knows; every other script fails with a script error and
// leaves the state alone.
TEST_F(SimHostTest, TheScriptingToolRunsOnlyTheScriptsItKnowsAndChangesNothingForOthers) {
    const auto script = [](const QString &text) {
        return runToCompletion(CommandRunner::run(QStringLiteral("/usr/bin/osascript"), {QStringLiteral("-e"), text}, 12));
    };
    const QString dark = QStringLiteral("tell application \"System Events\" to tell appearance preferences to set dark mode to true");
    EXPECT_FALSE(script(dark).failed());
    // Dark mode is kept as the "Dark" string of AppleInterfaceStyle in the any-application domain.
    EXPECT_EQ(host->storedPreference(kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle")), PreferenceValue::string(QStringLiteral("Dark")));

    // The state is kept to show below that none of the refused scripts changed it.
    const QJsonObject before = host->store().read();
    const QString yes = QStringLiteral("tell application \"System Events\" to tell appearance preferences to set dark mode to yes");
    const QString safari = QStringLiteral("tell application id \"com.apple.Safari\" to playpause");
    const QString missing = QStringLiteral("tell application id \"com.spotify.client\" to playpause");
    const QString quit = QStringLiteral("tell application id \"com.apple.Music\" to quit");
    // Each error starts "0:<length>:" with the script's length, so the text spans the whole
    // script; "yes" instead of "true" is already an unknown script.
    const std::vector<std::pair<QString, QString>> refused{
        {yes, QStringLiteral("0:%1: execution error: The simulated Mac does not run this script. (-1708)").arg(yes.size())},
        {safari, QStringLiteral("0:%1: execution error: Safari浏览器 got an error: Safari浏览器 doesn’t understand the “playpause” message. (-1708)")
                     .arg(safari.size())},
        {missing, QStringLiteral("0:%1: syntax error: Can’t get application id \"com.spotify.client\". (-2741)").arg(missing.size())},
        {quit, QStringLiteral("0:%1: execution error: The simulated Mac does not run this script. (-1708)").arg(quit.size())},
    };
    // Builds a failed outcome from the run's error so awaitError can return its text.
    for (const auto &[text, error] : refused) EXPECT_EQ(awaitError(Outcome<void>{true, false, script(text).error}), error) << text.toStdString();
    // No refused script left any change in the state.
    EXPECT_EQ(host->store().read(), before);
}

// The trash moves items into the simulated user's .Trash, renaming on clashes, and refuses
// anything outside the host.
TEST_F(SimHostTest, TheTrashIsTheSimulatedUsersAndTakesNothingOfThisMachine) {
    const QString caches = host->userFolders().home() + QStringLiteral("/Library/Developer/Xcode/DerivedData");
    ASSERT_TRUE(QDir().mkpath(caches + QStringLiteral("/App-abc")));
    host->trash().moveToTrash(caches);
    ASSERT_TRUE(QDir().mkpath(caches));
    // The second folder of the same name lands as "DerivedData 2".
    host->trash().moveToTrash(caches);
    const QString trash = host->userFolders().home() + QStringLiteral("/.Trash");
    EXPECT_EQ(QDir(trash).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{QStringLiteral("DerivedData"), QStringLiteral("DerivedData 2")}));
    // The moved folder keeps its contents.
    EXPECT_TRUE(QFileInfo(trash + QStringLiteral("/DerivedData/App-abc")).isDir());
    EXPECT_FALSE(QFileInfo::exists(caches));

    // A file of this machine, outside the host, stays where it is.
    QTemporaryDir outside;
    const QString file = outside.filePath(QStringLiteral("keep.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    // A file outside the host is refused and stays in place.
    EXPECT_THROW(host->trash().moveToTrash(file), FileError);
    EXPECT_TRUE(QFileInfo::exists(file));
    // The home folder itself cannot be trashed.
    EXPECT_THROW(host->trash().moveToTrash(host->userFolders().home()), FileError);
    // A path that does not exist is refused.
    EXPECT_THROW(host->trash().moveToTrash(caches + QStringLiteral("/missing")), FileError);
}

// A connect still being made finishes and is saved after the host object is destroyed.
TEST_F(SimHostTest, AConnectionBeingOpenedOutlivesTheHost) {
    // Makes device 2 take 200 ms to connect, so the task is still running when the host goes.
    host->store().update([](QJsonObject &state) {
        QJsonArray devices = arrayAt(state, {QStringLiteral("bluetooth"), QStringLiteral("devices")});
        QJsonObject airPods = devices.at(2).toObject();
        airPods.insert(QStringLiteral("connectMilliseconds"), 200);
        devices.replace(2, airPods);
        setValueAt(state, {QStringLiteral("bluetooth"), QStringLiteral("devices")}, devices);
    });
    QCoro::Task<BluetoothConnection> connecting = host->bluetooth().connect(QStringLiteral("ac-3c-0b-12-34-56"));
    // Destroys the fixture's host while the connection is pending.
    host.reset();

    const auto connection = await(std::move(connecting));
    ASSERT_TRUE(connection.has_value());
    EXPECT_TRUE(connection->deviceFound);
    EXPECT_EQ(connection->status, kSuccess);
    // A new host on the same folder sees the device connected, so the result was written to the
    // store.
    SimHost reopened(dir.filePath(QStringLiteral("mac")));
    const auto devices = reopened.bluetooth().pairedDevices().value();
    EXPECT_TRUE(devices.at(2).connected);
}

// Activation and wake notifications are queued, not delivered during the call that caused them.
TEST_F(SimHostTest, WorkspaceNotificationsArriveAfterTheCallThatCausedThem) {
    std::vector<std::int32_t> activated;
    int wakes = 0;
    host->workspace().observeActivation([&](const RunningApplication &application) { activated.push_back(application.pid); });
    host->workspace().observeWake([&] { ++wakes; });

    ASSERT_TRUE(host->workspace().activate(1342));
    host->wake();
    // Nothing has arrived yet, right after the calls.
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(wakes, 0);
    // Runs the queued notifications.
    spin();
    EXPECT_EQ(activated, std::vector<std::int32_t>{1342});
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(host->workspace().frontmostApplication()->pid, 1342);

    // Hiding the application in front brings the next visible regular application forward.
    ASSERT_TRUE(host->workspace().hide(1342));
    const auto front = host->workspace().frontmostApplication();
    ASSERT_TRUE(front.has_value());
    EXPECT_NE(front->pid, 1342);
    EXPECT_FALSE(front->hidden);
    // The new front is visible and regular.
    EXPECT_EQ(front->activationPolicy, ActivationPolicy::Regular);
}

// A child program, named by SIM_NOTIFICATIONS_CHILD, checks queued delivery in a process without
// an application object; exit code 0 means its checks passed.
TEST_F(SimHostTest, WithoutAnApplicationObjectNotificationsStillWaitForTheEventLoop) {
    QProcess child;
    child.start(QStringLiteral(SIM_NOTIFICATIONS_CHILD), {dir.filePath(QStringLiteral("alone"))});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

// This process's own activation policy and activation are reflected in the workspace's list.
TEST_F(SimHostTest, TheApplicationsOwnPolicyAndActivationShowInTheWorkspace) {
    // Finds this process in the running list and dereferences it unchecked, relying on the seeding
    // shown in the first test.
    const auto own = [&] {
        const auto running = host->workspace().runningApplications();
        return *std::find_if(running.begin(), running.end(), [](const RunningApplication &a) { return a.pid == ::getpid(); });
    };
    Application &application = host->application();
    // The bundle is an agent, so the application starts without a Dock icon.
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::Accessory);
    ASSERT_TRUE(application.setActivationPolicy(ActivationPolicy::Regular));
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::Regular);
    // The policy change shows in this process's workspace entry as well.
    EXPECT_EQ(own().activationPolicy, ActivationPolicy::Regular);

    // Activation brings it in front of the application that was, and the workspace tells of it.
    std::vector<std::int32_t> activated;
    host->workspace().observeActivation([&](const RunningApplication &a) { activated.push_back(a.pid); });
    ASSERT_TRUE(host->workspace().activate(1342));
    application.activateIgnoringOtherApps();
    // activateIgnoringOtherApps brings this process in front of 1342.
    EXPECT_EQ(host->workspace().frontmostApplication()->pid, ::getpid());
    spin();
    // Both activations arrive, in order, after spin.
    EXPECT_EQ(activated, (std::vector<std::int32_t>{1342, ::getpid()}));

    // A bundle that is no agent starts as a regular application; a reset forgets the change.
    host->reset();
    // A reset forgets the policy change.
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::Accessory);
    host->store().update([](QJsonObject &state) { removeValueAt(state, {QStringLiteral("bundle"), QStringLiteral("info"), QStringLiteral("LSUIElement")}); });
    // With LSUIElement removed the policy reads Regular, so the bundle information is read each
    // time.
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::Regular);
}

// The icon is the bundle resource named by CFBundleIconFile; any other case gives an empty icon.
TEST_F(SimHostTest, TheApplicationsIconIsTheFileItsBundleNames) {
    Application &application = host->application();
    const QString resources = host->folder() + QStringLiteral("/bundle/Contents/Resources/");
    QFile artwork(resources + QStringLiteral("AppIcon.svg"));
    ASSERT_TRUE(artwork.open(QIODevice::ReadOnly)) << "the bundle is seeded with the product's artwork";
    const QByteArray seeded = artwork.readAll();
    EXPECT_TRUE(seeded.contains("<svg"));
    // The icon bytes equal the seeded artwork file.
    EXPECT_EQ(application.icon(), seeded);

    // Sets the icon name in the stored bundle information, or removes the key when given an
    // undefined value.
    const auto name = [&](const QJsonValue &value) {
        host->store().update([&](QJsonObject &state) {
            const QStringList key{QStringLiteral("bundle"), QStringLiteral("info"), QStringLiteral("CFBundleIconFile")};
            if (value.isUndefined()) {
                removeValueAt(state, key);
            } else {
                setValueAt(state, key, value);
            }
        });
    };
    // An .icns file so that a name without an extension can be resolved to it.
    QFile icns(resources + QStringLiteral("Other.icns"));
    ASSERT_TRUE(icns.open(QIODevice::WriteOnly));
    icns.write("icns");
    icns.close();
    struct Case {
        const char *name;
        QJsonValue file;
        QByteArray icon;
    };
    // A name without extension gains ".icns"; a missing file, no key, a non-string or a path
    // leading out of the bundle all give an empty icon.
    const Case cases[] = {
        {"a name without extension is an icns file", QStringLiteral("Other"), QByteArrayLiteral("icns")},
        {"a missing file", QStringLiteral("Missing.png"), QByteArray()},
        {"no key", QJsonValue(QJsonValue::Undefined), QByteArray()},
        {"not a string", QJsonValue(3), QByteArray()},
        {"a path out of the bundle", QStringLiteral("../../../state.json"), QByteArray()},
    };
    for (const Case &c : cases) {
        // Names the case in any failure message.
        SCOPED_TRACE(c.name);
        name(c.file);
        EXPECT_EQ(application.icon(), c.icon);
    }
}

// The version text is built from the stored version and build on each call.
TEST_F(SimHostTest, ReportsTheSystemVersionItsStateHoldsAsAMacWordsIt) {
    Application &application = host->application();
    EXPECT_EQ(application.systemVersionText(), QStringLiteral("Version 14.5 (Build 23F79)"));
    // Read from the state on every call: a Mac that was updated reports its new version.
    host->store().update([](QJsonObject &state) {
        setValueAt(state, {QStringLiteral("updates"), QStringLiteral("systemVersion")}, QStringLiteral("15.0.1"));
        setValueAt(state, {QStringLiteral("updates"), QStringLiteral("systemBuild")}, QStringLiteral("24A348"));
    });
    // The changed state is reported at once.
    EXPECT_EQ(application.systemVersionText(), QStringLiteral("Version 15.0.1 (Build 24A348)"));
    host->store().update([](QJsonObject &state) { removeValueAt(state, {QStringLiteral("updates"), QStringLiteral("systemBuild")}); });
    // Without a build number only the version is given.
    EXPECT_EQ(application.systemVersionText(), QStringLiteral("Version 15.0.1"));
}

// Clicks in other applications reach observers only when the event loop runs, in the order they
// happened.
TEST_F(SimHostTest, ClicksInOtherApplicationsArriveAfterTheClick) {
    std::vector<MouseButton> clicks;
    host->eventTaps().observeMouseDownInOtherApplications([&](MouseButton button) { clicks.push_back(button); });
    host->clickInOtherApplication(MouseButton::Left);
    host->clickInOtherApplication(MouseButton::Right);
    // Nothing has arrived before the event loop runs.
    EXPECT_TRUE(clicks.empty());
    spin();
    // Both clicks arrive, left then right.
    EXPECT_EQ(clicks, (std::vector<MouseButton>{MouseButton::Left, MouseButton::Right}));
}

} // namespace
