// Choices: the device lists and the resolution preview.

#include "app/model/AppModel.h"

#include "core/Error.h"

namespace vantermoor {

void AppModel::refreshDevices() {
    std::vector<AudioDeviceInfo> devices = m_gateway->audio().outputDevices();
    std::vector<VolumeInfo> volumes = m_gateway->removableVolumes();
    const auto output = m_host.audio().getUInt32(platform::audio::kSystemObject,
                                                 {platform::audio::kDefaultOutputDevice, platform::audio::kScopeGlobal, platform::audio::kMainElement});
    const std::optional<std::uint32_t> outputID = output.ok() && output.value != platform::audio::kUnknownObject
                                                      ? std::optional<std::uint32_t>(output.value)
                                                      : std::nullopt;
    // Unchanged lists announce nothing.
    if (devices != m_devices) setDevices(std::move(devices));
    if (volumes != m_volumes) setVolumes(std::move(volumes));
    if (outputID != m_outputID) setOutputID(outputID);
}

void AppModel::restoreResolution() {
    if (!m_resolutionToken) return;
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

} // namespace vantermoor
