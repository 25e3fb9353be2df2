// "state": the simulated Mac's state for people and tests. Without arguments it prints the
// state; "state reset" returns the host to the default Mac and empties its tool-run log.

#include "core/Json.h"
#include "platform/sim/SimTools.h"
#include "platform/sim/ToolRuns.h"

namespace vantermoor::platform::sim::tools {

int state(StateStore &store, const QStringList &arguments) {
    if (arguments.isEmpty()) {
        printOut(QString::fromUtf8(json::encode(store.read())));
        return 0;
    }
    if (arguments.size() == 1 && arguments.first() == QLatin1String("reset")) {
        store.reset();
        clearToolRuns(store);
        return 0;
    }
    printError(QStringLiteral("usage: state [reset]\n"));
    return 1;
}

} // namespace vantermoor::platform::sim::tools
