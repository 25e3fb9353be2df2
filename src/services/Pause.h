#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace vantermoor {

// Waits the given seconds without blocking the main thread, and resumes there. Services that
// pause between reads take one, so that tests can count the pauses instead of waiting.
using Pause = std::function<QCoro::Task<>(double seconds)>;

// The real pause: a precise single-shot timer on the main thread's monotonic clock.
QCoro::Task<> pauseFor(double seconds);

} // namespace vantermoor
