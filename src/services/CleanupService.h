#pragma once

#include "core/CacheCatalog.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"
#include "platform/Workspace.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace vantermoor {

// The platform side of "Xcode 缓存清理": lists the rebuildable Xcode caches of the host's user,
// moves the confirmed ones to the user's Trash one by one, and tells whether Xcode is running.
// The catalogue finds, measures and checks the folders; the file-system work runs on a thread
// of low (utility) priority while the caller, on the main thread, waits without blocking it.
class CleanupService {
public:
    CleanupService(platform::UserFolders &folders, platform::Trash &trash, platform::Workspace &workspace);

    // The candidates under the user's home folder, in the catalogue's order; a scan failure is
    // passed on unchanged.
    QCoro::Task<std::vector<CacheCandidate>> scanCaches();

    // Moves the candidates to the Trash in the order given, checking each again right before
    // its move; the number moved. At the first candidate that fails its check or its move it
    // stops with "已移入废纸篓 N 项；“name”未完成：" and the failure's description: the ones
    // moved before stay in the Trash, the rest are not touched.
    QCoro::Task<int> moveCachesToTrash(std::vector<CacheCandidate> candidates);

    // Whether an application with Xcode's bundle identifier runs now.
    bool xcodeIsRunning();

private:
    platform::UserFolders &m_folders;
    platform::Trash &m_trash;
    platform::Workspace &m_workspace;
};

} // namespace vantermoor
