#pragma once

#include "platform/sim/StateStore.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vantermoor::platform::sim {

// One run of a simulated system tool, as the tool was started.
struct ToolRun {
    QString tool;
    QStringList arguments;

    friend bool operator==(const ToolRun &, const ToolRun &) = default;
};

// The run log: every run of a simulated system tool appends itself before it does anything else
// (a run a fault ends or hangs is logged too), so that a test can tell which tools ran and which
// did not. Only the latest kToolRunsKept runs are kept, so that a long session does not grow it
// without bound.
//
// The log is a file of its own beside the state, "toolRuns.json" ({"toolRuns": [{"tool": ...,
// "arguments": [...]}, ...]}), changed like the state: under the host's lock, replaced
// atomically. Kept apart from the state, a run that changes nothing leaves the state file as it
// was, and every process's parsed copy of the state stays valid.
inline constexpr qsizetype kToolRunsKept = 500;

// The log file of the host in that folder.
QString toolRunLog(const QString &hostFolder);

void logToolRun(StateStore &store, const ToolRun &run);
// Empties the log, as a reset of the host does.
void clearToolRuns(StateStore &store);
// Oldest first.
std::vector<ToolRun> toolRuns(const StateStore &store);

} // namespace vantermoor::platform::sim
