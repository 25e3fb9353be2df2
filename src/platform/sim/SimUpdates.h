#pragma once

// The simulated software-update framework. Private to the simulated host: users reach it through
// SimHost.

#include "platform/UpdateFramework.h"
#include "platform/sim/StateStore.h"

#include <cstddef>
#include <memory>

namespace vantermoor::platform::sim {

// The error domain of the simulated framework and the codes it ends cycles with, beyond those
// the application compares against (platform::update).
inline const QString kUpdateErrorDomain = QStringLiteral("SimUpdateErrorDomain");
namespace updates {
inline constexpr std::int64_t kFeedError = 1002;          // no feed address, or the feed could not be read
inline constexpr std::int64_t kDownloadError = 2001;      // the update could not be downloaded
inline constexpr std::int64_t kSignatureError = 3001;     // the update is not signed with the bundle's key
} // namespace updates

struct UpdaterRegistry;

// The framework of the simulated Mac. Its settings and the feeds it can reach live in the state
// ("updates"); there is no network. A cycle runs after the call that started it, on the main
// thread, calling the delegate in the order the framework does:
//   refused:    refusalToCheck (an error) → didFinishUpdateCycle(that error)
//   nothing:    refusalToCheck → feedAddress → feedParameters → didNotFindUpdate(reason)
//               → didFinishUpdateCycle(the no-update error)
//   stopped:    … feedParameters → didFinishUpdateCycle(none)  (the user closed the checking
//               window of a check of their own: "updates.userChoice" is "stopChecking")
//   unreachable feed: … feedParameters → didFinishUpdateCycle(feed error)
//   found:      … feedParameters → didFindUpdate, then by the user's answer ("updates.userChoice"):
//     "later":   didFinishUpdateCycle(none)
//     download or signature failure: didFinishUpdateCycle(its error)
//     "cancel":  didFinishUpdateCycle(cancelled installation)
//     "install": shouldPostponeRelaunch → (not postponed, or later the install action)
//                willInstallUpdate → the application is relaunched into the update: recorded in
//                "updates.installations" and the bundle's version; nothing more reaches the
//                delegate, and no check can start (the process would end here).
// While a relaunch is postponed the updater is idle again: a new check (the user's or a scheduled
// one) offers the downloaded update once more, asking again whether the relaunch waits; the
// earlier install action then does nothing, and so does any install action once its cycle ended.
// Reports of changes of canCheckForUpdates and the automatic-check setting come on another
// thread (the initial report on the caller's).
class SimUpdateFramework final : public UpdateFramework {
public:
    explicit SimUpdateFramework(StateStore &store);
    ~SimUpdateFramework() override;

    std::unique_ptr<UpdaterController> createController(UpdaterDelegate &delegate) override;

    // The framework's own timer fires: every started updater with automatic checks on that can
    // check now starts a check. The number of checks started.
    int runScheduledChecks();
    // How many controllers were created in this process.
    std::size_t controllersCreated() const { return m_created; }

private:
    StateStore &m_store;
    std::shared_ptr<UpdaterRegistry> m_registry;
    std::size_t m_created = 0;
};

} // namespace vantermoor::platform::sim
