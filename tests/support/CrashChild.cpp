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

    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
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
