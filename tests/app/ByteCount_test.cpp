// Byte counts written as the Mac's formatter writes file sizes: units, decimals, rounding and the
// carry into the next unit.

#include "app/ByteCount.h"

#include "support/PrintTo.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vantermoor;

namespace {

TEST(ByteCount, WritesFileSizesInDecimalUnitsWithTheirDecimals) {
    const struct {
        std::int64_t bytes;
        const char *text;
    } cases[] = {
        {0, "零 KB"},
        {1, "1 字节"},
        {999, "999 字节"},
        {1'000, "1 KB"},
        {1'499, "1 KB"},
        {1'500, "2 KB"},  // half to even
        {2'500, "2 KB"},
        {12'345, "12 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},  // would be 1000 KB
        {1'000'000, "1 MB"},
        {1'234'567, "1.2 MB"},
        {1'250'000, "1.2 MB"},
        {1'350'000, "1.4 MB"},
        {999'950'000, "1 GB"},
        {1'200'000'000, "1.2 GB"},
        {1'234'567'890, "1.23 GB"},
        {5'000'000'000'000, "5 TB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
        {-1'500, "-2 KB"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22 EB"},
    };
    for (const auto &c : cases) EXPECT_EQ(formatByteCount(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

} // namespace
