// The simulated "pmset": the settings listing ("-g custom") and the capability listing ("-g cap")
// in the real tool's forms, and "displaysleepnow". Changing settings needs administrator rights,
// which a run of its own never has here: settings change only through the authorised path of the
// simulated "osascript".

#include "platform/sim/PowerState.h"
#include "platform/sim/SimTools.h"

namespace vantermoor::platform::sim::tools {

namespace {

int usage() {
    printError(QStringLiteral("Usage: pmset <options>\nSee pmset(1) for details: 'man pmset'\n"));
    return 1;
}

} // namespace

int pmset(StateStore &store, const QStringList &arguments) {
    if (arguments == QStringList{QStringLiteral("-g"), QStringLiteral("custom")}) {
        printOut(powerSettingsListing(store.read()));
        return 0;
    }
    if (arguments == QStringList{QStringLiteral("-g"), QStringLiteral("cap")}) {
        printOut(powerCapabilityListing(store.read()));
        return 0;
    }
    if (arguments == QStringList{QStringLiteral("displaysleepnow")}) {
        store.update([](QJsonObject &state) { setDisplaysAsleep(state, true); });
        return 0;
    }
    return usage();
}

} // namespace vantermoor::platform::sim::tools
