/*
 * Simulates the Mac's power-management calls against the shared JSON state in m_store: power
 * assertions, each with its id and holding process, and the reported providing power source.
 * Creating and releasing an assertion both go through applyChange. Both start from the assertions
 * whose holding process is still alive, so a change that writes the list back also drops entries
 * of processes that have ended. Ids come from a counter kept in the state, so processes sharing
 * that state draw from one sequence. Reading the source first advances any scheduled switch, then
 * checks for a scripted failure, and only then reads the stored value.
 */
#include "core/Json.h"
#include "platform/sim/Faults.h"
#include "platform/sim/SimAreas.h"

#include <QJsonArray>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace vantermoor::platform::sim {

namespace {

const QStringList kAssertions{QStringLiteral("power"), QStringLiteral("assertions")};
// Holds the next id to hand out; while it is absent, the first id given is 1.
const QStringList kNextID{QStringLiteral("power"), QStringLiteral("nextAssertionID")};
// {"reads": n, "source": name or null}: the Mac switches source at the n-th read from now.
const QStringList kScheduledSwitch{QStringLiteral("power"), QStringLiteral("scheduledSwitch")};

// createAssertion accepts only these type names; any other type gives kBadArgument.
const QStringList &assertionTypes() {
    static const QStringList types{power::kNoDisplaySleepAssertion, QStringLiteral("PreventUserIdleDisplaySleep"),
                                   QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("PreventSystemSleep"),
                                   QStringLiteral("NoIdleSleepAssertion")};
    return types;
}

// Signal 0 only probes whether the process exists. EPERM means it exists but may not be signalled,
// so it still counts as alive.
bool processAlive(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Assertions die with the process that holds them.
QJsonArray liveAssertions(const QJsonObject &state) {
    const QJsonArray all = arrayAt(state, kAssertions);
    QJsonArray live;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString path = json::element(QStringLiteral("power.assertions"), i);
        const QJsonObject assertion = json::object(all.at(i), path);
        // Every entry must be an object with a "pid" member, read as a 64-bit integer; the
        // element's path is passed along for reporting.
        if (processAlive(json::int64(json::required(assertion, QStringLiteral("pid"), path), json::member(path, QStringLiteral("pid"))))) {
            live.append(assertion);
        }
    }
    return live;
}

} // namespace

Result<PowerAssertionID> SimPower::createAssertion(const QString &type, std::uint32_t level, const QString &name) {
    // The level must be exactly the off or the on constant, and the name must not be empty;
    // otherwise nothing is stored and the id is 0.
    if (!assertionTypes().contains(type) || (level != power::kAssertionLevelOff && level != power::kAssertionLevelOn) || name.isEmpty()) {
        return {power::kBadArgument, 0};
    }
    PowerAssertionID id = 0;
    const Status status = applyChange(m_store, Change{
        QStringLiteral("power.createAssertion"),
        type,
        [](const QJsonObject &state) { return valueAt(state, kAssertions); },
        [&](QJsonObject &state) {
            // Building on the live list means assertions of ended processes are dropped from the
            // stored array whenever a new one is added.
            QJsonArray assertions = liveAssertions(state);
            const QJsonValue next = valueAt(state, kNextID);
            // For example, a stored counter of 7 gives id 7 and leaves 8 behind; an absent counter
            // gives id 1 and leaves 2.
            id = next.isUndefined() ? 1 : static_cast<PowerAssertionID>(json::uint32(next, QStringLiteral("power.nextAssertionID")));
            setValueAt(state, kNextID, static_cast<qint64>(id) + 1);
            // The pid of this process ties the assertion to it: liveAssertions discards it once
            // the process ends, and releaseAssertion matches only on it.
            assertions.append(QJsonObject{{QStringLiteral("id"), static_cast<qint64>(id)},
                                          {QStringLiteral("type"), type},
                                          {QStringLiteral("level"), static_cast<qint64>(level)},
                                          {QStringLiteral("name"), name},
                                          {QStringLiteral("pid"), static_cast<qint64>(::getpid())}});
            setValueAt(state, kAssertions, assertions);
            return kSuccess;
        },
    });
    // On any failed change the caller gets that status with id 0, even though id may already have
    // been set inside the mutation.
    if (status != kSuccess) return {status, 0};
    return {kSuccess, id};
}

Status SimPower::releaseAssertion(PowerAssertionID id) {
    return applyChange(m_store, Change{
        QStringLiteral("power.releaseAssertion"),
        QString::number(id),
        [](const QJsonObject &state) { return valueAt(state, kAssertions); },
        [&](QJsonObject &state) {
            QJsonArray assertions = liveAssertions(state);
            for (qsizetype i = 0; i < assertions.size(); ++i) {
                const QJsonObject assertion = assertions.at(i).toObject();
                // Both the id and this process's pid must match, so an assertion created by
                // another process sharing the state cannot be released from here and yields
                // kNotFound.
                if (assertion.value(QStringLiteral("id")) == QJsonValue(static_cast<qint64>(id)) &&
                    assertion.value(QStringLiteral("pid")) == QJsonValue(static_cast<qint64>(::getpid()))) {
                    // Only the first match is removed. The array, with ended processes pruned, is
                    // written back only on this path; on kNotFound the mutation writes nothing.
                    assertions.removeAt(i);
                    setValueAt(state, kAssertions, assertions);
                    return kSuccess;
                }
            }
            return power::kNotFound;
        },
    });
}

std::optional<QString> SimPower::providingPowerSourceType() {
    // A switch scheduled for this read happens just before it.
    if (!valueAt(m_store.read(), kScheduledSwitch).isUndefined()) {
        m_store.update([](QJsonObject &state) {
            const QJsonValue value = valueAt(state, kScheduledSwitch);
            if (value.isUndefined()) return;
            QJsonObject scheduled = json::object(value, QStringLiteral("power.scheduledSwitch"));
            // The count goes down by one on each read. For example, "reads": 3 is stored as 2 on
            // the first read and as 1 on the second; on the third it reaches 0, and the switch is
            // made before that read.
            const qint64 reads = json::int64(json::required(scheduled, QStringLiteral("reads"), QStringLiteral("power.scheduledSwitch")),
                                             QStringLiteral("power.scheduledSwitch.reads")) - 1;
            if (reads > 0) {
                scheduled.insert(QStringLiteral("reads"), reads);
                setValueAt(state, kScheduledSwitch, scheduled);
                return;
            }
            // The scheduled "source" may be null, and the read below then reports no source.
            setValueAt(state, {QStringLiteral("power"), QStringLiteral("providingSource")}, scheduled.value(QStringLiteral("source")));
            removeValueAt(state, kScheduledSwitch);
        });
    }
    // A failure here is the power-sources information missing for this one read.
    if (scriptedFailure(m_store, QStringLiteral("power.providingSource"), QString())) return std::nullopt;
    const QJsonValue source = valueAt(m_store.read(), {QStringLiteral("power"), QStringLiteral("providingSource")});
    // An absent or null source gives std::nullopt, the same answer as a scripted failure.
    if (source.isUndefined() || source.isNull()) return std::nullopt;
    return json::string(source, QStringLiteral("power.providingSource"));
}

} // namespace vantermoor::platform::sim
