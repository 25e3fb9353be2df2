#pragma once

#include "core/Error.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

namespace vantermoor::CommandRunner {

// A cancel-all came between the call of a run and the launch of its child; nothing was started.
class CancelledError : public Error {
public:
    CancelledError();
};

// The child could not be started; nothing was registered.
class LaunchError : public Error {
public:
    LaunchError(const QString &tool, int code);
    LaunchError(const QString &tool, const QString &reason);

    // The errno of the failed launch, 0 when the failure has none.
    int code() const noexcept { return m_code; }

private:
    int m_code = 0;
};

// The child's output, or its end, could not be read.
class ReadError : public Error {
public:
    ReadError(QString description, int code) : Error(std::move(description)), m_code(code) {}
    static ReadError reading(const QString &tool, int code);
    static ReadError waiting(const QString &tool, int code);

    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// Runs a system tool (an absolute path) with the arguments as given, no shell in between, and
// gives its standard output and standard error together, decoded as UTF-8 and trimmed, when it
// exits with status 0. Any other status fails with VantermoorError carrying a sentence for the
// user. The child is sent SIGTERM after `timeout` seconds and SIGKILL one second later.
//
// Called on the main thread, which it never blocks: the child is started, read and waited for
// on a background thread (kept for later runs), and the caller resumes on the main thread.
QCoro::Task<QString> run(QString tool, QStringList arguments, double timeout);

// Refuses the launch of every run called before now and sends SIGTERM to every child still
// running and the rest of its process group, each process once. Runs called afterwards work
// normally. Never fails.
void cancelAll();

} // namespace vantermoor::CommandRunner
