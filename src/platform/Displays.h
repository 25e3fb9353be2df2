#pragma once

#include "platform/Status.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vantermoor::platform {

using DisplayID = std::uint32_t;

namespace display {

// Error codes of the display calls.
inline constexpr Status kFailure = 1000;
inline constexpr Status kIllegalArgument = 1001;
inline constexpr Status kInvalidConnection = 1002;
inline constexpr Status kCannotComplete = 1004;
inline constexpr Status kNotImplemented = 1006;
inline constexpr Status kRangeCheck = 1007;
inline constexpr Status kInvalidOperation = 1010;
inline constexpr Status kNoneAvailable = 1011;

} // namespace display

// One mode of a display, identified by its IO display-mode id.
struct DisplayMode {
    std::int32_t ioModeID = 0;
    std::int64_t width = 0;        // points
    std::int64_t height = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double refreshRate = 0;        // hertz; 0 for a variable or system-chosen rate
    bool usableForDesktop = false;

    friend bool operator==(const DisplayMode &, const DisplayMode &) = default;
};

// How long a completed configuration lasts.
enum class DisplayConfigureOption { ForAppOnly, ForSession, Permanently };

// A display configuration in progress. Destroying one that was neither completed nor cancelled
// cancels it.
class DisplayConfiguration {
public:
    virtual ~DisplayConfiguration() = default;

    virtual Status configureMode(DisplayID display, const DisplayMode &mode) = 0;
    virtual Status complete(DisplayConfigureOption option) = 0;
    virtual void cancel() = 0;
};

// The online displays, their identities, states and modes, and the two ways of changing a mode:
// for the session only (a preview) or as the display's permanent configuration.
class Displays {
public:
    virtual ~Displays() = default;

    virtual Result<std::uint32_t> onlineDisplayCount() = 0;
    // At most `capacity` ids, in the platform's order.
    virtual Result<std::vector<DisplayID>> onlineDisplayList(std::uint32_t capacity) = 0;
    virtual DisplayID mainDisplay() = 0;

    virtual bool isMain(DisplayID display) = 0;
    virtual bool isBuiltIn(DisplayID display) = 0;
    virtual bool isInMirrorSet(DisplayID display) = 0;
    virtual bool isAsleep(DisplayID display) = 0;
    virtual bool isOnline(DisplayID display) = 0;
    virtual bool isActive(DisplayID display) = 0;

    virtual std::uint32_t vendorNumber(DisplayID display) = 0;
    virtual std::uint32_t modelNumber(DisplayID display) = 0;
    virtual std::uint32_t serialNumber(DisplayID display) = 0;

    // The current mode; absent when it cannot be read.
    virtual std::optional<DisplayMode> currentMode(DisplayID display) = 0;
    // Every mode, low-resolution duplicates included, in the platform's order.
    virtual std::vector<DisplayMode> allModes(DisplayID display) = 0;
    // Switches the display for this login session without saving the change.
    virtual Status setMode(DisplayID display, const DisplayMode &mode) = 0;
    // Begins a configuration; on success a configuration (which may still be missing).
    virtual Result<std::unique_ptr<DisplayConfiguration>> beginConfiguration() = 0;

    // The localised name of the screen showing the display; absent when no screen has its number.
    virtual std::optional<QString> screenName(DisplayID display) = 0;
};

} // namespace vantermoor::platform
