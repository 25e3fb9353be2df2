// A process that applies the scene over every setting on a simulated Mac with the real gateway,
// then ends it, for the gateway's crash-recovery test.
//
//     gateway_crash_child <host folder> <journal> <stop-at>
//
// The host folder holds a simulated Mac prepared for the scene; the journal is the real file
// journal at the given path. Every journal save has a checkpoint before and after it; at
// checkpoint number <stop-at> the process stops itself (SIGSTOP) so that the test can kill it
// exactly there. With <stop-at> 0 it runs to the end and writes the number of checkpoints it
// passed to "<journal>.steps".

#include "EverySetting.h"

#include "core/JSONFile.h"
#include "core/SceneEngine.h"
#include "platform/ToolLocator.h"
#include "support/CrashCheckpoints.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

QCoro::Task<void> play(SceneEngine *engine, int *status) {
    try {
        const QStringList applied = co_await engine->begin(sceneOverEverySetting(), 0);
        const QStringList restored = co_await engine->restore();
        for (const QString &line : applied + restored) std::fprintf(stderr, "problem: %s\n", line.toUtf8().constData());
        *status = applied.isEmpty() && restored.isEmpty() ? 0 : 3;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        *status = 2;
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: gateway_crash_child <host folder> <journal> <stop-at>\n");
        return 64;
    }
    const QString journal = QString::fromLocal8Bit(argv[2]);
    Checkpoints checkpoints(std::atol(argv[3]));
    try {
        platform::sim::SimHost host(QString::fromLocal8Bit(argv[1]));
        platform::setToolLocator(host.toolLocator());
        auto gateway = std::make_shared<SystemGateway>(host, gatewayWithoutPauses());
        SceneEngine engine(gateway, std::make_shared<CheckpointJournal>(journal, checkpoints));

        int status = 1;
        auto task = play(&engine, &status);
        while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

        file::replaceAtomically(journal + QStringLiteral(".steps"), QByteArray::number(static_cast<qlonglong>(checkpoints.passed())));
        platform::setToolLocator(nullptr);
        return status;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 2;
    }
}
