// Starting the application against starting a bare Qt window, side by side in one run: the time
// from a new process to its first window shown, and the resident memory once it has started and
// gone idle. Each start is a process of its own (forked before anything of Qt exists), on Qt's
// offscreen platform. The application starts as a launch does: a fresh simulated Mac, claimed as
// its application, the system's look installed, the delegate's launch sequence and its settings
// window; it is idle once the first refreshes (which run the simulated tools, after the window is
// shown) have ended. Goals: both ratios at most 1.5.
//
// A third start, for reading the figures only, is the bare window with a line of Chinese text in
// the regular and the medium weight the application draws with: what any window pays to show
// such text at all (the font set up, the CJK faces loaded and their pages read in). The bare
// window stays the measure of the goals. Each figure is the median of the runs. Resident memory is also given in its two parts where the
// system tells them apart: anonymous (the process's own) and file-backed (code and fonts mapped
// from files, shared with every other process using them).

#include "platform/ToolLocator.h"
#include "platform/sim/SimHost.h"
#include "shell/AppDelegate.h"
#include "shell/Run.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantermoor;

namespace {

enum class Kind { bare, text, application };

struct Resident {
    double totalKB = 0;
    double anonymousKB = 0;  // 0 where the system does not tell
    double fileKB = 0;       // 0 where the system does not tell
};

struct Measured {
    double seconds = 0;  // process start to first window shown
    Resident resident;   // once started and idle
};

// Resident memory now, in KiB; the peak where the system gives no current figure.
Resident resident() {
    Resident now;
#if defined(__linux__)
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            long kb = 0;
            if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) now.totalKB = static_cast<double>(kb);
            if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) now.anonymousKB = static_cast<double>(kb);
            if (std::sscanf(line, "RssFile: %ld", &kb) == 1) now.fileKB = static_cast<double>(kb);
        }
        std::fclose(status);
        if (now.totalKB > 0) return now;
    }
#endif
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
#if defined(__APPLE__)
    now.totalKB = static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
    now.totalKB = static_cast<double>(usage.ru_maxrss);
#endif
    return now;
}

// Runs the event loop until the condition holds, sleeping between events as the application's
// own loop does (a spinning loop would take the processor from the simulated tools it waits for).
void processUntil(const std::function<bool()> &condition) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (!condition() && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool exposed(QWidget &window) { return window.windowHandle() && window.windowHandle()->isExposed(); }

void send(int report, const void *data, size_t size) { [[maybe_unused]] const ssize_t written = ::write(report, data, size); }

// Shows the window, then writes "shown" once it is exposed and the resident memory once idle.
void showAndReport(QWidget &window, int report) {
    window.resize(1050, 760);
    window.show();
    processUntil([&] { return exposed(window); });
    const char shown = 's';
    send(report, &shown, 1);
    QCoreApplication::processEvents();
    const Resident now = resident();
    send(report, &now, sizeof now);
}

// In the child: one of the three starts. Writes "shown" when the first window is exposed and then
// the resident memory once idle.
int child(Kind kind, int report) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "startup";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    if (kind == Kind::bare) {
        QWidget window;
        showAndReport(window, report);
        return 0;
    }
    if (kind == Kind::text) {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        for (const QFont::Weight weight : {QFont::Normal, QFont::Medium}) {
            auto *line = new QLabel(QStringLiteral("青禾小舟：常用系统设置一键切换，场景与快捷键随手可用。"));
            line->setFont(ui::QuickStyle::font(13, weight));
            column->addWidget(line);
        }
        showAndReport(window, report);
        return 0;
    }
    QTemporaryDir folder;
    auto host = std::make_unique<platform::sim::SimHost>(folder.filePath(QStringLiteral("mac")));
    platform::setToolLocator(host->toolLocator());
    {
        if (!host->claimApplication()) return 1;
        installSystemLook(*host);
        AppDelegate delegate(*host);
        delegate.applicationDidFinishLaunching();
        processUntil([&] { return exposed(*delegate.settings()); });
        const char shown = 's';
        send(report, &shown, 1);
        processUntil([&] { return delegate.pendingTasks() == 0 && delegate.model().pendingTasks() == 0; });
        const Resident now = resident();
        send(report, &now, sizeof now);
        // Not quit: the process ends here, as a measured start needs nothing more.
    }
    platform::setToolLocator(nullptr);
    return 0;
}

Measured start(Kind kind) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        ::_exit(child(kind, ends[1]));
    }
    ::close(ends[1]);
    Measured measured;
    char shown = 0;
    if (::read(ends[0], &shown, 1) == 1) measured.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    Resident now;
    if (::read(ends[0], &now, sizeof now) == sizeof now) measured.resident = now;
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return measured;
}

// The median of each figure over the runs: a start now and then waits for the disk (the simulated
// Mac writes its state through to it), which would otherwise weigh on a mean.
struct Runs {
    std::vector<Measured> all;

    double median(double Measured::*field) const { return medianOf([field](const Measured &run) { return run.*field; }); }
    double median(double Resident::*field) const { return medianOf([field](const Measured &run) { return run.resident.*field; }); }

private:
    double medianOf(const std::function<double(const Measured &)> &value) const {
        std::vector<double> values;
        for (const Measured &run : all) values.push_back(value(run));
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }
};

void BM_ApplicationStartAgainstBareWindow(benchmark::State &state) {
    Runs bare, text, app;
    for (auto _ : state) {
        bare.all.push_back(start(Kind::bare));
        text.all.push_back(start(Kind::text));
        app.all.push_back(start(Kind::application));
        state.SetIterationTime(app.all.back().seconds);
    }
    const auto ms = [](const Runs &runs) { return runs.median(&Measured::seconds) * 1000; };
    const auto mib = [](const Runs &runs, double Resident::*field) { return runs.median(field) / 1024; };
    const auto ratio = [](double part, double whole) { return whole > 0 ? part / whole : 0; };
    state.counters["app_ms"] = ms(app);
    state.counters["bare_ms"] = ms(bare);
    state.counters["text_ms"] = ms(text);
    state.counters["start_ratio"] = ratio(ms(app), ms(bare));
    state.counters["app_rss_MiB"] = mib(app, &Resident::totalKB);
    state.counters["bare_rss_MiB"] = mib(bare, &Resident::totalKB);
    state.counters["text_rss_MiB"] = mib(text, &Resident::totalKB);
    state.counters["rss_ratio"] = ratio(mib(app, &Resident::totalKB), mib(bare, &Resident::totalKB));
    state.counters["app_anon_MiB"] = mib(app, &Resident::anonymousKB);
    state.counters["bare_anon_MiB"] = mib(bare, &Resident::anonymousKB);
    state.counters["text_anon_MiB"] = mib(text, &Resident::anonymousKB);
    state.counters["app_file_MiB"] = mib(app, &Resident::fileKB);
    state.counters["bare_file_MiB"] = mib(bare, &Resident::fileKB);
    state.counters["text_file_MiB"] = mib(text, &Resident::fileKB);
}
BENCHMARK(BM_ApplicationStartAgainstBareWindow)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
