#pragma once

#include <QTemporaryDir>

#include <memory>

namespace vantermoor {
class AppModel;
namespace platform::sim {
class SimHost;
}
} // namespace vantermoor

namespace screenshots {

// The simulated Mac the scenes that need the model or the system services are built over: a
// simulated host in a temporary folder (removed at the end of the run) and an application model
// whose data lives in it. Made on first use; never started, so nothing refreshes on its own.
class SimulatedMac {
public:
    // The one simulated Mac of this run.
    static SimulatedMac &shared();
    // Ends it while the application object still exists; the renderer calls this before it
    // returns.
    static void release();

    ~SimulatedMac();

    vantermoor::platform::sim::SimHost &host() { return *m_host; }
    vantermoor::AppModel &model() { return *m_model; }
    // A second model on the same Mac with online updates on (its data in the simulated user's
    // application-support folder), its update controller started; made on first use.
    vantermoor::AppModel &modelWithUpdates();

private:
    SimulatedMac();

    QTemporaryDir m_folder;
    std::unique_ptr<vantermoor::platform::sim::SimHost> m_host;
    std::unique_ptr<vantermoor::AppModel> m_model;
    std::unique_ptr<vantermoor::AppModel> m_modelWithUpdates;
};

} // namespace screenshots
