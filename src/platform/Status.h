#pragma once

#include <cstdint>

namespace vantermoor::platform {

// The status a platform call answers with: 0 for success, a code of the call's own family
// otherwise (audio statuses, power-management return codes, display error codes). Callers
// that show a code to the user print it as a signed decimal integer.
using Status = std::int32_t;

inline constexpr Status kSuccess = 0;

// A platform call that yields a value together with its status. The value is meaningful only
// when the status is success.
template <typename T>
struct Result {
    Status status = kSuccess;
    T value{};

    bool ok() const { return status == kSuccess; }
};

// A four-character code ('volm', 'who?') as the 32-bit number the platform uses for it.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

} // namespace vantermoor::platform
