// The simulated "killall": ends the simulated applications with the named executables. It never
// signals a process of this machine. An application the system keeps alive (the Finder, the Dock)
// is started again under a new process id, and the relaunch is recorded in the state.

#include "platform/sim/SimTools.h"
#include "platform/sim/WorkspaceState.h"

#include <QJsonArray>

namespace vantermoor::platform::sim::tools {

int killall(StateStore &store, const QStringList &arguments) {
    if (arguments.isEmpty() || arguments.first().startsWith(QLatin1Char('-'))) {
        printError(QStringLiteral("usage: killall [-delmsvqz] [-help] [-I] [-u user] [-t tty] [-c cmd] [-SIGNAL] [cmd]...\n"
                                  "(the simulated killall takes process names only)\n"));
        return 1;
    }
    bool matched = false;
    store.update([&](QJsonObject &state) {
        matched = false;
        for (const QString &name : arguments) {
            if (terminateApplications(state, name)) matched = true;
        }
    });
    if (!matched) {
        printError(QStringLiteral("No matching processes belonging to you were found\n"));
        return 1;
    }
    return 0;
}

} // namespace vantermoor::platform::sim::tools
