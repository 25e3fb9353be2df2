#pragma once

#include <functional>

namespace vantermoor {

// A point in time as the system's records store it: seconds (with fraction) since
// 1 January 2001 00:00:00 UTC. Kept as a double so that sub-millisecond values round-trip.
using Date = double;

// Seconds between the Unix epoch and 1 January 2001 00:00:00 UTC.
inline constexpr double kUnixToReferenceDate = 978307200.0;

// The current wall-clock date.
Date currentDate();

// Where a component counts time, the clock is injected so that tests never wait.
using WallClock = std::function<Date()>;
// Seconds on a monotonic clock, for durations that must not follow changes of the wall clock.
using MonotonicClock = std::function<double()>;

double monotonicSeconds();

} // namespace vantermoor
