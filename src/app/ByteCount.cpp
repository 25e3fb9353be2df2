#include "app/ByteCount.h"

#include <array>

namespace vantermoor {

namespace {

struct Unit {
    const char *name;
    std::uint64_t size;  // in bytes
    int decimals;
};

constexpr std::array<Unit, 7> kUnits{{
    {"字节", 1, 0},
    {"KB", 1'000, 0},
    {"MB", 1'000'000, 1},
    {"GB", 1'000'000'000, 2},
    {"TB", 1'000'000'000'000, 2},
    {"PB", 1'000'000'000'000'000, 2},
    {"EB", 1'000'000'000'000'000'000, 2},
}};

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100};

} // namespace

QString formatByteCount(std::int64_t bytes) {
    if (bytes == 0) return QStringLiteral("零 KB");
    // The magnitude in unsigned arithmetic, so that the most negative count has one too.
    const std::uint64_t magnitude = bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    for (std::size_t index = 0;; ++index) {
        const Unit &unit = kUnits[index];
        const std::uint64_t scale = kPowersOfTen[unit.decimals];
        // The count in steps of the last digit shown, rounded half to even; exact in integers.
        const std::uint64_t step = unit.size / scale;
        std::uint64_t steps = magnitude / step;
        const std::uint64_t rest = magnitude % step;
        if (rest > step - rest || (rest == step - rest && steps % 2 == 1)) ++steps;
        if (steps >= 1000 * scale && index + 1 < kUnits.size()) continue;

        QString text = QString::number(steps / scale);
        if (unit.decimals > 0) {
            QString fraction = QString::number(steps % scale).rightJustified(unit.decimals, QLatin1Char('0'));
            while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
            if (!fraction.isEmpty()) text += QLatin1Char('.') + fraction;
        }
        if (bytes < 0) text.prepend(QLatin1Char('-'));
        return text + QLatin1Char(' ') + QString::fromUtf8(unit.name);
    }
}

} // namespace vantermoor
