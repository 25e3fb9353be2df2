#pragma once

// The registry of the command runner's child processes. Private to the runner (and its tests).

#include "core/Scoped.h"
#include "platform/ProcessSupervision.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vantermoor {

// A child ready to be launched. Both ends of the pipe are close-on-exec; the child gets the
// write end as its standard output and standard error.
struct PreparedCommand {
    QString tool;                      // the tool as the caller named it, for messages
    QByteArray executable;             // the file to execute
    std::vector<QByteArray> arguments; // the argument vector, the executable's name first
    UniqueFd outputRead;
    UniqueFd outputWrite;
};

// One launched child, leader of its own process group, shared by its run and the registry.
//
// Signals go by process id and process group id, which name this child and its group for as
// long as it is not reaped. Reaping and signalling take the child's own lock, and nothing is
// sent once it has been reaped, so no signal ever reaches a process that reused the id.
class OwnedChild {
public:
    explicit OwnedChild(pid_t pid) noexcept : m_pid(pid), m_end(pid) {}
    OwnedChild(const OwnedChild &) = delete;
    OwnedChild &operator=(const OwnedChild &) = delete;

    pid_t pid() const noexcept { return m_pid; }
    // A descriptor that becomes readable once the child has ended; -1 where the platform has none.
    // For the run that reaps the child, while the child is unreaped.
    int endDescriptor() noexcept;

    // SIGTERM to every process of the child's group, once per child whoever asks (a cancel-all,
    // the time-out): a second SIGTERM makes some tools quit at once without their clean-up.
    void terminate() noexcept;
    // SIGKILL to every process of the child's group.
    void kill() noexcept;
    // Reaps the child if it has ended: its exit code or the number of the signal that ended it;
    // nothing while it runs. Throws std::system_error when it cannot be reaped (another part of
    // the process reaped it): it counts as reaped from then on.
    std::optional<int> tryReap();

private:
    // The signal reaches each process once: the group, and the child itself when it has left it
    // (it is then looked at after the group was signalled, so that it is never missed).
    void signalGroup(int signal) noexcept;

    const pid_t m_pid;
    std::mutex m_lock;
    platform::process::ChildEnd m_end;
    bool m_reaped = false;
    bool m_terminated = false;
};

class OwnedCommands {
public:
    // The one registry of the process, created on first use and never released.
    static OwnedCommands &shared();

    // The current generation: a run's ticket, taken when the run is called.
    std::int64_t ticket();

    // Launches the prepared child if the ticket is still current and registers it, in one
    // critical section. Throws CommandRunner::CancelledError (nothing started) or
    // CommandRunner::LaunchError (nothing registered). Closes the child's end of the pipe.
    std::shared_ptr<OwnedChild> spawn(PreparedCommand &command, std::int64_t ticket);

    // Unregisters the child.
    void remove(const OwnedChild &child);

    // Raises the generation, so that runs called before now launch nothing, and sends SIGTERM to
    // every registered child and its group (once, however many cancel-alls come).
    void cancel();

    // The number of registered children.
    std::size_t count();

private:
    OwnedCommands() = default;

    std::mutex m_lock;
    std::int64_t m_generation = 0;
    std::map<pid_t, std::shared_ptr<OwnedChild>> m_processes;
};

} // namespace vantermoor
