#include "platform/ProcessSupervision.h"

#include <cerrno>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__linux__) && !defined(VANTERMOOR_PORTABLE_PROCESSES)
#define VANTERMOOR_PROCESS_DESCRIPTORS 1
#include <sys/syscall.h>
#endif

// Whether posix_spawn can close every descriptor above a number (glibc 2.34 and later).
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
#define VANTERMOOR_SPAWN_CLOSEFROM 1
#endif

extern char **environ;

namespace vantermoor::platform::process {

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

    // Returns 0 or the errno of the failed step.
    int configure(int output) {
        if (!m_actionsReady || !m_attributesReady) return ENOMEM;
        // The duplications come first: the write end may itself be descriptor 0, 1 or 2.
        if (int error = ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO)) return error;
        if (int error = ::posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO)) return error;
        if (int error = ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0)) {
            return error;
        }
        short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        // Our own descriptors are close-on-exec already; these also close those some library
        // opened without the flag. Where neither exists, only ours are kept from the child.
#if defined(POSIX_SPAWN_CLOEXEC_DEFAULT)
        flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;  // only what the file actions name is inherited
#elif defined(VANTERMOOR_SPAWN_CLOSEFROM)
        if (int error = ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1)) return error;
#endif
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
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

int openPipe(UniqueFd &readEnd, UniqueFd &writeEnd) {
    int ends[2];
#if defined(VANTERMOOR_PROCESS_DESCRIPTORS)
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
#else
    // Another thread's fork between pipe() and fcntl() could inherit an end; our own spawns
    // close every descriptor they do not name, so only other spawners of the process could.
    if (::pipe(ends) != 0) return errno;
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    for (const int end : ends) {
        if (::fcntl(end, F_SETFD, FD_CLOEXEC) != 0) return errno;
    }
#endif
    return 0;
}

int spawn(pid_t &pid, const char *executable, char *const argv[], int output) {
    // Each step of setting the file actions up asks the system for the descriptor limit, so a
    // thread keeps the last set it made for the next child that gets the same write end (a thread
    // running one child after another mostly gets the same descriptor number for it).
    thread_local std::optional<SpawnSetup> setup;
    thread_local int setupOutput = -1;
    if (!setup || setupOutput != output) {
        setup.reset();
        setup.emplace();
        if (int error = setup->configure(output)) {
            setup.reset();
            return error;
        }
        setupOutput = output;
    }
    return ::posix_spawn(&pid, executable, &setup->actions, &setup->attributes, argv, environ);
}

int ChildEnd::descriptor() noexcept {
#if defined(VANTERMOOR_PROCESS_DESCRIPTORS)
    if (!m_opened) {
        m_opened = true;
        // Called through syscall(): the C library's declaration lacks C linkage in some versions.
        // The child is unreaped, so its process id cannot name another process yet.
        m_descriptor.reset(static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0U)));
    }
#endif
    return m_descriptor.get();
}

std::optional<int> ChildEnd::reap(int &error) {
    error = 0;
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = ::waitpid(m_pid, &status, WNOHANG)) < 0) {
        if (errno != EINTR) {
            error = errno;
            return std::nullopt;
        }
    }
    if (reaped == 0) return std::nullopt;  // still running
    m_descriptor.reset();
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace vantermoor::platform::process
