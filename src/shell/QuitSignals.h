#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vantermoor {

// SIGINT, SIGTERM and SIGHUP as quit requests on the main thread. The handler only writes the
// signal's number into a pipe (all a signal handler may safely do); the main loop reads it and
// calls `requested`. One object per process, living as long as the application.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(std::function<void(int signal)> requested, QObject *parent = nullptr);
    ~QuitSignals() override;

private:
    void drain();

    std::function<void(int)> m_requested;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vantermoor
