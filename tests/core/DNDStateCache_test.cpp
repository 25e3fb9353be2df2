/*
 * Drives DNDStateCache with a fake shortcut whose runs stay suspended until a test ends them,
 * which puts the order of reads, completions, invalidations and adoptions under full control.
 * collect() wraps each read into a Reading, and the fake loader counts runs. The counts show when
 * readers share one run, when a state or failure is served from memory, when a run repeats because
 * the file fingerprint changed, and when the cache gives up. A settable clock drives the
 * two-second retry rule of prepareForPresentation().
 */
#include "core/DNDStateCache.h"
#include "support/PrintTo.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <memory>
#include <vector>

using namespace vantermoor;

namespace {

// Thrown when two consecutive runs report differing fingerprints.
const QString kChanging = QStringLiteral("勿扰状态正在变化，稍后会自动同步");

// The three file fingerprints differ only in their first two fields; kMissing is the unavailable
// form.
const auto kFirst = DNDStateFingerprint::file(100, 1, 64, 7);
const auto kSecond = DNDStateFingerprint::file(200, 2, 64, 7);
const auto kThird = DNDStateFingerprint::file(300, 3, 64, 7);
const auto kMissing = DNDStateFingerprint::unavailable(2);

// One run of the fake shortcut, suspended until the test finishes it.
struct Run {
    // finish() sets either observation or error before marking the run finished and resuming its
    // waiters.
    bool finished = false;
    std::optional<DNDReadObservation> observation;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

// QCoro may copy what it awaits, so the awaiter refers to the run instead of being it.
struct RunWait {
    std::shared_ptr<Run> run;

    // A finished run is ready at once, so awaiting it does not suspend.
    bool await_ready() const noexcept { return run->finished; }
    void await_suspend(std::coroutine_handle<> waiter) { run->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
};

// The task the fake loader hands to the cache: it suspends until the run is finished, then
// rethrows the stored error or returns the observation finish() has set.
QCoro::Task<DNDReadObservation> runShortcut(std::shared_ptr<Run> run) {
    RunWait wait{run};
    co_await wait;
    if (run->error) std::rethrow_exception(run->error);
    co_return *run->observation;
}

// Stands in for the shortcut service: counts the runs and leaves each suspended until the test
// decides how it ends.
class FakeShortcut {
public:
    ~FakeShortcut() {
        // Let every run still pending end, so no coroutine frame outlives the test.
        while (!pending.empty()) fail(std::make_exception_ptr(VantermoorError(QStringLiteral("测试结束"))));
    }

    // Each loader call counts one run and queues it; runs end in FIFO order through succeed() and
    // fail().
    DNDStateCache::Loader loader() {
        return [this] {
            ++calls;
            auto run = std::make_shared<Run>();
            pending.push_back(run);
            return runShortcut(run);
        };
    }

    // Both end the oldest pending run, one with an observation and the other with an error.
    void succeed(DNDState state, DNDStateFingerprint fingerprint) {
        finish([&](Run &run) { run.observation.emplace(DNDReadObservation{std::move(state), fingerprint}); });
    }
    void fail(std::exception_ptr error) {
        finish([&](Run &run) { run.error = error; });
    }

    int calls = 0;
    std::deque<std::shared_ptr<Run>> pending;

private:
    template <typename Fill>
    void finish(Fill fill) {
        // ASSERT in a void function returns at once, so pending is never popped when it is empty.
        ASSERT_FALSE(pending.empty()) << "no run is waiting";
        auto run = pending.front();
        pending.pop_front();
        fill(*run);
        run->finished = true;
        // exchange empties the waiter list before resuming, so the loop owns its own copy while
        // resumed coroutines re-enter the cache and may start new runs.
        for (auto waiter : std::exchange(run->waiters, {})) waiter.resume();
    }
};

// The outcome of one read, collected without an event loop: every resumption here is direct.
struct Reading {
    // Set only after collect() has stored either a state or an error.
    bool finished = false;
    std::optional<DNDState> state;
    std::exception_ptr error;

    QString message() const {
        // Empty when the read produced a state.
        return error ? userDescription(error) : QString();
    }
};

// Awaits the cache's task and records its state or exception, so tests inspect the outcome without
// an event loop.
QCoro::Task<> collect(QCoro::Task<DNDState> task, std::shared_ptr<Reading> reading) {
    try {
        auto state = co_await std::move(task);
        reading->state.emplace(std::move(state));
    } catch (...) {
        reading->error = std::current_exception();
    }
    reading->finished = true;
}

class DNDStateCacheTest : public ::testing::Test {
protected:
    // The task returned by collect() is dropped; the call counts checked right after read() show
    // that the loader has already run by the time read() returns.
    std::shared_ptr<Reading> read(const DNDStateFingerprint &fingerprint) {
        auto reading = std::make_shared<Reading>();
        collect(cache->read(fingerprint, shortcut.loader()), reading);
        return reading;
    }

    // Declared first so that it outlives the cache and the reads.
    FakeShortcut shortcut;
    // The clock starts at 1000 s; tests move it forward by assigning now.
    double now = 1000.0;
    // The lambda reads now at every call, so changes to now take effect at once.
    std::unique_ptr<DNDStateCache> cache = std::make_unique<DNDStateCache>([this] { return now; });
};

TEST_F(DNDStateCacheTest, ReadersArrivingDuringARunShareIt) {
    auto first = read(kFirst);
    auto second = read(kFirst);
    // The second reader joined the first run instead of starting its own.
    EXPECT_EQ(shortcut.calls, 1);
    EXPECT_FALSE(first->finished);

    shortcut.succeed(DNDState::on(), kFirst);
    ASSERT_TRUE(first->finished && second->finished);
    EXPECT_EQ(first->state, DNDState::on());
    EXPECT_EQ(second->state, DNDState::on());

    // Cached now: no further run while the fingerprint stays.
    auto third = read(kFirst);
    // Served from memory: the state is present as soon as read() returns.
    EXPECT_EQ(third->state, DNDState::on());
    EXPECT_EQ(shortcut.calls, 1);
}

TEST_F(DNDStateCacheTest, ALoaderFailureReachesEveryWaiterByTypeAndIsRemembered) {
    auto first = read(kFirst);
    auto second = read(kFirst);
    // One failure is delivered to both readers.
    shortcut.fail(std::make_exception_ptr(DNDShortcutError::notInstalled()));

    for (const auto &reading : {first, second}) {
        ASSERT_TRUE(reading->finished);
        // Each reader gets the loader's own exception type back.
        EXPECT_THROW(std::rethrow_exception(reading->error), DNDShortcutError);
    }
    auto later = read(kFirst);
    // A later read gets the remembered failure without a new run.
    EXPECT_EQ(later->message(), QStringLiteral("请先安装配套勿扰快捷指令"));
    EXPECT_EQ(shortcut.calls, 1);

    // Too early for another try.
    now = 1001.9;
    cache->prepareForPresentation(kFirst);
    EXPECT_TRUE(read(kFirst)->error);
    EXPECT_EQ(shortcut.calls, 1);

    // Two seconds after the failure, a presentation makes the next read run again.
    now = 1002.0;
    cache->prepareForPresentation(kFirst);
    auto retry = read(kFirst);
    EXPECT_EQ(shortcut.calls, 2);
    shortcut.succeed(DNDState::off(), kFirst);
    EXPECT_EQ(retry->state, DNDState::off());
}

TEST_F(DNDStateCacheTest, ARememberedFailureYieldsToInvalidateAndToAFingerprintChange) {
    read(kFirst);
    shortcut.fail(std::make_exception_ptr(VantermoorError(QStringLiteral("超时"))));
    // The remembered failure carries the loader's own message.
    EXPECT_EQ(read(kFirst)->message(), QStringLiteral("超时"));

    // invalidate() forgets the failure, so the next read runs again.
    cache->invalidate();
    read(kFirst);
    EXPECT_EQ(shortcut.calls, 2);
    shortcut.fail(std::make_exception_ptr(VantermoorError(QStringLiteral("超时"))));

    // A new fingerprint starts a run even though a failure is remembered.
    auto changed = read(kSecond);
    EXPECT_EQ(shortcut.calls, 3);
    shortcut.succeed(DNDState::on(), kSecond);
    EXPECT_EQ(changed->state, DNDState::on());
}

TEST_F(DNDStateCacheTest, PresentationRetriesAStateOnlyWhileTheFileCannotBeSeen) {
    read(kFirst);
    shortcut.succeed(DNDState::on(), kFirst);
    // Five presentations 100 s apart never refresh a state that was read with an available
    // fingerprint.
    for (int i = 0; i < 5; ++i) {
        now += 100;
        cache->prepareForPresentation(kFirst);
    }
    EXPECT_EQ(read(kFirst)->state, DNDState::on());
    EXPECT_EQ(shortcut.calls, 1);

    // With the file out of sight, the state is stored against "unavailable".
    now = 2000.0;
    read(kMissing);
    shortcut.succeed(DNDState::on(), kMissing);
    EXPECT_EQ(shortcut.calls, 2);

    // 1.9 s after the read at 2000: the unavailable state is still served.
    now = 2001.9;
    cache->prepareForPresentation(kMissing);
    EXPECT_EQ(read(kMissing)->state, DNDState::on());
    EXPECT_EQ(shortcut.calls, 2);

    // Two seconds after the read, presentation lets the next read rerun the shortcut.
    now = 2002.0;
    cache->prepareForPresentation(kMissing);
    read(kMissing);
    EXPECT_EQ(shortcut.calls, 3);
}

TEST_F(DNDStateCacheTest, PresentationLeavesARunInFlightAlone) {
    read(kFirst);
    shortcut.fail(std::make_exception_ptr(VantermoorError(QStringLiteral("超时"))));
    cache->invalidate();
    auto running = read(kFirst);
    now += 10;
    // Presentation while a run is in flight starts no second run.
    cache->prepareForPresentation(kFirst);
    shortcut.succeed(DNDState::off(), kFirst);
    EXPECT_EQ(running->state, DNDState::off());
    EXPECT_EQ(shortcut.calls, 2);
}

TEST_F(DNDStateCacheTest, AFileChangeDuringTheRunRepeatsItOnce) {
    auto reading = read(kFirst);
    // The run reports kSecond while the reader asked with kFirst, so the cache runs again.
    shortcut.succeed(DNDState::off(), kSecond);
    EXPECT_FALSE(reading->finished);
    EXPECT_EQ(shortcut.calls, 2);

    // The second run's fingerprint equals the first run's, so its result is accepted and stored
    // under kSecond.
    shortcut.succeed(DNDState::on(), kSecond);
    EXPECT_EQ(reading->state, DNDState::on());
    EXPECT_EQ(read(kSecond)->state, DNDState::on());
    EXPECT_EQ(shortcut.calls, 2);
}

TEST_F(DNDStateCacheTest, AFileThatKeepsChangingGivesUpAfterTheSecondRun) {
    auto reading = read(kFirst);
    auto joined = read(kFirst);
    shortcut.succeed(DNDState::off(), kSecond);
    // Both runs report fingerprints that differ from what preceded them, so the cache gives up
    // after the second.
    shortcut.succeed(DNDState::on(), kThird);

    EXPECT_EQ(reading->message(), kChanging);
    EXPECT_EQ(joined->message(), kChanging);
    EXPECT_EQ(shortcut.calls, 2);

    // The give-up is remembered like any failure until the cache is dropped.
    EXPECT_EQ(read(kThird)->message(), kChanging);
    EXPECT_EQ(shortcut.calls, 2);
    cache->invalidate();
    read(kThird);
    EXPECT_EQ(shortcut.calls, 3);
}

TEST_F(DNDStateCacheTest, AdoptDuringARunWins) {
    auto reading = read(kFirst);
    // The adopted state replaces whatever the pending run later reports.
    cache->adopt(DNDState::on(), kSecond);
    shortcut.succeed(DNDState::off(), kFirst);

    EXPECT_EQ(reading->state, DNDState::on());
    // The adopted state is stored under kSecond; the run's kFirst result is discarded.
    EXPECT_EQ(read(kSecond)->state, DNDState::on());
    EXPECT_EQ(shortcut.calls, 1);
}

TEST_F(DNDStateCacheTest, AnOvertakenRunIsDroppedAndItsReadersReadAgain) {
    auto first = read(kFirst);
    // invalidate() during a run marks that run as overtaken; its result will be dropped.
    cache->invalidate();
    auto second = read(kFirst);  // joins the overtaken run
    EXPECT_EQ(shortcut.calls, 1);

    shortcut.succeed(DNDState::off(), kFirst);
    EXPECT_FALSE(first->finished);
    EXPECT_FALSE(second->finished);
    EXPECT_EQ(shortcut.calls, 2);  // one new run, shared by both

    shortcut.succeed(DNDState::on(), kFirst);
    EXPECT_EQ(first->state, DNDState::on());
    EXPECT_EQ(second->state, DNDState::on());
}

TEST_F(DNDStateCacheTest, AFingerprintSeenByAnotherReaderOvertakesTheRun) {
    auto first = read(kFirst);
    // A reader with a newer fingerprint joins the current run instead of starting a second.
    auto second = read(kSecond);
    EXPECT_EQ(shortcut.calls, 1);

    // The run reports kFirst, older than the kSecond already seen, so the cache runs again for
    // both readers.
    shortcut.succeed(DNDState::off(), kFirst);
    EXPECT_EQ(shortcut.calls, 2);
    shortcut.succeed(DNDState::on(), kSecond);
    EXPECT_EQ(first->state, DNDState::on());
    EXPECT_EQ(second->state, DNDState::on());
}

// Run under AddressSanitizer: the waiters resume after the cache's memory is gone.
TEST_F(DNDStateCacheTest, AReadOutlivingItsCacheGetsTheRunsOutcome) {
    auto reading = read(kFirst);
    auto joined = read(kFirst);
    // The cache is destroyed while its run is still suspended.
    cache.reset();
    shortcut.succeed(DNDState::on(), kFirst);
    EXPECT_EQ(reading->state, DNDState::on());
    EXPECT_EQ(joined->state, DNDState::on());
    EXPECT_EQ(shortcut.calls, 1);

    cache = std::make_unique<DNDStateCache>([this] { return now; });
    auto changing = read(kFirst);
    cache.reset();
    // The changed fingerprint would call for a rerun, but with the cache gone the readers get the
    // give-up message.
    shortcut.succeed(DNDState::on(), kSecond);
    EXPECT_EQ(changing->message(), kChanging);
    EXPECT_EQ(shortcut.calls, 2);  // no retry for a cache that is gone
}

// Completes without suspending, so the loader returns a task that is already done.
QCoro::Task<DNDReadObservation> immediately(DNDState state, DNDStateFingerprint fingerprint) {
    co_return DNDReadObservation{std::move(state), std::move(fingerprint)};
}

TEST_F(DNDStateCacheTest, ALoaderThatFinishesAtOnceIsServed) {
    // The loader's task is done before the cache awaits it.
    const DNDStateCache::Loader loader = [] { return immediately(DNDState::on(), kFirst); };
    auto reading = std::make_shared<Reading>();
    collect(cache->read(kFirst, loader), reading);
    EXPECT_EQ(reading->state, DNDState::on());

    // A file that changes under every run, run after run, without any suspension.
    cache->invalidate();
    std::int64_t runs = 0;
    // Each run reports 1000 times its run number as a fingerprint field, e.g. 1000 then 2000, so
    // the two fingerprints differ and the cache gives up after exactly two runs.
    const DNDStateCache::Loader changing = [&runs] {
        ++runs;
        return immediately(DNDState::off(), DNDStateFingerprint::file(runs * 1000, 0, 64, 7));
    };
    auto failing = std::make_shared<Reading>();
    collect(cache->read(kFirst, changing), failing);
    EXPECT_EQ(failing->message(), kChanging);
    EXPECT_EQ(runs, 2);
}

} // namespace
