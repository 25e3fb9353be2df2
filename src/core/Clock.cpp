/*
 * Reads the wall clock as seconds since the 2001 reference date, and a steady clock as seconds for
 * measuring durations.
 */
#include "core/Clock.h"

#include <chrono>

namespace vantermoor {

Date currentDate() {
    using namespace std::chrono;
    const auto sinceEpoch = duration<double>(system_clock::now().time_since_epoch()).count();
    return sinceEpoch - kUnixToReferenceDate;
}

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace vantermoor
