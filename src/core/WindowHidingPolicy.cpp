/*
 * Filters a snapshot of running applications down to the process ids to hide. It refuses with one
 * shared error unless the application to keep is itself a visible, regular application in that
 * snapshot.
 */
#include "core/WindowHidingPolicy.h"

#include "core/Error.h"

#include <algorithm>

namespace vantermoor {

std::vector<std::int32_t> WindowHidingPolicy::targets(const std::vector<ApplicationVisibility> &apps,
                                                      std::optional<std::int32_t> preserving, std::int32_t ownPID) {
    const auto visible = [](const ApplicationVisibility &app) { return app.regular && !app.hidden; };
    // Every refusal carries the same message: the user's remedy is the same in each case.
    const auto refuse = [] {
        return VantermoorError(QStringLiteral("无法确认要保留的应用，请先切到要保留的应用，再从菜单栏启动场景"));
    };

    if (!preserving || *preserving == ownPID) throw refuse();
    const bool keptIsVisible = std::any_of(apps.cbegin(), apps.cend(), [&](const ApplicationVisibility &app) {
        return app.pid == *preserving && visible(app);
    });
    if (!keptIsVisible) throw refuse();

    std::vector<std::int32_t> pids;
    for (const auto &app : apps) {
        // Duplicate snapshot entries for one pid collapse in the sort and unique below, so pids
        // {7, 3, 7} come back as {3, 7}.
        if (visible(app) && app.pid != *preserving && app.pid != ownPID) pids.push_back(app.pid);
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    return pids;
}

} // namespace vantermoor
