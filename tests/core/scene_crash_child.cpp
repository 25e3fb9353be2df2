// A process that applies a scene and then ends it, for the crash-recovery test.
//
//     scene_crash_child <folder> <stop-at> [<manual key>]
//
// The folder holds "settings.json" (the settings, one SettingValue per raw key) and
// "scene.json" (the SceneDefinition); the journal goes to "SceneRecovery.json" beside them.
// Settings are read from and written to their file by a gateway that replaces the file
// atomically; the journal is the real file journal.
//
// Every journal save and every settings write is a step, with a checkpoint before and after
// it. At checkpoint number <stop-at> the process stops itself (SIGSTOP) so that the test can
// kill it exactly there. With <stop-at> 0 it runs to the end and writes the number of
// checkpoints it passed to "steps".
//
// With a manual key, the user changes that key by hand between the scene's start and its end
// (brightness to 0.6, a toggle to its opposite), marking it manual first as the application does.

#include "core/JSONFile.h"
#include "core/Json.h"
#include "core/SceneEngine.h"
#include "core/SceneJournal.h"
#include "support/CrashCheckpoints.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

// Settings kept in a JSON file. The display's lower range lands a little above the level asked
// for (0.41 for 0.4), within what a brightness service accepts but outside what the scene
// engine calls a match.
class FileGateway : public SettingsGateway {
public:
    FileGateway(QString path, Checkpoints &checkpoints) : m_path(std::move(path)), m_checkpoints(checkpoints) {}

    QCoro::Task<SettingValue> read(SettingKey key) override {
        const QJsonObject settings = load();
        co_return SettingValue::fromJson(settings.value(key.rawValue()), key.rawValue());
    }

    QCoro::Task<void> write(SettingKey key, SettingValue value) override {
        if (const auto level = value.number(); level && *level < 0.5) value = SettingValue::level(*level + 0.01);
        QJsonObject settings = load();
        settings.insert(key.rawValue(), value.toJson());
        const QByteArray bytes = json::encode(settings);
        m_checkpoints.pass();
        file::replaceAtomically(m_path, bytes);
        m_checkpoints.pass();
        co_return;
    }

private:
    QJsonObject load() const { return json::decode(file::readIfPresent(m_path).value_or(QByteArray())); }

    QString m_path;
    Checkpoints &m_checkpoints;
};

SettingValue manualValue(SettingKey key, const SettingValue &current) {
    if (key == SettingKey::brightness) return SettingValue::level(0.6);
    return SettingValue::toggle(!current.boolValue().value_or(false));
}

QCoro::Task<void> play(SceneEngine *engine, SettingsGateway *gateway, SceneDefinition scene, std::optional<SettingKey> manual,
                       int *status) {
    try {
        co_await engine->begin(scene, 0);
        if (manual) {
            const SettingValue current = co_await gateway->read(*manual);
            co_await engine->markManual(*manual);
            co_await gateway->write(*manual, manualValue(*manual, current));
        }
        const QStringList problems = co_await engine->restore();
        for (const QString &line : problems) std::fprintf(stderr, "restore problem: %s\n", line.toUtf8().constData());
        *status = problems.isEmpty() ? 0 : 3;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        *status = 2;
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: scene_crash_child <folder> <stop-at> [<manual key>]\n");
        return 64;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    Checkpoints checkpoints(std::atol(argv[2]));
    std::optional<SettingKey> manual;
    if (argc > 3) manual = SettingKey::fromRawValue(QString::fromLocal8Bit(argv[3]));

    try {
        const auto sceneBytes = file::readIfPresent(folder.filePath(QStringLiteral("scene.json")));
        const SceneDefinition scene = SceneDefinition::fromJson(json::decode(sceneBytes.value_or(QByteArray())));

        auto gateway = std::make_shared<FileGateway>(folder.filePath(QStringLiteral("settings.json")), checkpoints);
        auto journal = std::make_shared<CheckpointJournal>(folder.filePath(QStringLiteral("SceneRecovery.json")), checkpoints);
        SceneEngine engine(gateway, journal);

        int status = 1;
        auto task = play(&engine, gateway.get(), scene, manual, &status);
        while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

        const QByteArray steps = QByteArray::number(static_cast<qlonglong>(checkpoints.passed()));
        file::replaceAtomically(folder.filePath(QStringLiteral("steps")), steps);
        return status;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 2;
    }
}
