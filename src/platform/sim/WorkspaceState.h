#pragma once

#include "platform/Workspace.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vantermoor::platform::sim {

// Where the state keeps the pid of the application in front.
inline const QStringList kFrontmost{QStringLiteral("workspace"), QStringLiteral("frontmost")};

// Applications in the host's state: "workspace.applications" lists every application started
// since the host began (terminated ones stay, so that their final state can still be asked for),
// "workspace.frontmost" the pid in front, "workspace.nextPid" the pid the next start gets.
QJsonArray applicationEntries(const QJsonObject &state);
void setApplicationEntries(QJsonObject &state, const QJsonArray &entries);
RunningApplication decodeApplication(const QJsonValue &entry, const QString &path);
qsizetype applicationIndex(const QJsonArray &entries, std::int32_t pid);

// Activation policies as the state names them: "regular", "accessory", "prohibited".
ActivationPolicy activationPolicyFrom(const QString &name, const QString &path);
QString activationPolicyName(ActivationPolicy policy);

// This application's activation policy: "application.activationPolicy" once it was set, before
// that the one its bundle asks for (an agent, "LSUIElement", starts as an accessory).
QJsonValue ownActivationPolicy(const QJsonObject &state);

// A new pid for an application started now.
std::int32_t takeProcessID(QJsonObject &state);
// Starts an installed application (its entry in "workspace.installed", at `location`) as a new
// running application in the background; answers its pid.
std::int32_t launchApplication(QJsonObject &state, const QJsonObject &installed, const QString &location);

// Ends the live applications whose executable has the name; those the system keeps alive start
// again under a new pid and are recorded in "workspace.relaunches". True when one matched.
bool terminateApplications(QJsonObject &state, const QString &executable);

} // namespace vantermoor::platform::sim
