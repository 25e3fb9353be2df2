// A scene applied by another process that is killed at any moment loses nothing: after every
// kill, a fresh engine takes up the journal the process left and puts every setting back.

#include "core/JSONFile.h"
#include "core/Json.h"
#include "core/SceneEngine.h"
#include "core/SceneJournal.h"
#include "support/Async.h"
#include "support/CrashChild.h"
#include "support/MemoryGateway.h"
#include "support/PrintTo.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

using Settings = std::map<SettingKey, SettingValue, RawValueOrder>;

const SettingValue on = SettingValue::toggle(true);
const SettingValue off = SettingValue::toggle(false);

// Before the scene. "hidden" is already at its target, so the scene records it without writing it.
const Settings kBefore{
    {SettingKey::awake, off}, {SettingKey::brightness, SettingValue::level(0.8)}, {SettingKey::dark, off},
    {SettingKey::dnd, off},   {SettingKey::hidden, on},                           {SettingKey::mic, off},
    {SettingKey::night, off},
};

const SceneDefinition kScene(QStringLiteral("crash"), QStringLiteral("崩溃测试"), QStringLiteral("bolt"), QString(), 10,
                             {{SettingKey::awake, on},
                              {SettingKey::brightness, SettingValue::level(0.4)},
                              {SettingKey::dark, on},
                              {SettingKey::dnd, on},
                              {SettingKey::hidden, on},
                              {SettingKey::mic, on}},
                             {});

void writeSettings(const QString &path, const Settings &settings) {
    QJsonObject object;
    for (const auto &[key, value] : settings) object.insert(key.rawValue(), value.toJson());
    file::replaceAtomically(path, json::encode(object));
}

Settings readSettings(const QString &path) {
    const QJsonObject object = json::decode(file::readIfPresent(path).value_or(QByteArray()));
    Settings settings;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const auto key = SettingKey::fromRawValue(it.key());
        if (key) settings.insert_or_assign(*key, SettingValue::fromJson(it.value(), it.key()));
    }
    return settings;
}

// Starts the child; it stops itself at checkpoint `stopAt` (0: never).
pid_t startChild(const QString &folder, long stopAt, const std::optional<SettingKey> &manual) {
    QByteArrayList arguments{QByteArrayLiteral(SCENE_CRASH_CHILD), QFile::encodeName(folder), QByteArray::number(static_cast<qlonglong>(stopAt))};
    if (manual) arguments.append(manual->rawValue().toUtf8());
    return vantermoor::testing::startChild(arguments);
}

// A folder with the settings as they were before the scene, and the scene.
std::unique_ptr<QTemporaryDir> preparedFolder() {
    auto dir = std::make_unique<QTemporaryDir>();
    writeSettings(dir->filePath(QStringLiteral("settings.json")), kBefore);
    file::replaceAtomically(dir->filePath(QStringLiteral("scene.json")), json::encode(kScene.toJson()));
    return dir;
}

// What the user should find after the crash and the recovery at the next launch: every
// setting as it was before the scene, except a key the journal shows as changed by hand (or
// whose change by hand outlived a finished restore), which keeps the value it has.
void recoverAndCheck(const QString &folder, const std::optional<SettingKey> &manual) {
    const QString journalPath = QDir(folder).filePath(QStringLiteral("SceneRecovery.json"));
    const Settings atCrash = readSettings(QDir(folder).filePath(QStringLiteral("settings.json")));
    ASSERT_EQ(atCrash.size(), kBefore.size()) << "the settings file is whole";

    auto gateway = std::make_shared<MemoryGateway>();
    for (const auto &[key, value] : atCrash) gateway->set(key, value);
    SceneEngine engine(gateway, std::make_shared<FileSceneJournal>(journalPath));
    engine.loadRecovery();

    std::vector<SettingKey> keptByHand;
    if (engine.active()) {
        EXPECT_TRUE(engine.active()->needsRecovery);
        for (const SceneEntry &entry : engine.active()->entries) {
            if (entry.manual) keptByHand.push_back(entry.key);
        }
    }
    if (manual && atCrash.at(*manual) == SettingValue::level(0.6)) keptByHand.push_back(*manual);

    const auto problems = await(engine.restore());
    EXPECT_EQ(problems, std::optional<QStringList>(QStringList()));
    EXPECT_FALSE(engine.active().has_value());
    EXPECT_FALSE(QFileInfo::exists(journalPath)) << "the journal is gone after the recovery";

    for (const auto &[key, before] : kBefore) {
        const bool byHand = std::find(keptByHand.begin(), keptByHand.end(), key) != keptByHand.end();
        const SettingValue expected = byHand ? atCrash.at(key) : before;
        EXPECT_EQ(gateway->value(key), std::optional<SettingValue>(expected)) << key.rawValue().toStdString() << (byHand ? " (by hand)" : "");
    }
}

// Runs the child once to its end; returns the number of checkpoints it passed.
long stepsOfAWholeRun(const std::optional<SettingKey> &manual) {
    const auto dir = preparedFolder();
    const ChildEnd end = endChild(startChild(dir->path(), 0, manual));
    EXPECT_FALSE(end.killed);
    EXPECT_EQ(end.exitCode, 0) << "the child applied and ended the scene without a problem";
    recoverAndCheck(dir->path(), manual);
    return file::readIfPresent(dir->filePath(QStringLiteral("steps"))).value_or("-1").toLong();
}

// Kills the child at each checkpoint from 1 to `steps`, each in a folder of its own, and checks
// the recovery after every kill. Children run a few at a time.
void killAtEveryStep(long steps, const std::optional<SettingKey> &manual) {
    constexpr long kAtOnce = 8;
    for (long first = 1; first <= steps; first += kAtOnce) {
        std::vector<std::pair<long, std::unique_ptr<QTemporaryDir>>> folders;
        std::vector<pid_t> children;
        for (long stopAt = first; stopAt <= std::min(steps, first + kAtOnce - 1); ++stopAt) {
            folders.emplace_back(stopAt, preparedFolder());
            children.push_back(startChild(folders.back().second->path(), stopAt, manual));
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "killed at checkpoint " << folders[i].first);
            EXPECT_TRUE(endChild(children[i]).killed) << "the child did not reach this checkpoint";
        }
        for (const auto &[stopAt, dir] : folders) {
            SCOPED_TRACE(::testing::Message() << "killed at checkpoint " << stopAt);
            recoverAndCheck(dir->path(), manual);
        }
    }
}

TEST(SceneRecovery, AKillAtAnyStepOfApplyingOrEndingASceneLosesNothing) {
    // Applying: the run's first save, then per key two saves and the write between them (the
    // key already at its target is not written); ending: one save, five writes, the clearing.
    const long steps = stepsOfAWholeRun(std::nullopt);
    ASSERT_EQ(steps, 2 + 5 * 6 + 4 + 2 + 5 * 2 + 2);
    killAtEveryStep(steps, std::nullopt);
}

TEST(SceneRecovery, AKeyChangedByHandKeepsTheUsersValueWhereverTheKillComes) {
    // As above, plus the manual save and the user's write; brightness is then not restored.
    const long steps = stepsOfAWholeRun(SettingKey::brightness);
    ASSERT_EQ(steps, 2 + 5 * 6 + 4 + 2 + 2 + 2 + 4 * 2 + 2);
    killAtEveryStep(steps, SettingKey::brightness);
}

} // namespace
