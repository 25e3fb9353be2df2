/*
 * Turns SIGINT, SIGTERM and SIGHUP into main-thread calls through a self-pipe: the handler writes
 * one byte per signal, a notifier wakes the loop, and drain passes each byte on.
 */
#include "shell/QuitSignals.h"

#include "core/Error.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantermoor {

namespace {

// File-scope because the signal handler has no way to reach the object.
int pipeEnds[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void handleSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Full or interrupted: the request already waiting is enough.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    // errno is restored so the interrupted code never sees the write's error.
    errno = saved;
}

// Close-on-exec keeps the pipe out of started child processes; non-blocking means the handler
// never stalls and drain stops once the pipe is empty.
void setFlags(int fd) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

QuitSignals::QuitSignals(std::function<void(int)> requested, QObject *parent) : QObject(parent), m_requested(std::move(requested)) {
    if (::pipe(pipeEnds) != 0) throw Error(QStringLiteral("无法接收退出信号：%1").arg(systemErrorText(errno)));
    setFlags(pipeEnds[0]);
    setFlags(pipeEnds[1]);
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::drain);
    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Default handling comes back before the pipe closes, so no handler writes to a closed end.
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
    m_notifier.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void QuitSignals::drain() {
    unsigned char numbers[16];
    ssize_t count;
    while ((count = ::read(pipeEnds[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (m_requested) m_requested(numbers[i]);
        }
    }
}

} // namespace vantermoor
