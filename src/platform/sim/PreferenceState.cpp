/*
 * Converts PreferenceValue to and from a tagged JSON form and reads or writes it under
 * preferences[domain].values[key] or preferences[domain].managed[key] in a state object. Reads
 * look at the managed entry first, so a managed key hides the user's value while both stay stored.
 * Writes touch only the part they name. Decoding checks the tag and the payload kind, and its
 * errors carry a path built by pathOf.
 */
#include "platform/sim/PreferenceState.h"

#include "core/Json.h"
#include "platform/sim/StateStore.h"

namespace vantermoor::platform::sim {

namespace {

const QString kPreferences = QStringLiteral("preferences");
const QString kValues = QStringLiteral("values");
const QString kManaged = QStringLiteral("managed");

// Builds the text that names a value in decoding errors: domain "d", part "managed" and key "k"
// give preferences["d"].managed["k"].
QString pathOf(const QString &domain, const QString &part, const QString &key) {
    return QStringLiteral("preferences[\"%1\"].%2[\"%3\"]").arg(domain, part, key);
}

} // namespace

QJsonObject encodePreference(const PreferenceValue &value) {
    switch (value.type()) {
    case PreferenceValue::Type::Boolean: return {{QStringLiteral("boolean"), *value.boolValue()}};
    // The number is stored as a 64-bit integer.
    case PreferenceValue::Type::Integer: return {{QStringLiteral("integer"), static_cast<qint64>(*value.number())}};
    case PreferenceValue::Type::Real: return {{QStringLiteral("real"), json::finite(*value.number(), QStringLiteral("real"))}};
    case PreferenceValue::Type::String: return {{QStringLiteral("string"), *value.text()}};
    // Only the kind's name is kept, not the value itself, so decoding gives back an "other" value
    // with that name.
    case PreferenceValue::Type::Other: return {{QStringLiteral("other"), value.kind()}};
    }
    // Reached only for a type outside the listed kinds; the empty object it yields is one that
    // decodePreference refuses.
    return {};
}

PreferenceValue decodePreference(const QJsonValue &value, const QString &path) {
    const QJsonObject object = json::object(value, path);
    // Exactly one member is required, so {} and {"boolean": true, "string": "x"} are both refused.
    if (object.size() != 1) throw json::CodingError(QStringLiteral("Expected one tagged preference value at %1.").arg(path));
    const QString tag = object.begin().key();
    const QJsonValue payload = object.begin().value();
    // The payload path extends the value's path by the tag, so a payload of the wrong JSON type is
    // reported at that member.
    const QString payloadPath = json::member(path, tag);
    if (tag == QLatin1String("boolean")) return PreferenceValue::boolean(json::boolean(payload, payloadPath));
    if (tag == QLatin1String("integer")) return PreferenceValue::integer(json::int64(payload, payloadPath));
    if (tag == QLatin1String("real")) return PreferenceValue::real(json::number(payload, payloadPath));
    if (tag == QLatin1String("string")) return PreferenceValue::string(json::string(payload, payloadPath));
    if (tag == QLatin1String("other")) return PreferenceValue::other(json::string(payload, payloadPath));
    // A tag outside the five kinds throws instead of falling back to any kind.
    throw json::CodingError(QStringLiteral("Unknown preference kind \"%1\" at %2.").arg(tag, path));
}

QJsonValue encodeOptionalPreference(const std::optional<PreferenceValue> &value) {
    return value ? QJsonValue(encodePreference(*value)) : QJsonValue(QJsonValue::Null);
}

std::optional<PreferenceValue> decodeOptionalPreference(const QJsonValue &value, const QString &path) {
    // Null and a missing value both mean absent; anything else must be a valid tagged value.
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    return decodePreference(value, path);
}

bool domainExists(const QJsonObject &state, const QString &domain) {
    // True only when the domain entry is a JSON object, so a domain stored as any other type
    // counts as missing.
    return valueAt(state, {kPreferences, domain}).isObject();
}

std::optional<PreferenceValue> storedPreference(const QJsonObject &state, const QString &domain, const QString &key) {
    const QJsonValue managed = valueAt(state, {kPreferences, domain, kManaged, key});
    // The managed entry wins whenever its key is present, even when a user value is also stored.
    if (!managed.isUndefined()) return decodePreference(managed, pathOf(domain, kManaged, key));
    const QJsonValue user = valueAt(state, {kPreferences, domain, kValues, key});
    if (!user.isUndefined()) return decodePreference(user, pathOf(domain, kValues, key));
    return std::nullopt;
}

bool isManagedPreference(const QJsonObject &state, const QString &domain, const QString &key) {
    // Presence alone decides; the stored value is not decoded.
    return !valueAt(state, {kPreferences, domain, kManaged, key}).isUndefined();
}

void setUserPreference(QJsonObject &state, const QString &domain, const QString &key, const std::optional<PreferenceValue> &value) {
    if (value) {
        setValueAt(state, {kPreferences, domain, kValues, key}, encodePreference(*value));
    } else {
        // Removing drops only the user's entry, so a managed value for the key still reads through
        // storedPreference.
        removeValueAt(state, {kPreferences, domain, kValues, key});
    }
}

void setManagedPreference(QJsonObject &state, const QString &domain, const QString &key, const std::optional<PreferenceValue> &value) {
    if (value) {
        setValueAt(state, {kPreferences, domain, kManaged, key}, encodePreference(*value));
    } else {
        removeValueAt(state, {kPreferences, domain, kManaged, key});
    }
}

// E.g. domain "d" and key "k" give "d/k".
QString preferenceTarget(const QString &domain, const QString &key) { return domain + QLatin1Char('/') + key; }

} // namespace vantermoor::platform::sim
