// The main thread's repeating timers: they repeat until destroyed, also from inside their own tick.

#include "app/RepeatingTimer.h"

#include "support/Async.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace std::chrono_literals;

namespace {

TEST(RepeatingTimerTest, RepeatsUntilItIsDestroyedInItsOwnTick) {
    int ticks = 0;
    std::unique_ptr<RepeatingTimer> timer;
    timer = mainThreadTimers()(5ms, [&] {
        if (++ticks == 3) timer.reset();
    });
    ASSERT_TRUE(spinUntil([&] { return !timer; }));
    spinUntil([] { return false; }, 30ms);
    EXPECT_EQ(ticks, 3);
}

} // namespace
