#include "core/Error.h"
#include "core/SettingsStateMonitor.h"
#include "support/Async.h"
#include "support/MemoryGateway.h"
#include "support/PrintTo.h"

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

using Op = MemoryGateway::Operation;

// A monitor over awake, dark and dnd, whose deliveries are collected as "dark=on" or
// "dnd!<failure>".
class SettingsStateMonitorTest : public ::testing::Test {
protected:
    SettingsStateMonitorTest() {
        gateway->set(SettingKey::awake, SettingValue::toggle(true));
        gateway->set(SettingKey::dark, SettingValue::toggle(false));
        gateway->set(SettingKey::dnd, SettingValue::toggle(true));
    }

    // Starts a refresh; it runs until its first suspended read or to its end.
    QCoro::Task<void> refresh() {
        return monitor.refresh([this] { return allowed; },
                               [this](SettingKey key, const SettingReadResult &result) {
                                   if (const auto *value = std::get_if<SettingValue>(&result)) {
                                       delivered << key.rawValue() + QLatin1Char('=') + logText(*value);
                                   } else {
                                       delivered << key.rawValue() + QLatin1Char('!') + userDescription(std::get<std::exception_ptr>(result));
                                   }
                               });
    }
    void finish(QCoro::Task<void> task) { ASSERT_TRUE(runToCompletion(std::move(task)).finished); }

    std::shared_ptr<MemoryGateway> gateway = std::make_shared<MemoryGateway>();
    SettingsStateMonitor monitor{gateway, {SettingKey::awake, SettingKey::dark, SettingKey::dnd}};
    bool allowed = true;
    QStringList delivered;
};

const QStringList kOnePass{QStringLiteral("awake=on"), QStringLiteral("dark=off"), QStringLiteral("dnd=on")};

TEST_F(SettingsStateMonitorTest, APassDeliversEveryKeyInOrderFailuresIncluded) {
    gateway->fail(Op::read, SettingKey::dark, QStringLiteral("读取失败"), 1);
    finish(refresh());
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("awake=on"), QStringLiteral("dark!读取失败"), QStringLiteral("dnd=on")}));
    EXPECT_FALSE(monitor.reading());
}

TEST_F(SettingsStateMonitorTest, RefreshesDuringAPassAreFoldedIntoOneFurtherPass) {
    gateway->suspend(Op::read, SettingKey::awake);
    auto first = refresh();
    ASSERT_EQ(gateway->suspendedCount(), 1);
    EXPECT_TRUE(monitor.reading());
    for (int i = 0; i < 3; ++i) finish(refresh());  // each returns at once
    EXPECT_TRUE(monitor.refreshRequested());
    EXPECT_EQ(gateway->log(), QStringList{QStringLiteral("read awake")});

    gateway->release();
    finish(std::move(first));
    EXPECT_EQ(delivered, kOnePass + kOnePass);
    EXPECT_EQ(gateway->log().size(), 6);
    EXPECT_FALSE(monitor.reading());
    EXPECT_FALSE(monitor.refreshRequested());
}

// The further pass is a pass like any other: a request made during it makes one more.
TEST_F(SettingsStateMonitorTest, ARequestDuringTheFurtherPassMakesAnotherPass) {
    gateway->suspend(Op::read, SettingKey::awake);
    auto task = refresh();
    finish(refresh());
    gateway->suspend(Op::read, SettingKey::awake);  // the further pass's first read
    gateway->release();
    ASSERT_EQ(gateway->suspendedCount(), 1);
    EXPECT_EQ(delivered, kOnePass);
    EXPECT_FALSE(monitor.refreshRequested());

    finish(refresh());
    EXPECT_TRUE(monitor.refreshRequested());
    gateway->release();
    finish(std::move(task));
    EXPECT_EQ(delivered, kOnePass + kOnePass + kOnePass);
    EXPECT_FALSE(monitor.reading());
    EXPECT_FALSE(monitor.refreshRequested());
}

TEST_F(SettingsStateMonitorTest, ARefreshThatIsNotAllowedRecordsAndReadsNothing) {
    allowed = false;
    finish(refresh());
    EXPECT_TRUE(gateway->log().isEmpty());
    EXPECT_FALSE(monitor.reading());

    // Not even while another pass is running.
    allowed = true;
    gateway->suspend(Op::read, SettingKey::awake);
    auto running = refresh();
    allowed = false;
    finish(refresh());
    EXPECT_FALSE(monitor.refreshRequested());
    allowed = true;
    gateway->release();
    finish(std::move(running));
    EXPECT_EQ(delivered, kOnePass);
}

TEST_F(SettingsStateMonitorTest, InvalidateDropsOnlyTheReadInFlight) {
    gateway->suspend(Op::read, SettingKey::dark);
    auto task = refresh();
    ASSERT_EQ(gateway->suspendedCount(), 1);
    const std::uint64_t revision = monitor.revision();
    monitor.invalidate();
    EXPECT_EQ(monitor.revision(), revision + 1);
    gateway->release();
    finish(std::move(task));
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("awake=on"), QStringLiteral("dnd=on")}));

    delivered.clear();
    finish(refresh());
    EXPECT_EQ(delivered, kOnePass);
}

TEST_F(SettingsStateMonitorTest, WhenAllowedTurnsFalseThePassStopsAndTheNextStartsOver) {
    gateway->suspend(Op::read, SettingKey::dark);
    auto task = refresh();
    finish(refresh());  // a request for one more pass
    allowed = false;
    gateway->release();
    finish(std::move(task));
    EXPECT_EQ(delivered, QStringList{QStringLiteral("awake=on")}) << "dark's result is dropped";
    EXPECT_EQ(gateway->log(), (QStringList{QStringLiteral("read awake"), QStringLiteral("read dark")})) << "no further key is read";
    EXPECT_FALSE(monitor.reading());
    EXPECT_TRUE(monitor.refreshRequested()) << "a pending request survives an abandoned pass";

    allowed = true;
    delivered.clear();
    finish(refresh());
    EXPECT_EQ(delivered, kOnePass);
    EXPECT_FALSE(monitor.refreshRequested());
}

TEST_F(SettingsStateMonitorTest, APendingRequestStaysWhenThePassEndsNoLongerAllowed) {
    // allowed() is asked once at the start, then before and after each of the three reads, then
    // once more at the end of the pass: the eighth answer refuses the further pass.
    int asked = 0;
    gateway->suspend(Op::read, SettingKey::dnd);
    auto task = monitor.refresh([&asked] { return ++asked <= 7; },
                                [this](SettingKey key, const SettingReadResult &) { delivered << key.rawValue(); });
    finish(refresh());
    EXPECT_TRUE(monitor.refreshRequested());
    gateway->release();
    finish(std::move(task));
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("awake"), QStringLiteral("dark"), QStringLiteral("dnd")}));
    EXPECT_EQ(asked, 8);
    EXPECT_FALSE(monitor.reading());
    EXPECT_TRUE(monitor.refreshRequested());
}

TEST_F(SettingsStateMonitorTest, AMonitorWithoutKeysStaysIdle) {
    SettingsStateMonitor empty(gateway, {});
    bool received = false;
    ASSERT_TRUE(runToCompletion(empty.refresh([] { return true; }, [&received](SettingKey, const SettingReadResult &) { received = true; })).finished);
    EXPECT_FALSE(received);
    EXPECT_FALSE(empty.reading());
    EXPECT_TRUE(gateway->log().isEmpty());
}

TEST_F(SettingsStateMonitorTest, AReceiverThatThrowsDoesNotLeaveThePassRunning) {
    auto outcome = runToCompletion(monitor.refresh([] { return true; }, [](SettingKey, const SettingReadResult &) {
        throw VantermoorError(QStringLiteral("接收失败"));
    }));
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.failed());
    EXPECT_FALSE(monitor.reading());
    finish(refresh());
    EXPECT_EQ(delivered, kOnePass);
}

} // namespace
