#pragma once

#include "platform/sim/StateStore.h"

#include <QString>
#include <QStringList>

// The simulated system tools, all in the one executable "vantermoor-simtool". Each function runs
// one tool with its arguments against the host's state and answers the exit status.
namespace vantermoor::platform::sim::tools {

void printOut(const QString &text);
void printError(const QString &text);

int defaults(StateStore &store, const QStringList &arguments);
int killall(StateStore &store, const QStringList &arguments);
int osascript(StateStore &store, const QStringList &arguments);
int pmset(StateStore &store, const QStringList &arguments);
int shortcuts(StateStore &store, const QStringList &arguments);
// "state" prints the host's state; "state reset" returns the host to the default Mac.
int state(StateStore &store, const QStringList &arguments);

} // namespace vantermoor::platform::sim::tools
