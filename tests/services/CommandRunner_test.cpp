#include "services/CommandRunner.h"

#include "platform/ToolLocator.h"
#include "services/OwnedCommands.h"
#include "support/Async.h"
#include "support/PrintTo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

// A signal the test program sent: to a process, or to a process group (a negative target).
struct Sent {
    pid_t target;
    int signal;
    friend bool operator==(const Sent &, const Sent &) = default;
    friend std::ostream &operator<<(std::ostream &out, const Sent &sent) { return out << "kill(" << sent.target << ", " << sent.signal << ")"; }
};

std::mutex sentLock;
std::vector<Sent> sent;

// The signals sent to the process and to the group it leads.
std::vector<Sent> sentTo(pid_t pid) {
    std::lock_guard guard(sentLock);
    std::vector<Sent> found;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(found), [pid](const Sent &s) { return s.target == pid || s.target == -pid; });
    return found;
}

} // namespace

// Defined in the test program, this takes the place of the C library's kill for every caller in
// it, the runner included, and notes each signal before sending it.
extern "C" int kill(pid_t target, int signal) noexcept {
    {
        std::lock_guard guard(sentLock);
        sent.push_back({target, signal});
    }
    return static_cast<int>(::syscall(SYS_kill, target, signal));
}

namespace {

const QString kAutomation = QStringLiteral(
    "自动化访问尚未允许。请在系统设置 → 隐私与安全性 → 自动化中允许青禾小舟控制“系统事件”或所选应用。");

QString noOutput(int status) { return QStringLiteral("操作未完成或已超时（%1）").arg(status); }

// What one run gave, and when.
struct Finished {
    bool done = false;
    std::optional<QString> output;
    QString error;
    double seconds = 0;
};

QCoro::Task<> track(QString tool, QStringList arguments, double timeout, std::shared_ptr<Finished> finished) {
    QElapsedTimer clock;
    clock.start();
    try {
        QString output = co_await CommandRunner::run(tool, arguments, timeout);
        finished->output = output;
    } catch (const std::exception &error) {
        finished->error = userDescription(error);
    }
    finished->seconds = clock.elapsed() / 1000.0;
    finished->done = true;
}

class CommandRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override {
        platform::setToolLocator(nullptr);
        EXPECT_EQ(OwnedCommands::shared().count(), 0u) << "a finished run left its child registered";
    }

    // A /bin/sh script in the temporary folder, ready to run as a tool.
    QString script(const QString &name, const QString &body) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QString dataFile(const QString &name, const QByteArray &content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Starts the runs together and waits until every one has ended.
    struct Launch {
        QString tool;
        QStringList arguments;
        double timeout;
    };
    std::vector<std::shared_ptr<Finished>> runAll(const std::vector<Launch> &launches) {
        std::vector<std::shared_ptr<Finished>> results;
        for (const auto &launch : launches) {
            results.push_back(std::make_shared<Finished>());
            track(launch.tool, launch.arguments, launch.timeout, results.back());
        }
        EXPECT_TRUE(spinUntil([&] {
            return std::all_of(results.begin(), results.end(), [](const auto &r) { return r->done; });
        }, 30s));
        return results;
    }

    QTemporaryDir dir;
};

// The time-out of the cases that test it and do not mind when the signal comes; the others get
// one that a loaded machine cannot reach.
constexpr double kTimeout = 0.3;
// The time-out of cases whose script must do something (set a trap, start a process, print)
// before the signal comes: long enough for a loaded machine to start the shell first.
constexpr double kSetUp = 1.0;
constexpr double kAmple = 20;

struct Case {
    const char *name;
    QString body;
    QStringList arguments;
    std::optional<QString> output; // the expected result, or
    QString error;                 // the expected failure
    double atLeast = 0;            // seconds the run must last at least
    double below = 5;              // and less than
    double timeout = kAmple;
};

TEST_F(CommandRunnerTest, RunsToolsAndTurnsFailuresIntoSentences) {
    // 3 MiB of "abcdefg\n": the first MiB is exactly 131072 lines, the last newline trimmed.
    QString firstMiB = QStringLiteral("abcdefg\n").repeated(131072);
    firstMiB.chop(1);

    // 5000 characters with a family emoji (five code points) as the 1200th.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    const QString longText = QString(1199, QLatin1Char('a')) + family + QString(3800, QChar(0x5B57));
    const QString longFile = dataFile(QStringLiteral("long.txt"), longText.toUtf8());
    // After a Myanmar letter, Qt's grapheme rules see a boundary inside the woman emoji's
    // surrogate pair, right where the 1200th character would end.
    const QString woman = QString::fromUtf8("👩");
    const QString pairText = QString(1198, QLatin1Char('a')) + QChar(0x100D) + woman + QString(100, QLatin1Char('b'));
    const QString pairFile = dataFile(QStringLiteral("pair.txt"), pairText.toUtf8());
    const QString escaped = dir.filePath(QStringLiteral("escaped.pid"));

    const std::vector<Case> cases = {
        {"large output", QStringLiteral("yes abcdefg | head -c 3145728"), {}, firstMiB, {}},
        {"white space only", QStringLiteral("printf '  \\n\\t \\r\\n   '"), {}, QString(), {}},
        {"unicode white space trimmed", QStringLiteral("printf '\\343\\200\\200\\302\\205 结果\\342\\200\\250\\n'"), {},
         QStringLiteral("结果"), {}},
        {"arguments as given", QStringLiteral("for a in \"$@\"; do printf '[%s]' \"$a\"; done"),
         {QStringLiteral("a b"), QStringLiteral("$HOME"), QStringLiteral("*"), QStringLiteral("; echo x"), QString()},
         QStringLiteral("[a b][$HOME][*][; echo x][]"), {}},
        {"invalid UTF-8", QStringLiteral("printf 'a\\377b\\344\\270c\\355\\240\\200d\\360\\237\\230'"), {},
         QStringLiteral("a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFDd\uFFFD"), {}},
        {"automation code", QStringLiteral("echo 'execution error: Not allowed (-1743)'; exit 1"), {}, {}, kAutomation},
        {"not authorized", QStringLiteral("echo 'Not authorized to send Apple events' >&2; exit 1"), {}, {}, kAutomation},
        {"case-sensitive test", QStringLiteral("echo 'not authorized'; exit 1"), {}, {}, QStringLiteral("not authorized")},
        {"first 1200 characters", QStringLiteral("cat '%1'; exit 2").arg(longFile), {}, {},
         QString(1199, QLatin1Char('a')) + family},
        {"cut between surrogates", QStringLiteral("cat '%1'; exit 2").arg(pairFile), {}, {},
         QString(1198, QLatin1Char('a')) + QChar(0x100D) + woman},
        {"silent failure", QStringLiteral("exit 3"), {}, {}, noOutput(3)},
        {"sleeps past the time-out", QStringLiteral("sleep 30"), {}, {}, noOutput(15), kTimeout, kTimeout + 5, kTimeout},
        {"ignores SIGTERM", QStringLiteral("trap '' TERM; sleep 30"), {}, {}, noOutput(9), kSetUp + 1.0, kSetUp + 5,
         kSetUp},
        // The tool has ended, but something it started holds the pipe: the group gets the
        // time-out's SIGTERM.
        {"grandchild after exit", QStringLiteral("echo done; sleep 30 &"), {}, QStringLiteral("done"), {}, kSetUp,
         kSetUp + 5, kSetUp},
        // A grandchild that ignores SIGTERM and holds the pipe cannot keep the run past the kill.
        {"grandchild ignoring SIGTERM", QStringLiteral("(trap '' TERM; exec sleep 30) & sleep 30"), {}, {},
         noOutput(15), kSetUp + 1.0, kSetUp + 5, kSetUp},
        // A grandchild in a session of its own holds the pipe out of reach of both signals: the
        // run stops reading at the kill instead of waiting for it.
        {"grandchild out of reach", QStringLiteral("setsid sh -c 'echo $$ > \"%1\"; exec sleep 10' & sleep 30").arg(escaped),
         {}, {}, noOutput(15), kSetUp + 1.0, kSetUp + 5, kSetUp},
    };

    // All at once: concurrent runs must not hold each other's pipes open either.
    std::vector<Launch> launches;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        launches.push_back({script(QStringLiteral("case%1").arg(i), cases[i].body), cases[i].arguments, cases[i].timeout});
    }
    const auto results = runAll(launches);
    // The grandchild out of reach outlives its run; it is ours to end.
    QFile pidFile(escaped);
    if (pidFile.open(QIODevice::ReadOnly)) {
        const pid_t pid = pidFile.readAll().trimmed().toInt();
        if (pid > 0) ::kill(pid, SIGKILL);
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Finished &result = *results[i];
        ASSERT_TRUE(result.done);
        if (cases[i].output) {
            EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
            if (result.output && result.output->size() > 200) {
                EXPECT_EQ(result.output->size(), cases[i].output->size());
                EXPECT_TRUE(*result.output == *cases[i].output);
            } else {
                EXPECT_EQ(result.output, cases[i].output);
            }
        } else {
            EXPECT_FALSE(result.output.has_value());
            EXPECT_EQ(result.error, cases[i].error);
        }
        EXPECT_GE(result.seconds, cases[i].atLeast - 0.01);
        EXPECT_LT(result.seconds, cases[i].below);
    }
}

TEST_F(CommandRunnerTest, ChildGetsOnlyItsPipeAndItsOwnProcessGroup) {
    // A descriptor of ours without close-on-exec, as a careless library might leave one.
    const QString marker = dataFile(QStringLiteral("marker"), "x");
    const int careless = ::open(QFile::encodeName(marker).constData(), O_RDONLY);
    ASSERT_GE(careless, 0);

    const QString tool = script(QStringLiteral("environment"), QString::fromUtf8(R"sh(
echo "stdin=$(readlink /proc/$$/fd/0)"
[ "$(readlink /proc/$$/fd/1)" = "$(readlink /proc/$$/fd/2)" ] && echo "stdout and stderr share the pipe"
echo "to stderr" >&2
for f in /proc/$$/fd/*; do [ "$(readlink "$f")" = "%1" ] && echo "inherited $f"; done
[ "$(cut -d' ' -f5 /proc/$$/stat)" = "$$" ] && echo "leads its group"
true)sh")
                                                                       .arg(marker));
    const auto output = await(CommandRunner::run(tool, {}, 10));
    ::close(careless);
    EXPECT_EQ(output, std::optional<QString>(QStringLiteral(
                          "stdin=/dev/null\nstdout and stderr share the pipe\nto stderr\nleads its group")));
}

TEST_F(CommandRunnerTest, MissingToolFailsWithTheLaunchErrorAndRegistersNothing) {
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const QString error = awaitError(CommandRunner::run(missing, {}, 1));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法启动“%1”：").arg(missing))) << error.toStdString();
    EXPECT_EQ(OwnedCommands::shared().count(), 0u);

    // A refused argument starts nothing either.
    const QString tool = script(QStringLiteral("ok"), QStringLiteral("echo ok"));
    EXPECT_EQ(awaitError(CommandRunner::run(tool, {QStringLiteral("a") + QChar(0) + QStringLiteral("b")}, 1)),
              QStringLiteral("无法启动“%1”：参数含有空字符").arg(tool));
}

// A locator that cancels everything while a run is between its call and its launch.
class CancellingLocator final : public platform::ToolLocator {
public:
    QString executable(const QString &toolPath) const override {
        CommandRunner::cancelAll();
        return toolPath;
    }
};

class FailingLocator final : public platform::ToolLocator {
public:
    QString executable(const QString &) const override { throw VantermoorError(QStringLiteral("不允许的工具")); }
};

TEST_F(CommandRunnerTest, CancelAllRefusesPendingLaunchesAndLaterRunsWork) {
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString tool = script(QStringLiteral("touch"), QStringLiteral("touch '%1'; echo ran").arg(marker));

    platform::setToolLocator(std::make_shared<CancellingLocator>());
    EXPECT_EQ(awaitError(CommandRunner::run(tool, {}, 5)), QStringLiteral("操作已取消"));
    EXPECT_FALSE(QFile::exists(marker)) << "a cancelled run started its child";

    platform::setToolLocator(std::make_shared<FailingLocator>());
    EXPECT_EQ(awaitError(CommandRunner::run(tool, {}, 5)), QStringLiteral("不允许的工具"));
    EXPECT_FALSE(QFile::exists(marker));

    platform::setToolLocator(nullptr);
    EXPECT_EQ(await(CommandRunner::run(tool, {}, 5)), std::optional<QString>(QStringLiteral("ran")));
}

TEST_F(CommandRunnerTest, CancelAllTerminatesRunningChildren) {
    const QString silent = script(QStringLiteral("silent"), QStringLiteral("sleep 30"));
    // The shell ends at SIGTERM; the sleep it started must get the signal too, or it would
    // hold the pipe until the time-out.
    const QString ready = dir.filePath(QStringLiteral("ready"));
    const QString behind = script(QStringLiteral("behind"), QStringLiteral("sleep 30 & touch '%1'; wait").arg(ready));

    std::vector<std::shared_ptr<Finished>> results;
    for (const QString &tool : {silent, behind}) {
        results.push_back(std::make_shared<Finished>());
        track(tool, {}, 30, results.back());
    }
    ASSERT_TRUE(spinUntil([&] { return OwnedCommands::shared().count() == 2 && QFile::exists(ready); }));

    CommandRunner::cancelAll();
    ASSERT_TRUE(spinUntil([&] { return results[0]->done && results[1]->done; }, 20s));
    for (const auto &result : results) {
        EXPECT_EQ(result->error, noOutput(15));
        EXPECT_LT(result->seconds, 10);
    }

    const QString later = script(QStringLiteral("later"), QStringLiteral("echo after"));
    EXPECT_EQ(await(CommandRunner::run(later, {}, 5)), std::optional<QString>(QStringLiteral("after")));
}

// A tool may take a second SIGTERM for "quit now, skip the clean-up": each process gets one, be it
// in the child's group or a child that left it, however many cancel-alls and time-outs come.
TEST_F(CommandRunnerTest, EachProcessGetsOneSigterm) {
    const struct {
        const char *name;
        QString body; // writes its process id to the file named by $1 once it is ready
        double timeout;
        QString error;
        std::vector<int> toGroup; // the signals its group gets, in order
        bool toChild;             // whether the child gets SIGTERM of its own
    } cases[] = {
        {"in its group", QStringLiteral("sleep 30 & echo $$ > \"$1\"; wait"), 30, noOutput(15), {SIGTERM}, false},
        {"left its group", QStringLiteral("exec perl -e 'setpgrp(0, getpgrp(getppid())) or die; open(F, \">\", $ARGV[0]); print F \"$$\\n\"; close F; sleep 30' \"$1\""),
         30, noOutput(15), {SIGTERM}, true},
        // Terminated by the time-out first, it ignores the SIGTERM and is killed a second later.
        {"after the time-out", QStringLiteral("trap '' TERM; echo $$ > \"$1\"; sleep 30"), kSetUp, noOutput(9), {SIGTERM, SIGKILL}, false},
    };
    std::vector<QString> pidFiles;
    std::vector<std::shared_ptr<Finished>> results;
    for (const auto &c : cases) {
        pidFiles.push_back(dir.filePath(QStringLiteral("pid%1").arg(pidFiles.size())));
        results.push_back(std::make_shared<Finished>());
        track(script(QStringLiteral("tool%1").arg(results.size()), c.body), {pidFiles.back()}, c.timeout, results.back());
    }
    std::vector<pid_t> pids;
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(pidFiles.begin(), pidFiles.end(), [](const QString &f) { return QFileInfo(f).size() > 0; });
    }));
    for (const QString &pidFile : pidFiles) {
        QFile file(pidFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        pids.push_back(file.readAll().trimmed().toInt());
    }
    // The time-out comes first for the last case.
    ASSERT_TRUE(spinUntil([&] { return !sentTo(pids.back()).empty(); }));

    CommandRunner::cancelAll();
    CommandRunner::cancelAll();
    ASSERT_TRUE(spinUntil([&] { return std::all_of(results.begin(), results.end(), [](const auto &r) { return r->done; }); }, 20s));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(results[i]->error, cases[i].error);
        std::vector<Sent> expected;
        for (const int signal : cases[i].toGroup) expected.push_back({-pids[i], signal});
        if (cases[i].toChild) expected.push_back({pids[i], SIGTERM});
        EXPECT_EQ(sentTo(pids[i]), expected);
    }
}

// Counts the queued calls the application object handles: how a run's outcome reaches the main
// thread and resumes its caller.
class QueuedCalls : public QObject {
public:
    QueuedCalls() { QCoreApplication::instance()->installEventFilter(this); }
    int handled = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) ++handled;
        return false;
    }
};

TEST_F(CommandRunnerTest, DroppedRunEndsSafely) {
    // The child ends once told to, so that it is seen running however late this test looks.
    const QString go = dir.filePath(QStringLiteral("go"));
    const QString tool = script(QStringLiteral("short"), QStringLiteral("until [ -e '%1' ]; do sleep 0.01; done; echo late").arg(go));
    QueuedCalls calls;
    {
        auto dropped = CommandRunner::run(tool, {}, 60);
    }
    ASSERT_TRUE(spinUntil([] { return OwnedCommands::shared().count() == 1; }));
    dataFile(QStringLiteral("go"), "");
    ASSERT_TRUE(spinUntil([] { return OwnedCommands::shared().count() == 0; }, 20s));
    // The outcome is handed back after the child is unregistered, from the run's thread: wait for
    // it to reach the abandoned coroutine, which then frees itself (a frame left behind would show
    // as a leak at the end).
    ASSERT_TRUE(spinUntil([&] { return calls.handled > 0; }, 20s));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
