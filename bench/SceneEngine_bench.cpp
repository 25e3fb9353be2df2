// The cost of a whole scene — begin() and restore() of all thirteen keys — against a gateway
// kept in memory and a real journal file, next to the cost of the bare atomic file
// replacements that scene performs, the two taken in turn. The difference is the engine's own
// work (including encoding each journal record).

#include "Measures.h"
#include "core/JSONFile.h"
#include "core/Json.h"
#include "core/SceneEngine.h"
#include "core/SceneJournal.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace vantermoor;

namespace {

// Settings in memory; nothing suspends, so a whole scene runs synchronously.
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
    void save(const std::optional<SceneRun> &run) override {
        if (run) {
            saves.push_back(json::encode(run->toJson()));
        } else {
            ++clears;
        }
        m_journal.save(run);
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
    void save(const std::optional<SceneRun> &run) override {
        if (run) benchmark::DoNotOptimize(json::encode(run->toJson()));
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

// One whole scene; false when it did not apply and restore cleanly.
bool runScene(SceneEngine &engine, const SceneDefinition &scene) {
    qsizetype problems = -1;
    const auto task = beginAndRestore(&engine, scene, &problems);
    return task.isReady() && problems == 0 && !engine.active();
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

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
