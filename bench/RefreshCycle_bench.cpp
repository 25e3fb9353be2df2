// The CPU of the model's 4-second refresh cycle on the simulated Mac: the whole process's (every
// thread, the runner's pool included; the simulated tools, being children, excluded) and the main
// thread's alone. Two Macs, reported apart: the default one, as a first start meets it
// ("default_mac"), and one with the Do Not Disturb companion shortcut installed ("with_shortcut");
// they differ in the tools a cycle runs.
//
// The clocks the model and its services count with move 4 seconds per cycle, so their caches
// expire as they would between two real refreshes, and the cycle runs the tools a real one runs.
// 500 cycles in a row; the first and the last 50 are reported apart ("first_*", "last_*", in
// milliseconds per cycle), so that a cost growing over a session shows. "runs" is the number of
// tool runs per cycle. The aim: at most 2 ms of process CPU per cycle on either Mac, flat.

#include "Measures.h"
#include "app/model/AppModel.h"
#include "platform/ToolLocator.h"
#include "platform/sim/FocusState.h"
#include "platform/sim/SimHost.h"
#include "support/ManualTimers.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <vector>

using namespace vantermoor;
using namespace std::chrono_literals;

namespace {

constexpr int kCycles = 500;
constexpr int kReported = 50;

QCoro::Task<> returnAtOnce() { co_return; }

// Runs the event loop until the condition holds, sleeping in it while the tools run: the
// condition is looked at whenever the loop is about to wait.
template <typename Condition>
bool runUntil(Condition done) {
    if (done()) return true;
    QEventLoop loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (done()) loop.quit();
    });
    watchdog.start(60s);
    loop.exec();
    return done();
}

bool settle(const AppModel &model) {
    return runUntil([&] { return model.pendingTasks() == 0; });
}

double meanMilliseconds(const std::vector<double> &values, std::size_t first, std::size_t count) {
    const auto begin = values.begin() + static_cast<std::ptrdiff_t>(first);
    return std::accumulate(begin, begin + static_cast<std::ptrdiff_t>(count), 0.0) * 1000.0 / static_cast<double>(count);
}

void BM_RefreshCycle(benchmark::State &state, bool withShortcut) {
    QTemporaryDir dir;
    platform::sim::SimHost host(dir.filePath(QStringLiteral("mac")));
    if (withShortcut) host.store().update([](QJsonObject &mac) { platform::sim::importShortcut(mac, DNDShortcut::name); });
    platform::setToolLocator(host.toolLocator());

    testing::ManualTimers timers;
    Date now = 800000000;
    double monotonic = 1000;
    AppModelOptions options;
    options.timers = timers.factory();
    options.now = [&now] { return now; };
    options.monotonic = [&monotonic] { return monotonic; };
    options.pause = [](double) { return returnAtOnce(); };
    options.gateway.now = [&monotonic] { return monotonic; };
    options.gateway.pause = [](double) { return returnAtOnce(); };

    for (auto _ : state) {
        AppModel model(host, dir.filePath(QStringLiteral("data")), options);
        model.start();
        if (!settle(model)) {
            state.SkipWithError("the first refresh did not end");
            break;
        }
        const std::size_t runsBefore = host.toolRuns().size();
        std::vector<double> process;
        std::vector<double> mainThread;
        std::vector<double> wall;
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            now += 4;
            monotonic += 4;
            const double processStart = bench::processCpuSeconds();
            const double threadStart = bench::threadCpuSeconds();
            const auto wallStart = std::chrono::steady_clock::now();
            for (int second = 0; second < 4; ++second) timers.tick(1000ms);
            timers.tick(4000ms);
            if (!settle(model)) {
                state.SkipWithError("a refresh did not end");
                break;
            }
            wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
            mainThread.push_back(bench::threadCpuSeconds() - threadStart);
            process.push_back(bench::processCpuSeconds() - processStart);
            // The log keeps the latest 500 runs: count over the first cycles, outside the measure.
            if (cycle + 1 == kReported) {
                state.counters["runs"] = static_cast<double>(host.toolRuns().size() - runsBefore) / kReported;
            }
        }
        if (process.size() != static_cast<std::size_t>(kCycles)) break;
        const std::size_t last = kCycles - kReported;
        state.counters["first_cpu"] = meanMilliseconds(process, 0, kReported);
        state.counters["last_cpu"] = meanMilliseconds(process, last, kReported);
        state.counters["first_main"] = meanMilliseconds(mainThread, 0, kReported);
        state.counters["last_main"] = meanMilliseconds(mainThread, last, kReported);
        state.counters["all_cpu"] = meanMilliseconds(process, 0, kCycles);
        state.counters["all_main"] = meanMilliseconds(mainThread, 0, kCycles);
        state.counters["wall"] = meanMilliseconds(wall, 0, kCycles);
        const auto shutdown = model.shutdown();
        runUntil([&] { return shutdown.isReady(); });
    }
    platform::setToolLocator(nullptr);
}
BENCHMARK_CAPTURE(BM_RefreshCycle, default_mac, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefreshCycle, with_shortcut, true)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
