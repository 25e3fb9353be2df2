// The model's timers, its refresh cycle and its feedback on the simulated Mac: the first
// refresh and the 4-second poll, nothing announced when nothing changed, refreshes held back by
// an operation in progress, power snapshots dropped across a write, the keep-awake end time,
// toasts, sheets and pages.

#include "app/model/AppModel.h"

#include "core/SceneJournal.h"
#include "support/AppModelFixture.h"
#include "support/MemoryGateway.h"
#include "support/PrintTo.h"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

// Shorthands for the two switch values, compared against read states and the in-memory gateway's
// contents throughout the tests.
const SettingValue on = SettingValue::toggle(true);
const SettingValue off = SettingValue::toggle(false);

// Helpers for the keep-awake end time, which the model keeps in Preferences and persists to
// Preferences.json.
class AppModelRefreshTest : public AppModelFixture {
protected:
    // Copies the whole preferences, changes only the end time and assigns them back through
    // setPreferences, so the change takes the model's normal assignment and save path.
    void setAwakeUntil(std::optional<Date> until) {
        Preferences preferences = model->preferences();
        preferences.awakeUntil = until;
        model->setPreferences(preferences);
    }
    // Waits for pending saves first, so that the file read afterwards reflects the latest
    // assignment rather than an older one still being written.
    std::optional<Date> storedAwakeUntil() {
        EXPECT_TRUE(savesLanded());
        return JSONFile<Preferences>(dataFile(QStringLiteral("Preferences.json"))).load()->awakeUntil;
    }
    // Started with the keep-awake end time just passed.
    void startExpired() {
        // now - 1 puts the end time one second in the past, so the first clock tick after start
        // already finds it expired.
        setAwakeUntil(now - 1);
        model->start();
        ASSERT_TRUE(settle());
    }
    // One second is the clock timer's interval, as asserted in the first test; settle lets the
    // tasks that the tick started run to completion.
    void tickClock() {
        timers.tick(1000ms);
        ASSERT_TRUE(settle());
    }
    // A non-zero assertion from the gateway means the Mac is being kept awake; zero means none is
    // held.
    bool awake() { return model->gateway().assertion() != 0; }
};

TEST_F(AppModelRefreshTest, StartRefreshesAtOnceThenEveryFourSecondsAndTicksEverySecond) {
    make();
    // Nothing is read at construction, so the states map stays empty until start.
    EXPECT_TRUE(model->states().empty()) << "nothing is read before start";

    model->start();
    // start registers its two repeating timers in this order, the 4-second refresh poll and the
    // 1-second clock tick, and they exist as soon as start returns, before any settling.
    EXPECT_THAT(timers.intervals(), ElementsAre(4000ms, 1000ms));
    ASSERT_TRUE(settle());
    // The first refresh reads every key: one state per SettingKey case.
    EXPECT_EQ(model->states().size(), SettingKey::allCases().size());
    EXPECT_EQ(state(SettingKey::awake), ReadState::value(off));
    EXPECT_TRUE(model->quickPower());
    EXPECT_FALSE(model->quickDisplays().empty());
    EXPECT_FALSE(model->devices().empty());
    EXPECT_TRUE(model->outputID());

    // keepAwake changes the system behind the model's back, so the model only sees it once the
    // 4-second poll fires and refreshes.
    keepAwake();
    timers.tick(4000ms);
    ASSERT_TRUE(settle());
    EXPECT_EQ(state(SettingKey::awake), ReadState::value(on));
}

TEST_F(AppModelRefreshTest, ARefreshThatFindsNothingNewAnnouncesNothing) {
    make();
    // Night Shift cannot be read: the same failure every time.
    fault(QStringLiteral("colour.status"), QStringLiteral("CBBlueLightClient"), CallFaultKind::Fail);
    ASSERT_TRUE(await(model->refresh(false)));
    ASSERT_EQ(state(SettingKey::night)->kind(), ReadState::Case::unavailable);
    EXPECT_FALSE(state(SettingKey::night)->reason().isEmpty());

    // The spies are attached after the first refresh, so they count only what the second refresh
    // announces.
    QSignalSpy states(model.get(), &AppModel::statesChanged);
    QSignalSpy installation(model.get(), &AppModel::focusInstallationChanged);
    QSignalSpy power(model.get(), &AppModel::quickPowerChanged);
    QSignalSpy powerError(model.get(), &AppModel::quickPowerErrorChanged);
    QSignalSpy displays(model.get(), &AppModel::quickDisplaysChanged);
    QSignalSpy displayError(model.get(), &AppModel::quickDisplayErrorChanged);
    QSignalSpy devices(model.get(), &AppModel::devicesChanged);
    QSignalSpy volumes(model.get(), &AppModel::volumesChanged);
    QSignalSpy output(model.get(), &AppModel::outputIDChanged);
    ASSERT_TRUE(await(model->refresh(false)));
    // Each change signal stays silent because the model compares freshly read values with the ones
    // it holds and emits only on a difference.
    for (const QSignalSpy *spy : {&states, &installation, &power, &powerError, &displays, &displayError, &devices, &volumes, &output}) {
        EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
    }

    // A change is announced once.
    keepAwake();
    ASSERT_TRUE(await(model->refresh(false)));
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(state(SettingKey::awake), ReadState::value(on));
}

TEST_F(AppModelRefreshTest, AnOperationInProgressHoldsTheRefreshBack) {
    make();
    // Hiding the desktop runs the defaults tool: the write is in flight while it runs.
    auto write = model->set(SettingKey::desktop, true);
    ASSERT_TRUE(model->busy().contains(QStringLiteral("desktop")));

    // The refresh itself completes, yet with a write in flight it reads neither setting states nor
    // quick choices.
    ASSERT_TRUE(await(model->refresh(false)));
    EXPECT_TRUE(model->states().empty()) << "no key was read";
    EXPECT_FALSE(model->quickPower()) << "no choice was refreshed";
    EXPECT_TRUE(model->quickDisplays().empty());

    // Once the write ends, the busy set is empty again.
    ASSERT_TRUE(await(std::move(write)));
    EXPECT_TRUE(model->busy().isEmpty());
}

TEST_F(AppModelRefreshTest, APowerSnapshotReadAcrossAWriteIsDropped) {
    // Settings in memory: the refresh the write starts when it ends reads them at once and finds
    // the choices still being read, so nothing but the write comes between.
    settings = memoryMac();
    make();
    // The snapshot waits for the power tool; meanwhile keep-awake is written and confirmed.
    auto choices = model->refreshQuickChoices();
    // The keep-awake write runs to completion while the choices task is still pending.
    ASSERT_TRUE(await(model->set(SettingKey::awake, true)));
    ASSERT_TRUE(await(std::move(choices)));

    // The power snapshot began before the write and finished after it, so it is discarded rather
    // than published, and no error takes its place.
    EXPECT_FALSE(model->quickPower()) << "read before the write, dropped after it";
    EXPECT_EQ(model->quickPowerError(), QString());
    // The display snapshot is taken synchronously, before the power read suspends, so the write
    // cannot come between its read and its publication.
    EXPECT_FALSE(model->quickDisplays().empty()) << "the synchronous display snapshot stands";

    // The guard is down again: the next refresh of the choices reads the snapshot.
    ASSERT_TRUE(await(model->refreshQuickChoices()));
    EXPECT_TRUE(model->quickPower());
}

TEST_F(AppModelRefreshTest, TheClockMovesOnlyWhileSomethingCountsDown) {
    make();
    model->start();
    ASSERT_TRUE(settle());
    QSignalSpy clock(model.get(), &AppModel::clockChanged);
    // now counts seconds (keepAwake(30) below yields now + 1800); advancing it without any
    // countdown leaves clock where it was.
    now += 5;
    timers.tick(1000ms);
    ASSERT_TRUE(settle());
    EXPECT_EQ(clock.count(), 0);
    // kLaunch is the fixture's starting time; clock is not republished while nothing counts down.
    EXPECT_EQ(model->clock(), kLaunch);

    // With an end time 60 seconds ahead there is a countdown, so the next tick copies the current
    // time into clock.
    setAwakeUntil(now + 60);
    now += 1;
    timers.tick(1000ms);
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->clock(), now);
}

TEST_F(AppModelRefreshTest, AnExpiredKeepAwakeEndsAtTheNextTickUnlessASceneRuns) {
    make();
    // The system is kept awake first, so the expired end time has something to switch off.
    keepAwake();
    startExpired();

    // The tick sees the end time passed: it releases the assertion, clears and saves awakeUntil,
    // and announces the switch-off with a toast.
    tickClock();
    EXPECT_FALSE(awake());
    EXPECT_FALSE(model->preferences().awakeUntil);
    EXPECT_FALSE(storedAwakeUntil()) << "saved";
    EXPECT_EQ(model->toast(), QStringLiteral("保持唤醒已关闭"));
}

TEST_F(AppModelRefreshTest, AnExpiredKeepAwakeWaitsForTheRunningScene) {
    // A run left behind counts as a running scene.
    JSONFile<SceneRun>(dataFile(QStringLiteral("SceneRecovery.json"))).save(SceneRun(SceneDefinition::defaults().front(), kLaunch - 600));
    make();
    keepAwake();
    startExpired();

    tickClock();
    // While a run is active the expired end time is left alone: the assertion stays and awakeUntil
    // survives the tick.
    EXPECT_TRUE(awake());
    EXPECT_TRUE(model->preferences().awakeUntil);

    // keepCurrent ends the run without restoring; the next tick then performs the switch-off it
    // had put off.
    ASSERT_TRUE(await(model->engine().keepCurrent()));
    tickClock();
    EXPECT_FALSE(awake());
    EXPECT_FALSE(model->preferences().awakeUntil);
}

TEST_F(AppModelRefreshTest, ARefusedOrFailedSwitchOffKeepsTheEndTimeForALaterTick) {
    auto memory = memoryMac();
    // The in-memory Mac starts with keep-awake on, so the tick's switch-off has a real write to
    // make.
    memory->set(SettingKey::awake, on);
    settings = memory;
    make();
    startExpired();

    // A write of keep-awake is in flight: the tick's switch-off is refused.
    memory->suspend(MemoryGateway::Operation::write, SettingKey::awake);
    auto inFlight = model->set(SettingKey::awake, true);
    timers.tick(1000ms);
    spin();
    // The tick found awake busy and started no write of its own, so the end time stays for a later
    // tick.
    EXPECT_TRUE(model->preferences().awakeUntil) << "refused: the end time stays";
    memory->release();
    ASSERT_TRUE(await(std::move(inFlight)));
    ASSERT_TRUE(settle());

    // The switch-off fails: the end time stays too.
    memory->fail(MemoryGateway::Operation::write, SettingKey::awake, QStringLiteral("无法释放唤醒请求（-536870212）"), 1);
    tickClock();
    EXPECT_EQ(model->banner(), QStringLiteral("无法释放唤醒请求（-536870212）"));
    EXPECT_TRUE(model->preferences().awakeUntil);
    // After the failed switch-off both the end time and the system's on value remain.
    EXPECT_EQ(memory->value(SettingKey::awake), on);

    // The single failure is used up, so this tick's write succeeds: the system reads off and the
    // end time is cleared.
    tickClock();
    EXPECT_EQ(memory->value(SettingKey::awake), off);
    EXPECT_FALSE(model->preferences().awakeUntil);
}

TEST_F(AppModelRefreshTest, KeepAwakeStoresItsEndTimeOnlyOnceItsOwnWriteReadsOn) {
    auto memory = memoryMac();
    settings = memory;
    make();

    // The argument is in minutes: 30 × 60 = 1800 seconds after now, stored only after the written
    // value reads back on, then saved and announced.
    ASSERT_TRUE(await(model->keepAwake(30)));
    EXPECT_EQ(memory->value(SettingKey::awake), on);
    EXPECT_EQ(model->preferences().awakeUntil, now + 1800);
    EXPECT_EQ(storedAwakeUntil(), now + 1800);
    EXPECT_EQ(model->toast(), QStringLiteral("保持唤醒已开启"));

    // Already on: the new duration is written through the same path and replaces the end time;
    // none for 0.
    now += 60;
    // 0 minutes means no end time: the field is cleared and the cleared value saved.
    ASSERT_TRUE(await(model->keepAwake(0)));
    EXPECT_FALSE(model->preferences().awakeUntil);
    EXPECT_FALSE(storedAwakeUntil());
    // 15 minutes gives now + 900.
    ASSERT_TRUE(await(model->keepAwake(15)));
    EXPECT_EQ(model->preferences().awakeUntil, now + 900);
    // Each of the three calls wrote on, even with keep-awake already on (for 30, 0 and 15).
    EXPECT_EQ(memory->logOf(QStringLiteral("write awake on")).size(), 3);

    // Not confirmed, or failed: nothing stored.
    memory->set(SettingKey::awake, off);
    // ignoreWrites drops the next write, so the read-back still finds off; the model reports it as
    // not applied and stores no end time.
    memory->ignoreWrites(SettingKey::awake, 1);
    ASSERT_TRUE(await(model->keepAwake(45)));
    EXPECT_EQ(model->banner(), QStringLiteral("系统未能应用此设置，请稍后重试"));
    // A failing write likewise keeps the previous end time, now + 900, and leaves nothing busy.
    memory->fail(MemoryGateway::Operation::write, SettingKey::awake, QStringLiteral("无法创建唤醒请求"), 1);
    ASSERT_TRUE(await(model->keepAwake(60)));
    EXPECT_EQ(model->banner(), QStringLiteral("无法创建唤醒请求"));
    EXPECT_EQ(model->preferences().awakeUntil, now + 900);
    EXPECT_TRUE(model->busy().isEmpty());
}

TEST_F(AppModelRefreshTest, KeepAwakeIsRefusedWhileTheTicksSwitchOffIsInFlight) {
    auto memory = memoryMac();
    memory->set(SettingKey::awake, on);
    settings = memory;
    make();
    startExpired();

    // Holds the tick's switch-off in flight.
    memory->suspend(MemoryGateway::Operation::write, SettingKey::awake);
    timers.tick(1000ms);
    // Waits until the tick's write has registered awake as busy before pressing keepAwake.
    ASSERT_TRUE(spinUntil([&] { return model->busy().contains(QStringLiteral("awake")); }));
    // keepAwake refuses instead of queueing, so its task ends at once and the stale end time now -
    // 1 is untouched.
    ASSERT_TRUE(await(model->keepAwake(30))) << "refused at once";
    EXPECT_EQ(model->preferences().awakeUntil, now - 1);

    memory->release();
    ASSERT_TRUE(settle());
    // Once released, the switch-off completes and clears the end time; the log shows only the
    // tick's write and nothing from the refused keepAwake.
    EXPECT_EQ(memory->value(SettingKey::awake), off);
    EXPECT_FALSE(model->preferences().awakeUntil) << "no end time left for a Mac that no longer stays awake";
    EXPECT_EQ(memory->logOf(QStringLiteral("write awake")), QStringList{QStringLiteral("write awake off")});
}

TEST_F(AppModelRefreshTest, KeepAwakeFinishesByItselfWhenNothingWaitsForIt) {
    auto memory = memoryMac();
    settings = memory;
    make();
    // The press comes from the detail sheet for awake.
    model->present(SheetRoute::detail(QStringLiteral("awake")));

    memory->suspend(MemoryGateway::Operation::write, SettingKey::awake);
    {
        // The sheet's task is gone with the sheet.
        QCoro::Task<> pressed = model->keepAwake(120);
        Q_UNUSED(pressed);
    }
    model->setSheet(std::nullopt);
    // Five seconds pass while the write is held, showing which moment the end time is counted
    // from.
    now += 5;
    memory->release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(memory->value(SettingKey::awake), on);
    // 120 minutes gives 7200 seconds, counted from the later now at which the written value read
    // back on, not from the press.
    EXPECT_EQ(model->preferences().awakeUntil, now + 7200) << "from the moment it read on";
    EXPECT_EQ(storedAwakeUntil(), now + 7200);
}

TEST_F(AppModelRefreshTest, EachToastShowsForThreeSecondsAfterTheLastOne) {
    make();
    // Each notification replaces the toast text and restarts a single 3-second timer.
    model->notify(QStringLiteral("深色模式已开启"));
    // Two seconds later.
    model->notify(QStringLiteral("深色模式已关闭"));
    EXPECT_EQ(timers.running(3000ms), 1u) << "the first toast's timer is gone";
    EXPECT_EQ(model->toast(), QStringLiteral("深色模式已关闭"));

    // Three seconds after the last notification the toast is cleared and its timer is gone.
    timers.tick(3000ms);
    EXPECT_EQ(model->toast(), QString());
    EXPECT_EQ(timers.running(3000ms), 0u);
}

// Views and the delegate assign these; each assignment is announced, the same value again too,
// and reads back as assigned.
TEST_F(AppModelRefreshTest, EveryAssignmentThroughAPublicSetterIsAnnounced) {
    make();
    // Each entry pairs a change signal, given as a member pointer so QSignalSpy can attach to it,
    // with an assignment and a check on the getter.
    struct Setter {
        const char *name;
        void (AppModel::*changed)();
        std::function<void(AppModel &)> assign;
        std::function<bool(const AppModel &)> holds;
    };
    const std::vector<Setter> setters{
        {"page", &AppModel::pageChanged, [](AppModel &m) { m.setPage(QStringLiteral("keys")); },
         [](const AppModel &m) { return m.page() == QLatin1String("keys"); }},
        {"query", &AppModel::queryChanged, [](AppModel &m) { m.setQuery(QStringLiteral("蓝牙")); },
         [](const AppModel &m) { return m.query() == QStringLiteral("蓝牙"); }},
        {"category", &AppModel::categoryChanged, [](AppModel &m) { m.setCategory(QStringLiteral("系统")); },
         [](const AppModel &m) { return m.category() == QStringLiteral("系统"); }},
        {"panel tab", &AppModel::panelTabChanged, [](AppModel &m) { m.setPanelTab(QStringLiteral("全部")); },
         [](const AppModel &m) { return m.panelTab() == QStringLiteral("全部"); }},
        {"panel query", &AppModel::panelQueryChanged, [](AppModel &m) { m.setPanelQuery(QStringLiteral("暗")); },
         [](const AppModel &m) { return m.panelQuery() == QStringLiteral("暗"); }},
        {"banner", &AppModel::bannerChanged, [](AppModel &m) { m.setBanner(QString()); }, [](const AppModel &m) { return m.banner().isEmpty(); }},
        {"cleaner", &AppModel::cleanerActiveChanged, [](AppModel &m) { m.setCleanerActive(false); },
         [](const AppModel &m) { return !m.cleanerActive(); }},
        {"sheet", &AppModel::sheetChanged, [](AppModel &m) { m.setSheet(SheetRoute::help()); },
         [](const AppModel &m) { return m.sheet() == SheetRoute::help(); }},
        {"hot-key errors", &AppModel::hotkeyErrorsChanged, [](AppModel &m) { m.setHotkeyErrors({QStringLiteral("⌘K 已被占用")}); },
         [](const AppModel &m) { return m.hotkeyErrors() == QStringList{QStringLiteral("⌘K 已被占用")}; }},
    };
    // Each setter is called twice with the same value; two emissions show that no equality check
    // suppresses the second announcement.
    for (const Setter &setter : setters) {
        // Names the setter in any failure message from this iteration.
        SCOPED_TRACE(setter.name);
        QSignalSpy spy(model.get(), setter.changed);
        setter.assign(*model);
        setter.assign(*model);
        EXPECT_EQ(spy.count(), 2);
        EXPECT_TRUE(setter.holds(*model));
    }
}

TEST_F(AppModelRefreshTest, APresentedSheetShowsInTheWindowInUse) {
    make();
    QStringList order;
    // showPanel records the host and the sheet id at the moment it runs, so the order against
    // sheetChanged can be checked.
    model->showPanel = [&] { order.append(QStringLiteral("showPanel:") + model->sheetHost() + QLatin1Char('/') + model->sheet()->id()); };
    QObject::connect(model.get(), &AppModel::sheetChanged, [&] { order.append(QStringLiteral("sheet")); });

    model->present(SheetRoute::help());
    // By default a sheet is hosted in the settings window and may be closed.
    EXPECT_EQ(model->sheetHost(), QStringLiteral("settings"));
    EXPECT_FALSE(model->sheetClosingBlocked());
    EXPECT_THAT(order, ElementsAre(QStringLiteral("sheet")));
    // Every showing gets a non-zero instance number; 0 means no sheet is shown.
    const quint64 help = model->sheetInstance();
    EXPECT_NE(help, 0u);

    // Route and window change in one step, announced once, before the panel shows with it.
    order.clear();
    // The surface set before present decides the host; sheetChanged fires first, and by the time
    // showPanel runs, host and route already read panel and energy.
    model->setPresentationSurface(QStringLiteral("panel"));
    model->present(SheetRoute::energy());
    EXPECT_EQ(model->sheetHost(), QStringLiteral("panel"));
    EXPECT_THAT(order, ElementsAre(QStringLiteral("sheet"), QStringLiteral("showPanel:panel/energy")));
    EXPECT_EQ(model->sheet(), SheetRoute::energy());
    EXPECT_FALSE(model->sheetClosingBlocked());
    const quint64 energy = model->sheetInstance();
    EXPECT_NE(energy, help);

    // The same route in the same window is the same showing; in the other window it is another.
    model->present(SheetRoute::energy());
    EXPECT_EQ(model->sheetInstance(), energy);
    model->setPresentationSurface(QStringLiteral("settings"));
    model->present(SheetRoute::energy());
    EXPECT_NE(model->sheetInstance(), energy);

    // Blocking and then clearing the sheet resets both the block and the instance to 0.
    model->setSheetClosingBlocked(model->sheetInstance(), true);
    model->setSheet(std::nullopt);
    EXPECT_FALSE(model->sheetClosingBlocked()) << "a new showing starts unblocked";
    EXPECT_EQ(model->sheetInstance(), 0u);
}

TEST_F(AppModelRefreshTest, ASheetBusyWithItsOperationIsNeitherReplacedNorClosedByAnother) {
    make();
    model->present(SheetRoute::trash());
    const quint64 trash = model->sheetInstance();
    // The trash sheet blocks closing, as a sheet busy with its operation would.
    model->setSheetClosingBlocked(trash, true);
    QSignalSpy changes(model.get(), &AppModel::sheetChanged);

    // Another sheet is refused with the alert sound; the same one again changes nothing.
    model->present(SheetRoute::energy());
    EXPECT_EQ(host->beeps(), 1u);
    model->present(SheetRoute::trash());
    EXPECT_EQ(host->beeps(), 1u);
    EXPECT_EQ(model->sheet(), SheetRoute::trash());
    EXPECT_EQ(model->sheetInstance(), trash);
    EXPECT_TRUE(model->sheetClosingBlocked());
    EXPECT_EQ(changes.count(), 0);

    // A sheet that finishes closes and frees only its own showing.
    model->closeSheet(trash + 1);
    model->setSheetClosingBlocked(trash + 1, false);
    EXPECT_EQ(model->sheet(), SheetRoute::trash());
    EXPECT_TRUE(model->sheetClosingBlocked());
    // Closing with its own instance clears the sheet and the block together.
    model->closeSheet(trash);
    EXPECT_EQ(model->sheet(), std::nullopt);
    EXPECT_FALSE(model->sheetClosingBlocked());

    // Its late completion leaves a sheet shown after it alone, of another route or of the same.
    model->present(SheetRoute::help());
    model->closeSheet(trash);
    EXPECT_EQ(model->sheet(), SheetRoute::help());
    // A fresh trash showing gets a new instance, so the old number neither blocks nor closes it.
    model->present(SheetRoute::trash());
    model->setSheetClosingBlocked(trash, true);
    EXPECT_FALSE(model->sheetClosingBlocked());
    model->closeSheet(trash);
    EXPECT_EQ(model->sheet(), SheetRoute::trash());
    // With no sheet shown, a stale close does nothing; the only beep in the test is still the
    // refused energy sheet.
    model->setSheet(std::nullopt);
    model->closeSheet(trash);
    EXPECT_EQ(model->sheet(), std::nullopt);
    EXPECT_EQ(host->beeps(), 1u);
}

TEST_F(AppModelRefreshTest, NavigatingShowsThePageWithItsSearchCleared) {
    make();
    int shown = 0;
    // Counts how often navigation brings the settings window forward.
    model->showSettings = [&] { ++shown; };
    model->setQuery(QStringLiteral("蓝牙"));
    model->setCategory(QStringLiteral("快捷操作"));

    // navigate sets the page, empties the query and resets the category to 全部, then calls
    // showSettings.
    model->navigate(QStringLiteral("keys"));
    EXPECT_EQ(model->page(), QStringLiteral("keys"));
    EXPECT_EQ(model->query(), QString());
    EXPECT_EQ(model->category(), QStringLiteral("全部"));
    EXPECT_EQ(shown, 1);

    // A null callback is skipped, and navigation still changes the page.
    model->showSettings = nullptr;
    model->navigate(QStringLiteral("about"));
    EXPECT_EQ(model->page(), QStringLiteral("about")) << "an unset callback is skipped";
}

TEST(SheetRouteTest, EveryRouteHasItsIdentity) {
    // Parameterised routes join a prefix and their argument with a dash; a scene without an id
    // gives scene-new.
    const std::vector<std::pair<SheetRoute, QString>> routes{
        {SheetRoute::scene(std::nullopt), QStringLiteral("scene-new")},
        {SheetRoute::scene(QStringLiteral("focus")), QStringLiteral("scene-focus")},
        {SheetRoute::detail(QStringLiteral("lock")), QStringLiteral("detail-lock")},
        {SheetRoute::replaceScene(QStringLiteral("reading")), QStringLiteral("replace-reading")},
        {SheetRoute::devices(), QStringLiteral("devices")},
        {SheetRoute::disks(), QStringLiteral("disks")},
        {SheetRoute::confirmClipboard(), QStringLiteral("confirmClipboard")},
        {SheetRoute::cleanPermission(), QStringLiteral("cleanPermission")},
        {SheetRoute::trash(), QStringLiteral("trash")},
        {SheetRoute::caches(), QStringLiteral("caches")},
        {SheetRoute::energy(), QStringLiteral("energy")},
        {SheetRoute::resolution(), QStringLiteral("resolution")},
        {SheetRoute::help(), QStringLiteral("help")},
        {SheetRoute::focusInstall(), QStringLiteral("focusInstall")},
    };
    for (const auto &[route, id] : routes) EXPECT_EQ(route.id(), id);
}

TEST(ReadStateTest, StatesAreEqualOnlyWhenExactlyEqual) {
    EXPECT_EQ(ReadState::value(SettingValue::level(0.5)), ReadState::value(SettingValue::level(0.5)));
    // Levels compare exactly: 0.5 and 0.501 are different states.
    EXPECT_NE(ReadState::value(SettingValue::level(0.5)), ReadState::value(SettingValue::level(0.501))) << "no tolerance";
    EXPECT_NE(ReadState::value(on), ReadState::value(off));
    EXPECT_EQ(ReadState::unavailable(QStringLiteral("a")), ReadState::unavailable(QStringLiteral("a")));
    EXPECT_NE(ReadState::unavailable(QStringLiteral("a")), ReadState::unavailable(QStringLiteral("b")));
    EXPECT_EQ(ReadState::loading(), ReadState::loading());
    // loading differs from unavailable even when the reason is empty.
    EXPECT_NE(ReadState::loading(), ReadState::unavailable(QString()));
}

} // namespace
