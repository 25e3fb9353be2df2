#pragma once

// The registry of the command runner's child processes. Private to the runner (and its tests).

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vantermoor {

// A file descriptor, closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept {
        if (this != &other) reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return m_fd; }
    explicit operator bool() const noexcept { return m_fd >= 0; }
    void reset(int fd = -1) noexcept;

private:
    int m_fd = -1;
};

// A child ready to be launched. Every descriptor here is close-on-exec; the child gets the
// write end of the pipe as its standard output and standard error and nothing else of ours.
struct PreparedCommand {
    QString tool;                      // the tool as the caller named it, for messages
    QByteArray executable;             // the file to execute
    std::vector<QByteArray> arguments; // the argument vector, the executable's name first
    UniqueFd outputRead;
    UniqueFd outputWrite;
    UniqueFd wake; // an eventfd through which a cancel-all wakes the child's run
};

// One launched child, leader of its own process group.
//
// Only the run that launched a child ever reaps it, so only that run may signal the child's
// process group: until the reap, the leader (even as a zombie) keeps its process id and so its
// group id from being reused. Anyone else reaches the child through its pidfd, which names
// this process and no other for as long as it is open.
class OwnedChild {
public:
    OwnedChild(pid_t pid, UniqueFd pidfd, UniqueFd wake) noexcept
        : m_pid(pid), m_pidfd(std::move(pidfd)), m_wake(std::move(wake)) {}

    pid_t pid() const noexcept { return m_pid; }
    int pidfd() const noexcept { return m_pidfd.get(); }
    int wakeFd() const noexcept { return m_wake.get(); }

    // Sends the signal to the child alone, through the pidfd: harmless once it has ended.
    void signal(int signal) const noexcept;
    // Sends SIGTERM to the child now (through the pidfd, harmless if it has ended) and asks
    // its run to pass the signal on to the rest of the child's process group.
    void terminate() noexcept;
    // For the run: whether a terminate was asked since the last call. Drains the wake-up.
    bool takeTerminateRequest() noexcept;

private:
    pid_t m_pid;
    UniqueFd m_pidfd;
    UniqueFd m_wake;
    std::atomic<bool> m_terminateRequested{false};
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

    // Unregisters the child. Must come before the child is reaped, so that no other child can
    // be registered under the same process id meanwhile.
    void remove(const OwnedChild &child);

    // Raises the generation, so that runs called before now launch nothing, and sends SIGTERM
    // to every registered child.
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
