// Quitting through the model, and the model's half of the update gate: shut-down in its order
// with a scene start still applying keys (finishing within the wait, or not), tools still
// running, and the update controller's status with the gate closed by each kind of work in
// progress and open again.

#include "app/model/AppModel.h"

#include "core/SceneJournal.h"
#include "support/AppModelFixture.h"
#include "support/MemoryGateway.h"
#include "support/PrintTo.h"
#include "support/SimUpdateFeed.h"

#include <QJsonArray>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using namespace std::chrono_literals;
using ::testing::Each;
using ::testing::IsEmpty;

namespace {

const SettingValue on = SettingValue::toggle(true);
const SettingValue off = SettingValue::toggle(false);
const QString kBusy = QStringLiteral("请先结束场景、退出屏幕清洁或完成当前操作，再更新青禾小舟。");

// Dark mode and the Dock, applied in that order.
const SceneDefinition kScene(QStringLiteral("evening"), QStringLiteral("晚间"), QStringLiteral("moon"), QString(), 30,
                             {{SettingKey::dark, on}, {SettingKey::dock, on}}, {});

class AppModelShutdownTest : public AppModelFixture {
protected:
    // The settings in memory, with the write of dark mode held.
    std::shared_ptr<MemoryGateway> memoryWithDarkHeld() {
        auto memory = memoryMac();
        memory->suspend(MemoryGateway::Operation::write, SettingKey::dark);
        return memory;
    }
};

TEST_F(AppModelShutdownTest, QuittingDuringASceneStartStopsItWaitsForItThenRestoresAndReleasesKeepAwake) {
    auto memory = memoryWithDarkHeld();
    settings = memory;
    make();
    model->start();
    ASSERT_TRUE(settle());
    keepAwake();
    auto begin = model->engine().begin(kScene, now);
    ASSERT_TRUE(model->engine().busy());
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() == 1; })) << "at dark's write";

    // The held write ends during the third step of the wait.
    pauses->during = [&] {
        if (pauses->seconds.size() == 3) memory->release();
    };
    ASSERT_TRUE(await(model->shutdown()));

    EXPECT_EQ(pauses->seconds, (std::vector<double>{0.05, 0.05, 0.05}));
    EXPECT_TRUE(model->shuttingDown());
    EXPECT_EQ(timers.running(4000ms) + timers.running(1000ms), 0u) << "the poll and the clock stopped";
    EXPECT_FALSE(model->engine().active()) << "the scene was ended";
    EXPECT_EQ(memory->value(SettingKey::dark), off) << "restored";
    EXPECT_THAT(memory->logOf(QStringLiteral("writeScene dock")), IsEmpty()) << "stopped before its next key";
    EXPECT_EQ(model->toast(), QStringLiteral("已恢复场景设置，并保留手动调整"));
    EXPECT_EQ(model->gateway().assertion(), 0u);
    EXPECT_THAT(host->heldAssertions(), IsEmpty());
    EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral("SceneRecovery.json"))));
    ASSERT_TRUE(await(std::move(begin)));
}

TEST_F(AppModelShutdownTest, AnEngineStillBusyAfterFourSecondsIsNotWaitedForLonger) {
    auto memory = memoryWithDarkHeld();
    settings = memory;
    make();
    keepAwake();
    auto begin = model->engine().begin(kScene, now);
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() == 1; })) << "at dark's write";

    ASSERT_TRUE(await(model->shutdown()));

    EXPECT_THAT(pauses->seconds, Each(0.05));
    EXPECT_NEAR(std::accumulate(pauses->seconds.begin(), pauses->seconds.end(), 0.0), 4.0, 0.051);
    // Ending the scene is refused by the busy engine; its journal stays for the next launch.
    EXPECT_EQ(model->banner(), QStringLiteral("场景操作正在进行，请稍候"));
    EXPECT_TRUE(model->engine().active());
    EXPECT_EQ(model->gateway().assertion(), 0u) << "released all the same";
    EXPECT_THAT(host->heldAssertions(), IsEmpty());

    memory->release();
    ASSERT_TRUE(await(std::move(begin)));
    EXPECT_TRUE(QFile::exists(dataFile(QStringLiteral("SceneRecovery.json"))));
}

TEST_F(AppModelShutdownTest, QuittingWaitsForAWriteStillVerifyingWithinTheSameFourSeconds) {
    // A switch's write still running when the quit begins (the tool has run; its read-back waits)
    // ends before the application may terminate, so nothing it holds is left suspended.
    auto memory = memoryWithDarkHeld();
    settings = memory;
    make();
    auto write = model->set(SettingKey::dark, true);
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() == 1; }));
    ASSERT_FALSE(model->busy().isEmpty());

    pauses->during = [&] {
        if (pauses->seconds.size() == 2) memory->release();
    };
    ASSERT_TRUE(await(model->shutdown()));
    EXPECT_EQ(pauses->seconds, (std::vector<double>{0.05, 0.05}));
    EXPECT_TRUE(model->busy().isEmpty());
    EXPECT_TRUE(write.isReady()) << "the write ended before the quit did";
    ASSERT_TRUE(await(std::move(write)));
}

TEST_F(AppModelShutdownTest, QuittingEndsOnlyOnceTheSavesStillQueuedHaveLanded) {
    make();
    holdSaves();
    Preferences changed = model->preferences();
    changed.layout = QStringLiteral("list");
    model->setPreferences(changed);

    auto quitting = model->shutdown();
    spin();
    EXPECT_FALSE(quitting.isReady()) << "the application may not terminate yet";
    releaseSaves();
    ASSERT_TRUE(await(std::move(quitting)));
    EXPECT_EQ(JSONFile<Preferences>(dataFile(QStringLiteral("Preferences.json"))).load()->layout, QStringLiteral("list"));
}

TEST_F(AppModelShutdownTest, QuittingEndsRunningToolsAndEverythingAfterwardsIsRefused) {
    make();
    // Hiding the desktop hangs in the defaults tool until shut-down ends it.
    hangTool(QStringLiteral("defaults"), {QStringLiteral("write")});
    auto write = model->set(SettingKey::desktop, true);
    ASSERT_TRUE(model->busy().contains(QStringLiteral("desktop")));

    // However long the ended tool takes to wind up on a loaded machine, it stays within the wait.
    pauses->during = [&] { pauses->monotonic -= pauses->seconds.back(); };
    ASSERT_TRUE(await(model->shutdown()));
    EXPECT_TRUE(write.isReady()) << "the quit waited for the ended write to wind up";
    ASSERT_TRUE(await(std::move(write)));
    EXPECT_FALSE(model->banner().isEmpty()) << "the ended write is reported";
    EXPECT_TRUE(model->busy().isEmpty());
    EXPECT_THAT(pauses->seconds, Each(0.05));

    ASSERT_TRUE(await(model->refresh(true)));
    EXPECT_TRUE(model->states().empty()) << "a refresh reads nothing";
    ASSERT_TRUE(await(model->refreshQuickChoices()));
    EXPECT_FALSE(model->quickPower());
}

// One kind of work in progress that holds updates back, and how it ends.
struct Closer {
    const char *name;
    std::function<void(AppModel &)> close;
    std::function<void(AppModel &)> open;
};

TEST_F(AppModelShutdownTest, WorkInProgressHoldsUpdateChecksBack) {
    // A journal left behind: a scene awaiting recovery.
    const QString support = host->userFolders().applicationSupport() + QStringLiteral("/青禾小舟");
    JSONFile<SceneRun>(support + QStringLiteral("/SceneRecovery.json")).save(SceneRun(kScene, now - 60));
    make(std::nullopt);
    AppUpdateController &updater = model->updater();
    updater.canProceed = [this] { return model->updatesMayProceed(); };
    updater.start();
    spin();
    ASSERT_TRUE(updater.canCheckForUpdates());

    std::optional<QCoro::Task<>> write;
    const std::vector<Closer> closers{
        {"a scene run", [](AppModel &) {}, [](AppModel &model) { EXPECT_TRUE(await(model.engine().keepCurrent())); }},
        {"a sheet's operation in flight",
         [](AppModel &model) {
             model.present(SheetRoute::trash());
             model.setSheetClosingBlocked(model.sheetInstance(), true);
         },
         [](AppModel &model) { model.setSheet(std::nullopt); }},
        {"screen cleaning", [](AppModel &model) { model.setCleanerActive(true); }, [](AppModel &model) { model.setCleanerActive(false); }},
        {"a write in flight", [&](AppModel &model) { write = model.set(SettingKey::desktop, true); },
         [&](AppModel &) { ASSERT_TRUE(await(std::move(*write))); }},
    };
    for (const Closer &closer : closers) {
        SCOPED_TRACE(closer.name);
        const auto requests = updatesValue(*host, QStringLiteral("requests")).toArray().size();
        closer.close(*model);
        EXPECT_FALSE(model->updatesMayProceed());
        updater.checkForUpdates();
        spin();
        EXPECT_EQ(updater.statusText(), kBusy);
        EXPECT_EQ(updatesValue(*host, QStringLiteral("requests")).toArray().size(), requests) << "the framework was not asked";
        closer.open(*model);
    }

    ASSERT_TRUE(settle());
    EXPECT_TRUE(model->updatesMayProceed());
    updater.checkForUpdates();
    EXPECT_EQ(updater.statusText(), QStringLiteral("正在检查更新…"));
    ASSERT_TRUE(spinUntil([&] { return updater.statusText() != QStringLiteral("正在检查更新…"); }));
    EXPECT_EQ(updater.statusText(), QStringLiteral("当前已是最新版本"));
}

} // namespace
