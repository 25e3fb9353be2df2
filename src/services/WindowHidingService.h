#pragma once

#include "platform/Bundle.h"
#include "platform/Workspace.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantermoor {

// The application to keep in front, taken while the user was still looking at it.
struct PreservedApplication {
    std::int32_t pid = 0;
    std::optional<QUrl> bundleURL;
    std::optional<QString> bundleID;

    PreservedApplication() = default;
    explicit PreservedApplication(const platform::RunningApplication &application);

    // The running application that is the preserved one: the same live process with the same
    // bundle, or else (when both the bundle's location and identifier are known) the same
    // bundle started again under another process id. Absent when neither runs. Bundles are
    // compared by their paths; two absent values are equal, an absent one never equals a
    // present one.
    std::optional<platform::RunningApplication> resolve(const std::vector<platform::RunningApplication> &running) const;
};

// Carries out "隐藏其他窗口": hides every other visible regular application, keeps the preserved
// one in front, confirms the result after a short settle time and brings the kept application
// forward again when asked. Keeps no state between calls: every call takes a fresh snapshot and
// reads the bundle's information dictionary again.
class WindowHidingService {
public:
    // Suspends the caller for the settle time without blocking the main thread. A wait that is
    // cancelled throws, and the call passes that failure on.
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds duration)>;
    static constexpr std::chrono::milliseconds kSettleTime{150};

    // Without a wait of its own the service waits on a timer (a monotonic clock).
    WindowHidingService(platform::Workspace &workspace, platform::Bundle &bundle, Wait wait = {});

    // The number of applications hidden. Fails with the window-hiding policy's refusal before
    // anything is hidden, with CancellationError when `cancelled` answers true before a hide
    // (the applications already hidden stay hidden), or with "以下应用未能隐藏：" and the names
    // of the applications still visible after the settle time. `cancelled` is asked on the main
    // thread before every hide and once more before the reactivation. Runs on the main thread;
    // the service must outlive the call.
    QCoro::Task<int> hideOthers(std::optional<PreservedApplication> preserving, bool reactivate, std::function<bool()> cancelled);

private:
    std::vector<platform::RunningApplication> snapshot();
    bool isGone(std::int32_t pid);

    platform::Workspace &m_workspace;
    platform::Bundle &m_bundle;
    Wait m_wait;
};

} // namespace vantermoor
