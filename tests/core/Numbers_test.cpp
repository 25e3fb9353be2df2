// Doubles converted to integers: truncated inside the type's range, its limits beyond, 0 for NaN.

#include "core/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace vantermoor;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Numbers, SaturatingIntegersTruncateInsideTheRangeAndStopAtItsLimits) {
    EXPECT_EQ(saturatingInteger<int>(28.999999999999996), 28);
    EXPECT_EQ(saturatingInteger<int>(-28.9), -28);
    EXPECT_EQ(saturatingInteger<int>(2147483647.9), 2147483647);
    EXPECT_EQ(saturatingInteger<int>(2147483648.0), 2147483647);
    EXPECT_EQ(saturatingInteger<int>(-2147483648.9), -2147483647 - 1);
    EXPECT_EQ(saturatingInteger<int>(-2147483649.0), -2147483647 - 1);
    EXPECT_EQ(saturatingInteger<int>(kInfinity), 2147483647);
    EXPECT_EQ(saturatingInteger<int>(-kInfinity), -2147483647 - 1);
    EXPECT_EQ(saturatingInteger<int>(std::nan("")), 0);

    EXPECT_EQ(saturatingInteger<std::int64_t>(9223372036854775808.0), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturatingInteger<std::int64_t>(9223372036854774784.0), 9223372036854774784);
    EXPECT_EQ(saturatingInteger<std::int64_t>(-1e300), std::numeric_limits<std::int64_t>::min());

    EXPECT_EQ(saturatingInteger<std::uint32_t>(-0.5), 0u);
    EXPECT_EQ(saturatingInteger<std::uint32_t>(-7.0), 0u);
    EXPECT_EQ(saturatingInteger<std::uint32_t>(4294967295.5), 4294967295u);
    EXPECT_EQ(saturatingInteger<std::uint32_t>(4294967296.0), 4294967295u);
}

} // namespace
