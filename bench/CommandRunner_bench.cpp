// The command runner's cost per call (spawn, read, reap, decode, return to the main thread)
// next to the same child started with plain posix_spawn and waitpid.

#include "services/CommandRunner.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

extern char **environ;

namespace {

constexpr const char *kTool = "/bin/echo";

struct Call {
    bool done = false;
    bool ok = false;
    QEventLoop *loop = nullptr;
};

QCoro::Task<> callOnce(std::shared_ptr<Call> call) {
    // (No QStringLiteral inside a coroutine: GCC 12 rejects its static array there.)
    const QStringList arguments{QString::fromLatin1("hello")};
    try {
        QString output = co_await vantermoor::CommandRunner::run(QString::fromLatin1(kTool), arguments, 10);
        call->ok = output == QLatin1String("hello");
    } catch (...) {
        call->ok = false;
    }
    call->done = true;
    if (call->loop) call->loop->quit();
}

void BM_CommandRunner(benchmark::State &state) {
    for (auto _ : state) {
        auto call = std::make_shared<Call>();
        callOnce(call);
        if (!call->done) {
            QEventLoop loop;
            call->loop = &loop;
            loop.exec();
        }
        if (!call->ok) {
            state.SkipWithError("the run failed");
            break;
        }
    }
}
BENCHMARK(BM_CommandRunner)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same child, its output read through a pipe, on the calling thread.
void BM_PlainSpawn(benchmark::State &state) {
    char name[] = "echo";
    char word[] = "hello";
    char *argv[] = {name, word, nullptr};
    for (auto _ : state) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            state.SkipWithError("pipe2 failed");
            break;
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, kTool, &actions, nullptr, argv, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        char buffer[8192];
        std::size_t total = 0;
        ssize_t got = 0;
        while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0) total += static_cast<std::size_t>(got);
        }
        ::close(ends[0]);
        int status = 0;
        if (error == 0) ::waitpid(pid, &status, 0);
        if (error != 0 || total != 6 || status != 0) {
            state.SkipWithError("the child failed");
            break;
        }
    }
}
BENCHMARK(BM_PlainSpawn)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
