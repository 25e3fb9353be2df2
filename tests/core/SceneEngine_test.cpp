/*
 * Drives SceneEngine against a gateway and a journal that are both held in memory and write to one
 * shared log, so each test can check the exact order of gateway calls and journal saves as plain
 * log lines. begin() applies a scene key by key and journals each entry before it is written.
 * restore() walks the entries from the last one back, writing back earlier values. keepCurrent()
 * clears the journal, and observe() and markManual() flag changes made by hand. Suspended gateway
 * calls and held journal saves let a test make other calls in the middle of an operation, to see
 * which of them are refused, ignored or carried over. Loops over cases build a fresh Rig for each
 * case so that no state leaks from one case to the next.
 */
#include "core/Error.h"
#include "core/SceneEngine.h"
#include "core/SceneJournal.h"
#include "core/SettingsStateMonitor.h"
#include "support/Async.h"
#include "support/FailingJournal.h"
#include "support/MemoryGateway.h"
#include "support/PrintTo.h"

#include <gtest/gtest.h>

#include <map>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

using Op = MemoryGateway::Operation;

// Shared toggle values. `off` is also what Rig sets every key to, and what PlainGateway reads for
// a key it has never stored.
const SettingValue on = SettingValue::toggle(true);
const SettingValue off = SettingValue::toggle(false);

// Every field except the changes and the actions is fixed, so two calls with equal arguments give
// equal scenes. The first begin test relies on this when it compares the run's scene with a fresh
// sceneOf.
SceneDefinition sceneOf(SettingChanges changes, QStringList actions = {}) {
    return SceneDefinition(QStringLiteral("test"), QStringLiteral("测试"), QStringLiteral("star"), QString(), 30, std::move(changes),
                           std::move(actions));
}

// An engine over a gateway kept in memory and a journal kept in memory that share one log.
// Every toggle is off and the display at 0.8, unless a test says otherwise.
struct Rig {
    // Every key starts off and brightness starts at 0.8, so a toggle target of on needs a write,
    // and a level target of 0.4 starts far from its earlier value.
    Rig() {
        for (const SettingKey key : SettingKey::allCases()) gateway->set(key, off);
        gateway->set(SettingKey::brightness, SettingValue::level(0.8));
    }

    // Awaits begin with start 100. A missing result becomes a one-item sentinel list, so a begin
    // that produced no value fails the list comparison instead of dereferencing an empty optional.
    QStringList begin(SettingChanges changes) {
        return await(engine.begin(sceneOf(std::move(changes)), 100)).value_or(QStringList{QStringLiteral("<no result>")});
    }
    QStringList restore() { return await(engine.restore()).value_or(QStringList{QStringLiteral("<no result>")}); }

    // Returns the first entry for the key in the active run, or null when there is no run or no
    // such entry. Tests use null to assert that a key failed before its entry was journalled.
    const SceneEntry *entry(SettingKey key) const {
        if (!engine.active()) return nullptr;
        for (const SceneEntry &e : engine.active()->entries) {
            if (e.key == key) return &e;
        }
        return nullptr;
    }

    // A run in force with the given entries, as loadRecovery() leaves it.
    void recover(std::vector<SceneEntry> entries) {
        // The stored run's scene only fills the slot. Tests act only on the entries put in next.
        SceneRun run(sceneOf({{SettingKey::awake, on}}), 50);
        run.entries = std::move(entries);
        // Stored straight into the journal without a save call, so loadRecovery reads it as a run
        // left behind.
        journal->stored = run;
        engine.loadRecovery();
        // History, the save count and the shared log are reset, so each test counts only what
        // happens after the recovery.
        journal->history.clear();
        journal->saveCalls = 0;
        log->clear();
    }

    // One log shared by the gateway and the journal, so assertions see their calls interleaved in
    // the order they were made.
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    std::shared_ptr<MemoryGateway> gateway = std::make_shared<MemoryGateway>(log);
    std::shared_ptr<FailingJournal> journal = std::make_shared<FailingJournal>(log);
    // Declared after the gateway and the journal, so member initialisation order builds both
    // before the engine receives them.
    SceneEngine engine{gateway, journal};
};

// The test body uses the fixture's own Rig. Loops that need a fresh state per case build a local
// Rig instead.
class SceneEngineTest : public ::testing::Test, public Rig {};

// MARK: begin

TEST_F(SceneEngineTest, AppliesKeysInRawValueOrderJournallingEachBeforeItIsWritten) {
    // The keys are given as widgets, awake, mic and are applied as awake, mic, widgets, in
    // raw-value order. All three reach on, so no problem line comes back.
    EXPECT_EQ(begin({{SettingKey::widgets, on}, {SettingKey::awake, on}, {SettingKey::mic, on}}), QStringList());

    // One save opens the run. Then each key runs context, read, check, a save of the incomplete
    // entry, the write, a read-back, a second check and a closing save: eight log lines per key.
    QStringList expected{QStringLiteral("save")};
    for (const char *key : {"awake", "mic", "widgets"}) {
        const QString k = QString::fromLatin1(key);
        expected << QStringLiteral("sceneContext ") + k << QStringLiteral("read ") + k << QStringLiteral("validate ") + k
                 << QStringLiteral("save") << QStringLiteral("writeScene ") + k + QStringLiteral(" on") << QStringLiteral("read ") + k
                 << QStringLiteral("validate ") + k << QStringLiteral("save");
    }
    EXPECT_EQ(*log, expected);

    ASSERT_TRUE(engine.active().has_value());
    EXPECT_FALSE(engine.busy());
    EXPECT_FALSE(engine.active()->needsRecovery);
    EXPECT_EQ(engine.active()->start, 100);
    EXPECT_EQ(engine.active()->scene, sceneOf({{SettingKey::widgets, on}, {SettingKey::awake, on}, {SettingKey::mic, on}}));
    ASSERT_EQ(engine.active()->entries.size(), 3u);
    // Entry literals in this file list key, before, applied, completed, manual and context in that
    // order. Here awake went from off to on, was confirmed, and is not manual.
    EXPECT_EQ(engine.active()->entries[0], (SceneEntry{SettingKey::awake, off, on, true, false, std::nullopt}));
    EXPECT_EQ(engine.active()->entries[1].key, SettingKey::mic);
    EXPECT_EQ(engine.active()->entries[2].key, SettingKey::widgets);
    // After a clean begin the journal holds the final run exactly, so nothing in memory is newer
    // than the file.
    EXPECT_EQ(journal->stored, engine.active());

    // Each entry reached the journal, incomplete, before its key was written.
    ASSERT_EQ(journal->history.size(), 7u);
    // The seven saves are the opening save plus two per key. history[0] is the opening save, with
    // no entry yet. history[1] holds awake's entry before its write, and history[2] holds the same
    // entry once it is confirmed.
    EXPECT_TRUE(journal->history[0]->entries.empty());
    EXPECT_EQ(journal->history[1]->entries.back(), (SceneEntry{SettingKey::awake, off, on, false, false, std::nullopt}));
    EXPECT_TRUE(journal->history[2]->entries.back().completed);
}

TEST_F(SceneEngineTest, KeyAlreadyAtItsTargetIsReadBackButNotWritten) {
    // awake is already on. The engine still reads it once before and once after, and journals the
    // entry as completed with before equal to applied.
    gateway->set(SettingKey::awake, on);
    EXPECT_EQ(begin({{SettingKey::awake, on}}), QStringList());
    EXPECT_TRUE(gateway->logOf(QStringLiteral("writeScene")).isEmpty());
    EXPECT_EQ(gateway->logOf(QStringLiteral("read")).size(), 2);
    EXPECT_EQ(*entry(SettingKey::awake), (SceneEntry{SettingKey::awake, on, on, true, false, std::nullopt}));
}

TEST_F(SceneEngineTest, LevelTargetIsConfirmedWithinTheMatchingTolerance) {
    struct Case { double landing; bool confirmed; };
    // A landing 0.003 from the target 0.4 still confirms. A landing 0.004 away on either side does
    // not, so the confirming band is strictly narrower than 0.004.
    for (const Case c : {Case{0.403, true}, Case{0.404, false}, Case{0.396, false}}) {
        SCOPED_TRACE(c.landing);
        // A fresh Rig per case, so a landing set up for one case cannot reach the next.
        Rig fixture;
        fixture.gateway->landWrites(SettingKey::brightness, SettingValue::level(c.landing));
        const QStringList problems = fixture.begin({{SettingKey::brightness, SettingValue::level(0.4)}});
        const SceneEntry *brightness = fixture.entry(SettingKey::brightness);
        ASSERT_NE(brightness, nullptr);
        EXPECT_EQ(brightness->completed, c.confirmed);
        if (c.confirmed) {
            EXPECT_EQ(problems, QStringList());
            // When the level is confirmed, applied records the value read back, for example 0.403,
            // not the requested 0.4.
            EXPECT_EQ(brightness->applied, SettingValue::level(c.landing)) << "applied is the value read back";
        } else {
            EXPECT_EQ(problems, QStringList{QStringLiteral("brightness：设置未达到目标状态")});
            // An unconfirmed entry keeps the requested target as applied.
            EXPECT_EQ(brightness->applied, SettingValue::level(0.4));
        }
        EXPECT_EQ(fixture.journal->stored, fixture.engine.active());
    }
}

TEST_F(SceneEngineTest, ContextIsRecordedAndHandedBackToTheGateway) {
    // A context reported for mic is stored on the entry and passed to both checks and to the
    // write, as the @ suffix in each log line shows.
    gateway->setContext(SettingKey::mic, QStringLiteral("AirPods"));
    EXPECT_EQ(begin({{SettingKey::mic, on}}), QStringList());
    EXPECT_EQ(entry(SettingKey::mic)->context, std::optional<QString>(QStringLiteral("AirPods")));
    EXPECT_EQ(gateway->logOf(QStringLiteral("validate")), QStringList(2, QStringLiteral("validate mic @AirPods")));
    EXPECT_EQ(gateway->logOf(QStringLiteral("writeScene")), QStringList{QStringLiteral("writeScene mic on @AirPods")});
    EXPECT_TRUE(gateway->logOf(QStringLiteral("write ")).isEmpty()) << "the engine writes only through writeScene";
}

// A failure of one key becomes its problem line; the key's sub-steps stop, the closing save is
// made, and the next key goes on.
TEST_F(SceneEngineTest, AFailingStepOfOneKeyBecomesAProblemLine) {
    // none means the key failed before its entry was journalled. incomplete means the entry was
    // saved but never confirmed.
    enum class Left { none, incomplete };
    struct Case {
        const char *name;
        std::function<void(Rig &)> arrange;
        Left left;
        bool written;
        int saves;  // initial save + dark's saves + mic's two
    };
    // Each case fails one sub-step of dark. The last argument counts calls of that operation on
    // that key, so read 1 is the read before the write and read 2 is the read-back. A failure
    // before the entry costs dark only its closing save, 4 saves in all. From the entry save on,
    // dark makes two saves, 5 in all; the failed entry save still counts as a call.
    const Case cases[] = {
        {"context", [](Rig &t) { t.gateway->fail(Op::sceneContext, SettingKey::dark, QStringLiteral("出错了")); }, Left::none, false, 4},
        {"before read", [](Rig &t) { t.gateway->fail(Op::read, SettingKey::dark, QStringLiteral("出错了"), 1); }, Left::none, false, 4},
        {"first check", [](Rig &t) { t.gateway->fail(Op::validate, SettingKey::dark, QStringLiteral("出错了"), 1); }, Left::none, false, 4},
        {"entry save", [](Rig &t) { t.journal->failSave(2, QStringLiteral("出错了")); }, Left::incomplete, false, 5},
        {"write", [](Rig &t) { t.gateway->fail(Op::writeScene, SettingKey::dark, QStringLiteral("出错了")); }, Left::incomplete, false, 5},
        {"read back", [](Rig &t) { t.gateway->fail(Op::read, SettingKey::dark, QStringLiteral("出错了"), 2); }, Left::incomplete, true, 5},
        {"second check", [](Rig &t) { t.gateway->fail(Op::validate, SettingKey::dark, QStringLiteral("出错了"), 2); }, Left::incomplete, true, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case, so each case's failure setup applies only to its own run.
        Rig t;
        c.arrange(t);
        // Only dark's line comes back, with the key's raw value before the gateway's message. mic
        // is applied normally afterwards.
        EXPECT_EQ(t.begin({{SettingKey::dark, on}, {SettingKey::mic, on}}), QStringList{QStringLiteral("dark：出错了")});
        ASSERT_TRUE(t.engine.active().has_value());
        EXPECT_EQ(t.engine.active()->problems, QStringList{QStringLiteral("dark：出错了")});
        const SceneEntry *dark = t.entry(SettingKey::dark);
        if (c.left == Left::none) {
            EXPECT_EQ(dark, nullptr);
        } else {
            ASSERT_NE(dark, nullptr);
            EXPECT_FALSE(dark->completed);
            EXPECT_EQ(dark->applied, on);
        }
        // dark holds on only when the failure came after the write landed, that is at the
        // read-back or the second check.
        EXPECT_EQ(t.gateway->value(SettingKey::dark), std::optional<SettingValue>(c.written ? on : off));
        ASSERT_NE(t.entry(SettingKey::mic), nullptr);
        EXPECT_TRUE(t.entry(SettingKey::mic)->completed) << "the next key goes on";
        EXPECT_EQ(t.journal->saveCalls, c.saves);
        // Entries hold mic alone when dark failed before its entry, and dark plus mic otherwise.
        EXPECT_EQ(t.engine.active()->entries.size(), c.left == Left::none ? 1u : 2u);
        EXPECT_FALSE(t.engine.busy());
    }
}

TEST_F(SceneEngineTest, TargetNotReachedIsAProblemAndTheEntryStaysIncomplete) {
    // Writes to dnd are dropped, so the read-back still shows off. The entry stays incomplete with
    // applied on and the line saying the target was not reached.
    gateway->ignoreWrites(SettingKey::dnd);
    EXPECT_EQ(begin({{SettingKey::dnd, on}}), QStringList{QStringLiteral("dnd：设置未达到目标状态")});
    EXPECT_EQ(*entry(SettingKey::dnd), (SceneEntry{SettingKey::dnd, off, on, false, false, std::nullopt}));
}

TEST_F(SceneEngineTest, WhenEveryKeyFailsBeforeItsEntryTheJournalIsCleared) {
    // Both keys fail their first read, so neither gets an entry. The engine then clears the
    // journal and drops the run instead of leaving an empty run in force.
    gateway->fail(Op::read, SettingKey::awake, QStringLiteral("读不到"));
    gateway->fail(Op::read, SettingKey::dnd, QStringLiteral("也读不到"));
    // Problem lines come back in key order, awake before dnd, not in the order the changes were
    // given.
    EXPECT_EQ(begin({{SettingKey::dnd, on}, {SettingKey::awake, on}}),
              (QStringList{QStringLiteral("awake：读不到"), QStringLiteral("dnd：也读不到")}));
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_FALSE(journal->stored.has_value());
    EXPECT_EQ(log->last(), QStringLiteral("clear"));
    EXPECT_EQ(journal->saveCalls, 4);  // the run, one closing save per key, the clearing
}

TEST_F(SceneEngineTest, RefusalsChangeNothing) {
    // A scene with actions but no setting changes is refused before any gateway or journal call is
    // logged.
    EXPECT_EQ(awaitError(engine.begin(sceneOf({}, {QStringLiteral("windows")}), 1)), QStringLiteral("请至少选择一项设置"));
    EXPECT_TRUE(log->isEmpty());

    // With a recovered run pending, a new begin is refused and the recovered run keeps its mark.
    recover({});
    EXPECT_EQ(awaitError(engine.begin(sceneOf({{SettingKey::awake, on}}), 1)), QStringLiteral("请先结束或保留上一个场景"));
    EXPECT_TRUE(log->isEmpty());
    EXPECT_TRUE(engine.active()->needsRecovery);
}

// A gateway that provides only read and write: no context, no context check, and scenes
// write through write().
class PlainGateway : public SettingsGateway {
public:
    QCoro::Task<SettingValue> read(SettingKey key) override {
        const auto found = values.find(key);
        // A key never written reads as off, matching the Rig's default state.
        co_return found == values.end() ? off : found->second;
    }
    QCoro::Task<void> write(SettingKey key, SettingValue value) override {
        // Each write is recorded by raw value. Scenes reach this class only through write(), since
        // it overrides nothing else.
        writes << key.rawValue();
        values.insert_or_assign(key, value);
        co_return;
    }
    // Keyed in raw-value order, the same order the engine applies keys in.
    std::map<SettingKey, SettingValue, RawValueOrder> values;
    QStringList writes;
};

TEST(SceneEngineDefaults, AGatewayWithOnlyReadAndWriteRunsScenes) {
    auto gateway = std::make_shared<PlainGateway>();
    auto journal = std::make_shared<FailingJournal>();
    SceneEngine engine(gateway, journal);
    EXPECT_EQ(await(engine.begin(sceneOf({{SettingKey::dnd, on}}), 1)), std::optional<QStringList>(QStringList()));
    EXPECT_EQ(engine.active()->entries.at(0).context, std::nullopt);
    EXPECT_EQ(gateway->writes, QStringList{QStringLiteral("dnd")});
    // dnd is set back to off and reported. With no context check to fail, the change counts as
    // made by hand.
    gateway->values.insert_or_assign(SettingKey::dnd, off);
    EXPECT_TRUE(await(engine.observe(SettingKey::dnd, off)));
    EXPECT_TRUE(engine.active()->entries.at(0).manual) << "the default context check never fails";
}

// MARK: aborting saves and the state table

TEST_F(SceneEngineTest, FirstSaveOfANewRunFailingLeavesIdleWithNothingTouched) {
    // Failing save 1, the run's opening save, makes begin throw before any gateway call, and
    // active stays empty.
    journal->failSave(1);
    EXPECT_EQ(awaitError(engine.begin(sceneOf({{SettingKey::awake, on}}), 1)), QStringLiteral("磁盘已满"));
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_FALSE(engine.busy());
    EXPECT_EQ(*log, QStringList{QStringLiteral("save")});
}

TEST_F(SceneEngineTest, ClosingSaveFailingAbortsWithTheRunInForceAsFarAsItGot) {
    journal->failSave(3);  // awake's closing save
    EXPECT_EQ(awaitError(engine.begin(sceneOf({{SettingKey::awake, on}, {SettingKey::dark, on}}), 1)), QStringLiteral("磁盘已满"));
    EXPECT_FALSE(engine.busy());
    ASSERT_TRUE(engine.active().has_value());
    // Only awake's entry is in force. dark was never started.
    ASSERT_EQ(engine.active()->entries.size(), 1u);
    // active was assigned before the failed save: it is newer than the file.
    EXPECT_TRUE(engine.active()->entries[0].completed);
    // The file still holds awake's entry as it was journalled before its write, incomplete.
    EXPECT_FALSE(journal->stored->entries[0].completed);
    EXPECT_TRUE(gateway->logOf(QStringLiteral("read dark")).isEmpty()) << "keys not yet processed are not touched";

    // Running: the run can be restored or kept.
    EXPECT_EQ(restore(), QStringList());
    // The failed begin still leaves a running run, so restore writes awake back to off and ends
    // the run.
    EXPECT_EQ(gateway->value(SettingKey::awake), std::optional<SettingValue>(off));
    EXPECT_FALSE(engine.active().has_value());
}

// The closing save is made after a key that failed too, and its failure aborts the scene just
// the same: `active` holds the key's problem line and whatever entry it got, the file does not.
TEST_F(SceneEngineTest, ClosingSaveAfterAFailedKeyAbortsTooWithTheFailureInForce) {
    // entry says whether dark's entry got journalled before the failure. That decides which save
    // number is dark's closing save.
    struct Case { const char *name; std::function<void(Rig &)> arrange; bool entry; };
    const Case cases[] = {
        {"failed before its entry", [](Rig &t) { t.gateway->fail(Op::read, SettingKey::dark, QStringLiteral("出错了"), 1); }, false},
        {"entry save failed", [](Rig &t) { t.journal->failSave(2, QStringLiteral("出错了")); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig t;
        c.arrange(t);
        t.journal->failSave(c.entry ? 3 : 2);  // dark's closing save, after the run's first save
        EXPECT_EQ(awaitError(t.engine.begin(sceneOf({{SettingKey::dark, on}, {SettingKey::mic, on}}), 1)), QStringLiteral("磁盘已满"));
        EXPECT_FALSE(t.engine.busy());
        ASSERT_TRUE(t.engine.active().has_value());
        EXPECT_EQ(t.engine.active()->problems, QStringList{QStringLiteral("dark：出错了")});
        EXPECT_EQ(t.engine.active()->entries.size(), c.entry ? 1u : 0u);
        EXPECT_TRUE(t.journal->stored->problems.isEmpty()) << "the file holds the run as last saved";
        EXPECT_EQ(t.gateway->value(SettingKey::dark), std::optional<SettingValue>(off)) << "dark was not written";
        EXPECT_TRUE(t.gateway->logOf(QStringLiteral("sceneContext mic")).isEmpty()) << "keys not yet processed are not touched";
    }
}

TEST_F(SceneEngineTest, ClearingSaveFailingKeepsTheEmptyRunInForce) {
    // awake fails its first read, so it has no entry and the run would be cleared. Failing save 3
    // hits that clearing, which leaves the empty run in force with its problem line.
    gateway->fail(Op::read, SettingKey::awake, QStringLiteral("读不到"));
    journal->failSave(3);  // the run, awake's closing save, the clearing
    EXPECT_EQ(awaitError(engine.begin(sceneOf({{SettingKey::awake, on}}), 1)), QStringLiteral("磁盘已满"));
    EXPECT_FALSE(engine.busy());
    ASSERT_TRUE(engine.active().has_value());
    EXPECT_TRUE(engine.active()->entries.empty());
    EXPECT_EQ(engine.active()->problems, QStringList{QStringLiteral("awake：读不到")});
}

TEST_F(SceneEngineTest, RestoreAbortingAtItsFirstSaveTouchesNoSetting) {
    begin({{SettingKey::awake, on}, {SettingKey::dark, on}});
    log->clear();
    // Restore's first save carries the recovery mark. When that save fails, no setting is touched
    // and only active holds the mark.
    journal->failSave(1);
    EXPECT_EQ(awaitError(engine.restore()), QStringLiteral("磁盘已满"));
    EXPECT_FALSE(engine.busy());
    EXPECT_EQ(*log, QStringList{QStringLiteral("save")});
    ASSERT_TRUE(engine.active().has_value());
    EXPECT_TRUE(engine.active()->needsRecovery) << "marked as needing recovery even though the file was not";
    EXPECT_FALSE(journal->stored->needsRecovery);
    EXPECT_EQ(engine.active()->entries.size(), 2u);
}

TEST_F(SceneEngineTest, RestoreAbortingAtItsFinalSaveKeepsOnlyTheKeptEntries) {
    begin({{SettingKey::awake, on}, {SettingKey::dark, on}});
    // Restore takes dark first, as the last entry. Its write-back fails, so dark is kept, while
    // awake is restored and dropped. Save 2 is the save of the kept entries, and its failure
    // leaves the file with both entries.
    gateway->fail(Op::writeScene, SettingKey::dark, QStringLiteral("写不进"));
    journal->failSave(2);
    EXPECT_EQ(awaitError(engine.restore()), QStringLiteral("磁盘已满"));
    EXPECT_FALSE(engine.busy());
    ASSERT_TRUE(engine.active().has_value());
    ASSERT_EQ(engine.active()->entries.size(), 1u);
    EXPECT_EQ(engine.active()->entries[0].key, SettingKey::dark);
    EXPECT_EQ(engine.active()->problems, QStringList{QStringLiteral("dark：写不进")});
    EXPECT_TRUE(engine.active()->needsRecovery);
    EXPECT_EQ(journal->stored->entries.size(), 2u);
}

TEST_F(SceneEngineTest, RestoreAbortingAtTheClearingKeepsTheRunAsItWasAtTheStart) {
    begin({{SettingKey::awake, on}, {SettingKey::dark, on}});
    // With every entry restored, save 2 is the clearing. Its failure keeps the whole run, marked,
    // in memory, although awake is already back to off.
    journal->failSave(2);
    EXPECT_EQ(awaitError(engine.restore()), QStringLiteral("磁盘已满"));
    EXPECT_FALSE(engine.busy());
    ASSERT_TRUE(engine.active().has_value());
    EXPECT_TRUE(engine.active()->needsRecovery);
    EXPECT_EQ(engine.active()->entries.size(), 2u);
    EXPECT_EQ(gateway->value(SettingKey::awake), std::optional<SettingValue>(off)) << "settings written stay written";

    // Needs recovery: a second restore finds nothing left to undo and clears the journal.
    EXPECT_EQ(restore(), QStringList());
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_FALSE(journal->stored.has_value());
}

TEST_F(SceneEngineTest, StatesFromIdleThroughRunningAndNeedsRecoveryBackToIdle) {
    // Idle → Applying → Running.
    EXPECT_FALSE(engine.active().has_value());
    begin({{SettingKey::awake, on}});
    EXPECT_TRUE(engine.active().has_value());
    EXPECT_FALSE(engine.active()->needsRecovery);

    // Running → Idle by keeping the current settings.
    log->clear();
    // Keeping logs only a clear and leaves every setting as the scene set it.
    EXPECT_TRUE(await(engine.keepCurrent()));
    EXPECT_EQ(*log, QStringList{QStringLiteral("clear")});
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_EQ(gateway->value(SettingKey::awake), std::optional<SettingValue>(on));

    // Idle → Needs recovery by loading a run left behind; nothing is saved.
    SceneRun left(sceneOf({{SettingKey::dark, on}}), 7);
    // A completed dark entry, given start 7, serves as a run left behind.
    left.entries.push_back(SceneEntry{SettingKey::dark, off, on, true, false, std::nullopt});
    journal->stored = left;
    const int saves = journal->saveCalls;
    // Loading saves nothing. The recovery mark lives only in memory until the next save.
    engine.loadRecovery();
    EXPECT_EQ(journal->saveCalls, saves);
    ASSERT_TRUE(engine.active().has_value());
    EXPECT_TRUE(engine.active()->needsRecovery);
    EXPECT_FALSE(journal->stored->needsRecovery) << "the file keeps false until the next save";
    EXPECT_EQ(engine.active()->id, left.id);

    // Needs recovery → Needs recovery by a manual change; → Idle by keeping.
    EXPECT_TRUE(await(engine.markManual(SettingKey::dark)));
    // markManual's save is the first to write both the recovery mark and the manual flag to the
    // file.
    EXPECT_TRUE(journal->stored->needsRecovery);
    EXPECT_TRUE(journal->stored->entries[0].manual);
    EXPECT_TRUE(await(engine.keepCurrent()));
    EXPECT_FALSE(engine.active().has_value());

    // Idle: keeping still clears the journal.
    log->clear();
    // With no run at all, keepCurrent still logs a clear.
    EXPECT_TRUE(await(engine.keepCurrent()));
    EXPECT_EQ(*log, QStringList{QStringLiteral("clear")});
}

TEST_F(SceneEngineTest, FailuresOfLoadingAndKeepingArePassedOn) {
    begin({{SettingKey::awake, on}});
    // failSave counts from the moment it is called, so 1 here is keepCurrent's clearing.
    journal->failSave(1);
    EXPECT_EQ(awaitError(engine.keepCurrent()), QStringLiteral("磁盘已满"));
    EXPECT_TRUE(engine.active().has_value()) << "a failed clearing leaves the run in force";

    const auto before = engine.active();
    // A failed load throws and leaves active exactly as it was.
    journal->failLoad();
    EXPECT_THROW(engine.loadRecovery(), FileError);
    EXPECT_EQ(engine.active(), before);

    Rig fresh;
    fresh.engine.loadRecovery();  // an empty journal
    EXPECT_FALSE(fresh.engine.active().has_value());
}

// MARK: interleaving with a suspended begin or restore

TEST_F(SceneEngineTest, StopDuringTheFirstReadLeavesNoEntryAndClearsTheJournal) {
    // Suspended on awake's first read, after the opening save has already put the run in force.
    gateway->suspend(Op::read, SettingKey::awake);
    auto task = engine.begin(sceneOf({{SettingKey::awake, on}, {SettingKey::dark, on}}), 1);
    ASSERT_EQ(gateway->suspendedCount(), 1);
    EXPECT_TRUE(engine.busy());
    EXPECT_TRUE(engine.active().has_value()) << "the run is in force once its first save succeeded";
    // The stop arrives while awake is suspended. awake gets no entry, dark is never started, and
    // the run with no entries is cleared.
    engine.requestStop();
    gateway->release();

    const auto outcome = runToCompletion(std::move(task));
    ASSERT_TRUE(outcome.finished);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(*outcome.value, QStringList()) << "a stop adds no problem line";
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_FALSE(engine.busy());
    EXPECT_EQ(log->last(), QStringLiteral("clear"));
    EXPECT_TRUE(gateway->logOf(QStringLiteral("writeScene")).isEmpty());
    EXPECT_TRUE(gateway->logOf(QStringLiteral("read dark")).isEmpty());
}

TEST_F(SceneEngineTest, StopDuringAWriteFinishesThatKeyAndLeavesTheRunInForce) {
    // A stop during awake's write still lets that key finish its read-back and closing save. The
    // run then stays in force with one completed entry.
    gateway->suspend(Op::writeScene, SettingKey::awake);
    auto task = engine.begin(sceneOf({{SettingKey::awake, on}, {SettingKey::dark, on}}), 1);
    ASSERT_EQ(gateway->suspendedCount(), 1);
    engine.requestStop();
    gateway->release();
    ASSERT_TRUE(runToCompletion(std::move(task)).finished);
    ASSERT_TRUE(engine.active().has_value());
    ASSERT_EQ(engine.active()->entries.size(), 1u);
    EXPECT_TRUE(engine.active()->entries[0].completed);
    EXPECT_EQ(journal->stored, engine.active());
    EXPECT_TRUE(gateway->logOf(QStringLiteral("sceneContext dark")).isEmpty());
}

TEST_F(SceneEngineTest, AStopRequestedWhileIdleIsClearedByTheNextBegin) {
    // A stop requested while nothing runs does not carry over into the next begin.
    engine.requestStop();
    EXPECT_EQ(begin({{SettingKey::awake, on}}), QStringList());
    ASSERT_TRUE(engine.active().has_value());
    EXPECT_EQ(engine.active()->entries.size(), 1u);
}

TEST_F(SceneEngineTest, WhileBusyOtherCallsAreRefusedOrIgnored) {
    gateway->suspend(Op::read, SettingKey::dark, 2);  // dark's read-back, with an entry journalled
    auto task = engine.begin(sceneOf({{SettingKey::dark, on}}), 1);
    ASSERT_EQ(gateway->suspendedCount(), 1);
    const int saves = journal->saveCalls;
    // Snapshots that show the ignored and refused calls below neither save nor change the run.
    const auto during = engine.active();

    // While a begin is applying, markManual and observe return without effect, and begin, restore
    // and keepCurrent are each refused with their own message.
    EXPECT_TRUE(await(engine.markManual(SettingKey::dark)));
    EXPECT_TRUE(await(engine.observe(SettingKey::dark, off)));
    EXPECT_EQ(awaitError(engine.begin(sceneOf({{SettingKey::awake, on}}), 2)), QStringLiteral("正在处理上一次操作，请稍候"));
    EXPECT_EQ(awaitError(engine.restore()), QStringLiteral("场景操作正在进行，请稍候"));
    EXPECT_EQ(awaitError(engine.keepCurrent()), QStringLiteral("请等待场景操作完成"));
    EXPECT_EQ(journal->saveCalls, saves);
    EXPECT_EQ(engine.active(), during);
    EXPECT_TRUE(engine.busy());

    gateway->release();
    ASSERT_TRUE(runToCompletion(std::move(task)).finished);
    // The ignored mark did not survive: dark's entry ends without the manual flag.
    EXPECT_FALSE(engine.active()->entries[0].manual);

    // The same holds while a restore is suspended.
    gateway->suspend(Op::writeScene, SettingKey::dark);
    // Suspended at dark's write-back, after restore's first save has already marked the run for
    // recovery.
    auto undo = engine.restore();
    ASSERT_EQ(gateway->suspendedCount(), 1);
    EXPECT_TRUE(engine.busy());
    EXPECT_TRUE(engine.active()->needsRecovery) << "restoring";
    const qsizetype validations = gateway->logOf(QStringLiteral("validate")).size();
    EXPECT_TRUE(await(engine.markManual(SettingKey::dark)));
    EXPECT_TRUE(await(engine.observe(SettingKey::dark, off)));
    EXPECT_EQ(gateway->logOf(QStringLiteral("validate")).size(), validations) << "observe() does not even check the context";
    EXPECT_FALSE(engine.active()->entries[0].manual);
    EXPECT_EQ(awaitError(engine.begin(sceneOf({{SettingKey::awake, on}}), 2)), QStringLiteral("正在处理上一次操作，请稍候"));
    EXPECT_EQ(awaitError(engine.restore()), QStringLiteral("场景操作正在进行，请稍候"));
    EXPECT_EQ(awaitError(engine.keepCurrent()), QStringLiteral("请等待场景操作完成"));
    EXPECT_TRUE(engine.active().has_value()) << "a refused keepCurrent() leaves the run in force";
    gateway->release();
    const auto outcome = runToCompletion(std::move(undo));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(*outcome.value, QStringList());
    EXPECT_EQ(gateway->value(SettingKey::dark), std::optional<SettingValue>(off));
}

// Shut-down asks the running scene to stop; a begin() refused meanwhile must not take that
// request back, and a restore() is never stopped by it.
TEST_F(SceneEngineTest, AStopOutlivesARefusedBeginAndPlaysNoPartInRestore) {
    // Three keys with dark suspended at its write, so the stop lands partway through the scene.
    gateway->suspend(Op::writeScene, SettingKey::dark);
    auto task = engine.begin(sceneOf({{SettingKey::awake, on}, {SettingKey::dark, on}, {SettingKey::mic, on}}), 1);
    ASSERT_EQ(gateway->suspendedCount(), 1);
    engine.requestStop();
    // This refused begin leaves the pending stop in place. The first begin still stops once dark
    // is done.
    EXPECT_EQ(awaitError(engine.begin(sceneOf({{SettingKey::awake, on}}), 2)), QStringLiteral("正在处理上一次操作，请稍候"));
    gateway->release();
    const auto applied = runToCompletion(std::move(task));
    ASSERT_TRUE(applied.finished);
    EXPECT_EQ(*applied.value, QStringList());
    ASSERT_TRUE(engine.active().has_value());
    EXPECT_EQ(engine.active()->entries.size(), 2u) << "dark, the key being written, is finished; mic is not begun";
    EXPECT_TRUE(gateway->logOf(QStringLiteral("sceneContext mic")).isEmpty());

    // The stop is still requested; the restore walks every entry regardless, even when asked
    // again while it is suspended.
    gateway->suspend(Op::writeScene, SettingKey::dark);
    // Restore is suspended at dark's write-back and a second stop arrives, yet both entries are
    // still restored.
    auto undo = engine.restore();
    ASSERT_EQ(gateway->suspendedCount(), 1);
    engine.requestStop();
    gateway->release();
    const auto restored = runToCompletion(std::move(undo));
    ASSERT_TRUE(restored.finished);
    EXPECT_EQ(*restored.value, QStringList());
    EXPECT_EQ(gateway->value(SettingKey::awake), std::optional<SettingValue>(off));
    EXPECT_EQ(gateway->value(SettingKey::dark), std::optional<SettingValue>(off));
    EXPECT_FALSE(engine.active().has_value());
}

// The application's refreshes keep running while a scene is applied or ended and hand every
// value they read to observe(); none of them may take the scene's own work for a change by hand.
TEST_F(SceneEngineTest, RefreshesDuringASuspendedBeginOrRestoreFlagNothing) {
    // The monitor covers awake and dark only. Each refresh reads both keys.
    SettingsStateMonitor monitor(gateway, {SettingKey::awake, SettingKey::dark});
    // Runs one monitor pass to completion, hands every value read successfully to observe, and
    // reports whether the pass finished.
    const auto refresh = [&] {
        return runToCompletion(monitor.refresh([] { return true; },
                                               [this](SettingKey key, const SettingReadResult &result) {
                                                   if (const auto *value = std::get_if<SettingValue>(&result)) {
                                                       EXPECT_TRUE(await(engine.observe(key, *value)));
                                                   }
                                               }))
            .finished;
    };

    gateway->suspend(Op::writeScene, SettingKey::dark);
    auto task = engine.begin(sceneOf({{SettingKey::awake, on}, {SettingKey::dark, on}}), 1);
    ASSERT_EQ(gateway->suspendedCount(), 1);
    gateway->set(SettingKey::awake, off);  // awake, already confirmed, is switched off by hand
    int saves = journal->saveCalls;
    ASSERT_TRUE(refresh());
    // observe saved nothing while begin was suspended.
    EXPECT_EQ(journal->saveCalls, saves);
    EXPECT_FALSE(entry(SettingKey::awake)->manual) << "ignored while the scene is being applied";
    gateway->release();
    ASSERT_TRUE(runToCompletion(std::move(task)).finished);

    ASSERT_TRUE(refresh());  // the scene is running: now the change by hand is noticed
    EXPECT_TRUE(entry(SettingKey::awake)->manual);
    EXPECT_FALSE(entry(SettingKey::dark)->manual);

    gateway->suspend(Op::read, SettingKey::dark, 2);  // the restore's read-back of dark, written back already
    auto undo = engine.restore();
    ASSERT_EQ(gateway->suspendedCount(), 1);
    saves = journal->saveCalls;
    ASSERT_TRUE(refresh());  // reads dark off: the restore's own value
    EXPECT_EQ(journal->saveCalls, saves);
    // The value read is the restore's own write, so dark is not flagged.
    EXPECT_FALSE(entry(SettingKey::dark)->manual);
    gateway->release();
    const auto outcome = runToCompletion(std::move(undo));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(*outcome.value, QStringList());
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_EQ(gateway->value(SettingKey::dark), std::optional<SettingValue>(off));
}

// MARK: interleaving with a journal save in flight

// Keeping the settings clears the journal; until that has landed nothing may save the run
// again, or the cleared journal would come back and offer a kept scene for recovery.
TEST_F(SceneEngineTest, KeepingIsBusyUntilTheJournalIsCleared) {
    EXPECT_EQ(begin({{SettingKey::dark, on}}), QStringList());
    // hold keeps journal calls from completing until release, so keepCurrent's clearing stays in
    // flight.
    journal->hold();
    auto keeping = engine.keepCurrent();
    ASSERT_EQ(journal->heldCount(), 1);
    EXPECT_TRUE(engine.busy());
    EXPECT_TRUE(engine.active().has_value()) << "in force until the clearing has landed";

    // While the clearing is in flight, marks and observed changes are dropped and the other calls
    // are refused. The held count shows that none of them reached the journal.
    EXPECT_TRUE(await(engine.markManual(SettingKey::dark)));
    gateway->set(SettingKey::dark, off);
    EXPECT_TRUE(await(engine.observe(SettingKey::dark, off)));
    EXPECT_EQ(awaitError(engine.begin(sceneOf({{SettingKey::awake, on}}), 2)), QStringLiteral("正在处理上一次操作，请稍候"));
    EXPECT_EQ(awaitError(engine.restore()), QStringLiteral("场景操作正在进行，请稍候"));
    EXPECT_EQ(awaitError(engine.keepCurrent()), QStringLiteral("请等待场景操作完成"));
    EXPECT_EQ(journal->heldCount(), 1) << "nothing else was saved";

    journal->release();
    ASSERT_TRUE(await(std::move(keeping)));
    EXPECT_FALSE(engine.busy());
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_FALSE(journal->stored.has_value());
    EXPECT_EQ(log->last(), QStringLiteral("clear"));
}

// A key marked by hand is marked at once: a restore that starts while the mark's save is still
// on its way saves the run with the mark and leaves the key alone.
TEST_F(SceneEngineTest, AMarkWhoseSaveIsInFlightIsCarriedByARestoreThatFollows) {
    EXPECT_EQ(begin({{SettingKey::dark, on}, {SettingKey::mic, on}}), QStringList());
    journal->hold();
    // The mark's save is held, and restore starts while it is still in flight, so two saves end up
    // waiting.
    auto marking = engine.markManual(SettingKey::dark);
    // The mark is in memory before its save lands, and that is what restore reads.
    EXPECT_TRUE(entry(SettingKey::dark)->manual);
    auto undo = engine.restore();
    ASSERT_EQ(journal->heldCount(), 2);

    journal->release();
    ASSERT_TRUE(await(std::move(marking)));
    const auto outcome = runToCompletion(std::move(undo));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(*outcome.value, QStringList());
    EXPECT_TRUE(journal->history.at(journal->history.size() - 2)->entries.at(0).manual) << "the restore's first save";
    EXPECT_EQ(gateway->value(SettingKey::dark), std::optional<SettingValue>(on)) << "left alone";
    EXPECT_EQ(gateway->value(SettingKey::mic), std::optional<SettingValue>(off)) << "restored";
}

// MARK: manual changes

TEST_F(SceneEngineTest, ObserveMarksACompletedEntryOnlyWhenTheValueNoLongerMatches) {
    // Target 0.5. An observed 0.5039 lies within the confirming band, so the entry is not flagged
    // and nothing is saved.
    begin({{SettingKey::brightness, SettingValue::level(0.5)}});
    const int saves = journal->saveCalls;

    EXPECT_TRUE(await(engine.observe(SettingKey::brightness, SettingValue::level(0.5039))));
    EXPECT_FALSE(entry(SettingKey::brightness)->manual);
    EXPECT_EQ(journal->saveCalls, saves);

    // 0.004 away on either side counts as a change by hand, and the flag is saved to the file.
    for (const double seen : {0.504, 0.496}) {
        Rig t;
        t.begin({{SettingKey::brightness, SettingValue::level(0.5)}});
        EXPECT_TRUE(await(t.engine.observe(SettingKey::brightness, SettingValue::level(seen))));
        EXPECT_TRUE(t.entry(SettingKey::brightness)->manual) << seen;
        EXPECT_TRUE(t.journal->stored->entries[0].manual) << seen;
    }
}

TEST_F(SceneEngineTest, ObserveIgnoresIncompleteEntriesOtherKeysAndBindingsThatChanged) {
    gateway->ignoreWrites(SettingKey::dark);  // dark stays incomplete
    gateway->setContext(SettingKey::mic, QStringLiteral("AirPods"));
    begin({{SettingKey::dark, on}, {SettingKey::mic, on}});
    const int saves = journal->saveCalls;

    // dark is incomplete, so an observed value different from its target is ignored.
    EXPECT_TRUE(await(engine.observe(SettingKey::dark, off)));
    EXPECT_TRUE(await(engine.observe(SettingKey::awake, on)));  // no entry
    // mic's context check now fails, so its observed change is taken as coming from a different
    // binding and is ignored. The check still receives the recorded context.
    gateway->fail(Op::validate, SettingKey::mic, QStringLiteral("设备已更换"));
    EXPECT_TRUE(await(engine.observe(SettingKey::mic, off)));
    EXPECT_EQ(journal->saveCalls, saves);
    EXPECT_FALSE(entry(SettingKey::dark)->manual);
    EXPECT_FALSE(entry(SettingKey::mic)->manual);
    EXPECT_EQ(gateway->logOf(QStringLiteral("validate mic")).last(), QStringLiteral("validate mic @AirPods"));

    Rig idle;  // no run: nothing at all
    EXPECT_TRUE(await(idle.engine.observe(SettingKey::dark, on)));
    EXPECT_TRUE(await(idle.engine.markManual(SettingKey::dark)));
    EXPECT_EQ(idle.journal->saveCalls, 0);
}

TEST_F(SceneEngineTest, MarkManualFlagsEveryEntryOfTheKeyAndAlwaysSaves) {
    begin({{SettingKey::dark, on}});
    int saves = journal->saveCalls;
    EXPECT_TRUE(await(engine.markManual(SettingKey::awake)));  // no entry for awake: saved all the same
    EXPECT_EQ(journal->saveCalls, saves + 1);

    // The save after the mark fails. The error comes back, and active keeps the flag while the
    // file does not.
    journal->failSave(1);
    EXPECT_EQ(awaitError(engine.markManual(SettingKey::dark)), QStringLiteral("磁盘已满"));
    EXPECT_TRUE(entry(SettingKey::dark)->manual) << "active keeps the update when the save fails";
    EXPECT_FALSE(journal->stored->entries[0].manual);

    // observe() passes the failure of the save it causes on too.
    Rig t;
    t.begin({{SettingKey::dark, on}});
    t.journal->failSave(1);
    EXPECT_EQ(awaitError(t.engine.observe(SettingKey::dark, off)), QStringLiteral("磁盘已满"));
}

// MARK: restore

TEST_F(SceneEngineTest, RestoreWithoutARunDoesNothing) {
    // With no run, restore touches neither the gateway nor the journal, not even with a load.
    EXPECT_EQ(restore(), QStringList());
    EXPECT_TRUE(log->isEmpty());
    EXPECT_EQ(journal->loadCalls, 0);
}

TEST_F(SceneEngineTest, RestoreOfARunWithoutEntriesSavesItOnceThenClears) {
    // An empty recovered run is saved once, marked for recovery, and then cleared.
    recover({});
    EXPECT_EQ(restore(), QStringList());
    EXPECT_EQ(*log, (QStringList{QStringLiteral("save"), QStringLiteral("clear")}));
    EXPECT_TRUE(journal->history[0]->needsRecovery);
    EXPECT_FALSE(engine.active().has_value());
}

TEST_F(SceneEngineTest, RestoreWalksFromTheLastEntryAndWritesBackBeforeValues) {
    gateway->setContext(SettingKey::dark, QStringLiteral("主显示器"));
    // dark gets a context so that its lines in the restore log carry the @ suffix.
    begin({{SettingKey::awake, on}, {SettingKey::dark, on}});
    log->clear();
    EXPECT_EQ(restore(), QStringList());
    // One save marks the run. Then dark, the last entry, goes first: check, read, check, write
    // back with its context, read back, check. awake follows the same six steps, and the clearing
    // ends the run.
    EXPECT_EQ(*log, (QStringList{QStringLiteral("save"),
                                 QStringLiteral("validate dark @主显示器"), QStringLiteral("read dark"), QStringLiteral("validate dark @主显示器"),
                                 QStringLiteral("writeScene dark off @主显示器"), QStringLiteral("read dark"), QStringLiteral("validate dark @主显示器"),
                                 QStringLiteral("validate awake"), QStringLiteral("read awake"), QStringLiteral("validate awake"),
                                 QStringLiteral("writeScene awake off"), QStringLiteral("read awake"), QStringLiteral("validate awake"),
                                 QStringLiteral("clear")}));
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_FALSE(engine.busy());
}

TEST_F(SceneEngineTest, RestoreDropsWhatThereIsNothingToUndo) {
    gateway->set(SettingKey::awake, on);                          // the user set it by hand
    gateway->set(SettingKey::brightness, SettingValue::level(0.6));  // changed since the scene confirmed 0.4
    gateway->set(SettingKey::desktop, on);                        // the scene found it at its target
    gateway->set(SettingKey::dnd, off);                           // the write failed: still at before
    // awake is manual, so it is skipped unread. brightness moved away from 0.4 and is left alone.
    // desktop had before equal to applied, so there is nothing to undo. dnd never left its earlier
    // value. All four entries are dropped without a write.
    recover({
        SceneEntry{SettingKey::awake, off, on, true, true, std::nullopt},
        SceneEntry{SettingKey::brightness, SettingValue::level(0.8), SettingValue::level(0.4), true, false, std::nullopt},
        SceneEntry{SettingKey::desktop, on, on, true, false, std::nullopt},
        SceneEntry{SettingKey::dnd, off, on, false, false, std::nullopt},
    });
    EXPECT_EQ(restore(), QStringList());
    EXPECT_TRUE(gateway->logOf(QStringLiteral("writeScene")).isEmpty());
    EXPECT_TRUE(gateway->logOf(QStringLiteral("read awake")).isEmpty()) << "a manual entry is not even read";
    EXPECT_TRUE(gateway->logOf(QStringLiteral("read desktop")).isEmpty());
    EXPECT_EQ(gateway->value(SettingKey::awake), std::optional<SettingValue>(on));
    EXPECT_EQ(gateway->value(SettingKey::brightness), std::optional<SettingValue>(SettingValue::level(0.6)));
    EXPECT_FALSE(engine.active().has_value());
}

TEST_F(SceneEngineTest, EntriesThatFailToRestoreStayJournalledAndAreRetriedAlone) {
    begin({{SettingKey::awake, on}, {SettingKey::dark, on}, {SettingKey::mic, on}});
    // Only dark's first write-back fails. awake and mic are restored and dropped, while dark stays
    // with its problem line and the run stays marked.
    gateway->fail(Op::writeScene, SettingKey::dark, QStringLiteral("写不进"), 1);
    EXPECT_EQ(restore(), QStringList{QStringLiteral("dark：写不进")});
    ASSERT_TRUE(engine.active().has_value());
    ASSERT_EQ(engine.active()->entries.size(), 1u);
    EXPECT_EQ(engine.active()->entries[0].key, SettingKey::dark);
    EXPECT_TRUE(engine.active()->needsRecovery);
    EXPECT_EQ(engine.active()->problems, QStringList{QStringLiteral("dark：写不进")});
    EXPECT_EQ(journal->stored, engine.active());
    EXPECT_EQ(gateway->value(SettingKey::awake), std::optional<SettingValue>(off));
    EXPECT_EQ(gateway->value(SettingKey::mic), std::optional<SettingValue>(off));

    log->clear();
    // The retry writes back dark alone and then ends the run.
    EXPECT_EQ(restore(), QStringList());
    EXPECT_EQ(gateway->logOf(QStringLiteral("writeScene")), QStringList{QStringLiteral("writeScene dark off")});
    EXPECT_EQ(gateway->value(SettingKey::dark), std::optional<SettingValue>(off));
    EXPECT_FALSE(engine.active().has_value());
}

TEST_F(SceneEngineTest, EveryFailingStepOfRestoringAnEntryKeepsIt) {
    // nth picks which call of the operation fails while dark is restored: three checks, two reads
    // and one write. The last case drops writes instead, so the read-back finds the value
    // unchanged.
    struct Case { const char *name; Op operation; int nth; const char *line; bool ignore; };
    const Case cases[] = {
        {"first check", Op::validate, 1, "dark：换了设备", false},
        {"read", Op::read, 1, "dark：换了设备", false},
        {"second check", Op::validate, 2, "dark：换了设备", false},
        {"write", Op::writeScene, 1, "dark：换了设备", false},
        {"read back", Op::read, 2, "dark：换了设备", false},
        {"third check", Op::validate, 3, "dark：换了设备", false},
        {"not restored", Op::read, 0, "dark：恢复结果未能确认", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig t;
        t.begin({{SettingKey::dark, on}});
        if (c.ignore) {
            t.gateway->ignoreWrites(SettingKey::dark);
        } else {
            t.gateway->fail(c.operation, SettingKey::dark, QStringLiteral("换了设备"), c.nth);
        }
        // Every case keeps dark's entry. A failed step reports the gateway's message, and an
        // unconfirmed write-back reports a fixed line.
        EXPECT_EQ(t.restore(), QStringList{QString::fromUtf8(c.line)});
        ASSERT_TRUE(t.engine.active().has_value());
        EXPECT_EQ(t.engine.active()->entries.size(), 1u);
    }
}

// A display asked for 0.4 that lands at 0.41 leaves the entry unconfirmed. Ending the scene
// must still put the earlier level back, or say that it could not.
TEST_F(SceneEngineTest, RestorePutsBackALevelTheScenesOwnWriteMovedWithoutReachingTheTarget) {
    // The scene's write lands at 0.41, which is 0.01 from the target and outside the confirming
    // band, so the entry stays unconfirmed.
    gateway->landWrites(SettingKey::brightness, SettingValue::level(0.41), 1);
    EXPECT_EQ(begin({{SettingKey::brightness, SettingValue::level(0.4)}}), QStringList{QStringLiteral("brightness：设置未达到目标状态")});
    EXPECT_FALSE(entry(SettingKey::brightness)->completed);

    // 0.41 lies within 0.02 of 0.4, so it is taken as the scene's own value and 0.8 is written
    // back.
    EXPECT_EQ(restore(), QStringList());
    EXPECT_EQ(gateway->logOf(QStringLiteral("writeScene")).last(), QStringLiteral("writeScene brightness 0.8"));
    EXPECT_EQ(gateway->value(SettingKey::brightness), std::optional<SettingValue>(SettingValue::level(0.8)));
    EXPECT_FALSE(engine.active().has_value());

    // When the level cannot be put back, the user is told so instead of a success.
    Rig t;
    t.gateway->landWrites(SettingKey::brightness, SettingValue::level(0.41), 1);
    t.begin({{SettingKey::brightness, SettingValue::level(0.4)}});
    // Every write is now ignored, so the write-back cannot be confirmed and the run stays in
    // force.
    t.gateway->ignoreWrites(SettingKey::brightness);
    EXPECT_EQ(t.restore(), QStringList{QStringLiteral("brightness：恢复结果未能确认")});
    EXPECT_TRUE(t.engine.active().has_value());

    // An unconfirmed entry whose key still holds its earlier value is dropped without a write.
    Rig u;
    // The scene's write is ignored, so brightness stays at 0.8, its earlier value, and restore
    // drops the entry without writing.
    u.gateway->ignoreWrites(SettingKey::brightness, 1);
    u.begin({{SettingKey::brightness, SettingValue::level(0.4)}});
    u.log->clear();
    EXPECT_EQ(u.restore(), QStringList());
    EXPECT_TRUE(u.gateway->logOf(QStringLiteral("writeScene")).isEmpty());
    EXPECT_FALSE(u.engine.active().has_value());
}

// An unconfirmed entry may or may not have been written. Its key is put back only while it holds
// the scene's value: the earlier value means there is nothing to undo, and a level away from the
// target (farther than a display confirms) is one the user chose by hand, which stays and is no
// problem. On/off keys are written back whenever they hold the target.
TEST_F(SceneEngineTest, AnUnconfirmedEntryIsPutBackOnlyWhileItsKeyHoldsTheScenesValue) {
    struct Case { SettingKey key; SettingValue current; bool written; };
    const SettingKey brightness = SettingKey::brightness;
    // A pointer to the static factory, so the cases below read as level(0.8).
    const auto level = &SettingValue::level;
    // Entry from 0.8 to 0.4. Values matching 0.8 count as unchanged. Values within 0.02 of 0.4
    // count as the scene's own, so 0.4199 and 0.3801 are written back while 0.4201 and 0.3799 are
    // not. 0.796 is the user's choice.
    const Case cases[] = {
        {brightness, level(0.8), false},     // the earlier value
        {brightness, level(0.8039), false},  // matches the earlier value
        {brightness, level(0.4), true},      // the target
        {brightness, level(0.41), true},     // near the target, as a display lands
        {brightness, level(0.4199), true},
        {brightness, level(0.3801), true},
        {brightness, level(0.4201), false},  // the user's value from here on
        {brightness, level(0.3799), false},
        {brightness, level(0.6), false},
        {brightness, level(0.796), false},
        {SettingKey::dnd, off, false},
        {SettingKey::dnd, on, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key.rawValue().toStdString() << " at " << logText(c.current).toStdString());
        const bool isLevel = c.key == brightness;
        const SettingValue before = isLevel ? level(0.8) : off;
        const SettingValue target = isLevel ? level(0.4) : on;
        Rig t;
        t.gateway->set(c.key, c.current);
        // An unconfirmed entry recovered from a run left behind, with the key set to the case's
        // current value first.
        t.recover({SceneEntry{c.key, before, target, false, false, std::nullopt}});
        EXPECT_EQ(t.restore(), QStringList());
        EXPECT_EQ(t.gateway->logOf(QStringLiteral("writeScene")),
                  c.written ? QStringList{QStringLiteral("writeScene ") + c.key.rawValue() + QLatin1Char(' ') + logText(before)} : QStringList());
        EXPECT_EQ(t.gateway->value(c.key), std::optional<SettingValue>(c.written ? before : c.current));
        EXPECT_FALSE(t.engine.active().has_value());
    }
}

} // namespace
