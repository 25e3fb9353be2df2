#pragma once

// How the command runner starts a child and learns of its end: the part of running a system
// tool that differs between platforms. Used by the command runner (and its tests) alone.
//
// Two implementations are chosen at compile time. On Linux a child's end is a process
// descriptor (pidfd) that poll() watches, and pipes are made close-on-exec atomically (pipe2).
// Everywhere else (macOS among them), and on Linux too when the build sets
// VANTERMOOR_PORTABLE_PROCESSES, plain POSIX serves: pipe() then FD_CLOEXEC, and the run asks
// again after a short pause whether its child has ended. Both reap with waitpid().

#include "core/Scoped.h"

#include <sys/types.h>

#include <optional>

namespace vantermoor::platform::process {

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
    explicit ChildEnd(pid_t pid) noexcept : m_pid(pid) {}

    // A descriptor that poll() reports readable once the child has ended, opened on first use
    // (most children have ended by the time their output does, and need none); -1 where the
    // platform has none or it cannot be opened, and then the caller asks reap() again after a
    // short pause. Only while the child is unreaped.
    int descriptor() noexcept;

    // Reaps the child if it has ended: its exit code, or the number of the signal that ended it.
    // Nothing while it runs. Returns the errno of a failure in `error` (0 otherwise).
    std::optional<int> reap(int &error);

private:
    pid_t m_pid;
    UniqueFd m_descriptor;
    bool m_opened = false;
};

} // namespace vantermoor::platform::process
