// The gateway's scene contexts: what a scene's microphone, brightness and low-power entries are
// bound to, checked again before every scene write so that nothing lands on another device or
// power source.

#include "services/SystemGateway.h"

#include "core/Error.h"

namespace vantermoor {

namespace {

const QString kContextChanged = QStringLiteral("设备或供电来源已变化，未更改其他目标；切回原目标后可重试恢复");

std::optional<PowerSource> sourceNamed(const QString &rawValue) {
    for (const PowerSource source : PowerSource::allCases()) {
        if (source.rawValue() == rawValue) return source;
    }
    return std::nullopt;
}

} // namespace

QString SystemGateway::displayContext() {
    platform::Displays &displays = m_host.displays();
    const platform::DisplayID main = displays.mainDisplay();
    return QStringLiteral("%1:%2:%3:%4").arg(main).arg(displays.vendorNumber(main)).arg(displays.modelNumber(main)).arg(displays.serialNumber(main));
}

QCoro::Task<std::optional<QString>> SystemGateway::sceneContext(SettingKey key) {
    switch (SettingKey::Value(key)) {
    case SettingKey::mic:
        co_return QString::number(m_audio.defaultDevice(true));
    case SettingKey::brightness:
        co_return displayContext();
    case SettingKey::lowpower: {
        const PowerSnapshot snapshot = co_await m_power.snapshot(true);
        const auto profile = snapshot.currentProfile();
        const auto mode = profile ? profile->mode() : std::nullopt;
        // Only automatic and low are restored by switching low power; high needs the energy modes.
        if (!mode || *mode == EnergyMode::high) {
            throw VantermoorError(QStringLiteral("当前能耗状态无法完整恢复，请在场景操作区使用能耗模式"));
        }
        co_return profile->source.rawValue();
    }
    default:
        co_return std::nullopt;
    }
}

void SystemGateway::validateSceneContext(SettingKey key, std::optional<QString> context) {
    if (!context) return;
    std::optional<QString> now;
    switch (SettingKey::Value(key)) {
    case SettingKey::mic:
        try {
            now = QString::number(m_audio.defaultDevice(true));
        } catch (const VantermoorError &) {
            // No input device now: not the recorded one.
        }
        break;
    case SettingKey::brightness:
        now = displayContext();
        break;
    case SettingKey::lowpower: {
        // From the power-sources information: no tool runs here.
        const auto type = m_host.power().providingPowerSourceType();
        const auto source = type ? PowerSource::fromSystemName(*type) : std::nullopt;
        if (source) now = source->rawValue();
        break;
    }
    default:
        return;
    }
    if (now != context) throw VantermoorError(kContextChanged);
}

QCoro::Task<void> SystemGateway::writeScene(SettingKey key, SettingValue value, std::optional<QString> context) {
    validateSceneContext(key, context);
    const auto source = context ? sourceNamed(*context) : std::nullopt;
    if (key == SettingKey::lowpower && source && value.isToggle()) {
        const EnergyMode mode = *value.boolValue() ? EnergyMode::low : EnergyMode::automatic;
        const PowerSnapshot confirmed = co_await m_power.setCurrentMode(mode, *source);
        Q_UNUSED(confirmed);
        co_return;
    }
    if (key == SettingKey::brightness && value.isLevel()) {
        // A scene puts back what the display reported before it, even below the floor that new
        // targets are kept above; otherwise such a value could never be restored.
        m_brightness.restore(*value.number());
        co_return;
    }
    co_await write(key, value);
}

} // namespace vantermoor
