#include "services/CommandRunner.h"

#include "platform/ToolLocator.h"
#include "services/OwnedCommands.h"

#include <QFuture>
#include <QFutureInterface>
#include <QTextBoundaryFinder>
#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantermoor::CommandRunner {

namespace {

QString systemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

} // namespace

CancelledError::CancelledError() : Error(QStringLiteral("操作已取消")) {}

LaunchError::LaunchError(const QString &tool, int code)
    : Error(QStringLiteral("无法启动“%1”：%2（%3）").arg(tool, systemReason(code)).arg(code)), m_code(code) {}

LaunchError::LaunchError(const QString &tool, const QString &reason)
    : Error(QStringLiteral("无法启动“%1”：%2").arg(tool, reason)) {}

ReadError ReadError::reading(const QString &tool, int code) {
    return ReadError(QStringLiteral("读取“%1”的输出失败：%2（%3）").arg(tool, systemReason(code)).arg(code), code);
}

ReadError ReadError::waiting(const QString &tool, int code) {
    return ReadError(QStringLiteral("等待“%1”结束失败：%2（%3）").arg(tool, systemReason(code)).arg(code), code);
}

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kChunkBytes = 8192;
constexpr qsizetype kKeptBytes = 1'048'576;
constexpr auto kKillDelay = 1s;
constexpr qsizetype kMessageCharacters = 1200;

// Decodes UTF-8, replacing each ill-formed sequence (each maximal subpart of one, as Unicode
// recommends) by one U+FFFD. A sequence cut off at the end of the data is replaced too, not
// dropped. A byte order mark is kept as the character it is.
QString decodeUtf8(const QByteArray &bytes) {
    QString text;
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            text.append(QChar(lead));
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t value = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;  // no overlong forms
            if (lead == 0xED) high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;  // no overlong forms
            if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
        } else {
            text.append(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        int taken = 1;
        for (; taken < length && i + taken < size; ++taken) {
            const unsigned char next = data[i + taken];
            if (next < low || next > high) break;
            value = (value << 6) | (next & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        if (taken == length) {
            if (QChar::requiresSurrogates(value)) {
                text.append(QChar(QChar::highSurrogate(value)));
                text.append(QChar(QChar::lowSurrogate(value)));
            } else {
                text.append(QChar(static_cast<char16_t>(value)));
            }
        } else {
            text.append(QChar::ReplacementCharacter);
        }
        i += taken;
    }
    return text;
}

// The first `count` user-perceived characters (grapheme clusters) of the text.
QString firstCharacters(const QString &text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

QString failureMessage(const QString &output, int status) {
    if (output.contains(QStringLiteral("-1743")) || output.contains(QStringLiteral("Not authorized"))) {
        return QStringLiteral("自动化访问尚未允许。请在系统设置 → 隐私与安全性 → 自动化中允许青禾小舟控制“系统事件”或所选应用。");
    }
    if (!output.isEmpty()) return firstCharacters(output, kMessageCharacters);
    return QStringLiteral("操作未完成或已超时（%1）").arg(status);
}

// The time-out as a duration; none for a time-out too far away to ever matter. A negative or
// NaN time-out is due at once.
std::optional<Clock::duration> timeoutDuration(double seconds) {
    if (!(seconds > 0)) return Clock::duration::zero();
    if (seconds > 1e9) return std::nullopt; // more than thirty years
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

timespec toTimespec(Clock::duration duration) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(duration, Clock::duration::zero()));
    return timespec{static_cast<time_t>(nanoseconds.count() / 1'000'000'000),
                    static_cast<long>(nanoseconds.count() % 1'000'000'000)};
}

// A signal to the whole process group of the child, and to the child itself in case it left
// the group. Only the child's own run calls this, and only before it reaps the child.
void signalGroup(const OwnedChild &child, int signal) {
    child.signal(signal);
    ::kill(-child.pid(), signal);
}

// Everything a run hands to its thread.
struct Job {
    QString tool;
    QString executable;
    QStringList arguments;
    double timeout = 0;
    std::int64_t ticket = 0;
    QFutureInterface<QString> result;
};

PreparedCommand prepare(const Job &job) {
    PreparedCommand command;
    command.tool = job.tool;
    command.executable = job.executable.toUtf8();
    if (command.executable.contains('\0')) {
        throw LaunchError(job.tool, QStringLiteral("路径含有空字符"));
    }
    command.arguments.reserve(job.arguments.size() + 1);
    command.arguments.push_back(command.executable);
    for (const QString &argument : job.arguments) {
        QByteArray bytes = argument.toUtf8();
        // An argument would be cut short at the first NUL; refuse it rather than pass another.
        if (bytes.contains('\0')) throw LaunchError(job.tool, QStringLiteral("参数含有空字符"));
        command.arguments.push_back(std::move(bytes));
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw LaunchError(job.tool, errno);
    command.outputRead.reset(ends[0]);
    command.outputWrite.reset(ends[1]);
    command.wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!command.wake) throw LaunchError(job.tool, errno);
    return command;
}

// Reads the child's output and keeps its time-out until the output has ended and the child
// has exited, or until the kill has been sent. Does not reap the child. A read that fails is
// reported through `readFailed` and ends the reading; the time-out stays in force.
template <typename ReadFailed>
QByteArray supervise(OwnedChild &child, UniqueFd output, std::optional<Clock::duration> timeout,
                     ReadFailed readFailed) {
    QByteArray kept;
    std::optional<Clock::time_point> terminateAt;
    if (timeout) terminateAt = Clock::now() + *timeout;
    std::optional<Clock::time_point> killAt;
    bool exited = false;

    while (output || !exited) {
        const auto now = Clock::now();
        // The time-out acts while the run goes on: the child runs, or something it started
        // still holds the pipe. Both signals go to the child's whole process group.
        if (terminateAt && now >= *terminateAt) {
            signalGroup(child, SIGTERM);
            killAt = *terminateAt + kKillDelay;
            terminateAt.reset();
        }
        if (killAt && now >= *killAt) {
            signalGroup(child, SIGKILL);
            // Stop reading: a process outside the group may hold the pipe for ever.
            break;
        }

        pollfd fds[3];
        nfds_t used = 0;
        const nfds_t outputIndex = used;
        if (output) fds[used++] = pollfd{output.get(), POLLIN, 0};
        const nfds_t exitIndex = used;
        if (!exited) fds[used++] = pollfd{child.pidfd(), POLLIN, 0};
        const nfds_t wakeIndex = used;
        fds[used++] = pollfd{child.wakeFd(), POLLIN, 0};

        std::optional<timespec> wait;
        if (terminateAt) wait = toTimespec(*terminateAt - now);
        else if (killAt) wait = toTimespec(*killAt - now);
        if (::ppoll(fds, used, wait ? &*wait : nullptr, nullptr) < 0) {
            if (errno == EINTR) continue;
            // Cannot happen with valid descriptors; end the child rather than leave it unwatched.
            readFailed(errno);
            signalGroup(child, SIGKILL);
            break;
        }

        if (output && fds[outputIndex].revents != 0) {
            char chunk[kChunkBytes];
            const ssize_t got = ::read(output.get(), chunk, sizeof chunk);
            if (got > 0) {
                const qsizetype take = std::min<qsizetype>(kKeptBytes - kept.size(), got);
                if (take > 0) {
                    // Grow as usual, but never past the cap, so that the memory stays bounded too.
                    if (kept.capacity() - kept.size() < take) {
                        kept.reserve(std::min(kKeptBytes, std::max(kept.size() + take, 2 * kept.capacity())));
                    }
                    kept.append(chunk, take);
                }
            } else if (got == 0) {
                output.reset();
            } else if (errno != EINTR && errno != EAGAIN) {
                readFailed(errno);
                output.reset();
            }
        }
        if (!exited && fds[exitIndex].revents != 0) exited = true;
        if (fds[wakeIndex].revents != 0 && child.takeTerminateRequest()) {
            // A cancel-all has sent SIGTERM to the child; pass it on to the rest of its group.
            signalGroup(child, SIGTERM);
        }
    }
    return kept;
}

// Unregisters the child, then reaps it: its exit code, or the number of the signal that
// ended it. Unregistering first keeps a reused process id out of the registry.
int release(OwnedChild &child, const QString &tool) {
    OwnedCommands::shared().remove(child);
    siginfo_t end{};
    while (::waitid(P_PIDFD, static_cast<id_t>(child.pidfd()), &end, WEXITED) != 0) {
        if (errno != EINTR) throw ReadError::waiting(tool, errno);
    }
    // For CLD_EXITED the exit code; for CLD_KILLED and CLD_DUMPED the signal, never 0.
    return end.si_status;
}

// The run's thread: from the launch to the result.
void execute(Job job) {
    bool reported = false;
    const auto report = [&](std::exception_ptr error) {
        if (reported) return;
        job.result.reportException(error);
        job.result.reportFinished();
        reported = true;
    };
    try {
        PreparedCommand command = prepare(job);
        std::shared_ptr<OwnedChild> child = OwnedCommands::shared().spawn(command, job.ticket);

        QByteArray output;
        try {
            output = supervise(*child, std::move(command.outputRead), timeoutDuration(job.timeout), [&](int code) {
                // The caller learns of the failure now; the child stays under its time-out.
                OwnedCommands::shared().remove(*child);
                report(std::make_exception_ptr(ReadError::reading(job.tool, code)));
            });
        } catch (...) {
            // Never leave a child running unwatched, registered or unreaped.
            signalGroup(*child, SIGKILL);
            release(*child, job.tool);
            throw;
        }
        const int status = release(*child, job.tool);
        if (reported) return;

        const QString text = decodeUtf8(output).trimmed();
        if (status != 0) throw VantermoorError(failureMessage(text, status));
        job.result.reportResult(text);
        job.result.reportFinished();
        reported = true;
    } catch (...) {
        report(std::current_exception());
    }
}

} // namespace

QCoro::Task<QString> run(QString tool, QStringList arguments, double timeout) {
    const std::int64_t ticket = OwnedCommands::shared().ticket();
    const QString executable = platform::toolLocator()->executable(tool);

    Job job{tool, executable, std::move(arguments), timeout, ticket, QFutureInterface<QString>()};
    job.result.reportStarted();
    QFuture<QString> result = job.result.future();
    try {
        std::thread(execute, std::move(job)).detach();
    } catch (const std::system_error &error) {
        throw LaunchError(tool, error.code().value());
    }
    // The thread holds its own reference to the result; the caller resumes on this thread.
    QString output = co_await result;
    co_return output;
}

void cancelAll() { OwnedCommands::shared().cancel(); }

} // namespace vantermoor::CommandRunner
