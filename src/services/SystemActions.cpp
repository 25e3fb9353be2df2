// The gateway's system actions and device lists: music, disks, Bluetooth, the screen lock and
// the screen saver.

#include "services/SystemGateway.h"

#include "core/Error.h"
#include "services/AppleScript.h"
#include "services/CommandRunner.h"

#include <QDir>
#include <QFileInfo>

namespace vantermoor {

namespace {

// The music applications the action can drive; no other identifier reaches a script.
const QStringList kMusicApplications{QStringLiteral("com.apple.Music"), QStringLiteral("com.spotify.client")};
const QString kScreenSaver = QStringLiteral("/System/Library/CoreServices/ScreenSaverEngine.app");

} // namespace

// Plays or pauses the music application chosen in the preferences, which are read again on each
// call. An application outside the list, or one the workspace cannot locate, fails before anything
// runs.
QCoro::Task<void> SystemGateway::music() {
    const QString application = m_preferences().musicApp;
    if (!kMusicApplications.contains(application) || !m_host.workspace().applicationLocation(application)) {
        throw VantermoorError(QStringLiteral("所选音乐应用尚未安装"));
    }
    // The identifier goes through appleScriptString, so it reaches osascript as one AppleScript
    // string.
    const QStringList arguments{QStringLiteral("-e"),
                                QStringLiteral("tell application id %1 to playpause").arg(appleScriptString(application))};
    // Only the run's completion is awaited; its output is not used.
    const QString ignored = co_await CommandRunner::run(QStringLiteral("/usr/bin/osascript"), arguments, m_options.toolTimeout);
    Q_UNUSED(ignored);
}

// Lists the mounted volumes that are readable, report themselves ejectable and are not internal. A
// missing ejectable flag leaves a volume out, but a missing internal flag does not. A volume
// without a name takes the last part of its path, so "/Volumes/Disk" gives "Disk".
std::vector<VolumeInfo> SystemGateway::removableVolumes() {
    std::vector<VolumeInfo> volumes;
    for (const platform::MountedVolume &volume : m_host.workspace().mountedVolumes()) {
        if (!volume.resourcesReadable || !volume.ejectable.value_or(false) || volume.internal.value_or(false)) continue;
        const QUrl url = QUrl::fromLocalFile(volume.path);
        volumes.push_back({url, volume.name.value_or(QFileInfo(volume.path).fileName())});
    }
    return volumes;
}

// Ejects a volume only while it is still in the removable list at the time of the call. A URL that
// is not a local file never matches and fails with the same message.
void SystemGateway::eject(const QUrl &volume) {
    // Compared as standardised paths: "/Volumes/Disk/" and "/Volumes/Disk" are one volume.
    const QString wanted = QDir::cleanPath(volume.toLocalFile());
    const auto volumes = removableVolumes();
    const auto found = std::find_if(volumes.begin(), volumes.end(), [&](const VolumeInfo &listed) {
        return volume.isLocalFile() && QDir::cleanPath(listed.url.toLocalFile()) == wanted;
    });
    if (found == volumes.end()) throw VantermoorError(QStringLiteral("该磁盘已不可用，或不允许推出"));
    // The path unmounted is the listed one, not the caller's own spelling of it.
    m_host.workspace().unmountAndEject(found->url.toLocalFile());
}

// Paired devices without an address are skipped, since the address is their identifier. When there
// is no paired list at all, the result is empty.
std::vector<BluetoothInfo> SystemGateway::bluetoothDevices() {
    std::vector<BluetoothInfo> devices;
    const auto paired = m_host.bluetooth().pairedDevices();
    if (!paired) return devices;
    for (const platform::PairedDevice &device : *paired) {
        const QString id = device.address.value_or(QString());
        if (id.isEmpty()) continue;
        devices.push_back({id, device.name.value_or(QStringLiteral("蓝牙设备")), device.connected});
    }
    return devices;
}

QCoro::Task<void> SystemGateway::connectBluetooth(QString address) {
    const platform::BluetoothConnection connection = co_await m_host.bluetooth().connect(address);
    if (!connection.deviceFound) throw VantermoorError(QStringLiteral("蓝牙设备已不可用"));
    // A device that was found but whose status is not success fails with that status number in the
    // message.
    if (connection.status != platform::kSuccess) {
        throw VantermoorError(QStringLiteral("设备未能连接（%1），请确认其已开机且处于可连接范围").arg(connection.status));
    }
}

void SystemGateway::lockScreen() {
    // Opened for this call only; the handle closes when it goes out of scope, whichever way.
    const auto login = m_host.libraries().open(platform::library::kLogin);
    if (!login) throw VantermoorError(QStringLiteral("当前系统未提供锁屏接口"));
    const auto lock = login->function<platform::library::LockScreen>(platform::library::kLockScreenSymbol);
    if (!lock) throw VantermoorError(QStringLiteral("锁屏接口当前不可用，请使用 ⌃⌘Q"));
    // The function is called while login is still open, so the library it comes from stays loaded.
    lock();
}

QCoro::Task<void> SystemGateway::saver() {
    // Checked first, so that a missing screen saver gets its own message instead of a failure to
    // open it.
    if (!m_host.workspace().applicationExists(kScreenSaver)) throw VantermoorError(QStringLiteral("当前系统的屏保程序不可用"));
    co_await m_host.workspace().openApplication(kScreenSaver);
}

} // namespace vantermoor
