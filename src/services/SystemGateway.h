#pragma once

#include "core/Models.h"
#include "platform/Host.h"
#include "services/AudioService.h"
#include "services/BrightnessService.h"
#include "services/DNDShortcutService.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

namespace vantermoor {

// One removable disk. Listed by the path of its mount point.
struct VolumeInfo {
    QUrl url;      // the mount point, a file URL
    QString name;  // the volume's name, or the last component of its mount point

    friend bool operator==(const VolumeInfo &, const VolumeInfo &) = default;
};

// One paired Bluetooth device. Listed by its address.
struct BluetoothInfo {
    QString id;    // the platform's address string
    QString name;  // the device's name, or "蓝牙设备"
    bool connected = false;

    friend bool operator==(const BluetoothInfo &, const BluetoothInfo &) = default;
};

// How long the gateway's own tool runs may take, and the Do Not Disturb service's times.
struct SystemGatewayOptions {
    double toolTimeout = 12.0;
    DNDShortcutOptions focus;
};

// The one place where a setting is turned into system calls, and the system actions and device
// lists of the panel: music, disks, Bluetooth, the screen lock and the screen saver. It owns the
// services that do the deeper work. Main thread only; it must outlive the operations it started.
class SystemGateway {
public:
    explicit SystemGateway(platform::Host &host, SystemGatewayOptions options = {});
    SystemGateway(const SystemGateway &) = delete;
    SystemGateway &operator=(const SystemGateway &) = delete;

    AudioService &audio() noexcept { return m_audio; }
    BrightnessService &brightness() noexcept { return m_brightness; }
    DNDShortcutService &focus() noexcept { return m_focus; }

    // Where the music action finds the chosen music application; the defaults until replaced.
    void setPreferences(std::function<Preferences()> preferences);

    // Toggles playback of the chosen music application, which must be Music or Spotify and
    // installed.
    QCoro::Task<void> music();
    // The mounted volumes that can be ejected and are not internal, in the system's order.
    std::vector<VolumeInfo> removableVolumes();
    // Unmounts and ejects a volume listed as removable now.
    void eject(const QUrl &volume);
    // The paired Bluetooth devices that have an address, in the system's order.
    std::vector<BluetoothInfo> bluetoothDevices();
    // Connects a paired device by its address; the platform's call runs off the main thread.
    QCoro::Task<void> connectBluetooth(QString address);
    // Locks the screen at once through the login framework, opened for this call only.
    void lockScreen();
    // Starts the screen saver.
    QCoro::Task<void> saver();

private:
    platform::Host &m_host;
    SystemGatewayOptions m_options;
    AudioService m_audio;
    BrightnessService m_brightness;
    DNDShortcutService m_focus;
    std::function<Preferences()> m_preferences;
};

} // namespace vantermoor
