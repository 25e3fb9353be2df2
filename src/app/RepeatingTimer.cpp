/*
 * Implements the main-thread timer factory with a QTimer that starts when the wrapper is built and
 * calls `tick` on each timeout; destroying the wrapper destroys its QTimer, which stops it.
 */
#include "app/RepeatingTimer.h"

#include <QTimer>

namespace vantermoor {

namespace {

class QtRepeatingTimer final : public RepeatingTimer {
public:
    QtRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
        m_timer.start();
    }

private:
    // Held by value, so the timer lives and dies with its wrapper.
    QTimer m_timer;
};

} // namespace

TimerFactory mainThreadTimers() {
    return [](std::chrono::milliseconds interval, std::function<void()> tick) -> std::unique_ptr<RepeatingTimer> {
        return std::make_unique<QtRepeatingTimer>(interval, std::move(tick));
    };
}

} // namespace vantermoor
