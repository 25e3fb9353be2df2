#pragma once

#include "app/model/AppModel.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace vantermoor::platform::sim {
class SimHost;
}

namespace screenshots {

// The simulated Mac the scenes that need the model or the system services are built over: a
// simulated host in a temporary folder (removed at the end of the run) and an application model
// whose data lives in it. Made on first use; never started, so nothing refreshes on its own.
class SimulatedMac {
public:
    // The one simulated Mac the scenes that change nothing share.
    static SimulatedMac &shared();
    // A simulated Mac of the calling scene's own, for a scene that changes the Mac or the model:
    // its model made with `options`. Each call makes another; it is kept until the run ends, so
    // that an operation the scene left in flight can end first.
    static SimulatedMac &fresh(vantermoor::AppModelOptions options = {});
    // Ends every simulated Mac while the application object still exists; the renderer calls this
    // before it returns. What a scene left in flight is let go and runs to its end first.
    static void release();

    ~SimulatedMac();

    vantermoor::platform::sim::SimHost &host() { return *m_host; }
    vantermoor::AppModel &model() { return *m_model; }
    // Runs `step` when the run ends, before the Mac waits for its operations (letting calls the
    // scene held go).
    void whenReleased(std::function<void()> step) { m_releaseSteps.push_back(std::move(step)); }
    // A second model on the same Mac with online updates on (its data in the simulated user's
    // application-support folder), its update controller started; made on first use.
    vantermoor::AppModel &modelWithUpdates();

private:
    explicit SimulatedMac(vantermoor::AppModelOptions options);

    QTemporaryDir m_folder;
    std::unique_ptr<vantermoor::platform::sim::SimHost> m_host;
    std::unique_ptr<vantermoor::AppModel> m_model;
    std::vector<std::function<void()>> m_releaseSteps;
    std::unique_ptr<vantermoor::AppModel> m_modelWithUpdates;
};

} // namespace screenshots
