// Choices: audio output and Bluetooth devices, energy modes, the resolution preview, disks, and
// how each action tile reads.

#include "app/model/AppModel.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "services/Background.h"

#include <QThreadPool>

#include <cmath>
#include <utility>

namespace vantermoor {

namespace {

const QString kBluetoothList = QStringLiteral("bluetooth-list");
const QString kBluetooth = QStringLiteral("bluetooth");
const QString kEnergy = QStringLiteral("energy");
const QString kEject = QStringLiteral("eject");

// How long a resolution preview lasts unless it is kept.
constexpr double kPreviewSeconds = 15.0;

const QString kBusyCaption = QStringLiteral("正在处理…");
const QString kReadingCaption = QStringLiteral("正在读取…");
const QString kUnavailableCaption = QStringLiteral("暂不可用");

} // namespace

// Every read happens before anything is published, so a read that throws leaves the devices,
// volumes and output ID all as they were and propagates to the caller. refreshQuickChoices catches
// it; chooseOutput and openBluetooth do not.
void AppModel::refreshDevices() {
    std::vector<AudioDeviceInfo> devices = m_gateway->audio().outputDevices();
    std::vector<VolumeInfo> volumes = m_gateway->removableVolumes();
    const std::optional<std::uint32_t> outputID = defaultOutputID();
    // Unchanged lists announce nothing.
    publishChange(m_devices, std::move(devices), &AppModel::devicesChanged);
    publishChange(m_volumes, std::move(volumes), &AppModel::volumesChanged);
    publishChange(m_outputID, outputID, &AppModel::outputIDChanged);
}

// Both a failed property read and the unknown-object sentinel become nullopt. Since no device ID
// equals nullopt, choiceStatus then shows its "not found" caption.
std::optional<std::uint32_t> AppModel::defaultOutputID() {
    const auto output = m_host.audio().getUInt32(platform::audio::kSystemObject,
                                                 {platform::audio::kDefaultOutputDevice, platform::audio::kScopeGlobal, platform::audio::kMainElement});
    if (!output.ok() || output.value == platform::audio::kUnknownObject) return std::nullopt;
    return output.value;
}

// The switch is synchronous. On failure only the banner changes and nothing is refreshed. On
// success the device lists are republished at once, and a full refresh is queued to pick up
// settings that follow the output.
void AppModel::chooseOutput(std::uint32_t id) {
    try {
        m_gateway->audio().chooseOutput(id);
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
        return;
    }
    refreshDevices();
    startTask([](AppModel &model) { return model.refresh(false); });
    notify(QStringLiteral("音频输出已切换"));
}

// A listing already in flight makes this a silent no-op, so repeated requests never stack up
// background reads.
void AppModel::loadBluetooth(bool notifyIfEmpty) {
    if (m_busy.contains(kBluetoothList)) return;
    // Before any device access: without the permission the system would refuse or prompt.
    const platform::BluetoothAuthorization authorization = m_host.bluetooth().authorization();
    if (authorization == platform::BluetoothAuthorization::Denied || authorization == platform::BluetoothAuthorization::Restricted) {
        setBanner(QStringLiteral("蓝牙访问未允许，请在系统设置 → 隐私与安全性 → 蓝牙中允许青禾小舟"));
        return;
    }
    setBluetoothRequested(true);
    // The key is inserted here, before the task is queued, so a second call arriving before
    // readBluetooth starts already sees it. canChangeEnergy and refresh also stay blocked until it
    // is released.
    insertBusy(kBluetoothList);
    startTask([notifyIfEmpty](AppModel &model) { return model.readBluetooth(notifyIfEmpty); });
}

QCoro::Task<> AppModel::readBluetooth(bool notifyIfEmpty) {
    // Takes over the key that loadBluetooth inserted.
    const BusyHold hold(*this, kBluetoothList);
    // The platform's listing may block; it runs at the priority of work the user waits for.
    std::function<std::vector<BluetoothInfo>()> read = [gateway = m_gateway] { return gateway->bluetoothDevices(); };
    try {
        auto devices = co_await inBackground(QThreadPool::globalInstance(), std::move(read));
        setBluetooth(std::move(devices));
        // Tested after setBluetooth, so the notice reflects the list as stored, not the raw
        // result.
        if (m_bluetooth.empty() && notifyIfEmpty) notify(QStringLiteral("没有读取到已配对设备，请检查系统蓝牙设置"));
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
    }
}

void AppModel::connect(const QString &id) {
    if (m_busy.contains(kBluetooth)) return;
    insertBusy(kBluetooth);
    // The ID is captured in the closure, so the connect attempt uses the ID as it was at the
    // click.
    startTask([id](AppModel &model) { return model.openBluetooth(id); });
}

QCoro::Task<> AppModel::openBluetooth(QString id) {
    const BusyHold hold(*this, kBluetooth);
    try {
        co_await m_gateway->connectBluetooth(id);
        notify(QStringLiteral("蓝牙连接已建立，请在上方选择音频输出"));
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
    }
    // The list is reloaded on success and on failure alike. While kBluetoothList is still held
    // from another listing, this call does nothing.
    loadBluetooth(true);
    refreshDevices();
}

void AppModel::chooseEnergy(EnergyMode mode, PowerSource source) {
    if (!canChangeEnergy()) return;
    beginEnergyChange();
    // beginEnergyChange has already inserted the energy key and bumped the revision synchronously,
    // so clicks and refreshes arriving before the task runs are refused.
    startTask([mode, source](AppModel &model) { return model.changeEnergy(mode, source); });
}

// Ends an energy change however the operation that runs it ends: power snapshots read across it
// are dropped, and "energy" is given back.
class AppModel::EnergyChange {
public:
    // Takes over the energy key that beginEnergyChange inserted.
    explicit EnergyChange(AppModel &model) : m_model(model), m_hold(model, kEnergy) {}
    EnergyChange(const EnergyChange &) = delete;
    EnergyChange &operator=(const EnergyChange &) = delete;
    ~EnergyChange() {
        // The revision is raised again at the end, so any refreshQuickChoices that captured the
        // revision during the change discards its power snapshot.
        ++m_model.m_choiceRevision;
        m_hold.release();
        m_model.stateMonitor().invalidate();
    }

private:
    AppModel &m_model;
    BusyHold m_hold;
};

QCoro::Task<> AppModel::changeEnergy(EnergyMode mode, PowerSource source) {
    {
        // The inner scope makes the destructor release "energy" before the refresh below is
        // queued. Otherwise that refresh would find m_busy non-empty and return at once.
        const EnergyChange change(*this);
        try {
            auto snapshot = co_await m_gateway->power().setCurrentMode(mode, source);
            setQuickPower(std::move(snapshot));
            notify(source.title() + QStringLiteral("已设为") + mode.title());
        } catch (const std::exception &error) {
            setBanner(userDescription(error));
        }
    }
    startTask([](AppModel &model) { return model.refresh(false); });
}

bool AppModel::canChangeEnergy() const {
    // Any busy key blocks the change, not just "energy", so a Bluetooth listing or an eject also
    // refuses it.
    return !m_shuttingDown && m_busy.isEmpty() && !m_engine->busy() && !m_sceneStarting;
}

// Unlike chooseEnergy, a refusal throws, because the caller awaits the snapshot. A failure of
// setMode also propagates, after EnergyChange has released the key. No refresh is queued.
QCoro::Task<PowerSnapshot> AppModel::applyEnergy(EnergyMode mode, PowerSource source) {
    if (!canChangeEnergy()) {
        throw VantermoorError(m_shuttingDown ? QStringLiteral("青禾小舟正在退出，未更改能耗模式")
                                             : QStringLiteral("请等待当前操作完成，再设置能耗模式"));
    }
    beginEnergyChange();
    const EnergyChange change(*this);
    auto snapshot = co_await m_gateway->power().setMode(mode, source);
    setQuickPower(snapshot);
    co_return snapshot;
}

void AppModel::beginEnergyChange() {
    // A power snapshot read across the change may show the settings from before it.
    insertBusy(kEnergy);
    // Together with the increment in ~EnergyChange, a change always moves the revision by two. A
    // snapshot read at any point in between is dropped.
    ++m_choiceRevision;
    stateMonitor().invalidate();
}

void AppModel::chooseResolution(platform::DisplayID displayID, std::int32_t modeID) {
    // The same guards as canChangeEnergy, plus a pending preview. A preview never replaces another
    // one.
    if (m_shuttingDown || !m_busy.isEmpty() || m_engine->busy() || m_sceneStarting || m_resolutionToken) return;
    previewResolution(displayID, modeID);
    // The sheet opens only if a token now exists. This can also be an earlier preview the service
    // reported after a failure.
    if (m_resolutionToken) present(SheetRoute::resolution());
    startTask([](AppModel &model) { return model.refreshQuickChoices(); });
}

void AppModel::previewResolution(platform::DisplayID displayID, std::int32_t modeID) {
    // Shut-down has restored any preview already; a new one would outlive the process. A pending
    // preview is kept or restored first, and keeps the time it has left.
    if (m_shuttingDown || m_resolutionToken) return;
    try {
        setResolutionToken(m_displayModes.preview(displayID, modeID));
        startResolutionDeadline();
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
        // The service may still hold an earlier preview: it gets the full time again.
        setResolutionToken(m_displayModes.active());
        // Both paths start the deadline only together with a token.
        if (m_resolutionToken) startResolutionDeadline();
    }
}

void AppModel::startResolutionDeadline() {
    // The published clock is moved to now together with the deadline. For example, now = 100.0
    // gives a deadline of 115.0, and resolutionRemaining reads 15 immediately instead of waiting
    // for the next tick.
    setClock(m_options.now());
    setResolutionDeadline(m_clock + kPreviewSeconds);
}

void AppModel::restoreResolution() {
    if (!m_resolutionToken) return;
    // Cleared before the attempt, so a restore that throws is not retried by every clock tick.
    setResolutionDeadline(std::nullopt);
    try {
        m_displayModes.restore(*m_resolutionToken);
        setResolutionToken(std::nullopt);
        notify(QStringLiteral("已结束分辨率预览，保留你之后的手动修改"));
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
        // No automatic revert remains; the sheet still offers keeping and restoring.
        setResolutionToken(m_displayModes.active());
    }
}

void AppModel::keepResolution() {
    if (!m_resolutionToken) return;
    try {
        // The deadline is cleared only after the commit succeeds, so a failed commit can still
        // revert automatically.
        m_displayModes.commit(*m_resolutionToken);
        setResolutionToken(std::nullopt);
        setResolutionDeadline(std::nullopt);
        notify(QStringLiteral("已保存分辨率"));
    } catch (const std::exception &error) {
        setBanner(userDescription(error));
        // A preview the service still holds keeps its deadline and still reverts.
        setResolutionToken(m_displayModes.active());
        if (!m_resolutionToken) setResolutionDeadline(std::nullopt);
    }
}

int AppModel::resolutionRemaining() const {
    if (!m_resolutionDeadline) return 0;
    // Against the published clock, so that it changes only when the clock does.
    const int seconds = saturatingInteger<int>(std::ceil(*m_resolutionDeadline - m_clock));
    // Values below 1 collapse to 0, which covers a deadline that has passed before the tick calls
    // restoreResolution.
    return seconds < 1 ? 0 : seconds;
}

void AppModel::eject(QList<QUrl> volumes) {
    if (volumes.isEmpty()) return;
    // As with the other tasks, the key is inserted before queueing. ejectVolumes's hold gives it
    // back however the loop ends.
    insertBusy(kEject);
    startTask([volumes = std::move(volumes)](AppModel &model) { return model.ejectVolumes(volumes); });
}

QCoro::Task<> AppModel::ejectVolumes(QList<QUrl> volumes) {
    const BusyHold hold(*this, kEject);
    std::optional<QString> failure;
    for (const QUrl &volume : volumes) {
        try {
            // Volumes are ejected one after another, in list order.
            m_gateway->eject(volume);
        } catch (const std::exception &error) {
            // The disks after a failure are left alone.
            failure = userDescription(error);
            break;
        }
    }
    if (failure) setBanner(*failure);
    // Refreshed on both paths, so disks ejected before a failure disappear from the list.
    refreshDevices();
    if (!failure) notify(QStringLiteral("所选磁盘已推出"));
    co_return;
}

bool AppModel::actionIsOn(const ActionDefinition &action) const {
    const ActionInteraction interaction = action.interaction();
    if (interaction.kind() != ActionInteraction::Case::toggle) return false;
    // Toggle interactions carry a key, so the dereference relies on the kind test above.
    const auto found = m_states.find(*interaction.key());
    if (found == m_states.end()) return false;
    const std::optional<SettingValue> read = found->second.settingValue();
    // boolValue yields an optional, and comparing it with true makes a missing or non-boolean
    // value count as off, just like a loading or unavailable state.
    return read && read->boolValue() == true;
}

QString AppModel::actionStatus(const ActionDefinition &action) const {
    // A busy key equal to the action's ID overrides whatever its interaction kind would show.
    if (m_busy.contains(action.id)) return kBusyCaption;
    const ActionInteraction interaction = action.interaction();
    switch (interaction.kind()) {
    case ActionInteraction::Case::immediate:
        return QStringLiteral("点按执行");
    case ActionInteraction::Case::review:
        return QStringLiteral("执行前确认");
    case ActionInteraction::Case::unavailable:
        return QStringLiteral("暂未开放");
    case ActionInteraction::Case::choice:
        return choiceStatus(*interaction.choiceValue());
    case ActionInteraction::Case::toggle:
        return settingStatus(*interaction.key());
    }
    // Reached only for a kind value outside the listed cases.
    return {};
}

QString AppModel::choiceStatus(ActionChoice choice) const {
    switch (choice) {
    case ActionChoice::audio: {
        // m_outputID is optional. While it is nullopt no device matches, and the "not found"
        // caption is shown.
        const auto device = std::find_if(m_devices.begin(), m_devices.end(), [this](const AudioDeviceInfo &info) { return info.id == m_outputID; });
        return device != m_devices.end() ? device->name : QStringLiteral("未找到输出设备");
    }
    case ActionChoice::energy: {
        const std::optional<PowerProfile> profile = m_quickPower ? m_quickPower->currentProfile() : std::nullopt;
        if (const std::optional<EnergyMode> mode = profile ? profile->mode() : std::nullopt) return mode->title();
        // With no mode to show, the caption depends on the error: "reading" while none is
        // published, "unavailable" once a snapshot read has failed.
        return m_quickPowerError.isEmpty() ? kReadingCaption : kUnavailableCaption;
    }
    case ActionChoice::resolution: {
        // Only the main display is described. A missing main display and a current mode absent
        // from its list both fall back to the same generic caption.
        const auto main = std::find_if(m_quickDisplays.begin(), m_quickDisplays.end(), [](const DisplayInfo &display) { return display.isMain; });
        if (main == m_quickDisplays.end()) return QStringLiteral("选择显示模式");
        const auto mode = std::find_if(main->modes.begin(), main->modes.end(),
                                       [&](const DisplayModeInfo &candidate) { return candidate.id == main->currentModeID; });
        if (mode == main->modes.end()) return QStringLiteral("选择显示模式");
        // In points, not pixels.
        const QString size = QStringLiteral("%1 × %2").arg(mode->width).arg(mode->height);
        // The main-screen prefix is added only when two or more displays are known.
        return m_quickDisplays.size() >= 2 ? QStringLiteral("主屏 ") + size : size;
    }
    case ActionChoice::disks:
        // A non-empty list shows its count followed by the suffix, so two volumes read as "2" plus
        // that suffix.
        return m_volumes.empty() ? QStringLiteral("未连接外接磁盘") : QString::number(m_volumes.size()) + QStringLiteral(" 个外接磁盘");
    case ActionChoice::music:
        // Exactly one identifier selects the first name; any other value selects the second.
        return m_preferences.musicApp == QLatin1String("com.spotify.client") ? QStringLiteral("Spotify") : QStringLiteral("Apple Music");
    }
    return {};
}

QString AppModel::settingStatus(SettingKey key) const {
    // Checked before the stored state, so the install prompt wins even over a value read earlier.
    if (key == SettingKey::dnd && m_focusInstallation.kind() == DNDInstallation::Kind::missing) return QStringLiteral("首次使用需安装");
    const auto found = m_states.find(key);
    if (found == m_states.end()) return kReadingCaption;
    switch (found->second.kind()) {
    case ReadState::Case::loading:
        return kReadingCaption;
    case ReadState::Case::unavailable:
        return kUnavailableCaption;
    case ReadState::Case::value:
        break;
    }
    // A level read for an on/off setting has no caption of its own.
    const std::optional<bool> on = found->second.settingValue()->boolValue();
    if (!on) return kUnavailableCaption;
    // Only a boolean value reaches here, since a non-boolean one returned "unavailable" above.
    return *on ? QStringLiteral("已开启") : QStringLiteral("已关闭");
}

} // namespace vantermoor
