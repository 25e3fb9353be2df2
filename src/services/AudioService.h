#pragma once

#include "platform/Audio.h"
#include "platform/Host.h"

#include <QString>

#include <map>
#include <vector>

namespace vantermoor {

// One audio output device: its audio object id (its identity in lists) and its name.
struct AudioDeviceInfo {
    platform::AudioObjectID id = 0;
    QString name;

    friend bool operator==(const AudioDeviceInfo &, const AudioDeviceInfo &) = default;
};

// The audio devices and levels: the default input and output devices, the system volume of the
// default device, the microphone's mute, the list of outputs and the choice of the default
// output. Main thread only; every operation is a short sequence of the platform's audio
// property calls. Failures are VantermoorError with a sentence for the user.
//
// The microphone mutes through the device's mute control when it has a settable one; otherwise
// its input volume goes to 0 and back, and the volume it had is remembered per device for as
// long as this service lives.
class AudioService {
public:
    explicit AudioService(platform::Host &host);

    // The default input (true) or output (false) device.
    platform::AudioObjectID defaultDevice(bool input);
    // The default device's volume, 0 to 1: the average of its readable volume controls.
    double volume(bool input);
    // Whether every volume control of the default device can be set; false when there is none.
    bool canSetVolume(bool input);
    // Sets every volume control of the default device to the value clamped to [0, 1]; when one
    // refuses, the earlier values are written back before the failure is reported.
    void setVolume(double value, bool input);
    bool micMuted();
    void setMicMuted(bool muted);
    // The devices with output streams, in the system's order; empty when they cannot be read.
    std::vector<AudioDeviceInfo> outputDevices();
    // Makes a listed output device the default output and confirms it by reading it back.
    void chooseOutput(platform::AudioObjectID id);

private:
    // The device's volume controls for one direction: the main element's, or else channels 1
    // and 2 (those the device has).
    std::vector<platform::AudioPropertyAddress> volumeAddresses(platform::AudioObjectID device, bool input);

    platform::Audio &m_audio;
    // The input volume a device had when it was muted by volume; dropped when it is unmuted.
    std::map<platform::AudioObjectID, float> m_previousInputVolume;
};

} // namespace vantermoor
