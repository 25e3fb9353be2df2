#pragma once

namespace vantermoor::platform {

// Whether this process is trusted to use the accessibility interfaces (needed for keyboard
// event taps).
class Accessibility {
public:
    virtual ~Accessibility() = default;

    virtual bool isTrusted() = 0;
    // The same check, letting the system prompt the user to grant the trust when it is missing.
    virtual bool isTrustedPrompting() = 0;
};

} // namespace vantermoor::platform
