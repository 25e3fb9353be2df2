#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace vantermoor {

// A double converted to an integer type, truncated toward zero like a plain conversion, but
// defined for every input: values beyond the type's range give its nearest limit and NaN gives
// 0. A plain conversion of a value out of range is undefined behaviour, and numbers read from
// files may hold anything.
template <std::integral Int>
Int saturatingInteger(double value) {
    if (std::isnan(value)) return 0;
    // Both bounds are powers of two, exact as doubles: the lowest value itself and the first
    // value past the highest.
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::lowest());
    constexpr double pastHighest = (static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1)) * 2.0;
    if (value <= lowest) return std::numeric_limits<Int>::lowest();
    if (value >= pastHighest) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

} // namespace vantermoor
