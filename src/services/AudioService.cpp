/*
 * Reads and sets the volume of the default input and output devices, the microphone mute and the
 * chosen output, through the host's audio object layer. Each call looks up the current default
 * device again, then works on its volume controls: the main element if it has one, otherwise
 * channels 1 and 2. When a microphone has no mute control that can be set, muting sets its volume
 * to zero. The last audible volume is kept per device in m_previousInputVolume so that unmuting
 * can bring it back. Failures are raised as VantermoorError with a message for the user.
 */
#include "services/AudioService.h"

#include "core/Error.h"

#include <algorithm>
#include <cmath>

namespace vantermoor {

namespace audio = platform::audio;
using platform::AudioObjectID;
using platform::AudioPropertyAddress;
using platform::kSuccess;

namespace {

// Below this a volume counts as silent: the microphone reads as muted.
constexpr float kSilentVolume = 0.001f;
// What an unmute by volume sets when no audible earlier volume is remembered.
constexpr float kFallbackInputVolume = 0.5f;

constexpr AudioPropertyAddress kDefaultInput{audio::kDefaultInputDevice, audio::kScopeGlobal, audio::kMainElement};
constexpr AudioPropertyAddress kDefaultOutput{audio::kDefaultOutputDevice, audio::kScopeGlobal, audio::kMainElement};
constexpr AudioPropertyAddress kDevices{audio::kDevices, audio::kScopeGlobal, audio::kMainElement};
constexpr AudioPropertyAddress kOutputStreams{audio::kStreams, audio::kScopeOutput, audio::kMainElement};
constexpr AudioPropertyAddress kName{audio::kName, audio::kScopeGlobal, audio::kMainElement};
constexpr AudioPropertyAddress kInputMute{audio::kMute, audio::kScopeInput, audio::kMainElement};

const QString kNoInput = QStringLiteral("没有可用的输入设备");
const QString kNoOutput = QStringLiteral("没有可用的音频输出");

// A property is settable only when it exists and the query both succeeds and answers yes. A failed
// query counts as not settable.
bool settable(platform::Audio &audio, AudioObjectID device, const AudioPropertyAddress &address) {
    if (!audio.hasProperty(device, address)) return false;
    const auto answer = audio.isPropertySettable(device, address);
    return answer.ok() && answer.value;
}

} // namespace

AudioService::AudioService(platform::Host &host) : m_audio(host.audio()) {}

AudioObjectID AudioService::defaultDevice(bool input) {
    const auto device = m_audio.getUInt32(audio::kSystemObject, input ? kDefaultInput : kDefaultOutput);
    // A failed query and the unknown-object answer both mean there is no device: with no
    // microphone the error is kNoInput.
    if (!device.ok() || device.value == audio::kUnknownObject) throw VantermoorError(input ? kNoInput : kNoOutput);
    return device.value;
}

std::vector<AudioPropertyAddress> AudioService::volumeAddresses(AudioObjectID device, bool input) {
    const std::uint32_t scope = input ? audio::kScopeInput : audio::kScopeOutput;
    const AudioPropertyAddress main{audio::kVolumeScalar, scope, audio::kMainElement};
    // The main element is used on its own when present. Without it, only channels 1 and 2 are
    // looked for, so a device with neither yields an empty list.
    if (m_audio.hasProperty(device, main)) return {main};
    std::vector<AudioPropertyAddress> channels;
    for (std::uint32_t channel : {1u, 2u}) {
        const AudioPropertyAddress address{audio::kVolumeScalar, scope, channel};
        if (m_audio.hasProperty(device, address)) channels.push_back(address);
    }
    return channels;
}

double AudioService::volume(bool input) {
    const AudioObjectID device = defaultDevice(input);
    float sum = 0;
    // The result is the mean of the readable channels, and unreadable ones are left out: left 0.4
    // and right 0.6 give 0.5, and left alone gives 0.4.
    int count = 0;
    for (const auto &address : volumeAddresses(device, input)) {
        const auto value = m_audio.getFloat32(device, address);
        if (!value.ok()) continue;
        sum += value.value;
        ++count;
    }
    if (count == 0) throw VantermoorError(QStringLiteral("当前设备不提供系统音量控制，请使用设备自身的音量调节"));
    return static_cast<double>(sum / static_cast<float>(count));
}

bool AudioService::canSetVolume(bool input) {
    AudioObjectID device = 0;
    try {
        // A missing device answers false instead of raising, so callers can ask without handling
        // errors.
        device = defaultDevice(input);
    } catch (const VantermoorError &) {
        return false;
    }
    const auto addresses = volumeAddresses(device, input);
    // Every control must be settable, and a device without volume controls cannot be set.
    return !addresses.empty() && std::all_of(addresses.begin(), addresses.end(), [&](const AudioPropertyAddress &address) {
        return settable(m_audio, device, address);
    });
}

void AudioService::setVolume(double value, bool input) {
    const AudioObjectID device = defaultDevice(input);
    const auto addresses = volumeAddresses(device, input);
    const bool allSettable = std::all_of(addresses.begin(), addresses.end(), [&](const AudioPropertyAddress &address) {
        return settable(m_audio, device, address);
    });
    if (addresses.empty() || !allSettable) throw VantermoorError(QStringLiteral("当前音频设备不支持系统音量调节"));

    // All current values are read before any write, so a failed write can put every channel back.
    std::vector<float> earlier;
    for (const auto &address : addresses) {
        const auto current = m_audio.getFloat32(device, address);
        if (!current.ok()) throw VantermoorError(QStringLiteral("无法读取设备音量"));
        earlier.push_back(current.value);
    }

    // NaN becomes silence and other values are clamped to 0–1: 1.7 sets 1.0 and -0.2 sets 0.0.
    // Every channel gets the same value, so an uneven balance is not kept.
    const float target = std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value, 0.0, 1.0));
    for (const auto &address : addresses) {
        const platform::Status status = m_audio.setFloat32(device, address, target);
        if (status == kSuccess) continue;
        // Put every channel back, so a half-applied change does not leave them unbalanced.
        for (std::size_t i = 0; i < addresses.size(); ++i) m_audio.setFloat32(device, addresses[i], earlier[i]);
        // Results of the restore are ignored. The error reports the status of the write that
        // failed.
        throw VantermoorError(QStringLiteral("音量设置失败（%1），已尝试恢复原音量").arg(status));
    }
}

bool AudioService::micMuted() {
    const AudioObjectID device = defaultDevice(true);
    const auto mute = m_audio.getUInt32(device, kInputMute);
    // Without a readable mute control, the volume decides: below 0.001 counts as muted.
    if (!mute.ok()) return volume(true) < kSilentVolume;
    // A control that reads on is believed. One that reads off is believed only if it can be set,
    // because otherwise a mute by volume would not show in it.
    if (mute.value != 0 || settable(m_audio, device, kInputMute)) return mute.value != 0;
    // A mute control that cannot be set stays off while setMicMuted() mutes by volume; the
    // volume tells. A device whose volume cannot be read either keeps the control's answer.
    try {
        return volume(true) < kSilentVolume;
    } catch (const VantermoorError &) {
        return false;
    }
}

void AudioService::setMicMuted(bool muted) {
    const AudioObjectID device = defaultDevice(true);
    // A settable mute control is used directly, and the remembered volume is left as it is.
    if (settable(m_audio, device, kInputMute)) {
        if (m_audio.setUInt32(device, kInputMute, muted ? 1 : 0) != kSuccess) {
            throw VantermoorError(QStringLiteral("设备拒绝麦克风静音操作"));
        }
        return;
    }

    // No mute control that can be set: mute by volume.
    if (muted) {
        const auto current = static_cast<float>(volume(true));
        // A silent microphone (already muted this way, or turned down by hand) has nothing
        // worth bringing back: keeping 0 would make the next unmute leave it silent.
        if (current >= kSilentVolume) m_previousInputVolume[device] = current;
        // The volume is remembered before this write, so it is kept even if setting zero throws.
        setVolume(0, true);
        return;
    }
    const auto remembered = m_previousInputVolume.find(device);
    // Unmuting restores this device's remembered volume, or 0.5 when there is none, for example
    // after it was turned down to silence by hand.
    setVolume(remembered != m_previousInputVolume.end() ? remembered->second : kFallbackInputVolume, true);
    // The memory is dropped only after setVolume succeeds, so a failed unmute can be tried again
    // with it.
    m_previousInputVolume.erase(device);
}

std::vector<AudioDeviceInfo> AudioService::outputDevices() {
    const auto size = m_audio.propertyDataSize(audio::kSystemObject, kDevices);
    // If either query fails the list is empty, not an error.
    if (!size.ok()) return {};
    const auto ids = m_audio.getObjectList(audio::kSystemObject, kDevices);
    if (!ids.ok()) return {};
    // The smaller of the reported size and the list's length bounds the loop: a size of three IDs
    // with five listed gives three devices.
    const std::size_t count = std::min<std::size_t>(size.value / sizeof(AudioObjectID), ids.value.size());

    std::vector<AudioDeviceInfo> devices;
    for (std::size_t i = 0; i < count; ++i) {
        const AudioObjectID id = ids.value[i];
        const auto streams = m_audio.propertyDataSize(id, kOutputStreams);
        // Only devices with output streams count as outputs, so input-only devices are skipped.
        if (!streams.ok() || streams.value == 0) continue;
        const auto name = m_audio.getString(id, kName);
        const bool named = name.ok() && name.value && !name.value->isEmpty();
        // A device whose name is missing, empty or unreadable still appears, under a generic name.
        devices.push_back(AudioDeviceInfo{id, named ? *name.value : QStringLiteral("音频设备")});
    }
    return devices;
}

void AudioService::chooseOutput(AudioObjectID id) {
    const auto devices = outputDevices();
    // The id must be in the current output list, so a device that is gone or has no outputs is
    // refused before the system is asked.
    const bool listed = std::any_of(devices.begin(), devices.end(), [&](const AudioDeviceInfo &device) { return device.id == id; });
    if (!listed) throw VantermoorError(QStringLiteral("音频设备已不可用，请选择其他输出设备"));
    if (m_audio.setUInt32(audio::kSystemObject, kDefaultOutput, id) != kSuccess) throw VantermoorError(QStringLiteral("无法切换音频输出"));
    // The default is read back, and success is accepted only when the system now reports the
    // requested id.
    const auto chosen = m_audio.getUInt32(audio::kSystemObject, kDefaultOutput);
    if (!chosen.ok() || chosen.value == audio::kUnknownObject) throw VantermoorError(kNoOutput);
    if (chosen.value != id) throw VantermoorError(QStringLiteral("音频输出切换未能确认"));
}

} // namespace vantermoor
