#pragma once

namespace vantermoor::platform {

// The system's alert sound, played when the program refuses a key press or a command.
class SystemSound {
public:
    virtual ~SystemSound() = default;

    virtual void beep() = 0;
};

} // namespace vantermoor::platform
