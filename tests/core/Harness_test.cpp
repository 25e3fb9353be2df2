#include "core/Error.h"
#include "support/Async.h"
#include "support/PrintTo.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <coroutine>
#include <memory>
#include <thread>
#include <time.h>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

QCoro::Task<int> later(int value) {
    QTimer timer;
    timer.start(5ms);
    co_await timer;
    co_return value;
}

QCoro::Task<int> failsLater() {
    const int value = co_await later(1);
    if (value == 1) throw VantermoorError(QStringLiteral("失败了"));
    co_return value;
}

// What a task waits on until the test opens it: never by itself.
struct Gate {
    std::coroutine_handle<> waiting;
};

// Awaits the gate; a copy of it (as the task may make) still reaches the same gate.
struct Opening {
    Gate *gate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) const noexcept { gate->waiting = caller; }
    void await_resume() const noexcept {}
};

QCoro::Task<int> untilOpened(Gate *gate, std::shared_ptr<bool> ended) {
    co_await Opening{gate};
    *ended = true;
    co_return 0;
}

TEST(Harness, RunsTasksToCompletionAndCapturesFailures) {
    EXPECT_EQ(await(later(7)), std::optional<int>(7));
    EXPECT_EQ(awaitError(failsLater()), QStringLiteral("失败了"));
    Gate gate;
    const auto ended = std::make_shared<bool>(false);
    const auto outcome = runToCompletion(untilOpened(&gate, ended), 20ms);
    EXPECT_FALSE(outcome.finished);
    // The abandoned task ends here and frees its frame (else a leak at the end).
    ASSERT_TRUE(gate.waiting);
    gate.waiting.resume();
    EXPECT_TRUE(*ended);
}

// The CPU time of the calling thread, in milliseconds.
double threadMilliseconds() {
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

TEST(Harness, WaitingForAConditionSleepsOnTheEventLoop) {
    // Made true by an event, and by another thread without any event.
    bool delivered = false;
    QTimer::singleShot(20ms, [&] { delivered = true; });
    EXPECT_TRUE(spinUntil([&] { return delivered; }, 10s));
    std::atomic<bool> set = false;
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        set = true;
    });
    EXPECT_TRUE(spinUntil([&] { return set.load(); }, 10s));
    setter.join();

    // Never true: the wait ends at its time-out, having slept rather than spun through it.
    const double before = threadMilliseconds();
    EXPECT_FALSE(spinUntil([] { return false; }, 300ms));
    EXPECT_LT(threadMilliseconds() - before, 150.0) << "the wait spun instead of sleeping";
}

TEST(Harness, UserDescriptionCoversForeignErrors) {
    EXPECT_EQ(userDescription(std::runtime_error("plain")), QStringLiteral("plain"));
    EXPECT_EQ(userDescription(std::make_exception_ptr(VantermoorError(QStringLiteral("句子")))), QStringLiteral("句子"));
    EXPECT_EQ(VantermoorError(QStringLiteral("a")), VantermoorError(QStringLiteral("a")));
}

} // namespace
