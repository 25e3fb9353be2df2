/*
 * Keeps scripted faults for the simulated tools and platform calls in the shared JSON state, under
 * "faults.tools" and "faults.calls", together with a "lagging" list of changes whose previous
 * value readers still see. The add functions encode a fault and append it, so faults added earlier
 * are matched first. The take functions decode entries in order, pick the first match and use up
 * one of its times while the store is being updated. applyChange joins a call's fault to a Change:
 * Fail and Ignore stop the change, and Lag records the value from before it, which observed then
 * hands out one read at a time. The functions that take a StateStore first check a read snapshot,
 * and only when something matches do they run an update, where they search again.
 */
#include "platform/sim/Faults.h"

#include "core/Json.h"

#include <QJsonArray>

namespace vantermoor::platform::sim {

namespace {

const QString kToolFaults = QStringLiteral("tools");
const QString kCallFaults = QStringLiteral("calls");

// The inverse of kindFrom: the names written here are the only ones kindFrom accepts, so the two
// must change together. A value outside the enum gives an empty name.
QString kindName(CallFaultKind kind) {
    switch (kind) {
    case CallFaultKind::Fail: return QStringLiteral("fail");
    case CallFaultKind::Ignore: return QStringLiteral("ignore");
    case CallFaultKind::Lag: return QStringLiteral("lag");
    }
    return {};
}

// The path only feeds the error message. An unknown name throws, so one bad entry stops the
// decoding of the whole list it sits in.
CallFaultKind kindFrom(const QString &name, const QString &path) {
    if (name == QLatin1String("fail")) return CallFaultKind::Fail;
    if (name == QLatin1String("ignore")) return CallFaultKind::Ignore;
    if (name == QLatin1String("lag")) return CallFaultKind::Lag;
    throw json::CodingError(QStringLiteral("Expected \"fail\", \"ignore\" or \"lag\" at %1.").arg(path));
}

QJsonArray faultList(const QJsonObject &state, const QString &which) {
    return arrayAt(state, {QStringLiteral("faults"), which});
}

void setFaultList(QJsonObject &state, const QString &which, const QJsonArray &list) {
    setValueAt(state, {QStringLiteral("faults"), which}, list);
}

// A missing key gives nothing. A present value is decoded as a 64-bit integer and then narrowed to
// int by the cast.
std::optional<int> optionalInt(const QJsonObject &object, const QString &key, const QString &path) {
    const auto value = json::optional(object, key);
    if (!value) return std::nullopt;
    return static_cast<int>(json::int64(*value, json::member(path, key)));
}

// A text member that may be missing: empty then.
QString text(const QJsonObject &object, const QString &key, const QString &path) {
    return optionalString(object, key, path).value_or(QString());
}

// Only "tool" is required, and a missing one throws. The other members fall back to the struct's
// defaults: no exit status, empty output, no delay, no hang, and unlimited times.
ToolFault decodeToolFault(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    ToolFault fault;
    fault.tool = json::string(json::required(object, QStringLiteral("tool"), path), json::member(path, QStringLiteral("tool")));
    if (const auto arguments = json::optional(object, QStringLiteral("arguments"))) {
        const QString arrayPath = json::member(path, QStringLiteral("arguments"));
        const QJsonArray array = json::array(*arguments, arrayPath);
        for (qsizetype i = 0; i < array.size(); ++i) fault.arguments << json::string(array.at(i), json::element(arrayPath, i));
    }
    fault.exitStatus = optionalInt(object, QStringLiteral("exitStatus"), path);
    fault.output = text(object, QStringLiteral("output"), path);
    fault.errorOutput = text(object, QStringLiteral("errorOutput"), path);
    fault.delayMilliseconds = optionalInt(object, QStringLiteral("delayMilliseconds"), path).value_or(0);
    if (const auto hang = json::optional(object, QStringLiteral("hang"))) fault.hang = json::boolean(*hang, json::member(path, QStringLiteral("hang")));
    // -1 means the fault matches every run, because useUp leaves negative counts alone.
    fault.times = optionalInt(object, QStringLiteral("times"), path).value_or(-1);
    return fault;
}

// "call" and "kind" are required. A missing status, reads or after reads as 0, and a missing times
// reads as -1.
CallFault decodeCallFault(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    CallFault fault;
    fault.call = json::string(json::required(object, QStringLiteral("call"), path), json::member(path, QStringLiteral("call")));
    fault.target = text(object, QStringLiteral("target"), path);
    fault.kind = kindFrom(json::string(json::required(object, QStringLiteral("kind"), path), json::member(path, QStringLiteral("kind"))),
                          json::member(path, QStringLiteral("kind")));
    fault.status = static_cast<Status>(optionalInt(object, QStringLiteral("status"), path).value_or(0));
    fault.reads = optionalInt(object, QStringLiteral("reads"), path).value_or(0);
    fault.times = optionalInt(object, QStringLiteral("times"), path).value_or(-1);
    fault.after = optionalInt(object, QStringLiteral("after"), path).value_or(0);
    return fault;
}

// An empty prefix matches any arguments, and the comparison is exact, element by element. So
// ["write","com.apple.dock"] matches ["write","com.apple.dock","autohide"] but not ["write"].
bool startsWith(const QStringList &arguments, const QStringList &prefix) {
    if (prefix.size() > arguments.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (arguments.at(i) != prefix.at(i)) return false;
    }
    return true;
}

// An entry whose times has reached 0 never matches, while one with -1 matches forever. An empty
// target acts as a wildcard.
bool callMatches(const CallFault &fault, const QString &call, const QString &target) {
    return fault.times != 0 && fault.call == call && (fault.target.isEmpty() || fault.target == target);
}

// Uses up one of the fault's times: the entry goes when none is left.
void useUp(QJsonArray &list, qsizetype index, int times) {
    // Negative times are unlimited, so the entry stays exactly as stored.
    if (times < 0) return;
    if (times <= 1) {
        list.removeAt(index);
        return;
    }
    // The stored object is rewritten rather than the decoded fault re-encoded, so keys the decoder
    // does not read are kept. For example, times 3 is stored back as 2.
    QJsonObject object = list.at(index).toObject();
    object.insert(QStringLiteral("times"), times - 1);
    list.replace(index, object);
}

// A read-only check made before starting an update. It ignores "after", so a match here can still
// lead takeCallFault to count down "after" and return nothing.
bool hasCallFault(const QJsonObject &state, const QString &call, const QString &target) {
    const QJsonArray list = faultList(state, kCallFaults);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (callMatches(decodeCallFault(list.at(i), json::element(QStringLiteral("faults.calls"), i)), call, target)) return true;
    }
    return false;
}

QJsonArray lagList(const QJsonObject &state) {
    return arrayAt(state, {QStringLiteral("lagging")});
}

// Both "area" and "target" must be present as strings in every entry, or this throws. applyChange
// removes an existing entry before appending one, so each area and target pair has at most one
// entry.
qsizetype lagIndex(const QJsonArray &lags, const QString &area, const QString &target) {
    for (qsizetype i = 0; i < lags.size(); ++i) {
        const QString path = json::element(QStringLiteral("lagging"), i);
        const QJsonObject lag = json::object(lags.at(i), path);
        if (json::string(json::required(lag, QStringLiteral("area"), path), json::member(path, QStringLiteral("area"))) == area &&
            json::string(json::required(lag, QStringLiteral("target"), path), json::member(path, QStringLiteral("target"))) == target) {
            return i;
        }
    }
    return -1;
}

// "audio.set" gives "audio"; a name with no dot is returned whole.
QString areaOf(const QString &call) { return call.section(QLatin1Char('.'), 0, 0); }

} // namespace

// The optional members are written only when set or non-empty, and decoding turns the absent ones
// back into the same defaults.
void addToolFault(QJsonObject &state, const ToolFault &fault) {
    QJsonObject object{{QStringLiteral("tool"), fault.tool},
                       {QStringLiteral("arguments"), QJsonArray::fromStringList(fault.arguments)},
                       {QStringLiteral("delayMilliseconds"), fault.delayMilliseconds},
                       {QStringLiteral("hang"), fault.hang},
                       {QStringLiteral("times"), fault.times}};
    if (fault.exitStatus) object.insert(QStringLiteral("exitStatus"), *fault.exitStatus);
    if (!fault.output.isEmpty()) object.insert(QStringLiteral("output"), fault.output);
    if (!fault.errorOutput.isEmpty()) object.insert(QStringLiteral("errorOutput"), fault.errorOutput);
    QJsonArray list = faultList(state, kToolFaults);
    list.append(object);
    setFaultList(state, kToolFaults, list);
}

// The target is omitted when empty, and "after" when it is zero or less, so a negative "after"
// reads back as 0.
void addCallFault(QJsonObject &state, const CallFault &fault) {
    QJsonObject object{{QStringLiteral("call"), fault.call},
                       {QStringLiteral("kind"), kindName(fault.kind)},
                       {QStringLiteral("status"), fault.status},
                       {QStringLiteral("reads"), fault.reads},
                       {QStringLiteral("times"), fault.times}};
    if (!fault.target.isEmpty()) object.insert(QStringLiteral("target"), fault.target);
    if (fault.after > 0) object.insert(QStringLiteral("after"), fault.after);
    QJsonArray list = faultList(state, kCallFaults);
    list.append(object);
    setFaultList(state, kCallFaults, list);
}

// Clearing "lagging" as well means reads show current values at once, even when a lag was still
// pending.
void clearFaults(QJsonObject &state) {
    setFaultList(state, kToolFaults, QJsonArray());
    setFaultList(state, kCallFaults, QJsonArray());
    state.insert(QStringLiteral("lagging"), QJsonArray());
}

// The search runs twice: once on a read snapshot, so no update happens when nothing matches, and
// again inside the update, so the index belongs to the list actually being written.
std::optional<ToolFault> takeToolFault(StateStore &store, const QString &tool, const QStringList &arguments) {
    const auto find = [&](const QJsonArray &list) -> qsizetype {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const ToolFault fault = decodeToolFault(list.at(i), json::element(QStringLiteral("faults.tools"), i));
            if (fault.times != 0 && fault.tool == tool && startsWith(arguments, fault.arguments)) return i;
        }
        return -1;
    };
    if (find(faultList(store.read(), kToolFaults)) < 0) return std::nullopt;
    std::optional<ToolFault> taken;
    store.update([&](QJsonObject &state) {
        QJsonArray list = faultList(state, kToolFaults);
        const qsizetype index = find(list);
        // When the match is gone by the time of the update, nothing is taken and the result stays
        // absent.
        if (index < 0) return;
        // The fault is decoded before useUp, so the returned fault still holds its times from
        // before this use.
        taken = decodeToolFault(list.at(index), json::element(QStringLiteral("faults.tools"), index));
        useUp(list, index, taken->times);
        setFaultList(state, kToolFaults, list);
    });
    return taken;
}

// Only the first matching entry counts. For example, with after 2 and times 1, the first two calls
// get nothing and only count "after" down, and the third gets the fault and removes the entry. A
// later entry for the same call is not looked at until then.
std::optional<CallFault> takeCallFault(QJsonObject &state, const QString &call, const QString &target) {
    QJsonArray list = faultList(state, kCallFaults);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const CallFault fault = decodeCallFault(list.at(i), json::element(QStringLiteral("faults.calls"), i));
        if (!callMatches(fault, call, target)) continue;
        if (fault.after > 0) {
            // This call goes through as if nothing were scripted; later faults wait their turn.
            QJsonObject object = list.at(i).toObject();
            object.insert(QStringLiteral("after"), fault.after - 1);
            list.replace(i, object);
            setFaultList(state, kCallFaults, list);
            return std::nullopt;
        }
        // The returned fault keeps its times from before the decrement, while the list holds the
        // reduced count or no entry at all.
        useUp(list, i, fault.times);
        setFaultList(state, kCallFaults, list);
        return fault;
    }
    return std::nullopt;
}

// Returns a fault of any kind and leaves it to the caller to act on it. The read snapshot check
// spares an update when nothing matches.
std::optional<CallFault> scriptedFault(StateStore &store, const QString &call, const QString &target) {
    if (!hasCallFault(store.read(), call, target)) return std::nullopt;
    std::optional<CallFault> taken;
    store.update([&](QJsonObject &state) { taken = takeCallFault(state, call, target); });
    return taken;
}

// Ignore and Lag faults are still used up here, but they answer nothing. A Fail scripted with
// kSuccess answers kScriptedFailure (-1) instead, so a Fail never reports success.
std::optional<Status> scriptedFailure(StateStore &store, const QString &call, const QString &target) {
    const auto taken = scriptedFault(store, call, target);
    if (!taken || taken->kind != CallFaultKind::Fail) return std::nullopt;
    return taken->status != kSuccess ? taken->status : kScriptedFailure;
}

Status applyChange(StateStore &store, const Change &change) {
    Status result = kSuccess;
    // Taking the fault, making the change and recording the lag happen in one update, so they all
    // see the same state.
    store.update([&](QJsonObject &state) {
        const auto fault = takeCallFault(state, change.call, change.target);
        // Fail and Ignore return before apply, so neither the target nor the lag list changes.
        if (fault && fault->kind == CallFaultKind::Fail) {
            result = fault->status != kSuccess ? fault->status : kScriptedFailure;
            return;
        }
        if (fault && fault->kind == CallFaultKind::Ignore) {
            result = kSuccess;
            return;
        }
        const QString area = areaOf(change.call);
        QJsonArray lags = lagList(state);
        const qsizetype existing = lagIndex(lags, area, change.target);
        // A Lag with reads 0 or less behaves like no fault at all, except that it has still been
        // used up.
        const bool lagging = fault && fault->kind == CallFaultKind::Lag && fault->reads > 0;
        // While an earlier lag lasts, readers still see its previous value; a new lag keeps that.
        const QJsonValue previous = existing >= 0 ? lags.at(existing).toObject().value(QStringLiteral("previous")) : change.observe(state);
        result = change.apply(state);
        // A refused change leaves the lag list as it was, although the fault has already been
        // taken from the state in this update.
        if (result != kSuccess) return;
        // A change with no lag ends any earlier lag on the same target, so the next read shows the
        // new value.
        if (existing >= 0) lags.removeAt(existing);
        if (lagging) {
            lags.append(QJsonObject{{QStringLiteral("area"), area},
                                    {QStringLiteral("target"), change.target},
                                    {QStringLiteral("previous"), previous},
                                    {QStringLiteral("reads"), fault->reads}});
        }
        // Written back every time, so the "lagging" member exists after any change that was not
        // refused.
        state.insert(QStringLiteral("lagging"), lags);
    });
    return result;
}

// The area must be areaOf of the changing call's name, or the lag entry is never found. Checking a
// read snapshot first means a read with no lag causes no update.
QJsonValue observed(StateStore &store, const QString &area, const QString &target, const QJsonValue &current) {
    if (lagIndex(lagList(store.read()), area, target) < 0) return current;
    QJsonValue shown = current;
    store.update([&](QJsonObject &state) {
        QJsonArray lags = lagList(state);
        const qsizetype index = lagIndex(lags, area, target);
        if (index < 0) return;
        QJsonObject lag = lags.at(index).toObject();
        shown = lag.value(QStringLiteral("previous"));
        // For example, with reads 2: the first read shows the previous value and stores 1, the
        // second shows it again and removes the entry, and the third shows the current value.
        const qint64 reads = json::int64(lag.value(QStringLiteral("reads")), QStringLiteral("lagging.reads")) - 1;
        // A count that starts at 0 or below also ends the lag after this one read.
        if (reads <= 0) {
            lags.removeAt(index);
        } else {
            lag.insert(QStringLiteral("reads"), reads);
            lags.replace(index, lag);
        }
        state.insert(QStringLiteral("lagging"), lags);
    });
    return shown;
}

} // namespace vantermoor::platform::sim
