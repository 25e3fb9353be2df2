// Hiding the other applications on the simulated Mac: the application kept in front, the
// settle time and the re-check, reactivation, the acceptance-test restriction and cancellation.
//
// The default Mac runs the Finder (412), Safari (1203, in front), Music (1288) and Notes (1342)
// visibly, Terminal (1410) hidden, and the Dock and other agents as accessory applications.

#include "services/WindowHidingService.h"

#include "core/Error.h"
#include "platform/sim/WorkspaceState.h"
#include "support/Async.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::int32_t kFinder = 412;
constexpr std::int32_t kSafari = 1203;
constexpr std::int32_t kMusic = 1288;
constexpr std::int32_t kNotes = 1342;

const QString kCannotConfirm = QStringLiteral("无法确认要保留的应用，请先切到要保留的应用，再从菜单栏启动场景");

// What happens during the settle time, and what the service asked for.
struct Settle {
    std::vector<std::chrono::milliseconds> waits;
    std::function<void()> during;
    bool cancelled = false;  // the surrounding work is cancelled during the wait
};

QCoro::Task<> settle(std::shared_ptr<Settle> probe, std::chrono::milliseconds duration) {
    probe->waits.push_back(duration);
    if (probe->during) probe->during();
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (probe->cancelled) throw CancellationError();
}

class WindowHidingServiceTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        host->workspace().observeActivation([activated = activated](const RunningApplication &application) { activated->push_back(application.pid); });
    }

    WindowHidingService service() {
        return WindowHidingService(host->workspace(), host->bundle(), [probe = probe](std::chrono::milliseconds duration) { return settle(probe, duration); });
    }

    PreservedApplication safari() { return PreservedApplication(*host->workspace().application(kSafari)); }

    bool hidden(std::int32_t pid) { return host->workspace().application(pid)->hidden; }
    std::vector<std::int32_t> hiddenOf(std::initializer_list<std::int32_t> pids) {
        std::vector<std::int32_t> result;
        for (std::int32_t pid : pids) {
            if (hidden(pid)) result.push_back(pid);
        }
        return result;
    }
    // The applications activated so far (activations are announced after the call).
    std::vector<std::int32_t> activations() {
        spin();
        return *activated;
    }

    void quit(const QString &executable) {
        host->store().update([&](QJsonObject &state) { terminateApplications(state, executable); });
    }

    void setInformation(const QJsonObject &extra) {
        host->store().update([&](QJsonObject &state) {
            QJsonObject info = valueAt(state, {QStringLiteral("bundle"), QStringLiteral("info")}).toObject();
            for (auto it = extra.begin(); it != extra.end(); ++it) info.insert(it.key(), it.value());
            setValueAt(state, {QStringLiteral("bundle"), QStringLiteral("info")}, info);
        });
    }

    std::shared_ptr<Settle> probe = std::make_shared<Settle>();
    std::shared_ptr<std::vector<std::int32_t>> activated = std::make_shared<std::vector<std::int32_t>>();
};

TEST_F(WindowHidingServiceTest, HidesEveryOtherVisibleRegularApplicationSettlesAndBringsTheKeptOneForward) {
    WindowHidingService hiding = service();
    EXPECT_EQ(await(hiding.hideOthers(safari(), true, [] { return false; })), 3);

    EXPECT_THAT(hiddenOf({kFinder, kSafari, kMusic, kNotes}), ElementsAre(kFinder, kMusic, kNotes));
    EXPECT_FALSE(host->workspace().application(398)->hidden) << "an accessory application is left alone";
    EXPECT_THAT(probe->waits, ElementsAre(std::chrono::milliseconds(150)));
    EXPECT_THAT(activations(), ElementsAre(kSafari));
    EXPECT_EQ(host->workspace().frontmostApplication()->pid, kSafari);
}

TEST_F(WindowHidingServiceTest, FindsTheKeptApplicationByProcessOrByItsBundle) {
    const std::vector<RunningApplication> running = host->workspace().runningApplications();
    PreservedApplication kept = safari();
    EXPECT_EQ(kept.resolve(running)->pid, kSafari);

    // Started again under another process id: the same bundle location and identifier find it.
    kept.pid = 999;
    EXPECT_EQ(kept.resolve(running)->pid, kSafari);
    // Without both, only the process would do, and it is gone.
    PreservedApplication partial = kept;
    partial.bundleID.reset();
    EXPECT_EQ(partial.resolve(running), std::nullopt);
    // The same process with another bundle is not the kept application.
    PreservedApplication moved = safari();
    moved.bundleURL = QUrl::fromLocalFile(QStringLiteral("/Applications/Safari Technology Preview.app"));
    moved.bundleID.reset();
    EXPECT_EQ(moved.resolve(running), std::nullopt);

    // Settling on the service's own timer.
    WindowHidingService hiding(host->workspace(), host->bundle());
    EXPECT_EQ(await(hiding.hideOthers(kept, true, [] { return false; })), 3);
    EXPECT_FALSE(hidden(kSafari));
    EXPECT_THAT(activations(), ElementsAre(kSafari));
}

TEST_F(WindowHidingServiceTest, AKeptApplicationThatQuitIsRefusedBeforeAndNotReactivatedAfter) {
    WindowHidingService hiding = service();

    // Nothing to keep, or the kept one quit before the call: the policy refuses, nothing hides.
    EXPECT_EQ(awaitError(hiding.hideOthers(std::nullopt, true, [] { return false; })), kCannotConfirm);
    PreservedApplication kept = safari();
    quit(QStringLiteral("Safari"));
    EXPECT_EQ(awaitError(hiding.hideOthers(kept, true, [] { return false; })), kCannotConfirm);
    EXPECT_THAT(hiddenOf({kFinder, kMusic, kNotes}), IsEmpty());
    EXPECT_THAT(probe->waits, IsEmpty());

    // Quitting during the settle time: the hiding stands, the kept application is not woken.
    host->reset();
    kept = safari();
    probe->during = [this] { quit(QStringLiteral("Safari")); };
    EXPECT_EQ(await(hiding.hideOthers(kept, true, [] { return false; })), 3);
    EXPECT_THAT(activations(), IsEmpty());
}

TEST_F(WindowHidingServiceTest, NamesTheApplicationsThatStayedVisibleAndDoesNotReactivate) {
    // An application without a localised name is named "应用".
    host->store().update([](QJsonObject &state) {
        QJsonArray entries = applicationEntries(state);
        entries.append(QJsonObject{{QStringLiteral("pid"), 3001}, {QStringLiteral("policy"), QStringLiteral("regular")},
                                   {QStringLiteral("hidden"), false}, {QStringLiteral("terminated"), false}, {QStringLiteral("keepAlive"), false}});
        setApplicationEntries(state, entries);
    });
    for (const char *pid : {"3001", "1288"}) {
        host->scriptCallFault({QStringLiteral("workspace.hide"), QString::fromLatin1(pid), CallFaultKind::Ignore});
    }

    WindowHidingService hiding = service();
    EXPECT_EQ(awaitError(hiding.hideOthers(safari(), true, [] { return false; })), QStringLiteral("以下应用未能隐藏：音乐、应用"));
    EXPECT_THAT(hiddenOf({kFinder, kMusic, kNotes}), ElementsAre(kFinder, kNotes)) << "the hidden ones stay hidden";
    EXPECT_THAT(activations(), IsEmpty());

    // A target that quits meanwhile is neither a failure nor counted.
    host->reset();
    probe->during = [this] { quit(QStringLiteral("Music")); };
    EXPECT_EQ(await(hiding.hideOthers(safari(), false, [] { return false; })), 2);
}

TEST_F(WindowHidingServiceTest, InAcceptanceTestsOnlyTheListedApplicationsMayBeHidden) {
    const QJsonValue testData(QStringLiteral("/tmp/vantermoor-acceptance"));
    const struct {
        const char *what;
        QJsonObject information;
        int hidden;  // -1: the kept application is not in the snapshot and the call is refused
    } cases[] = {
        {"the list names Safari and Notes",
         {{QStringLiteral("VantermoorTestDataDirectory"), testData},
          {QStringLiteral("VantermoorTestWindowHidingBundleIdentifiers"), QJsonArray{QStringLiteral("com.apple.Safari"), QStringLiteral("com.apple.Notes")}}},
         1},
        {"the kept application is not listed",
         {{QStringLiteral("VantermoorTestDataDirectory"), testData},
          {QStringLiteral("VantermoorTestWindowHidingBundleIdentifiers"), QJsonArray{QStringLiteral("com.apple.Notes")}}},
         -1},
        {"only the test-data key", {{QStringLiteral("VantermoorTestDataDirectory"), testData}}, 3},
        {"only the list",
         {{QStringLiteral("VantermoorTestWindowHidingBundleIdentifiers"), QJsonArray{QStringLiteral("com.apple.Safari")}}},
         3},
        {"a list of something else",
         {{QStringLiteral("VantermoorTestDataDirectory"), testData},
          {QStringLiteral("VantermoorTestWindowHidingBundleIdentifiers"), QJsonArray{QStringLiteral("com.apple.Safari"), 7}}},
         3},
    };
    for (const auto &c : cases) {
        host->reset();
        setInformation(c.information);
        WindowHidingService hiding = service();
        if (c.hidden < 0) {
            EXPECT_EQ(awaitError(hiding.hideOthers(safari(), false, [] { return false; })), kCannotConfirm) << c.what;
            EXPECT_THAT(hiddenOf({kFinder, kMusic, kNotes}), IsEmpty()) << c.what;
        } else {
            EXPECT_EQ(await(hiding.hideOthers(safari(), false, [] { return false; })), c.hidden) << c.what;
        }
    }
    // With the list in force, the applications outside it stayed visible whatever their state.
    host->reset();
    setInformation(cases[0].information);
    WindowHidingService hiding = service();
    EXPECT_EQ(await(hiding.hideOthers(safari(), false, [] { return false; })), 1);
    EXPECT_THAT(hiddenOf({kFinder, kMusic, kNotes}), ElementsAre(kNotes));
}

TEST_F(WindowHidingServiceTest, ACancellationStopsBetweenHidesAndPreventsTheReactivation) {
    WindowHidingService hiding = service();

    // Asked before every hide: once it answers true, the rest stay visible.
    int asked = 0;
    EXPECT_EQ(awaitError(hiding.hideOthers(safari(), true, [&asked] { return asked++ >= 1; })), QStringLiteral("操作已取消"));
    EXPECT_THAT(hiddenOf({kFinder, kMusic, kNotes}), ElementsAre(kFinder));
    EXPECT_THAT(probe->waits, IsEmpty());

    // Quitting begins during the settle time: the re-check still confirms, nobody is woken.
    host->reset();
    bool quitting = false;
    probe->during = [&quitting] { quitting = true; };
    EXPECT_EQ(await(hiding.hideOthers(safari(), true, [&quitting] { return quitting; })), 3);
    EXPECT_THAT(activations(), IsEmpty());

    // The wait itself cancelled: no re-check (so no complaint about Music), no reactivation.
    host->reset();
    host->scriptCallFault({QStringLiteral("workspace.hide"), QStringLiteral("1288"), CallFaultKind::Ignore});
    probe->during = nullptr;
    probe->cancelled = true;
    EXPECT_EQ(awaitError(hiding.hideOthers(safari(), true, [] { return false; })), QStringLiteral("操作已取消"));
    EXPECT_THAT(hiddenOf({kFinder, kMusic, kNotes}), ElementsAre(kFinder, kNotes));
    EXPECT_THAT(activations(), IsEmpty());
}

TEST_F(WindowHidingServiceTest, WithNothingToHideItStillSettlesAndReactivatesOnlyWhenAsked) {
    for (const std::int32_t pid : {kFinder, kMusic, kNotes}) ASSERT_TRUE(host->workspace().hide(pid));

    WindowHidingService hiding = service();
    EXPECT_EQ(await(hiding.hideOthers(safari(), false, [] { return false; })), 0);
    EXPECT_THAT(activations(), IsEmpty());
    EXPECT_EQ(await(hiding.hideOthers(safari(), true, [] { return false; })), 0);
    EXPECT_THAT(probe->waits, ElementsAre(std::chrono::milliseconds(150), std::chrono::milliseconds(150)));
    EXPECT_THAT(activations(), ElementsAre(kSafari));
}

} // namespace
