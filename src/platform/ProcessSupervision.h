#pragma once

// How the command runner starts a child and learns of its end: the part of the runner that
// differs between platforms. Private to the runner (and its tests).
//
// Two implementations are chosen at compile time. On Linux the child's end is a process
// descriptor (pidfd) that poll() watches and waitid() reaps, and pipes are made close-on-exec
// atomically (pipe2). Everywhere else (macOS among them), and on Linux too when the build sets
// VANTERMOOR_PORTABLE_PROCESSES, plain POSIX serves: pipe() then FD_CLOEXEC, and the run asks
// waitpid() itself whether its child has ended.

#include "core/Scoped.h"

#include <sys/types.h>

#include <optional>

namespace vantermoor::process {

// A pipe whose two ends are close-on-exec. Returns 0 or the errno.
int openPipe(UniqueFd &readEnd, UniqueFd &writeEnd);

// Starts the executable with the argument vector (null-terminated, the name first). The child
// gets `output` as its standard output and standard error, /dev/null as its standard input and,
// where the platform can close them, no other descriptor of ours, even one some library opened
// without close-on-exec. It leads a process group of its own, with no signal blocked and every
// signal at its default action, so that a signal we ignore or block never reaches the tool.
// Returns 0 (and sets `pid`) or the errno of the failed step.
int spawn(pid_t &pid, const char *executable, char *const argv[], int output);

// Learns of the end of one child and reaps it. Only the run that launched the child reaps it.
class ChildEnd {
public:
    // Starts watching the child. Returns 0 or the errno.
    int watch(pid_t pid);

    // A descriptor that poll() reports readable once the child has ended; -1 where the platform
    // has none, and then the caller asks reap() again after a short pause.
    int descriptor() const noexcept { return m_descriptor.get(); }

    // Reaps the child if it has ended: its exit code, or the number of the signal that ended it.
    // Nothing while it runs. Returns the errno of a failure in `error` (0 otherwise).
    std::optional<int> reap(pid_t pid, int &error);

private:
    UniqueFd m_descriptor;
};

} // namespace vantermoor::process
