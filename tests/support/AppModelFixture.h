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
#include <memory>
#include <optional>
#include <vector>

namespace vantermoor::testing {

// A pause that returns at once, recording what was asked and moving the fixture's monotonic
// clock on by it.
struct RecordedPauses {
    std::vector<double> seconds;
    double monotonic = 1000;
    // Runs inside every pause, after it was recorded (lets a test act between two reads).
    std::function<void()> during;
};

inline QCoro::Task<> recordPause(std::shared_ptr<RecordedPauses> pauses, double seconds) {
    pauses->seconds.push_back(seconds);
    pauses->monotonic += seconds;
    if (pauses->during) pauses->during();
    co_return;
}

inline QCoro::Task<> noPause() { co_return; }

// An application model on a fresh simulated Mac, its data in the test's own folder, with timers,
// clocks and pauses the test drives: nothing waits real seconds.
class AppModelFixture : public SimHostFixture {
protected:
    // 9 May 2026 around 4:53 UTC, three quarters of a second past a whole Unix second.
    static constexpr Date kLaunch = 800000000.75;

    void TearDown() override {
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
        options.pause = [pauses = pauses](double seconds) { return recordPause(pauses, seconds); };
        options.gateway.pause = [](double) { return noPause(); };
        options.settings = settings;
        return options;
    }

    // The model over the test's data folder unless told otherwise (nothing: the application-
    // support folder of the simulated user, with online updates on).
    AppModel &make(std::optional<QString> baseDirectory) {
        model = std::make_unique<AppModel>(*host, std::move(baseDirectory), options());
        return *model;
    }
    AppModel &make() { return make(dataFolder()); }

    // Processes events until every task the model started has ended. A task may run several
    // simulated tools, each a process under the sanitizers, so the limit is generous: it only
    // bounds a task that never ends.
    bool settle() {
        return spinUntil([this] { return model->pendingTasks() == 0; }, 60s);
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
    }
    // Lets the held start finish and keeps its run, so that no scene stays in force.
    void releaseHeld() {
        heldMemory->release();
        if (heldRun) {
            ASSERT_TRUE(await(std::move(*heldRun)));
            heldRun.reset();
            model->engine().keepCurrent();
        }
        if (heldStart) {
            ASSERT_TRUE(await(std::move(*heldStart)));
            heldStart.reset();
            model->keepCurrent();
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
    // The model's settings gateway when set before make(): the system gateway otherwise.
    std::shared_ptr<SettingsGateway> settings;
    std::unique_ptr<AppModel> model;

private:
    MemoryGateway *heldMemory = nullptr;
    std::optional<QCoro::Task<QStringList>> heldRun;
    std::optional<QCoro::Task<>> heldStart;
};

} // namespace vantermoor::testing
