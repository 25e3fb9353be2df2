// The reader of "SceneRecovery.json", the journal a crash leaves behind; it may also be
// truncated, edited by hand or written by another version. What it promises:
// - any bytes either read as a run or are refused with json::CodingError (the model then
//   reports the journal as unreadable);
// - a run that was read can be written back, reads back to the same value, and the written
//   document is stable;
// - the scene engine can take up any run that was read and restore it: with settings that
//   obey, every entry is restored or dropped and the journal is cleared; with settings that
//   refuse every write, the entries that still needed undoing stay journalled, in their order,
//   each with its problem line, and a second restore retries exactly those; keys changed by
//   hand are never written.

#include "FuzzSupport.h"

#include "core/Error.h"
#include "core/Json.h"
#include "core/Models.h"
#include "core/SceneEngine.h"
#include "core/SceneJournal.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace vantermoor;

namespace {

// The journal kept in memory, holding the run the input read as. It keeps runs, not bytes: the
// writing and reading of a run is checked once per input, and coding every save again would
// only slow the fuzzer down.
class MemoryJournal final : public SceneJournal {
public:
    explicit MemoryJournal(SceneRun run) : m_run(std::move(run)) {}

    const std::optional<SceneRun> &run() const { return m_run; }

    std::optional<SceneRun> load() override { return m_run; }
    QCoro::Task<> save(std::optional<SceneRun> run) override {
        m_run = std::move(run);
        co_return;
    }

private:
    std::optional<SceneRun> m_run;
};

// Settings kept in memory that answer at once, so that the engine's coroutines run to their end
// within the call. Writes either land exactly or all fail.
class MemoryGateway final : public SettingsGateway {
public:
    std::map<SettingKey, SettingValue, RawValueOrder> values;
    bool refuseWrites = false;
    int writes = 0;

    QCoro::Task<SettingValue> read(SettingKey key) override {
        const auto found = values.find(key);
        co_return found == values.end() ? SettingValue::toggle(false) : found->second;
    }
    QCoro::Task<void> write(SettingKey key, SettingValue value) override {
        ++writes;
        if (refuseWrites) throw VantermoorError(QStringLiteral("系统拒绝了写入"));
        values.insert_or_assign(key, value);
        co_return;
    }
};

template <typename T>
struct Finished {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, Finished<T> *finished) {
    try {
        auto value = co_await task;
        finished->value.emplace(std::move(value));
    } catch (...) {
        finished->error = std::current_exception();
    }
    finished->done = true;
}

// Runs restore() to its end: the gateway never suspends, so it ends within the call.
QStringList restore(SceneEngine &engine) {
    Finished<QStringList> finished;
    const QCoro::Task<> runner = capture(engine.restore(), &finished);
    fuzz::require(finished.done, "restore ends when no setting access suspends");
    if (finished.error) {
        try {
            std::rethrow_exception(finished.error);
        } catch (const std::exception &error) {
            fuzz::broken("restore with a journal that keeps every save fails only per entry", QString::fromUtf8(error.what()));
        }
    }
    return *finished.value;
}

// Where each key stands when the recovery runs: at the value the scene applied or at the one
// before it, as the input's hash picks, so that both ways through restore() are taken.
std::map<SettingKey, SettingValue, RawValueOrder> standing(const SceneRun &run, std::size_t hash) {
    std::map<SettingKey, SettingValue, RawValueOrder> values;
    for (const SceneEntry &entry : run.entries) {
        const bool applied = (hash >> static_cast<int>(SettingKey::Value(entry.key))) & 1U;
        values.insert_or_assign(entry.key, applied ? entry.applied : entry.before);
    }
    return values;
}

// An engine that took up the journal the input holds, as the model does at launch, over
// settings standing as standing() says.
struct Recovery {
    std::shared_ptr<MemoryJournal> journal;
    std::shared_ptr<MemoryGateway> gateway = std::make_shared<MemoryGateway>();
    SceneEngine engine;

    Recovery(const SceneRun &run, std::size_t hash) : journal(std::make_shared<MemoryJournal>(run)), engine(gateway, journal) {
        gateway->values = standing(run, hash);
        engine.loadRecovery();
    }

    // The journal holds the engine's run exactly.
    void requireJournalHoldsActive(const char *property) const {
        fuzz::require(engine.active().has_value() && journal->run() == engine.active(), property);
    }
};

void checkRestoreWhenSettingsObey(const SceneRun &run, std::size_t hash) {
    Recovery recovery(run, hash);
    SceneRun expected = run;
    expected.needsRecovery = true;
    fuzz::require(recovery.engine.active() == std::optional<SceneRun>(expected), "recovery takes up the run read, marked as needing recovery");

    const QStringList problems = restore(recovery.engine);
    fuzz::require(problems.isEmpty(), "restoring with settings that obey has no problem", problems.join(QLatin1Char('\n')));
    fuzz::require(!recovery.engine.active() && !recovery.engine.busy(), "a full restore leaves the engine idle");
    fuzz::require(!recovery.journal->run(), "a full restore clears the journal");
}

void checkRestoreWhenWritesFail(const SceneRun &run, std::size_t hash) {
    Recovery recovery(run, hash);
    recovery.gateway->refuseWrites = true;

    const QStringList problems = restore(recovery.engine);
    fuzz::require(!recovery.engine.busy(), "restore ends not busy");
    if (!recovery.engine.active()) {
        fuzz::require(problems.isEmpty() && !recovery.journal->run(), "a restore that kept nothing cleared the journal without problems");
        fuzz::require(recovery.gateway->writes == 0, "a restore that kept nothing wrote nothing");
        return;
    }
    recovery.requireJournalHoldsActive("the journal holds the entries a restore kept");
    const SceneRun &left = *recovery.engine.active();
    fuzz::require(left.needsRecovery, "a run left by restore needs recovery");
    fuzz::require(left.problems == problems, "the journal keeps this restore's problem lines");
    fuzz::require(static_cast<qsizetype>(left.entries.size()) == problems.size() && recovery.gateway->writes == problems.size(),
                  "one write and one problem line per entry kept");

    // The kept entries are entries of the run, in the run's order; the problem lines follow the
    // walk, last entry first.
    std::size_t from = 0;
    for (std::size_t i = 0; i < left.entries.size(); ++i) {
        const SceneEntry &entry = left.entries[i];
        fuzz::require(!entry.manual && !entry.before.matches(entry.applied), "only entries with something to undo are kept");
        while (from < run.entries.size() && !(run.entries[from] == entry)) ++from;
        fuzz::require(from < run.entries.size(), "kept entries are the run's, in its order");
        ++from;
        const QString line = problems.at(problems.size() - 1 - static_cast<qsizetype>(i));
        fuzz::require(line == entry.key.rawValue() + QStringLiteral("：系统拒绝了写入"), "a kept entry's problem line names its key and the failure", line);
    }

    // A second restore retries exactly what was kept.
    const SceneRun kept = left;
    const QStringList again = restore(recovery.engine);
    fuzz::require(again == problems && recovery.engine.active() == std::optional<SceneRun>(kept), "a second restore retries the same entries");
}

void checkManualKeysAreLeftAlone(const SceneRun &run, std::size_t hash) {
    Recovery recovery(run, hash);
    // Once per key: marking a key marks every entry it has.
    std::set<SettingKey, RawValueOrder> keys;
    for (const SceneEntry &entry : run.entries) keys.insert(entry.key);
    for (const SettingKey key : keys) {
        // The journal lands every save at once, so marking ends within the call.
        const QCoro::Task<> marking = recovery.engine.markManual(key);
        fuzz::require(marking.isReady(), "marking a key ends when the journal saves at once");
    }
    if (!run.entries.empty()) recovery.requireJournalHoldsActive("marking keys manual saves the journal");
    const QStringList problems = restore(recovery.engine);
    fuzz::require(problems.isEmpty() && recovery.gateway->writes == 0, "keys changed by hand are never written");
    fuzz::require(!recovery.engine.active() && !recovery.journal->run(), "a run of keys changed by hand ends cleared");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // What FileSceneJournal::load does with the bytes it read.
    std::optional<SceneRun> run;
    if (!fuzz::accepted<json::CodingError>("reading the journal", [&] { run = SceneRun::fromJson(json::decode(bytes)); })) return 0;

    // What FileSceneJournal::save writes.
    QByteArray written;
    fuzz::accepted<>("writing a journal that was read", [&] { written = json::encode(run->toJson()); });
    std::optional<SceneRun> reread;
    fuzz::accepted<>("reading a journal that was written", [&] { reread = SceneRun::fromJson(json::decode(written)); });
    fuzz::require(*reread == *run, "a journal reads back to the run written", fuzz::shown(written));
    fuzz::require(json::encode(reread->toJson()) == written, "writing a journal read back gives the same bytes", fuzz::shown(written));
    const QString id = run->toJson().value(QStringLiteral("id")).toString();
    fuzz::require(id.size() == 36 && id == id.toUpper(), "the id is written as upper-case UUID text", id);

    const std::size_t hash = qHash(bytes);
    checkRestoreWhenSettingsObey(*run, hash);
    checkRestoreWhenWritesFail(*run, hash);
    checkManualKeysAreLeftAlone(*run, hash);
    return 0;
}
