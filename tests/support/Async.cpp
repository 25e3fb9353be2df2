#include "support/Async.h"

#include "core/Error.h"

#include <QAbstractEventDispatcher>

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
    if (condition()) return true;
    // The loop sleeps until something happens, leaving the processor to the children and threads
    // the condition may wait for. It looks at the condition whenever it has handled what came and
    // is about to sleep again, and every few milliseconds for what changes without an event (a
    // file a child writes, a registry a thread changes).
    QEventLoop loop;
    const auto check = [&] {
        if (condition()) loop.quit();
    };
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, check);
    watchdog.start(timeout);
    poll.start(5ms);
    loop.exec();
    return condition();
}

void spin() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace vantermoor::testing
