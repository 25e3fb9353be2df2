/*
 * Lists rebuildable caches and moves chosen ones to the Trash on a shared low-priority pool
 * through inBackground, while the caller waits on the main thread without blocking it. Each task
 * builds a catalogue from the home folder on the main thread and copies it into the work, so the
 * pool thread never touches the service. Trash emptying hands a Finder script to the command
 * runner.
 */
#include "services/CleanupService.h"

#include "core/Error.h"
#include "services/Background.h"
#include "services/CommandRunner.h"

#include <QThreadPool>

#include <algorithm>
#include <functional>

namespace vantermoor {

namespace {

// Threads of utility priority for file-system work the user waits for but does not watch.
QThreadPool &utilityThreads() {
    static QThreadPool pool;
    // The lambda runs once, on the first call, so the priority is set before the pool has started
    // any thread.
    static const bool prioritised = [] {
        pool.setThreadPriority(QThread::LowPriority);
        return true;
    }();
    Q_UNUSED(prioritised);
    return pool;
}

} // namespace

CleanupService::CleanupService(platform::UserFolders &folders, platform::Trash &trash, platform::Workspace &workspace)
    : m_folders(folders), m_trash(trash), m_workspace(workspace) {}

QCoro::Task<std::vector<CacheCandidate>> CleanupService::scanCaches() {
    const CacheCatalog catalog(m_folders.home());
    std::function<std::vector<CacheCandidate>()> scan = [catalog] { return catalog.scan(); };
    auto candidates = co_await inBackground(&utilityThreads(), std::move(scan));
    co_return candidates;
}

QCoro::Task<int> CleanupService::moveCachesToTrash(std::vector<CacheCandidate> candidates) {
    const CacheCatalog catalog(m_folders.home());
    // The work keeps only this pointer, so the Trash object must stay alive until the move task
    // has finished.
    platform::Trash *trash = &m_trash;
    std::function<int()> move = [catalog, trash, candidates = std::move(candidates)] {
        int count = 0;
        for (const CacheCandidate &candidate : candidates) {
            try {
                trash->moveToTrash(catalog.validateForRemoval(candidate));
            } catch (const std::exception &error) {
                // `count` is the number already moved: when the third candidate fails, the
                // sentence says 2. The exception becomes the task's failure through inBackground.
                throw VantermoorError(QStringLiteral("已移入废纸篓 %1 项；“%2”未完成：%3").arg(count).arg(candidate.name, userDescription(error)));
            }
            ++count;
        }
        return count;
    };
    auto moved = co_await inBackground(&utilityThreads(), std::move(move));
    co_return moved;
}

bool CleanupService::xcodeIsRunning() {
    const auto running = m_workspace.runningApplications();
    return std::any_of(running.begin(), running.end(), [](const platform::RunningApplication &application) {
        // The comparison is exact and case-sensitive, and one matching application is enough.
        return application.bundleIdentifier == QStringLiteral("com.apple.dt.Xcode");
    });
}

QString CleanupService::trashFolder() const { return m_folders.home() + QStringLiteral("/.Trash"); }

QCoro::Task<> CleanupService::emptyTrash(double timeout) {
    const QStringList arguments{QStringLiteral("-e"), QStringLiteral("tell application \"Finder\" to empty trash")};
    // Only success or the failure matters; the Finder prints nothing of use.
    const QString ignored = co_await CommandRunner::run(QStringLiteral("/usr/bin/osascript"), arguments, timeout);
    Q_UNUSED(ignored);
}

} // namespace vantermoor
