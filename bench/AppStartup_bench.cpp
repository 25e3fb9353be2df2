// Starting the application against starting a bare Qt window, side by side in one run: the time
// from a new process to its first window shown, and the resident memory once it has started and
// gone idle. Each start is a process of its own (forked before anything of Qt exists), on Qt's
// offscreen platform. The application starts as a launch does: a fresh simulated Mac, the
// delegate's launch sequence and its settings window; it is idle once the first refresh (which
// runs the simulated tools) has ended. Goals: both ratios at most 1.5.

#include "platform/ToolLocator.h"
#include "platform/sim/SimHost.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantermoor;

namespace {

struct Measured {
    double seconds = 0;     // process start to first window shown
    double residentKB = 0;  // once started and idle
};

// Resident memory now, in KiB; the peak where the system gives no current figure.
double residentKB() {
#if defined(__linux__)
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        long pages = 0;
        long resident = 0;
        const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
        std::fclose(statm);
        if (read == 2) return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
    }
#endif
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
#if defined(__APPLE__)
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
    return static_cast<double>(usage.ru_maxrss);
#endif
}

void processUntil(const std::function<bool()> &condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool exposed(QWidget &window) { return window.windowHandle() && window.windowHandle()->isExposed(); }

// In the child: the bare window, or the application. Writes "shown" when the first window is
// exposed and then the resident memory once idle.
int child(bool application, int report) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "startup";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const char shown = 's';
    if (!application) {
        QWidget window;
        window.resize(1050, 760);
        window.show();
        processUntil([&] { return exposed(window); });
        [[maybe_unused]] const ssize_t written = ::write(report, &shown, 1);
        QCoreApplication::processEvents();
        const double kb = residentKB();
        [[maybe_unused]] const ssize_t sent = ::write(report, &kb, sizeof kb);
        return 0;
    }
    QTemporaryDir folder;
    auto host = std::make_unique<platform::sim::SimHost>(folder.filePath(QStringLiteral("mac")));
    platform::setToolLocator(host->toolLocator());
    {
        AppDelegate delegate(*host);
        delegate.applicationDidFinishLaunching();
        processUntil([&] { return exposed(*delegate.settings()); });
        [[maybe_unused]] const ssize_t written = ::write(report, &shown, 1);
        processUntil([&] { return delegate.pendingTasks() == 0 && delegate.model().pendingTasks() == 0; });
        const double kb = residentKB();
        [[maybe_unused]] const ssize_t sent = ::write(report, &kb, sizeof kb);
        // Not quit: the process ends here, as a measured start needs nothing more.
    }
    platform::setToolLocator(nullptr);
    return 0;
}

Measured start(bool application) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        ::_exit(child(application, ends[1]));
    }
    ::close(ends[1]);
    Measured measured;
    char shown = 0;
    if (::read(ends[0], &shown, 1) == 1) measured.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    double kb = 0;
    if (::read(ends[0], &kb, sizeof kb) == sizeof kb) measured.residentKB = kb;
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return measured;
}

void BM_ApplicationStartAgainstBareWindow(benchmark::State &state) {
    double app = 0, bare = 0, appKB = 0, bareKB = 0;
    for (auto _ : state) {
        const Measured plain = start(false);
        const Measured full = start(true);
        bare += plain.seconds;
        app += full.seconds;
        bareKB += plain.residentKB;
        appKB += full.residentKB;
        state.SetIterationTime(full.seconds);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["app_ms"] = app / runs * 1000;
    state.counters["bare_ms"] = bare / runs * 1000;
    state.counters["start_ratio"] = bare > 0 ? app / bare : 0;
    state.counters["app_rss_MiB"] = appKB / runs / 1024;
    state.counters["bare_rss_MiB"] = bareKB / runs / 1024;
    state.counters["rss_ratio"] = bareKB > 0 ? appKB / bareKB : 0;
}
BENCHMARK(BM_ApplicationStartAgainstBareWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
