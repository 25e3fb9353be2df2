// Starting the application against starting a bare Qt window, side by side in one run: the time
// from the exec of a new process to its first window drawn, and the resident memory once it has
// started and gone idle. Each start is a fresh process: this executable run again with
// "--start=<kind>", so that every side pays the exec, the loading of its libraries and Qt's
// connection to its platform alike. All sides use the same platform, Qt's offscreen one. The application starts as a launch does: a fresh
// simulated Mac, claimed as its application, the system's look installed, the delegate's launch
// sequence and its settings window. Goals: both ratios at most 1.5.
//
// A third start, for reading the figures, is the bare window with a line of Chinese text in the
// regular and the medium weight the application draws with: what any window pays to show such
// text at all (the font set up, the CJK faces loaded and their pages read in). Its ratios are
// given beside the bare window's ("*_ratio_text"); the bare window stays the measure of the goals.
//
// Memory is read at the same moment of every start: its first window drawn, the work it began
// ended (the application's first refreshes, which run the simulated tools after the window is
// drawn; nothing for a bare window), and then the event loop idle for the same number of turns.
// Each figure is the median of the runs. Resident memory is also given in its two parts where the
// system tells them apart: anonymous (the process's own) and file-backed (code and fonts mapped
// from files, shared with every other process using them).

#include "platform/ToolLocator.h"
#include "platform/sim/SimHost.h"
#include "shell/AppDelegate.h"
#include "shell/Run.h"
#include "ui/style/QuickStyle.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace vantermoor;

namespace {

enum class Kind { bare, text, application };

const char *nameOf(Kind kind) {
    switch (kind) {
    case Kind::bare: return "bare";
    case Kind::text: return "text";
    case Kind::application: return "application";
    }
    return "";
}

struct Resident {
    double totalKB = 0;
    double anonymousKB = 0;  // 0 where the system does not tell
    double fileKB = 0;       // 0 where the system does not tell
};

struct Measured {
    double seconds = 0;  // exec to first window drawn; 0 when the start failed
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

// ---- In the started process ----

// Runs the event loop until the condition holds, looking at it whenever the loop is about to
// sleep: the loop sleeps as the application's own does, leaving the processor to the simulated
// tools it may wait for.
void runUntil(const std::function<bool()> &condition) {
    if (condition()) return;
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (condition()) loop.quit();
    });
    loop.exec();
}

// How many turns the loop stays idle, woken by a timer, before the memory is read.
constexpr int kIdleTurns = 10;

void send(int report, const void *data, size_t size) { [[maybe_unused]] const ssize_t written = ::write(report, data, size); }

// Notes the first paint of any window: the first window drawn.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) painted = true;
        return false;
    }
};

// Writes "drawn" once the first window has been painted and the loop has come back to sleep,
// then, once `settled` holds and the loop has been idle for kIdleTurns more turns, the resident
// memory.
void report(int fd, const FirstPaint &paint, const std::function<bool()> &settled) {
    runUntil([&] { return paint.painted; });
    const char drawn = 'd';
    send(fd, &drawn, 1);
    runUntil(settled);
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&turns] { ++turns; });
    tick.start(10);
    runUntil([&turns] { return turns >= kIdleTurns; });
    const Resident now = resident();
    send(fd, &now, sizeof now);
}

QWidget *bareWindow(bool withText) {
    auto *window = new QWidget;
    if (withText) {
        auto *column = new QVBoxLayout(window);
        for (const QFont::Weight weight : {QFont::Normal, QFont::Medium}) {
            auto *line = new QLabel(QStringLiteral("青禾小舟：常用系统设置一键切换，场景与快捷键随手可用。"));
            line->setFont(ui::QuickStyle::font(13, weight));
            column->addWidget(line);
        }
    }
    window->resize(1050, 760);
    window->show();
    return window;
}

int startedProcess(Kind kind, int fd, int argc, char **argv) {
    QApplication app(argc, argv);
    FirstPaint paint;
    app.installEventFilter(&paint);
    if (kind != Kind::application) {
        const std::unique_ptr<QWidget> window(bareWindow(kind == Kind::text));
        report(fd, paint, [] { return true; });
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
        report(fd, paint, [&] { return delegate.pendingTasks() == 0 && delegate.model().pendingTasks() == 0; });
        // Not quit: the process ends here, as a measured start needs nothing more.
    }
    platform::setToolLocator(nullptr);
    return 0;
}

// ---- In the benchmark ----

std::string self;      // this executable

// Starts this executable as one of the three and reads what it reports.
Measured start(Kind kind) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> arguments = {self, std::string("--start=") + nameOf(kind), "--report=" + std::to_string(ends[1])};
    std::vector<char *> argv;
    for (std::string &argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ);
    ::close(ends[1]);
    Measured measured;
    char drawn = 0;
    if (!failed && ::read(ends[0], &drawn, 1) == 1) measured.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    Resident now;
    if (!failed && ::read(ends[0], &now, sizeof now) == sizeof now) measured.resident = now;
    ::close(ends[0]);
    int status = 0;
    if (!failed) ::waitpid(pid, &status, 0);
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
        for (const Runs *runs : {&bare, &text, &app}) {
            if (runs->all.back().seconds == 0) {
                state.SkipWithError("a start did not draw its window");
                return;
            }
        }
        state.SetIterationTime(app.all.back().seconds);
    }
    const auto ms = [](const Runs &runs) { return runs.median(&Measured::seconds) * 1000; };
    const auto mib = [](const Runs &runs, double Resident::*field) { return runs.median(field) / 1024; };
    const auto ratio = [](double part, double whole) { return whole > 0 ? part / whole : 0; };
    state.counters["app_ms"] = ms(app);
    state.counters["bare_ms"] = ms(bare);
    state.counters["text_ms"] = ms(text);
    state.counters["start_ratio"] = ratio(ms(app), ms(bare));
    state.counters["start_ratio_text"] = ratio(ms(app), ms(text));
    state.counters["app_rss_MiB"] = mib(app, &Resident::totalKB);
    state.counters["bare_rss_MiB"] = mib(bare, &Resident::totalKB);
    state.counters["text_rss_MiB"] = mib(text, &Resident::totalKB);
    state.counters["rss_ratio"] = ratio(mib(app, &Resident::totalKB), mib(bare, &Resident::totalKB));
    state.counters["rss_ratio_text"] = ratio(mib(app, &Resident::totalKB), mib(text, &Resident::totalKB));
    state.counters["app_anon_MiB"] = mib(app, &Resident::anonymousKB);
    state.counters["bare_anon_MiB"] = mib(bare, &Resident::anonymousKB);
    state.counters["text_anon_MiB"] = mib(text, &Resident::anonymousKB);
    state.counters["app_file_MiB"] = mib(app, &Resident::fileKB);
    state.counters["bare_file_MiB"] = mib(bare, &Resident::fileKB);
    state.counters["text_file_MiB"] = mib(text, &Resident::fileKB);
}
BENCHMARK(BM_ApplicationStartAgainstBareWindow)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// "--start=<kind> --report=<fd>": one start, reporting on the descriptor.
bool startArguments(int argc, char **argv, Kind &kind, int &fd) {
    if (argc < 3 || std::strncmp(argv[1], "--start=", 8) != 0 || std::strncmp(argv[2], "--report=", 9) != 0) return false;
    const std::string name = argv[1] + 8;
    fd = std::atoi(argv[2] + 9);
    for (const Kind candidate : {Kind::bare, Kind::text, Kind::application}) {
        if (name == nameOf(candidate)) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    Kind kind = Kind::bare;
    int fd = -1;
    if (startArguments(argc, argv, kind, fd)) {
        int qtArgc = 1;
        return startedProcess(kind, fd, qtArgc, argv);
    }

    char resolved[PATH_MAX];
    self = ::realpath(argv[0], resolved) ? resolved : argv[0];
    // Every start on the same platform.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
