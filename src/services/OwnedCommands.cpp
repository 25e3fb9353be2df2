/*
 * Tracks the runner's launched children under a generation counter, each child signalled and
 * reaped under its own lock. spawn checks a run's ticket against the generation and launches and
 * registers the child in one critical section; cancel raises the generation and terminates every
 * registered child after the registry's lock is released; the run later calls remove. Once tryReap
 * has seen the child end or fail, OwnedChild sends nothing more.
 */
#include "services/OwnedCommands.h"

#include "services/CommandRunner.h"

#include <cerrno>
#include <csignal>
#include <system_error>

#include <unistd.h>

namespace vantermoor {

void OwnedChild::signalGroup(int signal) noexcept {
    std::lock_guard guard(m_lock);
    if (m_reaped) return;
    ::kill(-m_pid, signal);
    if (::getpgid(m_pid) != m_pid) ::kill(m_pid, signal);
}

void OwnedChild::terminate() noexcept {
    {
        std::lock_guard guard(m_lock);
        // The flag is set under the lock but the signal is sent after it is released: signalGroup
        // takes the same non-recursive mutex.
        if (m_terminated) return;
        m_terminated = true;
    }
    signalGroup(SIGTERM);
}

void OwnedChild::kill() noexcept { signalGroup(SIGKILL); }

int OwnedChild::endDescriptor() noexcept {
    std::lock_guard guard(m_lock);
    return m_reaped ? -1 : m_end.descriptor();
}

std::optional<int> OwnedChild::tryReap() {
    std::lock_guard guard(m_lock);
    // After a reap or a failed one the id may name another process, so the platform is not asked
    // again.
    if (m_reaped) throw std::system_error(ECHILD, std::generic_category());
    int error = 0;
    const std::optional<int> status = m_end.reap(error);
    // Set on an error too, so endDescriptor then gives -1 and no signal follows.
    if (status || error != 0) m_reaped = true;
    if (error != 0) throw std::system_error(error, std::generic_category());
    return status;
}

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
    // The pointers lead into command.arguments, which must stay unchanged until the spawn returns.
    std::vector<char *> argv;
    argv.reserve(command.arguments.size() + 1);
    for (QByteArray &argument : command.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::shared_ptr<OwnedChild> child;
    {
        std::lock_guard guard(m_lock);
        // Checked under the lock that cancel raises the generation with: a run either launches
        // first and is registered for cancel to terminate, or sees the new generation and launches
        // nothing.
        if (ticket != m_generation) throw CommandRunner::CancelledError();

        pid_t pid = -1;
        if (int error = platform::process::spawn(pid, command.executable.constData(), argv.data(), command.outputWrite.get())) {
            throw CommandRunner::LaunchError(command.tool, error);
        }
        child = std::make_shared<OwnedChild>(pid);
        // A child reaped but not yet removed may still hold the id: the newer one replaces it.
        m_processes[pid] = child;
    }
    // Only the child may hold the write end, or the end of the output would never be seen.
    command.outputWrite.reset();
    return child;
}

void OwnedCommands::remove(const OwnedChild &child) {
    std::lock_guard guard(m_lock);
    const auto entry = m_processes.find(child.pid());
    // Erased only when the entry is this very child: if a newer child with the reused pid replaced
    // it, the newer one stays registered.
    if (entry != m_processes.end() && entry->second.get() == &child) m_processes.erase(entry);
}

void OwnedCommands::cancel() {
    std::vector<std::shared_ptr<OwnedChild>> children;
    {
        std::lock_guard guard(m_lock);
        ++m_generation;
        children.reserve(m_processes.size());
        // The shared pointers are copied under the lock and terminated after it: a child removed
        // meanwhile stays alive until signalled, and no child's lock is taken while the registry's
        // is held.
        for (const auto &entry : m_processes) children.push_back(entry.second);
    }
    for (const auto &child : children) child->terminate();
}

std::size_t OwnedCommands::count() {
    std::lock_guard guard(m_lock);
    return m_processes.size();
}

} // namespace vantermoor
