// The command runner's cost per call (spawn, read, reap, decode, return to the main thread)
// next to the same child started with plain posix_spawn and waitpid: BM_CommandRunner and
// BM_PlainSpawn each alone, and BM_RunnerAgainstSpawn taking turns between the two, so that both
// figures and their ratio come from the same moments of a machine whose load changes. The CPU
// column of Google Benchmark counts the main thread only; the turns also measure the whole
// process's CPU (every thread, the runner's pool included; the child excluded) with getrusage.

#include "Measures.h"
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
}

// One run through the command runner, awaited on the main thread's event loop as the
// application's would: it sleeps until an event comes and handles it, with no loop to quit.
bool runOnce() {
    auto call = std::make_shared<Call>();
    callOnce(call);
    while (!call->done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return call->ok;
}

// The same child, its output read through a pipe, on the calling thread.
bool spawnOnce() {
    char name[] = "echo";
    char word[] = "hello";
    char *argv[] = {name, word, nullptr};
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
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
    return error == 0 && total == 6 && status == 0;
}

void BM_CommandRunner(benchmark::State &state) {
    for (auto _ : state) {
        if (!runOnce()) {
            state.SkipWithError("the run failed");
            break;
        }
    }
}
BENCHMARK(BM_CommandRunner)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PlainSpawn(benchmark::State &state) {
    for (auto _ : state) {
        if (!spawnOnce()) {
            state.SkipWithError("the child failed");
            break;
        }
    }
}
BENCHMARK(BM_PlainSpawn)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A run and a bare spawn in turn: "runner" and "spawn" are the mean microseconds of each, and
// "ratio" the runner's time over the spawn's (the aim: 1.1 at most); "runner_cpu", "spawn_cpu"
// and "cpu_ratio" the same of the whole process's CPU (the aim: 1.2 at most).
void BM_RunnerAgainstSpawn(benchmark::State &state) {
    vantermoor::bench::Turns turns;
    for (auto _ : state) {
        if (!turns.take(state, runOnce, spawnOnce, "a run failed")) break;
    }
    turns.report(state, "runner", "spawn", 1e6);
}
BENCHMARK(BM_RunnerAgainstSpawn)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
