// The cost of a whole scene — begin() and restore() of all thirteen keys — against a gateway
// kept in memory and a real journal file, next to the cost of the bare atomic file
// replacements that scene performs, the two taken in turn. The difference is the engine's own
// work (including encoding each journal record and handing each save to the save queue and
// back). Beside them, how long asking for one journal save holds the caller's thread.

#include "Measures.h"
#include "core/JSONFile.h"
#include "core/Json.h"
#include "core/SceneEngine.h"
#include "core/SceneJournal.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace vantermoor;

namespace {

// Settings in memory that answer at once; a scene suspends only for its journal saves.
class InstantGateway : public SettingsGateway {
public:
    InstantGateway() { reset(); }

    void reset() {
        for (const SettingKey key : SettingKey::allCases()) m_values.insert_or_assign(key, SettingValue::toggle(false));
        m_values.insert_or_assign(SettingKey::brightness, SettingValue::level(0.8));
    }

    QCoro::Task<SettingValue> read(SettingKey key) override { co_return m_values.at(key); }
    QCoro::Task<void> write(SettingKey key, SettingValue value) override {
        m_values.insert_or_assign(key, value);
        co_return;
    }

private:
    std::map<SettingKey, SettingValue, RawValueOrder> m_values;
};

// Records the bytes of every save of the file journal it wraps, to replay them bare.
class RecordingJournal : public SceneJournal {
public:
    explicit RecordingJournal(QString path) : m_journal(std::move(path)) {}

    std::optional<SceneRun> load() override { return m_journal.load(); }
    QCoro::Task<> save(std::optional<SceneRun> run) override {
        if (run) {
            saves.push_back(json::encode(run->toJson()));
        } else {
            ++clears;
        }
        co_await m_journal.save(std::move(run));
    }

    std::vector<QByteArray> saves;
    int clears = 0;

private:
    FileSceneJournal m_journal;
};

// Encodes every record as the file journal would, and writes nothing: the engine's own work.
class EncodingJournal : public SceneJournal {
public:
    std::optional<SceneRun> load() override { return std::nullopt; }
    QCoro::Task<> save(std::optional<SceneRun> run) override {
        if (run) benchmark::DoNotOptimize(json::encode(run->toJson()));
        co_return;
    }
};

SceneDefinition everyKey() {
    SettingChanges changes;
    for (const SettingKey key : SettingKey::allCases()) changes.insert_or_assign(key, SettingValue::toggle(true));
    changes.insert_or_assign(SettingKey::brightness, SettingValue::level(0.4));
    return SceneDefinition(QStringLiteral("all"), QStringLiteral("全部"), QStringLiteral("star"), QString(), 30, changes, {});
}

QCoro::Task<void> beginAndRestore(SceneEngine *engine, SceneDefinition scene, qsizetype *problems) {
    const QStringList begun = co_await engine->begin(scene, 0);
    const QStringList restored = co_await engine->restore();
    *problems = begun.size() + restored.size();
}

// Waits on the event loop for the task, which resumes there after each journal save.
void finish(const QCoro::Task<void> &task) {
    while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One whole scene; false when it did not apply and restore cleanly.
bool runScene(SceneEngine &engine, const SceneDefinition &scene) {
    qsizetype problems = -1;
    const auto task = beginAndRestore(&engine, scene, &problems);
    finish(task);
    return problems == 0 && !engine.active();
}

// The replacements of one scene as the journal made them, recorded once.
struct Recording {
    std::vector<QByteArray> saves;
    int clears = 0;
};

const Recording &sceneRecording() {
    static const Recording recording = [] {
        QTemporaryDir dir;
        auto gateway = std::make_shared<InstantGateway>();
        auto journal = std::make_shared<RecordingJournal>(dir.filePath(QStringLiteral("SceneRecovery.json")));
        SceneEngine engine(gateway, journal);
        qsizetype problems = -1;
        const auto task = beginAndRestore(&engine, everyKey(), &problems);
        finish(task);
        return Recording{journal->saves, journal->clears};
    }();
    return recording;
}

// The replacements of one scene, bare; false when one failed.
bool replaceBare(const QString &path, const Recording &recording) {
    try {
        for (const QByteArray &bytes : recording.saves) file::replaceAtomically(path, bytes);
        for (int i = 0; i < recording.clears; ++i) file::removeIfPresent(path);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// A whole scene and its bare replacements in turn: "scene" and "bare" are the mean milliseconds
// of each, "ratio" the scene's wall time over the bare replacements' (the aim: 1.1 at most), with
// the same of the process's CPU beside them; "saves" the replacements of one scene.
void BM_SceneAgainstBareReplacements(benchmark::State &state) {
    QTemporaryDir dir;
    auto gateway = std::make_shared<InstantGateway>();
    SceneEngine engine(gateway, std::make_shared<FileSceneJournal>(dir.filePath(QStringLiteral("SceneRecovery.json"))));
    const SceneDefinition scene = everyKey();
    const QString barePath = dir.filePath(QStringLiteral("Bare.json"));
    const Recording &recording = sceneRecording();
    vantermoor::bench::Turns turns;
    for (auto _ : state) {
        const bool ran = turns.take(
            state, [&] { return runScene(engine, scene); }, [&] { return replaceBare(barePath, recording); }, "the scene or a bare replacement failed");
        if (!ran) break;
    }
    turns.report(state, "scene", "bare", 1e3);
    state.counters["saves"] = static_cast<double>(recording.saves.size());
}
BENCHMARK(BM_SceneAgainstBareReplacements)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// For comparison only: the same replacements without flushing anything to disk, which is
// what a save would cost if it did not have to survive a power loss.
void BM_ReplacementsWithoutSync(benchmark::State &state) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("SceneRecovery.json")));
    const QByteArray temporary = path + ".tmp";
    const Recording &recording = sceneRecording();
    for (auto _ : state) {
        for (const QByteArray &bytes : recording.saves) {
            const int fd = ::open(temporary.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() || ::close(fd) != 0 ||
                ::rename(temporary.constData(), path.constData()) != 0) {
                state.SkipWithError("a plain replacement failed");
                break;
            }
        }
        ::unlink(path.constData());
    }
}
BENCHMARK(BM_ReplacementsWithoutSync)->Unit(benchmark::kMillisecond);

// The engine's work alone: the same scene, every record encoded, nothing written.
void BM_SceneBeginAndRestoreWithoutFiles(benchmark::State &state) {
    auto gateway = std::make_shared<InstantGateway>();
    SceneEngine engine(gateway, std::make_shared<EncodingJournal>());
    const SceneDefinition scene = everyKey();
    for (auto _ : state) {
        if (!runScene(engine, scene)) {
            state.SkipWithError("the scene did not apply and restore cleanly");
            break;
        }
    }
}
BENCHMARK(BM_SceneBeginAndRestoreWithoutFiles)->Unit(benchmark::kMillisecond);

// Whether the save ran without failing, once it has ended.
QCoro::Task<> saved(QCoro::Task<> save, bool *ok) {
    try {
        co_await save;
        *ok = true;
    } catch (const std::exception &) {
        *ok = false;
    }
}

// How long asking for a journal save keeps the thread that asks from its events (on a Mac, the
// panel from drawing). The file journal queues its saves: the caller is held for the copy of
// the run and the queueing alone, while the encoding, the write and the flush of the whole
// device run on the save queue's thread. Beside it, the same save made in place on the caller's
// thread, as it was made before; the two taken in turn. "queued" and "in_place" are the mean
// microseconds the caller is held per save, "ratio" the first over the second.
void BM_JournalSaveHoldsTheCaller(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    QTemporaryDir dir;
    FileSceneJournal journal(dir.filePath(QStringLiteral("SceneRecovery.json")));
    const JSONFile<SceneRun> inPlace(dir.filePath(QStringLiteral("InPlace.json")));
    // A run of every key, as the journal holds it at the end of a scene's start.
    SceneRun run(everyKey(), 0);
    for (const auto &[key, target] : run.scene.changes) run.entries.push_back(SceneEntry{key, target, target, true, false, std::nullopt});

    Clock::duration queued{};
    Clock::duration made{};
    for (auto _ : state) {
        const auto start = Clock::now();
        bool ok = false;
        const QCoro::Task<> save = saved(journal.save(run), &ok);
        queued += Clock::now() - start;
        // The caller's thread handles its events meanwhile; not counted.
        finish(save);
        const auto inPlaceStart = Clock::now();
        try {
            inPlace.save(run);
        } catch (const std::exception &) {
            ok = false;
        }
        made += Clock::now() - inPlaceStart;
        if (!ok) {
            state.SkipWithError("a save failed");
            break;
        }
    }
    const double saves = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const auto micros = [saves](Clock::duration total) { return std::chrono::duration<double, std::micro>(total).count() / saves; };
    state.counters["queued"] = micros(queued);
    state.counters["in_place"] = micros(made);
    state.counters["ratio"] = made.count() > 0 ? static_cast<double>(queued.count()) / static_cast<double>(made.count()) : 0;
}
BENCHMARK(BM_JournalSaveHoldsTheCaller)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
