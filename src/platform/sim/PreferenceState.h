#pragma once

#include "platform/PreferenceDomains.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vantermoor::platform::sim {

// Preference domains in the host's state: "preferences" maps each domain to its user "values"
// and its "managed" values (forced by device management, winning over the user's). A value is
// tagged by its kind: {"boolean": true}, {"integer": 5}, {"real": 0.5}, {"string": "Dark"},
// {"other": "array"}.
QJsonObject encodePreference(const PreferenceValue &value);
PreferenceValue decodePreference(const QJsonValue &value, const QString &path);

// Absent values travel as null through lags and read-backs.
QJsonValue encodeOptionalPreference(const std::optional<PreferenceValue> &value);
std::optional<PreferenceValue> decodeOptionalPreference(const QJsonValue &value, const QString &path);

bool domainExists(const QJsonObject &state, const QString &domain);
// The value a reader gets (the managed one when the key is managed); absent when none.
std::optional<PreferenceValue> storedPreference(const QJsonObject &state, const QString &domain, const QString &key);
bool isManagedPreference(const QJsonObject &state, const QString &domain, const QString &key);
// Sets or (with no value) removes the user's value.
void setUserPreference(QJsonObject &state, const QString &domain, const QString &key, const std::optional<PreferenceValue> &value);
// Sets or (with no value) removes a managed value.
void setManagedPreference(QJsonObject &state, const QString &domain, const QString &key, const std::optional<PreferenceValue> &value);

// The target that names a key in faults and lags: "domain/key".
QString preferenceTarget(const QString &domain, const QString &key);

} // namespace vantermoor::platform::sim
