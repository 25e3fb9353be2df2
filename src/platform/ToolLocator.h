#pragma once

#include <QString>

#include <memory>

namespace vantermoor::platform {

// Where the command runner finds the system tools ("/usr/bin/defaults", "/usr/bin/pmset", ...).
// On a Mac each tool runs from the path given. Under the simulated host each of those paths
// maps to the host's own tool, and any other path is refused, so that the simulated
// application never starts a real system tool of this machine.
class ToolLocator {
public:
    virtual ~ToolLocator() = default;
    // The executable to start for the tool path; throws an Error when the path is refused.
    virtual QString executable(const QString &toolPath) const = 0;
};

// The process-wide locator. Installed once at start-up (or by a test) and read on the main
// thread by every run; without one, tool paths run as given.
void setToolLocator(std::shared_ptr<const ToolLocator> locator);
std::shared_ptr<const ToolLocator> toolLocator();

} // namespace vantermoor::platform
