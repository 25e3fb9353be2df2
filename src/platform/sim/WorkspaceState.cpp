/*
 * Reads and changes the "workspace" part of the simulated host's state, a JSON object the caller
 * holds and stores. Applications are objects in "workspace.applications". launchApplication draws
 * a pid from "workspace.nextPid" and appends a live entry. terminateApplications marks matching
 * live entries terminated, relaunches the kept-alive ones under fresh pids, and moves or clears
 * "workspace.frontmost". decodeApplication turns one entry into a RunningApplication. Each change
 * reads the array, edits that value and writes it back with setApplicationEntries.
 */
#include "platform/sim/WorkspaceState.h"

#include "core/Json.h"
#include "platform/sim/StateStore.h"

namespace vantermoor::platform::sim {

namespace {

const QStringList kApplications{QStringLiteral("workspace"), QStringLiteral("applications")};
const QStringList kNextPid{QStringLiteral("workspace"), QStringLiteral("nextPid")};
const QStringList kRelaunches{QStringLiteral("workspace"), QStringLiteral("relaunches")};

// A missing key counts as false. A present one is decoded as a Boolean at the member's path.
bool flag(const QJsonObject &object, const QString &key, const QString &path) {
    const auto value = json::optional(object, key);
    return value && json::boolean(*value, json::member(path, key));
}

} // namespace

ActivationPolicy activationPolicyFrom(const QString &name, const QString &path) {
    if (name == QLatin1String("regular")) return ActivationPolicy::Regular;
    if (name == QLatin1String("accessory")) return ActivationPolicy::Accessory;
    if (name == QLatin1String("prohibited")) return ActivationPolicy::Prohibited;
    // Any other name fails decoding with its path, so a misspelt policy in the state is reported
    // instead of falling back to a default.
    throw json::CodingError(QStringLiteral("Expected \"regular\", \"accessory\" or \"prohibited\" at %1.").arg(path));
}

QString activationPolicyName(ActivationPolicy policy) {
    switch (policy) {
    case ActivationPolicy::Regular: return QStringLiteral("regular");
    case ActivationPolicy::Accessory: return QStringLiteral("accessory");
    case ActivationPolicy::Prohibited: return QStringLiteral("prohibited");
    }
    // Reached only for a value outside the three enumerators; it gives an empty name.
    return {};
}

QJsonValue ownActivationPolicy(const QJsonObject &state) {
    const QJsonValue set = valueAt(state, {QStringLiteral("application"), QStringLiteral("activationPolicy")});
    // A policy that was set wins over the bundle's request. It is returned as stored, without
    // checking its name here.
    if (!set.isUndefined()) return set;
    const QJsonValue agent = valueAt(state, {QStringLiteral("bundle"), QStringLiteral("info"), QStringLiteral("LSUIElement")});
    // Only a JSON true for LSUIElement gives an accessory. If it is absent, false or any other
    // value, such as the string "1", the policy is regular.
    return agent == QJsonValue(true) ? QStringLiteral("accessory") : QStringLiteral("regular");
}

QJsonArray applicationEntries(const QJsonObject &state) {
    return arrayAt(state, kApplications);
}

void setApplicationEntries(QJsonObject &state, const QJsonArray &entries) { setValueAt(state, kApplications, entries); }

RunningApplication decodeApplication(const QJsonValue &entry, const QString &path) {
    const QJsonObject object = json::object(entry, path);
    RunningApplication application;
    application.pid = static_cast<std::int32_t>(json::int64(json::required(object, QStringLiteral("pid"), path), json::member(path, QStringLiteral("pid"))));
    application.bundleIdentifier = optionalString(object, QStringLiteral("bundleIdentifier"), path);
    application.bundleLocation = optionalString(object, QStringLiteral("bundleLocation"), path);
    application.localizedName = optionalString(object, QStringLiteral("name"), path);
    // The policy is required and must be one of the three names, so a stored entry without one
    // cannot be decoded.
    application.activationPolicy =
        activationPolicyFrom(json::string(json::required(object, QStringLiteral("policy"), path), json::member(path, QStringLiteral("policy"))),
                             json::member(path, QStringLiteral("policy")));
    // Absent hidden and terminated flags read as false, so an entry written without them decodes
    // as visible and live.
    application.hidden = flag(object, QStringLiteral("hidden"), path);
    application.terminated = flag(object, QStringLiteral("terminated"), path);
    return application;
}

qsizetype applicationIndex(const QJsonArray &entries, std::int32_t pid) {
    return indexOf(entries, QStringLiteral("pid"), QJsonValue(static_cast<qint64>(pid)));
}

std::int32_t takeProcessID(QJsonObject &state) {
    const QJsonValue next = valueAt(state, kNextPid);
    // With no nextPid stored, the first pid is 2000. After that each call returns the stored value
    // and stores one more, so launches get 2000, 2001, 2002.
    const auto pid = static_cast<std::int32_t>(next.isUndefined() ? 2000 : json::int64(next, QStringLiteral("workspace.nextPid")));
    setValueAt(state, kNextPid, static_cast<qint64>(pid) + 1);
    return pid;
}

std::int32_t launchApplication(QJsonObject &state, const QJsonObject &installed, const QString &location) {
    const std::int32_t pid = takeProcessID(state);
    // A new entry starts regular, visible, live and not kept alive, and it is not made frontmost
    // here.
    QJsonObject entry{{QStringLiteral("pid"), pid},
                      {QStringLiteral("bundleLocation"), location},
                      {QStringLiteral("policy"), QStringLiteral("regular")},
                      {QStringLiteral("hidden"), false},
                      {QStringLiteral("terminated"), false},
                      {QStringLiteral("keepAlive"), false}};
    // These keys are copied only when the installed entry has them. An entry without "executable"
    // can never be matched by terminateApplications.
    for (const QString &key : {QStringLiteral("bundleIdentifier"), QStringLiteral("name"), QStringLiteral("executable")}) {
        if (installed.contains(key)) entry.insert(key, installed.value(key));
    }
    QJsonArray entries = applicationEntries(state);
    entries.append(entry);
    setApplicationEntries(state, entries);
    return pid;
}

bool terminateApplications(QJsonObject &state, const QString &executable) {
    QJsonArray entries = applicationEntries(state);
    QJsonArray relaunches = arrayAt(state, kRelaunches);
    // The count is fixed before the loop, so relaunched entries appended during it are not visited
    // and ended again.
    const qsizetype count = entries.size();
    bool matched = false;
    for (qsizetype i = 0; i < count; ++i) {
        const QString path = json::element(QStringLiteral("workspace.applications"), i);
        QJsonObject entry = json::object(entries.at(i), path);
        const auto name = json::optional(entry, QStringLiteral("executable"));
        // Entries with no executable or another one are skipped. Ones already terminated are
        // skipped too, so ending the same name twice matches nothing the second time.
        if (!name || json::string(*name, json::member(path, QStringLiteral("executable"))) != executable) continue;
        if (flag(entry, QStringLiteral("terminated"), path)) continue;
        matched = true;
        // The old pid is taken before the entry changes, for the relaunch record and the frontmost
        // check.
        const QJsonValue oldPid = entry.value(QStringLiteral("pid"));
        entry.insert(QStringLiteral("terminated"), true);
        entries.replace(i, entry);
        // The check is true only when "workspace.frontmost" holds exactly this entry's pid.
        const bool wasFrontmost = valueAt(state, kFrontmost) == oldPid;
        if (flag(entry, QStringLiteral("keepAlive"), path)) {
            // The copy keeps every other field, keepAlive included, so the relaunched application
            // is relaunched again when it ends.
            QJsonObject relaunched = entry;
            const std::int32_t pid = takeProcessID(state);
            relaunched.insert(QStringLiteral("pid"), pid);
            relaunched.insert(QStringLiteral("terminated"), false);
            relaunched.insert(QStringLiteral("hidden"), false);
            entries.append(relaunched);
            relaunches.append(QJsonObject{{QStringLiteral("name"), executable}, {QStringLiteral("previousPid"), oldPid}, {QStringLiteral("pid"), pid}});
            // The new pid takes the front only if the ended one had it: pid 2003 in front and kept
            // alive leaves the new pid, say 2004, in front.
            if (wasFrontmost) setValueAt(state, kFrontmost, pid);
        } else if (wasFrontmost) {
            // With no relaunch, nothing is in front any more, so the key is removed instead of
            // being left on a terminated pid.
            removeValueAt(state, kFrontmost);
        }
    }
    // Both arrays are written back even when nothing matched.
    setApplicationEntries(state, entries);
    setValueAt(state, kRelaunches, relaunches);
    return matched;
}

} // namespace vantermoor::platform::sim
