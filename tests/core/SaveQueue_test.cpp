// The save queue: saves run off the thread that queues them, one at a time and in the order
// they were queued; each caller resumes on its own thread with its own save's failure; the
// queueing thread goes on handling events while a save takes its time.

#include "core/Error.h"
#include "core/SaveQueue.h"
#include "support/Async.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

// What the saves saw, written on the queue's thread and read once they have run.
struct Trace {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;

    std::function<void()> save(int number) {
        return [this, number] {
            const std::lock_guard lock(mutex);
            order.push_back(number);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

TEST(SaveQueue, SavesRunInTheOrderQueuedOffTheQueueingThreadEvenWhenAwaitedLate) {
    SaveQueue queue;
    Trace trace;
    // Queued one after the other before any is awaited, the last first.
    std::vector<QCoro::Task<>> saves;
    for (int number = 1; number <= 5; ++number) saves.push_back(queue.run(trace.save(number)));
    for (auto it = saves.rbegin(); it != saves.rend(); ++it) ASSERT_TRUE(await(std::move(*it)));

    EXPECT_EQ(trace.order, (std::vector<int>{1, 2, 3, 4, 5}));
    for (const std::thread::id thread : trace.threads) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "a save ran on the thread that queued it";
        EXPECT_EQ(thread, trace.threads.front()) << "one thread, so one save at a time";
    }
}

TEST(SaveQueue, AFailureReachesOnlyTheCallerOfThatSave) {
    SaveQueue queue;
    Trace trace;
    QCoro::Task<> first = queue.run(trace.save(1));
    QCoro::Task<> failing = queue.run([] { throw FileError(QStringLiteral("磁盘已满"), ENOSPC); });
    QCoro::Task<> third = queue.run(trace.save(3));

    EXPECT_TRUE(await(std::move(first)));
    EXPECT_EQ(awaitError(std::move(failing)), QStringLiteral("磁盘已满"));
    EXPECT_TRUE(await(std::move(third)));
    EXPECT_EQ(trace.order, (std::vector<int>{1, 3})) << "the queue goes on after a failure";
}

// post() hands the outcome to a callback of the receiver's, and not at all once the receiver
// has gone: nothing waits on it, so nothing is left behind.
TEST(SaveQueue, APostedOutcomeReachesItsReceiverWhileItExists) {
    SaveQueue queue;
    QObject receiver;
    std::vector<QString> outcomes;
    const auto record = [&outcomes](const std::exception_ptr &failure) {
        outcomes.push_back(failure ? userDescription(failure) : QStringLiteral("saved"));
    };
    queue.post([] {}, &receiver, record);
    queue.post([] { throw FileError(QStringLiteral("磁盘已满"), ENOSPC); }, &receiver, record);
    auto gone = std::make_unique<QObject>();
    queue.post([] {}, gone.get(), record);
    gone.reset();
    ASSERT_TRUE(await(queue.drained()));
    EXPECT_EQ(outcomes, (std::vector<QString>{QStringLiteral("saved"), QStringLiteral("磁盘已满")}));
}

TEST(SaveQueue, TheQueueingThreadHandlesItsEventsWhileASaveTakesItsTime) {
    SaveQueue queue;
    std::promise<void> flushed;
    std::shared_future<void> flush = flushed.get_future().share();
    std::promise<void> started;
    std::future<void> running = started.get_future();
    // A save held in its flush until the test lets it go.
    QCoro::Task<> slow = queue.run([&started, flush] {
        started.set_value();
        flush.wait();
    });
    running.wait();

    // The thread that queued the save handles a timer, and queues and awaits nothing meanwhile.
    bool ticked = false;
    QTimer::singleShot(0, [&ticked] { ticked = true; });
    EXPECT_TRUE(spinUntil([&ticked] { return ticked; }));
    EXPECT_FALSE(slow.isReady());
    QCoro::Task<> behind = queue.drained();
    spin();
    EXPECT_FALSE(behind.isReady()) << "drained() waits for the save before it";

    flushed.set_value();
    EXPECT_TRUE(await(std::move(slow)));
    EXPECT_TRUE(await(std::move(behind)));
}

} // namespace
