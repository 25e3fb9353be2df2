// Scenes and the small preference edits through the model on the simulated Mac: the favourite
// buttons and their moves, saving scene definitions and their summaries, starting a scene
// (the replace prompt, every guard, validation, Do Not Disturb's shortcut, the automatic and the
// interactive actions, problems in plain words, quitting during the start), ending, keeping and
// recovering a run, and launch at login.

#include "app/model/AppModel.h"

#include "core/SceneJournal.h"
#include "platform/sim/FocusState.h"
#include "support/AppModelFixture.h"
#include "support/PrintTo.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const SettingValue on = SettingValue::toggle(true);
const SettingValue off = SettingValue::toggle(false);
// kWait is the banner every refused start shows; kIncomplete is the validation message for a scene
// without any change or action, whose name is never empty here.
const QString kWait = QStringLiteral("请等待当前操作完成");
const QString kIncomplete = QStringLiteral("请填写名称并至少选择一项功能");

// Builds a definition named 场景 followed by the id; every other field is fixed, so tests differ
// only in id, changes and actions.
SceneDefinition scene(QString id, SettingChanges changes, QStringList actions = {}) {
    const QString name = QStringLiteral("场景") + id;
    return SceneDefinition(std::move(id), name, QStringLiteral("moon"), QString(), 30, std::move(changes), std::move(actions));
}

class AppModelScenesTest : public AppModelFixture {
protected:
    // The model over settings kept in memory unless a test makes its own.
    void makeInMemory() {
        memory = memoryMac();
        settings = memory;
        make();
        watch();
    }
    void watch() {
        // The callback gets the preferences before and after each change; only the favourites
        // after it are kept, one entry per save.
        model->preferencesChanged = [this](const Preferences &, const Preferences &after) { saved.push_back(after.favorites); };
    }

    // The favourites as stored, without a save being counted.
    void setFavorites(QStringList favorites) {
        Preferences preferences = model->preferences();
        preferences.favorites = std::move(favorites);
        model->setPreferences(preferences);
        saved.clear();
    }
    std::optional<Preferences> storedPreferences() {
        // Waits for saves to land before reading the file back.
        EXPECT_TRUE(savesLanded());
        return JSONFile<Preferences>(dataFile(QStringLiteral("Preferences.json"))).load();
    }
    // The journal file exists while a run is journalled; its absence means no run is kept on disk.
    bool journalExists() const { return QFile::exists(dataFile(QStringLiteral("SceneRecovery.json"))); }
    std::optional<QString> sheetID() const { return model->sheet() ? std::optional<QString>(model->sheet()->id()) : std::nullopt; }

    // Night Shift as the system shows it, read through a gateway of its own.
    std::optional<SettingValue> systemNight() {
        SystemGateway gateway(*host);
        return await(gateway.read(SettingKey::night));
    }
    void setSystemNight(bool value) {
        SystemGateway gateway(*host);
        ASSERT_TRUE(await(gateway.write(SettingKey::night, SettingValue::toggle(value))));
    }

    std::shared_ptr<MemoryGateway> memory;
    // The favourites of each saved change, in order.
    std::vector<QStringList> saved;
};

// MARK: Favourites

TEST_F(AppModelScenesTest, FavoritesAreTheBuiltInActionsOfTheStoredIdsInOrder) {
    makeInMemory();
    // The stored list keeps its order; the two ids without a built-in entry are left out of
    // favorites().
    setFavorites({QStringLiteral("lock"), QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301"), QStringLiteral("brightness"),
                  QStringLiteral("dark")});
    EXPECT_EQ(idsOf(model->favorites()), (QStringList{QStringLiteral("lock"), QStringLiteral("dark")}))
        << "custom actions and the scene-only brightness have no built-in entry";
}

TEST_F(AppModelScenesTest, FavoriteAppendsAnAbsentIdAndRemovesEveryOccurrenceOfAPresentOne) {
    makeInMemory();
    // lock appears twice: favorite removes every occurrence of a present id and appends an absent
    // one at the end.
    setFavorites({QStringLiteral("dark"), QStringLiteral("lock"), QStringLiteral("mic"), QStringLiteral("lock")});

    model->favorite(QStringLiteral("lock"));
    EXPECT_EQ(model->preferences().favorites, (QStringList{QStringLiteral("dark"), QStringLiteral("mic")}));
    model->favorite(QStringLiteral("trash"));
    EXPECT_EQ(model->preferences().favorites, (QStringList{QStringLiteral("dark"), QStringLiteral("mic"), QStringLiteral("trash")}));

    // Each call saves exactly once, with the list as it stands after that call.
    EXPECT_THAT(saved, ElementsAre(QStringList{QStringLiteral("dark"), QStringLiteral("mic")},
                                   QStringList{QStringLiteral("dark"), QStringLiteral("mic"), QStringLiteral("trash")}))
        << "one save per call";
    EXPECT_EQ(storedPreferences()->favorites, model->preferences().favorites);
}

TEST_F(AppModelScenesTest, MoveSwapsWithTheEntryOffsetAwayOnlyInsideTheList) {
    makeInMemory();
    // b appears twice, so the duplicate case shows that move acts on the first occurrence only.
    const QStringList start{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("b")};
    struct Case {
        const char *name;
        QString id;
        qsizetype offset;
        QStringList after;  // empty: unchanged and not saved
    };
    // Extreme offsets check that the target position is refused rather than wrapped around.
    constexpr qsizetype most = std::numeric_limits<qsizetype>::max();
    constexpr qsizetype least = std::numeric_limits<qsizetype>::min();
    // c at index 2 with -1 swaps with index 1; the first b at index 1 with +2 swaps with the other
    // b at index 3, so the list looks unchanged yet is saved once; a with -1 and b with +3 (1 + 3
    // = 4) fall outside.
    const Case cases[] = {
        {"one up", QStringLiteral("c"), -1, {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("b")}},
        {"the first occurrence", QStringLiteral("b"), 2, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("b")}},
        {"first one up", QStringLiteral("a"), -1, {}},
        {"last one down", QStringLiteral("b"), 3, {}},
        {"absent", QStringLiteral("z"), 1, {}},
        {"far beyond the end", QStringLiteral("c"), most, {}},
        {"far before the start", QStringLiteral("c"), least, {}},
    };
    for (const Case &c : cases) {
        // Each case starts from the same list with the save log cleared.
        setFavorites(start);
        model->move(c.id, c.offset);
        if (c.after.isEmpty()) {
            EXPECT_EQ(model->preferences().favorites, start) << c.name;
            EXPECT_THAT(saved, IsEmpty()) << c.name;
        } else {
            EXPECT_EQ(model->preferences().favorites, c.after) << c.name;
            EXPECT_EQ(saved.size(), 1u) << c.name;
        }
    }
}

TEST_F(AppModelScenesTest, ADroppedFavoriteLandsInFrontOfTheTargetInOneSave) {
    makeInMemory();
    const QStringList start{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    setFavorites(start);
    // Dropped on the entry right before it: never a list without it, on disk or in a view.
    int assigned = 0;
    // Counting assignments shows the move is one assignment, not a removal followed by an
    // insertion.
    QObject::connect(model.get(), &AppModel::preferencesAssigned, [&] { ++assigned; });
    // c leaves index 2 and is inserted in front of b at index 1: a, c, b.
    model->moveDropped(QStringLiteral("c"), QStringLiteral("b"));
    EXPECT_THAT(saved, ElementsAre(QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));
    EXPECT_EQ(assigned, 1);
    // Dropped on an entry further down.
    setFavorites(start);
    // a is taken out, leaving b, c, and is inserted in front of c: b, a, c.
    model->moveDropped(QStringLiteral("a"), QStringLiteral("c"));
    EXPECT_EQ(model->preferences().favorites, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(storedPreferences()->favorites, model->preferences().favorites);

    setFavorites(start);
    // Dropping on itself, dropping an absent id and dropping on an absent target each change and
    // save nothing.
    model->moveDropped(QStringLiteral("a"), QStringLiteral("a"));
    model->moveDropped(QStringLiteral("z"), QStringLiteral("a"));
    model->moveDropped(QStringLiteral("a"), QStringLiteral("z"));
    EXPECT_EQ(model->preferences().favorites, start);
    EXPECT_THAT(saved, IsEmpty());
}

// MARK: Scene definitions

TEST_F(AppModelScenesTest, SavingASceneReplacesItInPlaceOrAppendsItAndAnInvalidOneChangesNothing) {
    makeInMemory();
    const std::vector<SceneDefinition> defaults = model->preferences().scenes;
    // The default preferences hold three scenes.
    ASSERT_EQ(defaults.size(), 3u);

    // A scene with an existing id replaces it at its index; a new id is appended at the end.
    SceneDefinition meeting = defaults[1];
    meeting.name = QStringLiteral("周会");
    EXPECT_TRUE(await(model->saveScene(meeting)));
    SceneDefinition added = scene(QStringLiteral("new"), {{SettingKey::mic, on}});
    EXPECT_TRUE(await(model->saveScene(added)));
    const std::vector<SceneDefinition> expected{defaults[0], meeting, defaults[2], added};
    EXPECT_EQ(model->preferences().scenes, expected);
    EXPECT_EQ(storedPreferences()->scenes, expected);

    saved.clear();
    // A scene with neither changes nor actions fails with kIncomplete, leaving the list as it was
    // and saving nothing.
    EXPECT_EQ(awaitError(model->saveScene(scene(QStringLiteral("empty"), {}))), kIncomplete);
    EXPECT_EQ(model->preferences().scenes, expected);
    EXPECT_THAT(saved, IsEmpty());
}

TEST_F(AppModelScenesTest, ASceneThatCouldNotBeWrittenIsThrownNotBanneredAndTheNextSaveWritesIt) {
    makeInMemory();
    // A folder where "Preferences.json" belongs.
    ASSERT_TRUE(QFile::remove(dataFile(QStringLiteral("Preferences.json"))));
    // A directory now stands at Preferences.json, so writing the file fails.
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("Preferences.json/inside"))));
    const SceneDefinition added = scene(QStringLiteral("new"), {{SettingKey::mic, on}});

    // The save error is thrown to the awaiting caller with a prefix; the banner stays empty, while
    // the scene is kept in memory and the delegate is still told.
    const QString message = awaitError(model->saveScene(added));
    EXPECT_TRUE(message.startsWith(QStringLiteral("保存设置失败："))) << message.toStdString();
    EXPECT_EQ(model->banner(), QString()) << "said once, by the editor";
    EXPECT_EQ(model->preferences().scenes.back(), added) << "kept in memory";
    EXPECT_EQ(saved.size(), 1u) << "the delegate hears of the change";

    // With the directory removed, the next save of the same scene writes the whole preferences,
    // including the earlier addition.
    ASSERT_TRUE(QDir(dataFile(QStringLiteral("Preferences.json"))).removeRecursively());
    EXPECT_TRUE(await(model->saveScene(added)));
    ASSERT_TRUE(storedPreferences());
    EXPECT_EQ(storedPreferences()->scenes, model->preferences().scenes);
    EXPECT_EQ(model->banner(), QString());
}

TEST_F(AppModelScenesTest, ASummaryListsTheSettingsInKeyOrderThenTheActions) {
    const SceneDefinition example = scene(QStringLiteral("s"), {{SettingKey::dark, on}, {SettingKey::brightness, SettingValue::level(0.5)}},
                                          {QStringLiteral("clipboard"), QStringLiteral("windows")});
    // Settings appear in key order rather than insertion order, brightness before dark; actions
    // follow, clipboard labelled 操作 and windows 自动.
    EXPECT_THAT(AppModel::sceneSummary(example), ElementsAre(QStringLiteral("亮度设为 50%"), QStringLiteral("开启深色模式"),
                                                             QStringLiteral("操作 · 清空剪贴板"), QStringLiteral("自动 · 隐藏其他窗口")));
    // A level where a switch belongs, an off target, an id outside the catalogue.
    EXPECT_THAT(AppModel::sceneSummary(scene(QStringLiteral("t"), {{SettingKey::mic, SettingValue::level(1)}, {SettingKey::awake, off}},
                                             {QStringLiteral("teleport")})),
                ElementsAre(QStringLiteral("关闭保持唤醒"), QStringLiteral("关闭麦克风静音"), QStringLiteral("操作 · teleport")));
    // An empty scene has an empty summary.
    EXPECT_THAT(AppModel::sceneSummary(scene(QStringLiteral("u"), {})), IsEmpty());
}

TEST_F(AppModelScenesTest, TheBrightnessLineTruncatesAnyStoredNumber) {
    struct Case {
        SettingValue target;
        QString line;
    };
    // Level × 100 is truncated toward zero and clamped to the 64-bit range: 0.29 × 100 is 28.999…
    // so 28; 1e300 and infinity clamp to the maximum, -1e300 to the minimum; NaN and a switch
    // value give 0.
    const Case cases[] = {
        {SettingValue::level(0.29), QStringLiteral("亮度设为 28%")},  // 28.999…: truncated, not rounded
        {SettingValue::level(0.5), QStringLiteral("亮度设为 50%")},
        {SettingValue::level(1.5), QStringLiteral("亮度设为 150%")},
        {SettingValue::level(-0.5), QStringLiteral("亮度设为 -50%")},
        {SettingValue::level(1e300), QStringLiteral("亮度设为 9223372036854775807%")},
        {SettingValue::level(-1e300), QStringLiteral("亮度设为 -9223372036854775808%")},
        {SettingValue::level(std::numeric_limits<double>::infinity()), QStringLiteral("亮度设为 9223372036854775807%")},
        {SettingValue::level(std::nan("")), QStringLiteral("亮度设为 0%")},
        {on, QStringLiteral("亮度设为 0%")},
    };
    for (const Case &c : cases) {
        EXPECT_THAT(AppModel::sceneSummary(scene(QStringLiteral("b"), {{SettingKey::brightness, c.target}})), ElementsAre(c.line)) << c.line.toStdString();
    }
}

TEST_F(AppModelScenesTest, AStoredSceneWithAHugeBrightnessIsSummarisedAndRefusedAtItsStart) {
    // Kept in "Preferences.json" as it stands: the file may hold any finite number.
    Preferences stored;
    // 1e308 is finite, so JSON can store it as it is.
    stored.scenes = {SceneDefinition(QStringLiteral("x"), QStringLiteral("极亮"), QStringLiteral("sun.max"), QString(), 30,
                                     {{SettingKey::brightness, SettingValue::level(1e308)}, {SettingKey::awake, on}}, {})};
    JSONFile<Preferences>(dataFile(QStringLiteral("Preferences.json"))).save(stored);
    makeInMemory();
    // The banner is streamed so that a failed load explains itself.
    ASSERT_EQ(model->preferences().scenes.size(), 1u) << model->banner().toStdString();
    const SceneDefinition loaded = model->preferences().scenes.front();
    // Key order puts awake before brightness, and the huge level is clamped in the text.
    EXPECT_THAT(AppModel::sceneSummary(loaded), ElementsAre(QStringLiteral("开启保持唤醒"), QStringLiteral("亮度设为 9223372036854775807%")));

    // Validation refuses the level before anything is written, and the engine stays idle.
    ASSERT_TRUE(await(model->beginSceneNow(loaded)));
    EXPECT_EQ(model->banner(), QStringLiteral("请设置有效的亮度"));
    EXPECT_THAT(memory->logOf(QStringLiteral("writeScene")), IsEmpty());
    EXPECT_FALSE(model->engine().active());
}

// MARK: Starting a scene

TEST_F(AppModelScenesTest, AStartAppliesTheSettingsPublishesTheQueueAndStepsThroughIt) {
    // This model reads through the simulated system, so systemNight sees what the scene wrote.
    make();
    watch();
    const SceneDefinition evening = scene(QStringLiteral("evening"), {{SettingKey::night, on}, {SettingKey::awake, on}},
                                          {QStringLiteral("clipboard"), QStringLiteral("lock")});
    std::vector<bool> starting;
    // Records sceneStarting at each change: raised at the call, lowered when the start is over.
    QObject::connect(model.get(), &AppModel::sceneStartingChanged, [&] { starting.push_back(model->sceneStarting()); });
    // Moving now makes the run's start time distinguishable from launch.
    now += 42;

    model->beginScene(evening);
    EXPECT_TRUE(model->sceneStarting()) << "taken at the call; the start runs in a task of its own";
    EXPECT_FALSE(model->engine().active());
    ASSERT_TRUE(settle());

    EXPECT_THAT(starting, ElementsAre(true, false));
    ASSERT_TRUE(model->engine().active());
    EXPECT_EQ(model->engine().active()->start, now);
    EXPECT_EQ(systemNight(), on);
    // Keep-awake on shows as a non-zero assertion; the run is journalled.
    EXPECT_NE(model->gateway().assertion(), 0u);
    EXPECT_TRUE(journalExists());
    // The settings went to the engine; clipboard and lock became the interactive queue, with the
    // first one current.
    ASSERT_TRUE(model->sceneActionQueue());
    EXPECT_EQ(model->sceneActionQueue()->current(), QStringLiteral("clipboard"));
    // A running scene counts down, so clock follows now.
    EXPECT_EQ(model->clock(), now);
    EXPECT_EQ(model->toast(), QStringLiteral("已进入场景evening"));
    EXPECT_EQ(model->banner(), QString());
    EXPECT_TRUE(model->isSceneRunning(evening));
    EXPECT_FALSE(model->isSceneRunning(scene(QStringLiteral("other"), {})));
    EXPECT_EQ(state(SettingKey::night), ReadState::value(on)) << "refreshed at the end";

    // A sheet holds the queue where it is.
    model->present(SheetRoute::confirmClipboard());
    EXPECT_FALSE(model->canAdvanceSceneAction());
    model->advanceSceneAction();
    EXPECT_EQ(model->sceneActionQueue()->current(), QStringLiteral("clipboard"));
    model->setSheet(std::nullopt);

    // Each advance moves to the next action; after the last one the queue is dropped with a toast,
    // while the run stays active.
    model->advanceSceneAction();
    EXPECT_EQ(model->sceneActionQueue()->current(), QStringLiteral("lock"));
    model->advanceSceneAction();
    EXPECT_FALSE(model->sceneActionQueue());
    EXPECT_EQ(model->toast(), QStringLiteral("场景操作列表已结束"));
    EXPECT_TRUE(model->isSceneRunning(evening)) << "its run goes on";
}

TEST_F(AppModelScenesTest, TwoClicksInOneTurnStartOnceAndEndOnceWithoutARefusal) {
    makeInMemory();
    const SceneDefinition evening = scene(QStringLiteral("evening"), {{SettingKey::dark, on}}, {QStringLiteral("lock")});
    // Both clicks come in the same turn, yet only one task is pending; no refusal banner appears
    // and dark is written once.
    model->beginScene(evening);
    model->beginScene(evening);
    EXPECT_EQ(model->pendingTasks(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->banner(), QString());
    EXPECT_EQ(model->toast(), QStringLiteral("已进入场景evening"));
    EXPECT_EQ(memory->logOf(QStringLiteral("writeScene dark")).size(), 1);

    // The change is announced with the engine already busy, so views disable at once.
    std::vector<bool> busyWhenAnnounced;
    // Records engine().busy() at each emission of engineChanged.
    QObject::connect(model.get(), &AppModel::engineChanged, [&] { busyWhenAnnounced.push_back(model->engine().busy()); });
    // Holding the read of dark stops the restore midway.
    memory->suspend(MemoryGateway::Operation::read, SettingKey::dark);
    auto first = model->endScene();
    // The second endScene is answered by the restore already under way: it completes while the
    // first is still held.
    auto second = model->endScene();
    // So far engineChanged fired once, with the engine already busy.
    EXPECT_THAT(busyWhenAnnounced, ElementsAre(true));
    ASSERT_TRUE(await(std::move(second))) << "the restore under way answers it";
    // Waits until the held read has actually been reached before releasing it.
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() == 1; }));
    memory->release();
    ASSERT_TRUE(await(std::move(first)));
    EXPECT_EQ(model->banner(), QString());
    EXPECT_EQ(model->toast(), QStringLiteral("已恢复场景设置，并保留手动调整"));
    // dark was written twice: once by applying, once by restoring.
    EXPECT_EQ(memory->logOf(QStringLiteral("writeScene dark")).size(), 2) << "applied once, restored once";
    EXPECT_FALSE(model->engine().active());

    // A queued start that fails still lowers the flag.
    model->beginScene(scene(QStringLiteral("empty"), {}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->banner(), kIncomplete);
    EXPECT_FALSE(model->sceneStarting());
}

TEST_F(AppModelScenesTest, AnotherStartWhileAScenesRunOrQueueIsInForceAsksToReplaceIt) {
    makeInMemory();
    const SceneDefinition replacement = scene(QStringLiteral("next"), {{SettingKey::dark, on}});

    // Only a queue.
    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("steps"), {}, {QStringLiteral("trash")}))));
    ASSERT_TRUE(model->sceneActionQueue());
    EXPECT_FALSE(model->engine().active());
    EXPECT_EQ(model->toast(), QStringLiteral("已进入场景steps"));
    // With a queue in force, beginScene opens the replace sheet for the new scene instead of
    // starting it, and launches no task.
    model->beginScene(replacement);
    EXPECT_EQ(sheetID(), QStringLiteral("replace-next"));
    EXPECT_EQ(model->pendingTasks(), 0);

    // A run, once the queue is gone.
    model->keepCurrent();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("run"), {{SettingKey::mic, on}}))));
    ASSERT_TRUE(model->engine().active());
    model->setSheet(std::nullopt);
    model->beginScene(replacement);
    EXPECT_EQ(sheetID(), QStringLiteral("replace-next"));
    EXPECT_EQ(model->pendingTasks(), 0);
    // No write of dark happened: the replacement was never started.
    EXPECT_THAT(memory->logOf(QStringLiteral("writeScene dark")), IsEmpty());
}

TEST_F(AppModelScenesTest, EveryGuardRefusesAStartAndLeavesEverythingAsItWas) {
    makeInMemory();
    const SceneDefinition refused = scene(QStringLiteral("refused"), {{SettingKey::dark, on}}, {QStringLiteral("lock")});
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::function<void()> release;
        bool quietStart;  // beginScene itself refuses without a word
    };
    // Keeps the suspended set task alive between arranging and releasing a case.
    std::optional<QCoro::Task<>> pending;
    const Case cases[] = {
        {"a setting write in flight",
         [&] {
             memory->suspend(MemoryGateway::Operation::write, SettingKey::mic);
             pending.emplace(model->set(SettingKey::mic, true));
         },
         [&] {
             memory->release();
             ASSERT_TRUE(await(std::move(*pending)));
         },
         false},
        {"the engine busy", [&] { holdSceneStart(*memory, false); }, [&] { releaseHeld(); }, true},
        {"another scene starting", [&] { holdSceneStart(*memory, true); }, [&] { releaseHeld(); }, true},
        {"screen cleaning", [&] { model->setCleanerActive(true); }, [&] { model->setCleanerActive(false); }, true},
    };
    for (const Case &c : cases) {
        c.arrange();
        // The log and banner are cleared after arranging, so only what the start attempts is seen.
        memory->clearLog();
        model->setBanner(QString());
        // Compared afterwards: a refused start must leave the flag as it was, raised or not.
        const bool starting = model->sceneStarting();

        model->beginScene(refused);
        // Only with a setting write in flight does beginScene launch a task; the other guards
        // refuse inside beginScene with no task and no banner.
        EXPECT_EQ(model->pendingTasks() > 0, !c.quietStart) << c.name;
        EXPECT_EQ(model->sheet(), std::nullopt) << c.name;
        ASSERT_TRUE(settle());
        EXPECT_EQ(model->banner(), c.quietStart ? QString() : kWait) << c.name << ": the start launched ends at once";
        // beginSceneNow refuses with kWait under every guard.
        ASSERT_TRUE(await(model->beginSceneNow(refused))) << c.name;
        EXPECT_EQ(model->banner(), kWait) << c.name;
        EXPECT_EQ(model->sceneStarting(), starting) << c.name;
        EXPECT_FALSE(model->sceneActionQueue()) << c.name;
        EXPECT_THAT(memory->logOf(QStringLiteral("writeScene")), IsEmpty()) << c.name;
        c.release();
        ASSERT_TRUE(settle());
    }

    // A run awaiting recovery and a queue are refused here as well (beginScene asks to replace
    // them); shutting down refuses both without a word from beginScene.
    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("steps"), {}, {QStringLiteral("trash")}))));
    model->setBanner(QString());
    ASSERT_TRUE(await(model->beginSceneNow(refused)));
    EXPECT_EQ(model->banner(), kWait);
    // After shutdown beginScene launches nothing and opens no sheet, while beginSceneNow still
    // answers kWait; nothing is ever written.
    ASSERT_TRUE(await(model->shutdown()));
    model->beginScene(refused);
    EXPECT_EQ(model->pendingTasks(), 0);
    EXPECT_EQ(model->sheet(), std::nullopt);
    model->setBanner(QString());
    ASSERT_TRUE(await(model->beginSceneNow(refused)));
    EXPECT_EQ(model->banner(), kWait);
    EXPECT_THAT(memory->logOf(QStringLiteral("writeScene")), IsEmpty());
}

TEST_F(AppModelScenesTest, AStartThatFailsValidationOrInTheEngineShowsItsReason) {
    makeInMemory();
    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("empty"), {}))));
    EXPECT_EQ(model->banner(), kIncomplete);
    EXPECT_FALSE(model->sceneStarting());
    EXPECT_FALSE(model->sceneActionQueue());
    EXPECT_EQ(model->toast(), QString());

    // The journal cannot be written: a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("SceneRecovery.json/inside"))));
    // The engine's error reaches the banner, distinct from the validation message; no queue, no
    // run and no setting written, so the journal fails before any setting is touched.
    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("steps"), {{SettingKey::mic, on}}, {QStringLiteral("trash")}))));
    EXPECT_FALSE(model->banner().isEmpty());
    EXPECT_NE(model->banner(), kIncomplete);
    EXPECT_FALSE(model->sceneActionQueue()) << "no queue after a failed start";
    EXPECT_FALSE(model->engine().active());
    EXPECT_FALSE(model->sceneStarting());
    EXPECT_THAT(memory->logOf(QStringLiteral("writeScene")), IsEmpty());
}

TEST_F(AppModelScenesTest, ProblemsOfTheSettingsAndOfHidingWindowsReachTheBannerInPlainWords) {
    makeInMemory();
    // Pid 1203 is recorded as the application in front before the panel, which hiding must spare.
    model->setFrontmostBeforePanel(*host->workspace().application(1203));
    // Brightness writes fail with this message, and hiding pid 1342 fails.
    memory->fail(MemoryGateway::Operation::write, SettingKey::brightness, QStringLiteral("亮度未能确认"));
    fault(QStringLiteral("workspace.hide"), QStringLiteral("1342"), CallFaultKind::Fail);

    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("p"), {{SettingKey::brightness, SettingValue::level(0.4)}, {SettingKey::dark, on}},
                                                 {QStringLiteral("windows"), QStringLiteral("lock")}))));
    // The banner is a header line followed by one line per problem: the brightness key shown by
    // its display name, and the hide failure naming the application that stayed visible.
    EXPECT_EQ(model->banner(), QStringLiteral("以下项目未能完成，已保留实际执行结果：\n屏幕亮度：亮度未能确认\n隐藏其他窗口：以下应用未能隐藏：备忘录"));
    EXPECT_EQ(model->toast(), QStringLiteral("场景部分项目未完成"));
    // The other setting was still applied and the queue published from lock.
    EXPECT_EQ(memory->value(SettingKey::dark), on) << "the rest applied";
    EXPECT_EQ(model->sceneActionQueue()->current(), QStringLiteral("lock")) << "the queue is published";
    EXPECT_FALSE(model->sceneStarting());
}

TEST_F(AppModelScenesTest, ASceneOfOnlyHidingWindowsNeedsNoEngine) {
    makeInMemory();
    model->setFrontmostBeforePanel(*host->workspace().application(1203));
    // On the panel surface, hiding also brings pid 1203 back to the front.
    model->setPresentationSurface(QStringLiteral("panel"));
    const SceneDefinition hiding = scene(QStringLiteral("h"), {}, {QStringLiteral("windows")});

    // The fault hits only the first start here; the second start hides 1342.
    fault(QStringLiteral("workspace.hide"), QStringLiteral("1342"), CallFaultKind::Fail, 0, 1);
    ASSERT_TRUE(await(model->beginSceneNow(hiding)));
    EXPECT_EQ(model->banner(), QStringLiteral("以下项目未能完成，已保留实际执行结果：\n隐藏其他窗口：以下应用未能隐藏：备忘录"));
    EXPECT_EQ(model->toast(), QStringLiteral("场景部分项目未完成"));

    // No engine run, queue or journal: the windows action alone is carried out directly.
    ASSERT_TRUE(await(model->beginSceneNow(hiding)));
    EXPECT_EQ(model->toast(), QStringLiteral("已自动隐藏其他窗口"));
    EXPECT_FALSE(model->engine().active());
    EXPECT_FALSE(model->sceneActionQueue());
    EXPECT_FALSE(journalExists());
    EXPECT_TRUE(host->workspace().application(1342)->hidden);
    EXPECT_FALSE(host->workspace().application(1203)->hidden) << "the application in front before the panel stays";
    EXPECT_EQ(host->workspace().frontmostApplication()->pid, 1203) << "brought back from the panel";
    EXPECT_FALSE(model->isSceneRunning(hiding));
    EXPECT_THAT(memory->logOf(QStringLiteral("writeScene")), IsEmpty());
}

TEST_F(AppModelScenesTest, ASceneWithDoNotDisturbWaitsForItsShortcut) {
    makeInMemory();
    const SceneDefinition quiet = scene(QStringLiteral("q"), {{SettingKey::awake, on}, {SettingKey::dnd, on}}, {QStringLiteral("lock")});

    // The companion shortcut is not installed on the default Mac.
    ASSERT_TRUE(await(model->beginSceneNow(quiet)));
    EXPECT_EQ(sheetID(), QStringLiteral("focusInstall"));
    EXPECT_EQ(model->focusInstallation(), DNDInstallation::missing());
    EXPECT_EQ(model->banner(), QString());
    EXPECT_EQ(model->toast(), QString());
    EXPECT_THAT(memory->logOf(QStringLiteral("writeScene")), IsEmpty());
    EXPECT_FALSE(model->sceneActionQueue());
    EXPECT_FALSE(model->sceneStarting());
}

TEST_F(AppModelScenesTest, QuittingWhileDoNotDisturbIsReadStartsNothing) {
    makeInMemory();
    // With the shortcut imported the start reaches the shortcuts tool, whose run is made to hang.
    host->store().update([](QJsonObject &state) { importShortcut(state, DNDShortcut::name); });
    hangTool(QStringLiteral("shortcuts"), {QStringLiteral("run")});
    auto start = model->beginSceneNow(scene(QStringLiteral("q"), {{SettingKey::awake, on}, {SettingKey::dnd, on}}));
    // Waits until the model has actually invoked shortcuts run.
    ASSERT_TRUE(spinUntil([&] {
        const auto runs = host->toolRuns();
        return std::any_of(runs.begin(), runs.end(), [](const ToolRun &run) { return run.tool == QLatin1String("shortcuts") && run.arguments.value(0) == QLatin1String("run"); });
    }));

    // Shutdown completes while the Do Not Disturb step hangs; the start then ends without applying
    // anything.
    ASSERT_TRUE(await(model->shutdown()));
    ASSERT_TRUE(await(std::move(start)));
    EXPECT_THAT(memory->logOf(QStringLiteral("writeScene")), IsEmpty()) << "nothing applied once shut-down was over";
    EXPECT_FALSE(model->engine().active());
    EXPECT_FALSE(journalExists());
    EXPECT_FALSE(model->sceneStarting());
    EXPECT_EQ(model->toast(), QString());
}

TEST_F(AppModelScenesTest, ProblemLinesNameTheSettingBeforeTheFullWidthColon) {
    // A known key before the full-width colon ： becomes its display name; no colon, an ASCII colon
    // or an unknown prefix leaves the text unchanged; each part separated by ； is translated on
    // its own.
    EXPECT_THAT(AppModel::friendly({QStringLiteral("brightness：亮度未能确认"), QStringLiteral("dark：未授权"), QStringLiteral("隐藏其他窗口：失败"),
                                    QStringLiteral("dark 未授权"), QStringLiteral("dark:未授权"), QStringLiteral("mic：无法静音；dnd：未安装")}),
                ElementsAre(QStringLiteral("屏幕亮度：亮度未能确认"), QStringLiteral("深色模式：未授权"), QStringLiteral("隐藏其他窗口：失败"),
                            QStringLiteral("dark 未授权"), QStringLiteral("dark:未授权"), QStringLiteral("麦克风静音：无法静音；勿扰模式：未安装")));
}

// MARK: Ending, keeping and recovering

TEST_F(AppModelScenesTest, EndingRestoresWhatTheUserLeftAloneAndReportsWhatCouldNotBeRestored) {
    make();
    watch();
    const SceneDefinition evening = scene(QStringLiteral("evening"), {{SettingKey::night, on}, {SettingKey::awake, on}});
    // This model reads through the simulated system, so a change made there by hand is visible to
    // it.
    ASSERT_TRUE(await(model->beginSceneNow(evening)));
    ASSERT_EQ(systemNight(), on);

    // Switched off by hand in the system while the scene runs; the refresh notices it.
    setSystemNight(false);
    ASSERT_TRUE(await(model->refresh(false)));
    // Ending restores keep-awake, leaves Night Shift at the user's off and removes the journal.
    ASSERT_TRUE(await(model->endScene()));
    EXPECT_EQ(model->toast(), QStringLiteral("已恢复场景设置，并保留手动调整"));
    EXPECT_EQ(model->gateway().assertion(), 0u) << "keep-awake restored";
    EXPECT_EQ(systemNight(), off);
    EXPECT_FALSE(model->engine().active());
    EXPECT_FALSE(journalExists());

    // Night Shift cannot be switched back: the banner names it, the run stays for a retry.
    ASSERT_TRUE(await(model->beginSceneNow(evening)));
    // Setting Night Shift now fails, so the restore cannot switch it back off.
    fault(QStringLiteral("colour.set"), QStringLiteral("CBBlueLightClient/enabled"), CallFaultKind::Fail);
    ASSERT_TRUE(await(model->endScene()));
    // The banner holds a header and exactly one problem line; the run stays, marked for recovery,
    // with its journal.
    EXPECT_TRUE(model->banner().startsWith(QStringLiteral("部分项目未恢复，可重试或保留当前：\n夜览：")));
    EXPECT_EQ(model->banner().count(QLatin1Char('\n')), 1);
    ASSERT_TRUE(model->engine().active());
    EXPECT_TRUE(model->engine().active()->needsRecovery);
    EXPECT_TRUE(journalExists());

    // With the faults cleared, a second endScene completes the restore.
    host->clearFaults();
    ASSERT_TRUE(await(model->endScene()));
    EXPECT_EQ(systemNight(), off);
    EXPECT_FALSE(model->engine().active());
}

// Ending the scene must leave a switch the user changed alone, also after a crash: the mark
// reaches the journal before the switch is written, however long the save takes.
TEST_F(AppModelScenesTest, ASwitchChangedDuringASceneIsWrittenOnlyOnceItsMarkIsJournalled) {
    makeInMemory();
    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("d"), {{SettingKey::dark, on}}))));
    const JSONFile<SceneRun> journal(dataFile(QStringLiteral("SceneRecovery.json")));
    memory->clearLog();
    // Holds the journal save so its order against the write can be observed.
    holdSaves();

    auto write = model->set(SettingKey::dark, false);
    spin();
    // While the save is held no write happens, and the journal entry is still unmarked.
    EXPECT_THAT(memory->logOf(QStringLiteral("write")), IsEmpty()) << "written before its mark was journalled";
    EXPECT_FALSE(journal.load()->entries.at(0).manual);

    // Releasing the save lets the mark land; only then does the write follow.
    releaseSaves();
    ASSERT_TRUE(await(std::move(write)));
    EXPECT_TRUE(journal.load()->entries.at(0).manual);
    EXPECT_THAT(memory->logOf(QStringLiteral("write")), ElementsAre(QStringLiteral("write dark off")));
    EXPECT_EQ(model->toast(), QStringLiteral("深色模式已关闭"));
}

TEST_F(AppModelScenesTest, KeepingEndsTheSceneWithoutRestoringAndDropsTheJournal) {
    makeInMemory();
    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("k"), {{SettingKey::dark, on}}, {QStringLiteral("trash")}))));
    ASSERT_TRUE(journalExists());
    memory->clearLog();
    // Keeping ends the run and the queue without writes, drops the journal and leaves dark on.
    model->keepCurrent();
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->toast(), QStringLiteral("已保留当前设置"));
    EXPECT_FALSE(model->engine().active());
    EXPECT_FALSE(model->sceneActionQueue());
    EXPECT_FALSE(journalExists());
    EXPECT_EQ(memory->value(SettingKey::dark), on);
    EXPECT_THAT(memory->logOf(QStringLiteral("write")), IsEmpty());
    ASSERT_TRUE(settle());

    // Only a queue.
    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("q"), {}, {QStringLiteral("trash")}))));
    // For a queue-only scene keeping clears the queue with the same toast.
    model->keepCurrent();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(model->sceneActionQueue());
    EXPECT_EQ(model->toast(), QStringLiteral("已保留当前设置"));

    // Refused by the engine while it applies a scene: nothing changes.
    memory->suspend(MemoryGateway::Operation::read, SettingKey::mic);
    auto start = model->beginSceneNow(scene(QStringLiteral("m"), {{SettingKey::mic, on}}, {QStringLiteral("trash")}));
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() == 1; }));
    const QString toast = model->toast();
    // Refused while the engine applies: the banner asks to wait, the run stays and the toast is
    // unchanged.
    model->keepCurrent();
    EXPECT_EQ(model->banner(), QStringLiteral("请等待场景操作完成"));
    EXPECT_TRUE(model->engine().active());
    EXPECT_EQ(model->toast(), toast);
    memory->release();
    ASSERT_TRUE(await(std::move(start)));
    // The queue is still published once the start finishes, despite the refused keep.
    EXPECT_TRUE(model->sceneActionQueue()) << "published after the refused keep";
}

TEST_F(AppModelScenesTest, EndingWaitsForScreenCleaningAndEndingOnlyAQueueNeedsNoRefresh) {
    makeInMemory();
    ASSERT_TRUE(await(model->beginSceneNow(scene(QStringLiteral("q"), {}, {QStringLiteral("trash")}))));
    // With screen cleaning active, endScene is refused with a banner and the queue stays.
    model->setCleanerActive(true);
    ASSERT_TRUE(await(model->endScene()));
    EXPECT_EQ(model->banner(), QStringLiteral("请先退出屏幕清洁或解锁键盘，再结束场景"));
    EXPECT_TRUE(model->sceneActionQueue());

    model->setCleanerActive(false);
    memory->clearLog();
    // Ending only a queue clears it with its own toast, and nothing is read or written.
    ASSERT_TRUE(await(model->endScene()));
    EXPECT_FALSE(model->sceneActionQueue());
    EXPECT_EQ(model->toast(), QStringLiteral("已结束场景操作"));
    EXPECT_THAT(memory->log(), IsEmpty()) << "no refresh";
}

class AppModelRecoveryTest : public AppModelScenesTest {
protected:
    // A run left behind by a crash: Night Shift switched on by a scene that never ended.
    void SetUp() override {
        AppModelScenesTest::SetUp();
        // Night Shift is on in the system, as the crashed scene left it.
        setSystemNight(true);
        // The run started an hour before launch (kLaunch - 3600).
        SceneRun run(scene(QStringLiteral("left"), {{SettingKey::night, on}}), kLaunch - 3600);
        run.entries.push_back(SceneEntry{SettingKey::night, off, on, true, false, std::nullopt});
        JSONFile<SceneRun>(dataFile(QStringLiteral("SceneRecovery.json"))).save(run);
        // The journal is saved before make, so the model loads the run at construction and marks
        // it for recovery.
        make();
        ASSERT_TRUE(model->engine().active());
        ASSERT_TRUE(model->engine().active()->needsRecovery);
    }
};

TEST_F(AppModelRecoveryTest, ARunLeftByACrashBlocksStartsUntilItIsEnded) {
    const SceneDefinition next = scene(QStringLiteral("next"), {{SettingKey::awake, on}});
    // beginScene offers to replace the run; beginSceneNow refuses with kWait, and keep-awake stays
    // off.
    model->beginScene(next);
    EXPECT_EQ(sheetID(), QStringLiteral("replace-next"));
    ASSERT_TRUE(await(model->beginSceneNow(next)));
    EXPECT_EQ(model->banner(), kWait);
    EXPECT_EQ(model->gateway().assertion(), 0u);

    // Ending the recovered run restores Night Shift to off and deletes the journal.
    ASSERT_TRUE(await(model->endScene()));
    EXPECT_EQ(model->toast(), QStringLiteral("已恢复场景设置，并保留手动调整"));
    EXPECT_EQ(systemNight(), off);
    EXPECT_FALSE(journalExists());
}

TEST_F(AppModelRecoveryTest, ARunLeftByACrashCanBeKept) {
    // Keeping leaves Night Shift on and drops the journal.
    model->keepCurrent();
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->toast(), QStringLiteral("已保留当前设置"));
    EXPECT_FALSE(model->engine().active());
    EXPECT_FALSE(journalExists());
    EXPECT_EQ(systemNight(), on);
}

// MARK: Launch at login

TEST_F(AppModelScenesTest, LaunchAtLoginFollowsTheSystemsAnswer) {
    makeInMemory();
    // loginEnabled follows what the system reports after each call.
    model->setLogin(true);
    EXPECT_TRUE(model->loginEnabled());
    EXPECT_EQ(model->banner(), QString());
    model->setLogin(false);
    EXPECT_FALSE(model->loginEnabled());

    // The user has to approve it in System Settings.
    host->store().update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("loginItem"), QStringLiteral("requiresApproval")}, true); });
    model->setLogin(true);
    EXPECT_FALSE(model->loginEnabled());
    EXPECT_EQ(model->banner(), QStringLiteral("请在系统设置 → 通用 → 登录项中允许青禾小舟启动"));

    // Refused: the state is whatever the system says it still is.
    model->setBanner(QString());
    // The unregister call fails: the banner carries the failure, and the state is read back from
    // the system, still not enabled.
    fault(QStringLiteral("loginItem.unregister"), QString(), CallFaultKind::Fail);
    model->setLogin(false);
    EXPECT_EQ(model->banner(), QStringLiteral("开机启动设置失败：无法更新登录项。（错误 -1）"));
    EXPECT_FALSE(model->loginEnabled());
    // With the system reporting enabled, a failed unregister leaves loginEnabled true: it reflects
    // the system, not the request.
    host->store().update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("loginItem"), QStringLiteral("status")}, QStringLiteral("enabled")); });
    fault(QStringLiteral("loginItem.unregister"), QString(), CallFaultKind::Fail);
    model->setLogin(false);
    EXPECT_TRUE(model->loginEnabled());
}

} // namespace
