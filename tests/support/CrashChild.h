#pragma once

// Starting the child process of a crash-recovery test and ending it where it stopped itself.

#include <QByteArrayList>

#include <sys/types.h>

namespace vantermoor::testing {

struct ChildEnd {
    bool killed = false;  // stopped at its checkpoint and killed there
    int exitCode = -1;    // when it ran to its end
};

// Starts the program `arguments[0]` with the arguments; -1 (and a test failure) when it cannot.
pid_t startChild(QByteArrayList arguments);
// Waits until the child has stopped itself, then kills it with SIGKILL; or until it exits.
ChildEnd endChild(pid_t pid);

} // namespace vantermoor::testing
