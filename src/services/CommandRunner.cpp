#include "services/CommandRunner.h"

#include "platform/ToolLocator.h"
#include "services/CommandOutput.h"
#include "services/OwnedCommands.h"
#include "services/ThreadPool.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace vantermoor::CommandRunner {

CancelledError::CancelledError() : Error(QStringLiteral("操作已取消")) {}

LaunchError::LaunchError(const QString &tool, int code)
    : Error(QStringLiteral("无法启动“%1”：%2（%3）").arg(tool, systemErrorText(code)).arg(code)), m_code(code) {}

LaunchError::LaunchError(const QString &tool, const QString &reason)
    : Error(QStringLiteral("无法启动“%1”：%2").arg(tool, reason)) {}

ReadError ReadError::reading(const QString &tool, int code) {
    return ReadError(QStringLiteral("读取“%1”的输出失败：%2（%3）").arg(tool, systemErrorText(code)).arg(code), code);
}

ReadError ReadError::waiting(const QString &tool, int code) {
    return ReadError(QStringLiteral("等待“%1”结束失败：%2（%3）").arg(tool, systemErrorText(code)).arg(code), code);
}

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kChunkBytes = 8192;
constexpr auto kKillDelay = 1s;
// Where the platform cannot tell a run that its child ended, the run looks again after a pause
// that starts short (a child whose output has ended is almost always ending too) and grows.
constexpr auto kFirstPause = 50us;
constexpr auto kLongestPause = 20ms;

// The run's time-out: SIGTERM to the child's group when it is due, SIGKILL one second later.
class Deadline {
public:
    // None for a time-out too far away to ever matter; a negative or NaN one is due at once.
    explicit Deadline(double seconds) {
        if (!(seconds > 0)) {
            m_terminateAt = Clock::now();
        } else if (seconds <= 1e9) {  // about thirty years
            m_terminateAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        }
    }

    // Sends what is due. True once the kill has been sent.
    bool act(OwnedChild &child) {
        const auto now = Clock::now();
        if (m_terminateAt && now >= *m_terminateAt) {
            child.terminate();
            m_killAt = *m_terminateAt + kKillDelay;
            m_terminateAt.reset();
        }
        if (m_killAt && now >= *m_killAt) {
            child.kill();
            m_killAt.reset();
            m_killed = true;
        }
        return m_killed;
    }

    // Milliseconds until the next signal is due, rounded up, for poll(); -1 when none is.
    int pollTimeout() const {
        const auto next = nextSignal();
        if (!next) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
        return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 24 * 3600 * 1000));
    }
    // How long until the next signal is due; `otherwise` when none is.
    Clock::duration untilNext(Clock::duration otherwise) const {
        const auto next = nextSignal();
        return next ? std::max(Clock::duration::zero(), *next - Clock::now()) : otherwise;
    }

private:
    std::optional<Clock::time_point> nextSignal() const { return m_terminateAt ? m_terminateAt : m_killAt; }

    std::optional<Clock::time_point> m_terminateAt;
    std::optional<Clock::time_point> m_killAt;
    bool m_killed = false;
};

// What a run kept of the output, and the errno of a failed read (0 for none).
struct Output {
    QByteArray kept;
    int readError = 0;
};

// Reads the child's output to its end under the time-out. Stops at a failed read, and at the
// kill: a process outside the child's group may hold the pipe for ever.
Output readOutput(OwnedChild &child, int output, Deadline &deadline) {
    Output result;
    char chunk[kChunkBytes];
    while (!deadline.act(child)) {
        pollfd ready{output, POLLIN, 0};
        if (::poll(&ready, 1, deadline.pollTimeout()) < 0) {
            if (errno == EINTR) continue;
            result.readError = errno;
            return result;
        }
        if (ready.revents == 0) continue;
        const ssize_t got = ::read(output, chunk, sizeof chunk);
        if (got > 0) {
            keepOutput(result.kept, chunk, got);
        } else if (got == 0) {
            return result;
        } else if (errno != EINTR && errno != EAGAIN) {
            result.readError = errno;
            return result;
        }
    }
    return result;
}

// Waits for the child to end under the time-out and reaps it: its exit code, or the number of
// the signal that ended it. Throws std::system_error when it cannot be reaped.
int waitForEnd(OwnedChild &child, Deadline &deadline) {
    auto pause = Clock::duration(kFirstPause);
    for (;;) {
        if (const std::optional<int> status = child.tryReap()) return *status;
        deadline.act(child);
        if (child.endDescriptor() >= 0) {
            pollfd ended{child.endDescriptor(), POLLIN, 0};
            ::poll(&ended, 1, deadline.pollTimeout());  // EINTR or not, the loop looks again
        } else {
            std::this_thread::sleep_for(std::min(pause, deadline.untilNext(pause)));
            pause = std::min<Clock::duration>(pause * 2, kLongestPause);
        }
    }
}

// One run, handed to a thread of the pool. Its outcome is reported exactly once, and the
// caller, suspended on the main thread, resumes there with it.
struct Job : std::enable_shared_from_this<Job> {
    Job(QString tool, QString executable, QStringList arguments, double timeout, std::int64_t ticket)
        : tool(std::move(tool)), executable(std::move(executable)), arguments(std::move(arguments)), timeout(timeout), ticket(ticket) {}

    const QString tool;
    const QString executable;
    const QStringList arguments;
    const double timeout;
    const std::int64_t ticket;

    // Set by the run's thread before the caller resumes, read by the caller afterwards.
    QString output;
    std::exception_ptr error;
    std::coroutine_handle<> caller;

    void succeed(QString text) {
        if (m_reported.exchange(true)) return;
        output = std::move(text);
        handBack();
    }
    void fail(std::exception_ptr failure) {
        if (m_reported.exchange(true)) return;
        error = std::move(failure);
        handBack();
    }

private:
    // One queued call per run wakes the main thread's event loop, which resumes the caller.
    // Without an application object nothing would ever resume it: the process is ending.
    void handBack() {
        if (QCoreApplication *application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(application, [job = shared_from_this()] { job->caller.resume(); }, Qt::QueuedConnection);
        }
    }

    std::atomic<bool> m_reported = false;
};

PreparedCommand prepare(const Job &job) {
    PreparedCommand command;
    command.tool = job.tool;
    command.executable = job.executable.toUtf8();
    if (command.executable.contains('\0')) throw LaunchError(job.tool, QStringLiteral("路径含有空字符"));
    command.arguments.reserve(job.arguments.size() + 1);
    command.arguments.push_back(command.executable);
    for (const QString &argument : job.arguments) {
        QByteArray bytes = argument.toUtf8();
        // An argument would be cut short at the first NUL; refuse it rather than pass another.
        if (bytes.contains('\0')) throw LaunchError(job.tool, QStringLiteral("参数含有空字符"));
        command.arguments.push_back(std::move(bytes));
    }
    if (int error = platform::process::openPipe(command.outputRead, command.outputWrite)) throw LaunchError(job.tool, error);
    return command;
}

// From the end of the launch to the result. Throws only before it has reported anything.
void supervise(Job &job, OwnedChild &child, int output) {
    OwnedCommands &registry = OwnedCommands::shared();
    Deadline deadline(job.timeout);
    const Output read = readOutput(child, output, deadline);
    if (read.readError != 0) {
        // The caller learns of it now; the child stays under its time-out until it ends.
        registry.remove(child);
        job.fail(std::make_exception_ptr(ReadError::reading(job.tool, read.readError)));
        try {
            waitForEnd(child, deadline);
        } catch (const std::system_error &) {
            // Reaped elsewhere: nothing is left to wait for.
        }
        return;
    }

    int status = 0;
    try {
        status = waitForEnd(child, deadline);
    } catch (const std::system_error &error) {
        registry.remove(child);
        job.fail(std::make_exception_ptr(ReadError::waiting(job.tool, error.code().value())));
        return;
    }
    registry.remove(child);
    const QString text = outputText(read.kept);
    if (status == 0) {
        job.succeed(text);
    } else {
        job.fail(std::make_exception_ptr(VantermoorError(failureMessage(text, status))));
    }
}

// The run's work on its thread.
void execute(Job &job) {
    std::shared_ptr<OwnedChild> child;
    UniqueFd output;
    try {
        PreparedCommand command = prepare(job);
        child = OwnedCommands::shared().spawn(command, job.ticket);
        output = std::move(command.outputRead);
    } catch (...) {
        job.fail(std::current_exception());  // nothing started, nothing registered
        return;
    }
    try {
        supervise(job, *child, output.get());
    } catch (...) {
        // Out of memory before the result: never leave the child running, registered or unreaped.
        const std::exception_ptr error = std::current_exception();
        child->kill();
        try {
            while (!child->tryReap()) std::this_thread::sleep_for(kLongestPause);
        } catch (const std::system_error &) {
        }
        OwnedCommands::shared().remove(*child);
        job.fail(error);
    }
}

ThreadPool &runThreads() {
    // Never released: runs still in flight at exit keep using it.
    static ThreadPool *const pool = new ThreadPool;
    return *pool;
}

// Suspends the caller and hands its job to a thread of the pool, which resumes it once the
// outcome is there. When no thread can take the job, the caller goes on at once with the failure.
class Handover {
public:
    explicit Handover(std::shared_ptr<Job> job) : m_job(std::move(job)) {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> caller) noexcept {
        m_job->caller = caller;
        try {
            runThreads().run([job = m_job] { execute(*job); });
            return true;
        } catch (const std::system_error &error) {
            m_job->error = std::make_exception_ptr(LaunchError(m_job->tool, error.code().value()));
        } catch (...) {
            m_job->error = std::current_exception();
        }
        return false;
    }
    QString await_resume() const {
        if (m_job->error) std::rethrow_exception(m_job->error);
        return std::move(m_job->output);
    }

private:
    std::shared_ptr<Job> m_job;
};

} // namespace

QCoro::Task<QString> run(QString tool, QStringList arguments, double timeout) {
    const std::int64_t ticket = OwnedCommands::shared().ticket();
    const QString executable = platform::toolLocator()->executable(tool);

    Handover handover(std::make_shared<Job>(tool, executable, std::move(arguments), timeout, ticket));
    QString output = co_await handover;
    co_return output;
}

void cancelAll() { OwnedCommands::shared().cancel(); }

} // namespace vantermoor::CommandRunner
