#pragma once

#include "platform/Status.h"
#include "platform/sim/StateStore.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantermoor::platform::sim {

// A scripted fault of a simulated tool: the next runs whose arguments start with `arguments`
// wait, hang, or end with the scripted status and output instead of doing the tool's work.
struct ToolFault {
    QString tool;                   // "defaults", "killall", ...
    QStringList arguments;          // a prefix of the run's arguments; empty matches every run
    std::optional<int> exitStatus;  // end with this status without doing the tool's work
    QString output;                 // printed on standard output before that end
    QString errorOutput;            // printed on standard error before that end
    int delayMilliseconds = 0;      // waits this long first (then ends as scripted, or works normally)
    bool hang = false;              // never ends by itself: only a signal ends the run
    int times = -1;                 // how many runs it affects; -1 for every run
};

enum class CallFaultKind {
    Fail,    // the call fails with `status` (or its own failure form: false, nothing, an error)
    Ignore,  // a change is accepted (success) but nothing changes
    Lag,     // a change is made, but the next `reads` reads of it still show the previous value
};

// A scripted fault of a platform call of the simulated host. Calls are named "area.operation"
// ("audio.set", "displays.setMode"); the target names what the call is about (a device
// property, a display, a preference key); an empty target matches every target.
struct CallFault {
    QString call;
    QString target;
    CallFaultKind kind = CallFaultKind::Fail;
    Status status = 0;  // a Fail fault without a status fails with kScriptedFailure
    int reads = 0;
    int times = -1;
    int after = 0;      // the first `after` matching calls go through untouched; `times` counts from then
};

// What a Fail fault scripted without a status of its own answers.
inline constexpr Status kScriptedFailure = -1;

void addToolFault(QJsonObject &state, const ToolFault &fault);
void addCallFault(QJsonObject &state, const CallFault &fault);
void clearFaults(QJsonObject &state);

// The first fault scripted for a tool run, used up once.
std::optional<ToolFault> takeToolFault(StateStore &store, const QString &tool, const QStringList &arguments);
// Inside an update: the first fault scripted for the call and target, used up once.
std::optional<CallFault> takeCallFault(QJsonObject &state, const QString &call, const QString &target);
// The first fault scripted for a call that does not go through applyChange, used up once;
// absent when none.
std::optional<CallFault> scriptedFault(StateStore &store, const QString &call, const QString &target);
// The status of a failure scripted for a call that only reads, used up once; absent when none.
std::optional<Status> scriptedFailure(StateStore &store, const QString &call, const QString &target);

// A change the simulated platform makes for a call, with the call's scripted fault applied.
struct Change {
    QString call;
    QString target;
    // What reads of the target show before the change (kept while a lag lasts).
    std::function<QJsonValue(const QJsonObject &state)> observe;
    // Makes the change; a status other than success refuses it and changes nothing.
    std::function<Status(QJsonObject &state)> apply;
};

// Makes the change in one update of the state: a Fail fault answers its status and changes
// nothing, an Ignore fault answers success and changes nothing, a Lag fault makes the change and
// keeps the previous value visible to the next reads. Answers the status of the change.
Status applyChange(StateStore &store, const Change &change);

// The value a read of the target shows: the previous value while a lag lasts (using up one
// read), otherwise the current one. The area is the first part of the changing call's name.
QJsonValue observed(StateStore &store, const QString &area, const QString &target, const QJsonValue &current);

} // namespace vantermoor::platform::sim
