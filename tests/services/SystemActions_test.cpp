// The gateway's system actions and device lists on the simulated Mac: music, removable disks,
// Bluetooth devices, the screen lock and the screen saver.

#include "services/SystemGateway.h"

#include "services/AppleScript.h"
#include "support/Async.h"
#include "support/Failure.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// Store paths of the simulated workspace volumes and the Bluetooth devices, plus the screen saver
// bundle path. That path is used both as a fault target and to check the frontmost application.
const QStringList kVolumes{QStringLiteral("workspace"), QStringLiteral("volumes")};
const QStringList kDevices{QStringLiteral("bluetooth"), QStringLiteral("devices")};
const QString kScreenSaver = QStringLiteral("/System/Library/CoreServices/ScreenSaverEngine.app");

// Each test gets a fresh simulated host, so changes made in one test never reach another.
class SystemActionsTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        gateway = std::make_unique<SystemGateway>(*host);
    }

    // Replaces the preferences with a fresh object in which only musicApp is set; every other
    // field keeps its default.
    void setMusicApp(const QString &bundleIdentifier) {
        gateway->setPreferences([bundleIdentifier] {
            Preferences preferences;
            preferences.musicApp = bundleIdentifier;
            return preferences;
        });
    }
    // Read, append, write back: QJsonArray is a value, so the array must be stored again at the
    // same path.
    void appendTo(const QStringList &path, const QJsonObject &entry) {
        host->store().update([&](QJsonObject &state) {
            QJsonArray list = arrayAt(state, path);
            list.append(entry);
            setValueAt(state, path, list);
        });
    }
    // Paths the simulated workspace has recorded as ejected, in the order they were ejected.
    QJsonArray ejected() { return valueAt(host->store().read(), {QStringLiteral("workspace"), QStringLiteral("ejected")}).toArray(); }

    std::unique_ptr<SystemGateway> gateway;
};

// The first call runs the script with -e and toggles the Music entry under music.playing to true;
// the second call turns it back to false.
TEST_F(SystemActionsTest, PlaysOrPausesTheChosenPlayerStartingItWhenNeeded) {
    const QStringList playing{QStringLiteral("music"), QStringLiteral("playing")};
    EXPECT_TRUE(await(gateway->music()));
    EXPECT_EQ(host->toolRuns().back().arguments,
              (QStringList{QStringLiteral("-e"), QStringLiteral("tell application id \"com.apple.Music\" to playpause")}));
    EXPECT_EQ(valueAt(host->store().read(), playing), QJsonValue(QJsonObject{{QStringLiteral("com.apple.Music"), true}}));
    EXPECT_TRUE(await(gateway->music()));
    EXPECT_EQ(valueAt(host->store().read(), playing), QJsonValue(QJsonObject{{QStringLiteral("com.apple.Music"), false}}));

    // Spotify is installed but not running: the script starts it.
    appendTo({QStringLiteral("workspace"), QStringLiteral("installed")},
             {{QStringLiteral("bundleIdentifier"), QStringLiteral("com.spotify.client")}, {QStringLiteral("location"), QStringLiteral("/Applications/Spotify.app")},
              {QStringLiteral("name"), QStringLiteral("Spotify")}, {QStringLiteral("executable"), QStringLiteral("Spotify")}});
    // Spotify is now in the installed list, so choosing it passes the installed check. The play
    // call also leaves it among the running applications, with its playing flag set.
    setMusicApp(QStringLiteral("com.spotify.client"));
    EXPECT_TRUE(await(gateway->music()));
    const auto running = host->workspace().runningApplications();
    EXPECT_TRUE(std::any_of(running.begin(), running.end(), [](const RunningApplication &application) {
        return application.bundleIdentifier == QStringLiteral("com.spotify.client");
    }));
    EXPECT_EQ(valueAt(host->store().read(), {QStringLiteral("music"), QStringLiteral("playing"), QStringLiteral("com.spotify.client")}), QJsonValue(true));

    // The fault makes one osascript run fail with exit status 1 and that error text. The gateway
    // must turn the -1743 error into its automation-permission message instead of passing the raw
    // text through.
    host->scriptToolFault(ToolFault{QStringLiteral("osascript"), {}, 1, {},
                                    QStringLiteral("0:53: execution error: Not authorized to send Apple events to Spotify. (-1743)"), 0, false, 1});
    EXPECT_EQ(awaitError(gateway->music()),
              QStringLiteral("自动化访问尚未允许。请在系统设置 → 隐私与安全性 → 自动化中允许青禾小舟控制“系统事件”或所选应用。"));
}

// Each case must fail before any tool runs: Safari is installed but is not an allowed player;
// Spotify is absent from this fresh host; and the third identifier carries a quote that would
// close the script string.
TEST_F(SystemActionsTest, OnlyAnInstalledMusicOrSpotifyReachesAScript) {
    // Another application, even an installed one; Spotify while it is not installed; an
    // identifier that would end the script's string.
    for (const QString &application : {QStringLiteral("com.apple.Safari"), QStringLiteral("com.spotify.client"),
                                       QStringLiteral("com.apple.Music\" to quit")}) {
        setMusicApp(application);
        EXPECT_EQ(awaitError(gateway->music()), QStringLiteral("所选音乐应用尚未安装")) << application.toStdString();
    }
    // An empty run log proves that no rejected identifier reached osascript.
    EXPECT_TRUE(host->toolRuns().empty());
}

// appleScriptString wraps the text in quotes. A backslash becomes two backslashes and a quote
// becomes backslash-quote, so a\"b turns into "a\\\"b". Newline and carriage return become \n and
// \r, so the literal always ends at its own closing quote.
TEST(AppleScriptString, KeepsTheLiteralClosedWhateverTheTextHolds) {
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("com.apple.Music"), QStringLiteral("\"com.apple.Music\"")},
        {QStringLiteral("a\"b"), QStringLiteral("\"a\\\"b\"")},
        {QStringLiteral("a\\\"b"), QStringLiteral("\"a\\\\\\\"b\"")},
        {QStringLiteral("a\nb\rc"), QStringLiteral("\"a\\nb\\rc\"")},
    };
    for (const auto &[text, literal] : cases) EXPECT_EQ(appleScriptString(text), literal) << text.toStdString();
}

// Of the five appended volumes only Untitled and SD are listed. 内置 is internal, Unknown lacks the
// ejectable flag and Unreadable is flagged unreadable. 旅行备份 comes from the simulated host's own
// state and leads the list.
TEST_F(SystemActionsTest, ListsTheEjectableExternalVolumesUnderTheirNames) {
    appendTo(kVolumes, {{QStringLiteral("path"), QStringLiteral("/Volumes/Untitled")}, {QStringLiteral("ejectable"), true}, {QStringLiteral("internal"), false}});
    appendTo(kVolumes, {{QStringLiteral("path"), QStringLiteral("/Volumes/SD")}, {QStringLiteral("name"), QStringLiteral("SD")}, {QStringLiteral("ejectable"), true}});
    appendTo(kVolumes, {{QStringLiteral("path"), QStringLiteral("/Volumes/内置")}, {QStringLiteral("name"), QStringLiteral("内置")},
                        {QStringLiteral("ejectable"), true}, {QStringLiteral("internal"), true}});
    appendTo(kVolumes, {{QStringLiteral("path"), QStringLiteral("/Volumes/Unknown")}, {QStringLiteral("internal"), false}});
    appendTo(kVolumes, {{QStringLiteral("path"), QStringLiteral("/Volumes/Unreadable")}, {QStringLiteral("ejectable"), true}, {QStringLiteral("unreadable"), true}});

    // Untitled has no name field and is listed under the last part of its path.
    const std::vector<VolumeInfo> expected{
        {QUrl::fromLocalFile(QStringLiteral("/Volumes/旅行备份")), QStringLiteral("旅行备份")},
        {QUrl::fromLocalFile(QStringLiteral("/Volumes/Untitled")), QStringLiteral("Untitled")},
        {QUrl::fromLocalFile(QStringLiteral("/Volumes/SD")), QStringLiteral("SD")},
    };
    EXPECT_EQ(gateway->removableVolumes(), expected);
}

// The first eject meets the -47 fault and reports the workspace's own message. The retry succeeds,
// so the fault is used up by that first call.
TEST_F(SystemActionsTest, EjectsOnlyAVolumeListedAsRemovableNow) {
    // A volume that is busy refuses, with the workspace's own message.
    host->scriptCallFault(CallFault{QStringLiteral("workspace.eject"), QStringLiteral("/Volumes/旅行备份"), CallFaultKind::Fail, -47, 0, 1});
    EXPECT_EQ(failure([&] { gateway->eject(QUrl::fromLocalFile(QStringLiteral("/Volumes/旅行备份"))); }),
              QStringLiteral("未能推出“旅行备份”，因为一个或多个程序可能正在使用它。（错误 -47）"));

    // The same volume named with a trailing separator.
    gateway->eject(QUrl::fromLocalFile(QStringLiteral("/Volumes/旅行备份/")));
    // The trailing separator is dropped, so the recorded path matches the listed volume.
    EXPECT_EQ(ejected(), QJsonArray{QStringLiteral("/Volumes/旅行备份")});

    // Gone since it was listed; never removable; not a file at all.
    for (const QUrl &url : {QUrl::fromLocalFile(QStringLiteral("/Volumes/旅行备份")), QUrl::fromLocalFile(QStringLiteral("/")),
                            QUrl(QStringLiteral("https://example.com/Volumes/旅行备份"))}) {
        EXPECT_EQ(failure([&] { gateway->eject(url); }), QStringLiteral("该磁盘已不可用，或不允许推出")) << url.toString().toStdString();
    }
    EXPECT_EQ(ejected().size(), 1);
}

// The entry without an address is not listed. The addressed entry without a name comes last, under
// a default name and not connected.
TEST_F(SystemActionsTest, ListsPairedDevicesWithAnAddressAndConnectsThem) {
    appendTo(kDevices, {{QStringLiteral("name"), QStringLiteral("没有地址")}, {QStringLiteral("inRange"), true}});
    appendTo(kDevices, {{QStringLiteral("address"), QStringLiteral("11-22-33-44-55-66")}, {QStringLiteral("inRange"), true}});
    const auto devices = gateway->bluetoothDevices();
    ASSERT_EQ(devices.size(), 5u);
    EXPECT_EQ(devices.front(), (BluetoothInfo{QStringLiteral("f0-d1-a9-3c-5e-71"), QStringLiteral("妙控键盘"), true}));
    EXPECT_EQ(devices.back(), (BluetoothInfo{QStringLiteral("11-22-33-44-55-66"), QStringLiteral("蓝牙设备"), false}));

    // Connecting a listed device shows up in the next listing as connected.
    EXPECT_TRUE(await(gateway->connectBluetooth(QStringLiteral("ac-3c-0b-12-34-56"))));
    EXPECT_TRUE(gateway->bluetoothDevices().at(2).connected);
    // A device that is out of range reports its status code, 4, inside the message. An address
    // that is not listed fails with a separate message.
    EXPECT_EQ(awaitError(gateway->connectBluetooth(QStringLiteral("58-d3-49-0a-77-10"))),
              QStringLiteral("设备未能连接（4），请确认其已开机且处于可连接范围")) << "out of range";
    EXPECT_EQ(awaitError(gateway->connectBluetooth(QStringLiteral("00-00-00-00-00-00"))), QStringLiteral("蓝牙设备已不可用"));

    // No answer from the platform is no device.
    host->store().update([](QJsonObject &state) { setValueAt(state, kDevices, QJsonValue::Null); });
    EXPECT_TRUE(gateway->bluetoothDevices().empty());
}

// Each lockScreen call must leave no open handle on the login library, even when it fails. An
// empty symbol list and a missing library give two different messages.
TEST_F(SystemActionsTest, LocksTheScreenAndClosesTheLoginFrameworkEveryTime) {
    gateway->lockScreen();
    EXPECT_EQ(valueAt(host->store().read(), {QStringLiteral("screen"), QStringLiteral("locks")}), QJsonValue(1));
    EXPECT_EQ(host->openLibraryHandles(library::kLogin), 0);

    host->store().update([](QJsonObject &state) {
        setValueAt(state, {QStringLiteral("libraries"), library::kLogin, QStringLiteral("symbols")}, QJsonArray());
    });
    EXPECT_EQ(failure([&] { gateway->lockScreen(); }), QStringLiteral("锁屏接口当前不可用，请使用 ⌃⌘Q"));
    EXPECT_EQ(host->openLibraryHandles(library::kLogin), 0);

    host->store().update([](QJsonObject &state) { removeValueAt(state, {QStringLiteral("libraries"), library::kLogin}); });
    EXPECT_EQ(failure([&] { gateway->lockScreen(); }), QStringLiteral("当前系统未提供锁屏接口"));
}

// The first call meets the -10810 fault on opening the screen saver bundle. The second brings that
// bundle to the front. With nothing installed, saver fails with its own unavailable message.
TEST_F(SystemActionsTest, StartsTheScreenSaverAsAnApplication) {
    host->scriptCallFault(CallFault{QStringLiteral("workspace.openApplication"), kScreenSaver, CallFaultKind::Fail, -10810, 0, 1});
    EXPECT_EQ(awaitError(gateway->saver()), QStringLiteral("未能打开应用程序“ScreenSaverEngine”。（错误 -10810）"));
    EXPECT_TRUE(await(gateway->saver()));
    EXPECT_EQ(host->workspace().frontmostApplication()->bundleLocation, kScreenSaver);

    host->store().update([](QJsonObject &state) {
        setValueAt(state, {QStringLiteral("workspace"), QStringLiteral("installed")}, QJsonArray());
    });
    EXPECT_EQ(awaitError(gateway->saver()), QStringLiteral("当前系统的屏保程序不可用"));
}

} // namespace
