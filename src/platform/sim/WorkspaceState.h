#pragma once

#include "platform/Workspace.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace vantermoor::platform::sim {

// Applications in the host's state: "workspace.applications" lists every application started
// since the host began (terminated ones stay, so that their final state can still be asked for),
// "workspace.frontmost" the pid in front, "workspace.nextPid" the pid the next start gets.
QJsonArray applicationEntries(const QJsonObject &state);
void setApplicationEntries(QJsonObject &state, const QJsonArray &entries);
RunningApplication decodeApplication(const QJsonValue &entry, const QString &path);
qsizetype applicationIndex(const QJsonArray &entries, std::int32_t pid);

// A new pid for an application started now.
std::int32_t takeProcessID(QJsonObject &state);

// Ends the live applications whose executable has the name; those the system keeps alive start
// again under a new pid and are recorded in "workspace.relaunches". True when one matched.
bool terminateApplications(QJsonObject &state, const QString &executable);

} // namespace vantermoor::platform::sim
