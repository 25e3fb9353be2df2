#include "services/OwnedCommands.h"

#include "services/CommandRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vantermoor {

void UniqueFd::reset(int fd) noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

// Called through syscall(): the C library's declarations of these lack C linkage in some
// versions.
namespace {

int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }

} // namespace

void OwnedChild::signal(int signal) const noexcept {
    ::syscall(SYS_pidfd_send_signal, m_pidfd.get(), signal, nullptr, 0U);
}

void OwnedChild::terminate() noexcept {
    signal(SIGTERM);
    m_terminateRequested.store(true);
    const std::uint64_t one = 1;
    // The eventfd counter cannot overflow from one write per cancel-all.
    [[maybe_unused]] const auto written = ::write(m_wake.get(), &one, sizeof one);
}

bool OwnedChild::takeTerminateRequest() noexcept {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(m_wake.get(), &count, sizeof count);
    return m_terminateRequested.exchange(false);
}

namespace {

// The attributes and file actions of posix_spawn, released on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        m_actionsReady = ::posix_spawn_file_actions_init(&actions) == 0;
        m_attributesReady = ::posix_spawnattr_init(&attributes) == 0;
    }
    ~SpawnSetup() {
        if (m_actionsReady) ::posix_spawn_file_actions_destroy(&actions);
        if (m_attributesReady) ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // Standard output and standard error to the pipe, standard input from /dev/null, every
    // other descriptor closed (ours are close-on-exec already; this also covers descriptors
    // that some library opened without the flag). The child leads a process group of its
    // own, with no blocked signals and every signal at its default action, so that an
    // ignored SIGTERM or a blocked signal of ours never reaches the tool.
    // Returns 0 or the errno of the failed step.
    int configure(int outputWrite) {
        if (!m_actionsReady || !m_attributesReady) return ENOMEM;
        // The duplications come first: the write end may itself be descriptor 0, 1 or 2.
        if (int error = ::posix_spawn_file_actions_adddup2(&actions, outputWrite, STDOUT_FILENO)) return error;
        if (int error = ::posix_spawn_file_actions_adddup2(&actions, outputWrite, STDERR_FILENO)) return error;
        if (int error = ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0)) {
            return error;
        }
        if (int error = ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1)) return error;

        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (int error = ::posix_spawnattr_setflags(&attributes, flags)) return error;
        if (int error = ::posix_spawnattr_setpgroup(&attributes, 0)) return error;
        if (int error = ::posix_spawnattr_setsigmask(&attributes, &none)) return error;
        if (int error = ::posix_spawnattr_setsigdefault(&attributes, &all)) return error;
        return 0;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    bool m_actionsReady = false;
    bool m_attributesReady = false;
};

} // namespace

OwnedCommands &OwnedCommands::shared() {
    // Never released: runs still in flight at exit keep using it.
    static OwnedCommands *const instance = new OwnedCommands;
    return *instance;
}

std::int64_t OwnedCommands::ticket() {
    std::lock_guard guard(m_lock);
    return m_generation;
}

std::shared_ptr<OwnedChild> OwnedCommands::spawn(PreparedCommand &command, std::int64_t ticket) {
    SpawnSetup setup;
    if (int error = setup.configure(command.outputWrite.get())) {
        throw CommandRunner::LaunchError(command.tool, error);
    }
    std::vector<char *> argv;
    argv.reserve(command.arguments.size() + 1);
    for (QByteArray &argument : command.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::shared_ptr<OwnedChild> child;
    {
        std::lock_guard guard(m_lock);
        if (ticket != m_generation) throw CommandRunner::CancelledError();

        pid_t pid = -1;
        if (int error = ::posix_spawn(&pid, command.executable.constData(), &setup.actions, &setup.attributes,
                                      argv.data(), environ)) {
            throw CommandRunner::LaunchError(command.tool, error);
        }
        // Nothing else reaps our children, so the process id still names our child here.
        UniqueFd pidfd(pidfdOpen(pid));
        if (!pidfd) {
            const int error = errno;
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            throw CommandRunner::LaunchError(command.tool, error);
        }
        child = std::make_shared<OwnedChild>(pid, std::move(pidfd), std::move(command.wake));
        m_processes[pid] = child;
    }
    // Only the child may hold the write end, or the end of the output would never be seen.
    command.outputWrite.reset();
    return child;
}

void OwnedCommands::remove(const OwnedChild &child) {
    std::lock_guard guard(m_lock);
    const auto entry = m_processes.find(child.pid());
    if (entry != m_processes.end() && entry->second.get() == &child) m_processes.erase(entry);
}

void OwnedCommands::cancel() {
    std::vector<std::shared_ptr<OwnedChild>> children;
    {
        std::lock_guard guard(m_lock);
        ++m_generation;
        children.reserve(m_processes.size());
        for (const auto &entry : m_processes) children.push_back(entry.second);
    }
    for (const auto &child : children) child->terminate();
}

std::size_t OwnedCommands::count() {
    std::lock_guard guard(m_lock);
    return m_processes.size();
}

} // namespace vantermoor
