#pragma once

#include "platform/Status.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vantermoor::platform {

// Identifies a power assertion held by this process; 0 is never a valid assertion.
using PowerAssertionID = std::uint32_t;

namespace power {

// Return codes of power management (negative when printed as signed decimals).
inline constexpr Status kError = static_cast<Status>(0xE00002BCu);
inline constexpr Status kNoResources = static_cast<Status>(0xE00002BEu);
inline constexpr Status kNotPrivileged = static_cast<Status>(0xE00002C1u);
inline constexpr Status kBadArgument = static_cast<Status>(0xE00002C2u);
inline constexpr Status kNotFound = static_cast<Status>(0xE00002F0u);

// The assertion that keeps the displays from sleeping, and the assertion levels.
inline const QString kNoDisplaySleepAssertion = QStringLiteral("NoDisplaySleepAssertion");
inline constexpr std::uint32_t kAssertionLevelOff = 0;
inline constexpr std::uint32_t kAssertionLevelOn = 255;

// The power-source types the platform names (also the section headers of the power tool's
// settings listing).
inline const QString kBatteryPower = QStringLiteral("Battery Power");
inline const QString kACPower = QStringLiteral("AC Power");
inline const QString kUPSPower = QStringLiteral("UPS Power");

} // namespace power

// Power management: keep-awake assertions and the source the Mac draws power from. Energy modes
// are read and changed through the "/usr/bin/pmset" tool, not here.
class Power {
public:
    virtual ~Power() = default;

    // Creates an assertion by name with a type and a level; on success its id (never 0).
    virtual Result<PowerAssertionID> createAssertion(const QString &type, std::uint32_t level, const QString &name) = 0;
    // Releases an assertion this process holds.
    virtual Status releaseAssertion(PowerAssertionID id) = 0;
    // The type of the source providing power now ("Battery Power", "AC Power", "UPS Power"),
    // absent when the power-sources information or its providing type is missing.
    virtual std::optional<QString> providingPowerSourceType() = 0;
};

} // namespace vantermoor::platform
