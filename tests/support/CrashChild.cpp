#include "support/CrashChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace vantermoor::testing {

pid_t startChild(QByteArrayList arguments) {
    std::vector<char *> argv;
    for (QByteArray &argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // A process group of its own: a child stopped at its checkpoint must wait for this process's
    // kill, and a stopped member of a group that becomes orphaned (the shell that started the
    // tests ends) is sent a hang-up by the kernel instead.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (started != 0) {
        ADD_FAILURE() << "could not start " << argv[0];
        return -1;
    }
    return pid;
}

ChildEnd endChild(pid_t pid) {
    if (pid <= 0) return {};
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) != pid) {
        ADD_FAILURE() << "waitpid failed";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return {};
    }
    if (WIFSTOPPED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return ChildEnd{true, -1};
    }
    if (WIFEXITED(status)) return ChildEnd{false, WEXITSTATUS(status)};
    ADD_FAILURE() << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return {};
}

} // namespace vantermoor::testing
