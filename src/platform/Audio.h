#pragma once

#include "platform/Status.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantermoor::platform {

// Audio objects are addressed by id; properties by selector, scope and element, as the audio
// system of the platform does it.
using AudioObjectID = std::uint32_t;

struct AudioPropertyAddress {
    std::uint32_t selector = 0;
    std::uint32_t scope = 0;
    std::uint32_t element = 0;

    friend bool operator==(const AudioPropertyAddress &, const AudioPropertyAddress &) = default;
};

namespace audio {

inline constexpr AudioObjectID kSystemObject = 1;
inline constexpr AudioObjectID kUnknownObject = 0;

// Selectors.
inline constexpr std::uint32_t kDefaultInputDevice = fourCharCode("dIn ");
inline constexpr std::uint32_t kDefaultOutputDevice = fourCharCode("dOut");
inline constexpr std::uint32_t kDevices = fourCharCode("dev#");
inline constexpr std::uint32_t kStreams = fourCharCode("stm#");
inline constexpr std::uint32_t kName = fourCharCode("lnam");
inline constexpr std::uint32_t kMute = fourCharCode("mute");
inline constexpr std::uint32_t kVolumeScalar = fourCharCode("volm");

// Scopes and the main element (channels are numbered from 1).
inline constexpr std::uint32_t kScopeGlobal = fourCharCode("glob");
inline constexpr std::uint32_t kScopeInput = fourCharCode("inpt");
inline constexpr std::uint32_t kScopeOutput = fourCharCode("outp");
inline constexpr std::uint32_t kMainElement = 0;

// Statuses.
inline constexpr Status kUnspecifiedError = static_cast<Status>(fourCharCode("what"));
inline constexpr Status kUnknownPropertyError = static_cast<Status>(fourCharCode("who?"));
inline constexpr Status kBadPropertySizeError = static_cast<Status>(fourCharCode("!siz"));
inline constexpr Status kIllegalOperationError = static_cast<Status>(fourCharCode("nope"));
inline constexpr Status kBadObjectError = static_cast<Status>(fourCharCode("!obj"));
inline constexpr Status kUnsupportedOperationError = static_cast<Status>(fourCharCode("unop"));

} // namespace audio

// The audio system's property calls: has, is-settable, size, get and set, typed by what the
// properties hold (device ids and flags as 32-bit unsigned, volumes as 32-bit floats, lists of
// object ids, names as strings).
class Audio {
public:
    virtual ~Audio() = default;

    virtual bool hasProperty(AudioObjectID object, const AudioPropertyAddress &address) = 0;
    virtual Result<bool> isPropertySettable(AudioObjectID object, const AudioPropertyAddress &address) = 0;
    // The size of the property's data in bytes (4 per id of a list).
    virtual Result<std::uint32_t> propertyDataSize(AudioObjectID object, const AudioPropertyAddress &address) = 0;

    virtual Result<std::uint32_t> getUInt32(AudioObjectID object, const AudioPropertyAddress &address) = 0;
    virtual Result<float> getFloat32(AudioObjectID object, const AudioPropertyAddress &address) = 0;
    virtual Result<std::vector<AudioObjectID>> getObjectList(AudioObjectID object, const AudioPropertyAddress &address) = 0;
    // A string property; the value is absent when the object has no such string.
    virtual Result<std::optional<QString>> getString(AudioObjectID object, const AudioPropertyAddress &address) = 0;

    virtual Status setUInt32(AudioObjectID object, const AudioPropertyAddress &address, std::uint32_t value) = 0;
    virtual Status setFloat32(AudioObjectID object, const AudioPropertyAddress &address, float value) = 0;
};

} // namespace vantermoor::platform
