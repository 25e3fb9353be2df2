#pragma once

#include "app/model/AppModel.h"
#include "support/Async.h"
#include "support/ManualTimers.h"
#include "support/MemoryGateway.h"
#include "support/SimHostFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace vantermoor::testing {

// The ids of the actions, in their order.
inline QStringList idsOf(const std::vector<ActionDefinition> &actions) {
    QStringList ids;
    for (const ActionDefinition &action : actions) ids << action.id;
    return ids;
}

// A pause that takes no real time, recording what was asked and moving the fixture's monotonic
// clock on by it. The saves queued by then land during it, as they would while real time passed.
struct RecordedPauses {
    std::vector<double> seconds;
    double monotonic = 1000;
    // Runs inside every pause, after it was recorded (lets a test act between two reads).
    std::function<void()> during;
};

inline QCoro::Task<> recordPause(std::shared_ptr<RecordedPauses> pauses, std::shared_ptr<SaveQueue> saves, double seconds) {
    pauses->seconds.push_back(seconds);
    pauses->monotonic += seconds;
    if (pauses->during) pauses->during();
    co_await saves->drained();
}

inline QCoro::Task<> noPause() { co_return; }

// An application model on a fresh simulated Mac, its data in the test's own folder, with timers,
// clocks and pauses the test drives: nothing waits real seconds.
class AppModelFixture : public SimHostFixture {
protected:
    // 9 May 2026 around 4:53 UTC, three quarters of a second past a whole Unix second.
    static constexpr Date kLaunch = 800000000.75;

    void TearDown() override {
        releaseSaves();
        // Whatever the model started has ended before the model goes.
        if (model) {
            EXPECT_TRUE(settle()) << "tasks of the model were still running";
        }
        model.reset();
        SimHostFixture::TearDown();
    }

    QString dataFolder() const { return dir.filePath(QStringLiteral("data")); }
    QString dataFile(const QString &name) const { return dataFolder() + QLatin1Char('/') + name; }

    AppModelOptions options() {
        AppModelOptions options;
        options.timers = timers.factory();
        options.now = [this] { return now; };
        options.monotonic = [pauses = pauses] { return pauses->monotonic; };
        options.pause = [pauses = pauses, saves = saves](double seconds) { return recordPause(pauses, saves, seconds); };
        options.gateway.pause = [](double) { return noPause(); };
        options.settings = settings;
        options.saves = saves;
        return options;
    }

    // The model over the test's data folder unless told otherwise (nothing: the application-
    // support folder of the simulated user, with online updates on), once the save it makes at
    // construction has landed.
    AppModel &make(std::optional<QString> baseDirectory) {
        model = std::make_unique<AppModel>(*host, std::move(baseDirectory), options());
        EXPECT_TRUE(settle()) << "the first save did not land";
        return *model;
    }
    AppModel &make() { return make(dataFolder()); }

    // Processes events until every task the model started has ended. A task may run several
    // simulated tools, each a process under the sanitizers, so the limit is generous: it only
    // bounds a task that never ends.
    bool settle() {
        return spinUntil([this] { return model->pendingTasks() == 0; }, 60s);
    }

    // Waits until every save queued so far has landed, and its outcome has been reported.
    bool savesLanded() { return await(saves->drained()); }

    // Holds the save queue behind a save of the test's own until releaseSaves(): the saves the
    // model queues meanwhile wait, as they would behind a slow disk.
    void holdSaves() {
        auto gate = std::make_shared<std::promise<void>>();
        std::function<void()> wait = [open = gate->get_future().share()] { open.wait(); };
        savesGate = gate;
        heldSaves.emplace(saves->run(std::move(wait)));
    }
    void releaseSaves() {
        if (!savesGate) return;
        std::exchange(savesGate, nullptr)->set_value();
        EXPECT_TRUE(await(std::move(*heldSaves)));
        heldSaves.reset();
    }

    // The model's last read of the key; absent when it has none.
    std::optional<ReadState> state(SettingKey key) const {
        const auto found = model->states().find(key);
        if (found == model->states().end()) return std::nullopt;
        return found->second;
    }

    // Keep-awake switched on through the system gateway itself.
    void keepAwake() { ASSERT_TRUE(await(model->gateway().write(SettingKey::awake, SettingValue::toggle(true)))); }

    // Holds a scene of keep-awake in flight at its first read of the memory gateway, until
    // releaseHeld(): the engine busy applying it, and with `throughModel` the model starting it
    // too (sceneStarting).
    void holdSceneStart(MemoryGateway &memory, bool throughModel) {
        static const SceneDefinition held(QStringLiteral("held"), QStringLiteral("held"), QString(), QString(), 0,
                                          {{SettingKey::awake, SettingValue::toggle(true)}}, {});
        memory.suspend(MemoryGateway::Operation::read, SettingKey::awake);
        heldMemory = &memory;
        if (throughModel) {
            heldStart.emplace(model->beginSceneNow(held));
        } else {
            heldRun.emplace(model->engine().begin(held, now));
        }
        // The run's first journal save lands before the read.
        ASSERT_TRUE(spinUntil([&memory] { return memory.suspendedCount() > 0; }));
    }
    // Lets the held start finish and keeps its run, so that no scene stays in force.
    void releaseHeld() {
        heldMemory->release();
        if (heldRun) {
            ASSERT_TRUE(await(std::move(*heldRun)));
            heldRun.reset();
            ASSERT_TRUE(await(model->engine().keepCurrent()));
        }
        if (heldStart) {
            ASSERT_TRUE(await(std::move(*heldStart)));
            heldStart.reset();
            model->keepCurrent();
            ASSERT_TRUE(settle());
        }
    }

    // Every setting in memory: brightness at half, everything else off.
    static std::shared_ptr<MemoryGateway> memoryMac() {
        auto memory = std::make_shared<MemoryGateway>();
        for (const SettingKey key : SettingKey::allCases()) {
            memory->set(key, key == SettingKey::brightness ? SettingValue::level(0.5) : SettingValue::toggle(false));
        }
        return memory;
    }

    // Removable volumes of those names are mounted, after the ones the Mac has.
    void plugInVolumes(const QStringList &names) {
        host->store().update([&](QJsonObject &state) {
            const QStringList path{QStringLiteral("workspace"), QStringLiteral("volumes")};
            QJsonArray volumes = platform::sim::arrayAt(state, path);
            for (const QString &name : names) {
                volumes.append(QJsonObject{{QStringLiteral("path"), QStringLiteral("/Volumes/") + name},
                                           {QStringLiteral("name"), name},
                                           {QStringLiteral("ejectable"), true},
                                           {QStringLiteral("internal"), false},
                                           {QStringLiteral("hidden"), false}});
            }
            platform::sim::setValueAt(state, path, volumes);
        });
    }

    // A platform call of the simulated Mac fails, changes nothing or lags (see its faults).
    void fault(QString call, QString target, platform::sim::CallFaultKind kind, int reads = 0, int times = -1) {
        host->scriptCallFault(platform::sim::CallFault{std::move(call), std::move(target), kind, 0, reads, times});
    }
    // The next run of the tool with those first arguments fails, or never ends by itself.
    void failTool(const QString &tool, const QStringList &arguments) {
        platform::sim::ToolFault fault;
        fault.tool = tool;
        fault.arguments = arguments;
        fault.exitStatus = 1;
        fault.errorOutput = tool + QStringLiteral(": failed");
        fault.times = 1;
        host->scriptToolFault(fault);
    }
    // The next administrator prompt is cancelled by the user.
    void cancelNextAuthorisation() {
        platform::sim::ToolFault cancelled;
        cancelled.tool = QStringLiteral("osascript");
        cancelled.exitStatus = 1;
        cancelled.errorOutput = QStringLiteral("0:84: execution error: User canceled. (-128)\n");
        cancelled.times = 1;
        host->scriptToolFault(cancelled);
    }
    void hangTool(const QString &tool, const QStringList &arguments) {
        platform::sim::ToolFault fault;
        fault.tool = tool;
        fault.arguments = arguments;
        fault.hang = true;
        fault.times = 1;
        host->scriptToolFault(fault);
    }

    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray readFile(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ManualTimers timers;
    Date now = kLaunch;
    std::shared_ptr<RecordedPauses> pauses = std::make_shared<RecordedPauses>();
    // The model's save queue, shared so that a test can hold saves back or wait for them.
    std::shared_ptr<SaveQueue> saves = std::make_shared<SaveQueue>();
    // The model's settings gateway when set before make(): the system gateway otherwise.
    std::shared_ptr<SettingsGateway> settings;
    std::unique_ptr<AppModel> model;

private:
    std::shared_ptr<std::promise<void>> savesGate;
    std::optional<QCoro::Task<>> heldSaves;
    MemoryGateway *heldMemory = nullptr;
    std::optional<QCoro::Task<QStringList>> heldRun;
    std::optional<QCoro::Task<>> heldStart;
};

} // namespace vantermoor::testing
