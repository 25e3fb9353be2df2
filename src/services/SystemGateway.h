#pragma once

#include "core/Clock.h"
#include "core/Models.h"
#include "core/SceneEngine.h"
#include "platform/Host.h"
#include "services/AdvancedDisplayService.h"
#include "services/AudioService.h"
#include "services/BrightnessService.h"
#include "services/DNDShortcutService.h"
#include "services/Pause.h"
#include "services/PowerService.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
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

// What the gateway and its services count time with, and how long their tool runs may take.
struct SystemGatewayOptions {
    MonotonicClock now = monotonicSeconds;  // the power snapshot's cache, the shortcut listing rules
    Pause pause = pauseFor;                 // between the display settings' confirmation reads
    double toolTimeout = 12;                // "defaults", "killall" and the scripts the gateway runs
    PowerTimeouts power;
    DNDShortcutTimeouts focus;
};

// The one implementation of the scene engine's gateway: the only place where a setting key is
// turned into system calls. It reads each of the thirteen settings, writes a value, and names
// the device or power source a setting is bound to so that a scene never restores a value onto
// another microphone, display or source. It owns the services that do the deeper work and
// holds the keep-awake power assertion. It also carries the system actions and device lists of
// the panel: music, disks, Bluetooth, the screen lock and the screen saver.
//
// Main thread only; it must outlive the operations it started. Nothing is retried here.
class SystemGateway final : public SettingsGateway {
public:
    explicit SystemGateway(platform::Host &host, SystemGatewayOptions options = {});
    SystemGateway(const SystemGateway &) = delete;
    SystemGateway &operator=(const SystemGateway &) = delete;

    AudioService &audio() noexcept { return m_audio; }
    BrightnessService &brightness() noexcept { return m_brightness; }
    AdvancedDisplayService &advanced() noexcept { return m_advanced; }
    PowerService &power() noexcept { return m_power; }
    DNDShortcutService &focus() noexcept { return m_focus; }

    // The keep-awake assertion held; 0 when none.
    platform::PowerAssertionID assertion() const noexcept { return m_assertion; }
    // At shut-down (and after the diagnostics report's test): releases a held keep-awake
    // assertion and forgets it, whatever the platform answers, since the process ends anyway.
    void releaseAssertion();

    // Where the music action finds the chosen music application; the defaults until replaced.
    void setPreferences(std::function<Preferences()> preferences);

    QCoro::Task<SettingValue> read(SettingKey key) override;
    // Applies a value: brightness takes a level, every other key a toggle, checked before any
    // system call. Keys whose services do not confirm their own writes are read back by the caller.
    QCoro::Task<void> write(SettingKey key, SettingValue value) override;
    // The default input device for mic, the main display for brightness, the current power
    // source for lowpower; absent for every other key.
    QCoro::Task<std::optional<QString>> sceneContext(SettingKey key) override;
    // Recomputes the context without running a tool and refuses when it changed.
    void validateSceneContext(SettingKey key, std::optional<QString> context) override;
    // Writes for a scene only while the context still holds. Low-power mode goes through the
    // power service's change of the recorded source; brightness is put back as it was read.
    QCoro::Task<void> writeScene(SettingKey key, SettingValue value, std::optional<QString> context) override;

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
    // A Finder preference as a Boolean: a number's value, `fallback` for anything else.
    bool finderBool(const QString &key, bool fallback);
    // The main display: its id, vendor, model and serial numbers joined by ":".
    QString displayContext();
    void setKeepAwake(bool on);
    // "defaults write com.apple.finder <key> -bool <value>", then, only when it succeeded,
    // "killall Finder" so that the Finder takes the value up.
    QCoro::Task<void> writeFinder(QString key, bool value);
    QCoro::Task<void> runScript(QString script);

    platform::Host &m_host;
    SystemGatewayOptions m_options;
    AudioService m_audio;
    BrightnessService m_brightness;
    AdvancedDisplayService m_advanced;
    PowerService m_power;
    DNDShortcutService m_focus;
    platform::PowerAssertionID m_assertion = 0;
    std::function<Preferences()> m_preferences;
};

} // namespace vantermoor
