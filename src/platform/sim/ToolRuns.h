#pragma once

#include "platform/sim/StateStore.h"

#include <QJsonObject>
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

// The run log, "toolRuns" in the state: every run of a simulated system tool appends itself
// before it does anything else (a run a fault ends or hangs is logged too), so that a test can
// tell which tools ran and which did not. Only the latest kToolRunsKept runs are kept, so that a
// long session does not grow the state without bound.
inline constexpr qsizetype kToolRunsKept = 500;

void logToolRun(StateStore &store, const ToolRun &run);
// Oldest first.
std::vector<ToolRun> toolRuns(const QJsonObject &state);

} // namespace vantermoor::platform::sim
