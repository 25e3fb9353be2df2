#pragma once

#include "core/CacheCatalog.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"
#include "platform/Workspace.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace vantermoor {

// The platform side of the two reviewed clean-ups. For "Xcode 缓存清理" it lists the rebuildable
// Xcode caches of the host's user, moves the confirmed ones to the user's Trash one by one, and
// tells whether Xcode is running: the catalogue finds, measures and checks the folders; the
// file-system work runs on a thread of low (utility) priority while the caller, on the main
// thread, waits without blocking it. For "清空废纸篓" it names the user's Trash folder and asks the
// Finder to empty it.
class CleanupService {
public:
    // How long the Finder may take to empty the Trash, the administrator's answers included.
    static constexpr double kEmptyTrashTimeout = 120;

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

    // The user's Trash folder: ".Trash" in the home folder.
    QString trashFolder() const;

    // Empties the Trash for good, the Trash folders of mounted disks included, by running
    // "/usr/bin/osascript" with `tell application "Finder" to empty trash` through the command
    // runner (`timeout` in seconds). Fails with the runner's sentence for the user: automation of
    // the Finder not allowed, the script's own failure, or the time-out.
    QCoro::Task<> emptyTrash(double timeout);

private:
    platform::UserFolders &m_folders;
    platform::Trash &m_trash;
    platform::Workspace &m_workspace;
};

} // namespace vantermoor
