/*
 * Gives tests the ways the Finder can fail to empty the Trash through osascript: a denial, a
 * script error and a hang. Each pairs a simulated tool fault with the time the operation is
 * allowed and the sentence it should end in, so one test can loop over every case.
 */
#pragma once

#include "platform/sim/Faults.h"
#include "services/CleanupService.h"

#include <QString>

#include <vector>

namespace vantermoor::testing {

// Ways the Finder fails to empty the Trash, each with the time allowed and the sentence the
// failure ends in.
struct TrashFailure {
    const char *name;
    platform::sim::ToolFault fault;  // of osascript
    // The time allowed. The hanging case uses 0.2 instead of kEmptyTrashTimeout, so the test does
    // not wait out the service's full limit.
    double timeout;
    QString sentence;
};

inline std::vector<TrashFailure> trashFailures() {
    // This error text serves twice: as the fault's output and as the expected sentence of the
    // failing case.
    const QString failed = QStringLiteral("0:40: execution error: Finder got an error: Connection is invalid. (-609)");
    const platform::sim::ToolFault denied{QStringLiteral("osascript"), {}, 1, QString(),
                                    QStringLiteral("0:40: execution error: Not authorized to send Apple events to Finder. (-1743)\n")};
    const platform::sim::ToolFault failing{QStringLiteral("osascript"), {}, 1, QString(), failed + QStringLiteral("\n")};
    const platform::sim::ToolFault hanging{QStringLiteral("osascript"), {}, std::nullopt, QString(), QString(), 0, true};
    return {
        {"automation not allowed", denied, CleanupService::kEmptyTrashTimeout,
         QStringLiteral("自动化访问尚未允许。请在系统设置 → 隐私与安全性 → 自动化中允许青禾小舟控制“系统事件”或所选应用。")},
        {"the script fails", failing, CleanupService::kEmptyTrashTimeout, failed},
        {"the Finder never answers", hanging, 0.2, QStringLiteral("操作未完成或已超时（15）")},
    };
}

} // namespace vantermoor::testing
