/*
 * Simulates preference domains as a process sees them. The first time a domain is read, its stored
 * object is copied into m_copies, and later lookups use that copy. The copy is replaced only by
 * synchronize and dropped only by forget, so changes to the shared state stay unseen until then.
 * Lookups wrap the copy with asState so the shared preference readers, which expect the whole
 * state, can run on it.
 */
#include "platform/sim/Faults.h"
#include "platform/sim/PreferenceState.h"
#include "platform/sim/SimAreas.h"

namespace vantermoor::platform::sim {

namespace {

const QString kPreferences = QStringLiteral("preferences");

// The state of one domain, shaped as the whole state so that the shared readers apply.
QJsonObject asState(const QString &domain, const QJsonObject &copy) {
    return QJsonObject{{kPreferences, QJsonObject{{domain, copy}}}};
}

} // namespace

QJsonObject SimPreferenceDomains::domainCopy(const QString &domain) {
    {
        std::lock_guard guard(m_mutex);
        const auto found = m_copies.constFind(domain);
        // The lock is released before the store is read. Two threads missing the same domain may
        // therefore both read it, and the later insert wins.
        if (found != m_copies.constEnd()) return *found;
    }
    // A domain not read before is read fresh, as the platform loads it on first use.
    const QJsonValue stored = valueAt(m_store.read(), {kPreferences, domain});
    // An absent or non-object domain is kept as an empty object, so it is not read fresh again.
    const QJsonObject copy = stored.isObject() ? stored.toObject() : QJsonObject();
    std::lock_guard guard(m_mutex);
    return *m_copies.insert(domain, copy);
}

bool SimPreferenceDomains::synchronize(const QString &domain) {
    // A scripted failure returns false and keeps the old copy unchanged.
    if (scriptedFailure(m_store, QStringLiteral("preferences.synchronize"), domain)) return false;
    const QJsonValue stored = valueAt(m_store.read(), {kPreferences, domain});
    std::lock_guard guard(m_mutex);
    m_copies.insert(domain, stored.isObject() ? stored.toObject() : QJsonObject());
    return true;
}

std::optional<PreferenceValue> SimPreferenceDomains::copyValue(const QString &domain, const QString &key) {
    const QJsonObject state = asState(domain, domainCopy(domain));
    const QJsonValue current = encodeOptionalPreference(storedPreference(state, domain, key));
    const QString target = preferenceTarget(domain, key);
    // The copied value passes through observed for the "preferences" area, keyed by the
    // domain-and-key target, before being decoded.
    return decodeOptionalPreference(observed(m_store, QStringLiteral("preferences"), target, current), target);
}

bool SimPreferenceDomains::isForced(const QString &domain, const QString &key) {
    return isManagedPreference(asState(domain, domainCopy(domain)), domain, key);
}

void SimPreferenceDomains::forget() {
    std::lock_guard guard(m_mutex);
    m_copies.clear();
}

} // namespace vantermoor::platform::sim
