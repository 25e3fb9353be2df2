#include "support/Async.h"

#include "core/Error.h"

namespace vantermoor::testing {

QString awaitError(const Outcome<void> &outcome) {
    if (!outcome.finished) {
        ADD_FAILURE() << "the task did not finish within the watchdog";
        return {};
    }
    if (!outcome.error) {
        ADD_FAILURE() << "the task succeeded but a failure was expected";
        return {};
    }
    return userDescription(outcome.error);
}

bool spinUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void spin() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace vantermoor::testing
