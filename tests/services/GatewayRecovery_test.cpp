// A scene over every setting, applied on the simulated Mac by another process with the real
// gateway and the simulated tools, loses nothing when that process is killed in the middle: a
// fresh engine over a fresh gateway takes up the journal it left and puts every setting back.

#include "EverySetting.h"

#include "core/JSONFile.h"
#include "core/SceneEngine.h"
#include "core/SceneJournal.h"
#include "platform/ToolLocator.h"
#include "support/Async.h"
#include "support/CrashChild.h"
#include "support/PrintTo.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// One simulated Mac prepared for the scene, with the journal beside it.
struct Mac {
    Mac() : host(dir.filePath(QStringLiteral("mac"))), journal(dir.filePath(QStringLiteral("SceneRecovery.json"))) {
        prepareForEverySetting(host);
    }

    pid_t start(long stopAt) {
        return startChild({QByteArrayLiteral(GATEWAY_CRASH_CHILD), QFile::encodeName(host.folder()), QFile::encodeName(journal),
                           QByteArray::number(static_cast<qlonglong>(stopAt))});
    }

    // What the user finds at the next launch: the recovery restores every setting.
    void recoverAndCheck() {
        setToolLocator(host.toolLocator());
        auto gateway = std::make_shared<SystemGateway>(host, gatewayWithoutPauses());
        SceneEngine engine(gateway, std::make_shared<FileSceneJournal>(journal));
        engine.loadRecovery();
        if (engine.active()) {
            EXPECT_TRUE(engine.active()->needsRecovery);
        }
        EXPECT_EQ(await(engine.restore(), kSceneWatchdog), std::optional(QStringList()));
        EXPECT_FALSE(engine.active().has_value());
        EXPECT_FALSE(QFileInfo::exists(journal)) << "the journal is gone after the recovery";
        for (const auto &[key, before] : everySettingBefore()) {
            const auto now = await(gateway->read(key));
            EXPECT_TRUE(now && now->matches(before)) << key.rawValue().toStdString();
        }
        setToolLocator(nullptr);
    }

    QTemporaryDir dir;
    SimHost host;
    QString journal;
};

TEST(GatewayRecovery, AKillInTheMiddleOfApplyingOrEndingASceneLosesNoSetting) {
    // 0 runs to the end. Checkpoint 4k follows the save of key k's entry, before its write;
    // 4k + 1 follows its write, before the entry is completed; 56 follows the restore's first
    // save; 57 comes after every setting was put back, before the journal is cleared.
    const std::vector<long> stops{0, 20, 33, 56, 57};
    std::vector<std::unique_ptr<Mac>> macs;
    std::vector<pid_t> children;
    for (const long stopAt : stops) {
        macs.push_back(std::make_unique<Mac>());
        children.push_back(macs.back()->start(stopAt));
    }
    for (std::size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "stopped at checkpoint " << stops[i]);
        const ChildEnd end = endChild(children[i]);
        if (stops[i] == 0) {
            EXPECT_EQ(end.exitCode, 0) << "the child applied and ended the scene without a problem";
            // The run's first save, two saves per key, and the two saves of the restore.
            EXPECT_EQ(file::readIfPresent(macs[i]->journal + QStringLiteral(".steps")), QByteArray::number(2 * (1 + 13 * 2 + 2)));
        } else {
            EXPECT_TRUE(end.killed) << "the child did not reach this checkpoint";
        }
        macs[i]->recoverAndCheck();
    }
}

} // namespace
