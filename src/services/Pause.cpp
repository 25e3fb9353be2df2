/*
 * Waits on a precise single-shot timer awaited through QCoro: 0.0015 seconds rounds up to 2 ms;
 * NaN, infinite, zero or negative seconds wait 0 ms.
 */
#include "services/Pause.h"

#include <QTimer>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantermoor {

QCoro::Task<> pauseFor(double seconds) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    const double milliseconds = std::isfinite(seconds) && seconds > 0 ? std::ceil(seconds * 1000.0) : 0.0;
    timer.start(std::chrono::milliseconds(static_cast<long long>(std::min(milliseconds, 2'000'000'000.0))));
    co_await timer;
}

} // namespace vantermoor
