/*
 * Answers property queries and changes for a simulated audio system whose devices, default devices
 * and device properties live in the state under "audio". Every property is named by a text key
 * built from its address. The system object holds only the device list and the default input and
 * output. Each device holds its name, its stream lists per scope and a "properties" table whose
 * entries carry a value per type tag and an optional "settable" flag. Reads and queries consult
 * scripted failures first; writes go through applyChange, which receives both a reader of the
 * current value and the change itself.
 */
#include "core/Json.h"
#include "platform/sim/Faults.h"
#include "platform/sim/SimAreas.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace vantermoor::platform::sim {

namespace {

const QStringList kDevices{QStringLiteral("audio"), QStringLiteral("devices")};

// Spells a four-byte code as four characters, most significant byte first; a code whose bytes from
// high to low are 'a', 'b', 'c', 'd' gives "abcd".
QString codeText(std::uint32_t code) {
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) text += QLatin1Char(static_cast<char>((code >> shift) & 0xFF));
    return text;
}

// "selector/scope/element", as device properties are keyed in the state.
QString propertyKey(const AudioPropertyAddress &address) {
    // The element is written as a decimal number, so element 0 ends the key in "/0".
    return QStringLiteral("%1/%2/%3").arg(codeText(address.selector), codeText(address.scope)).arg(address.element);
}

// Faults and lags name a property "object/selector/scope/element".
QString target(AudioObjectID object, const AudioPropertyAddress &address) {
    return QStringLiteral("%1/%2").arg(object).arg(propertyKey(address));
}

// The system object has only these three properties, and only in the global scope and main
// element.
bool isSystemProperty(const AudioPropertyAddress &address) {
    return address.scope == audio::kScopeGlobal && address.element == audio::kMainElement &&
           (address.selector == audio::kDefaultInputDevice || address.selector == audio::kDefaultOutputDevice ||
            address.selector == audio::kDevices);
}

QString defaultKey(std::uint32_t selector) {
    return selector == audio::kDefaultInputDevice ? QStringLiteral("defaultInput") : QStringLiteral("defaultOutput");
}

QJsonArray devices(const QJsonObject &state) {
    return arrayAt(state, kDevices);
}

std::optional<QJsonObject> device(const QJsonObject &state, AudioObjectID id, qsizetype *index = nullptr) {
    return entryWithId(state, kDevices, static_cast<qint64>(id), index);
}

// A missing list reads as no ids; any other value must be an array of unsigned 32-bit numbers, or
// the json helpers report the bad element by its path.
std::vector<AudioObjectID> idList(const QJsonValue &value, const QString &path) {
    std::vector<AudioObjectID> ids;
    if (value.isUndefined()) return ids;
    const QJsonArray array = json::array(value, path);
    for (qsizetype i = 0; i < array.size(); ++i) ids.push_back(json::uint32(array.at(i), json::element(path, i)));
    return ids;
}

// Only the input and output scopes have stream lists, stored under these names; every other scope
// has none.
std::optional<QString> scopeName(std::uint32_t scope) {
    if (scope == audio::kScopeInput) return QStringLiteral("inpt");
    if (scope == audio::kScopeOutput) return QStringLiteral("outp");
    return std::nullopt;
}

std::vector<AudioObjectID> streams(const QJsonObject &device, std::uint32_t scope) {
    const auto name = scopeName(scope);
    if (!name) return {};
    return idList(valueAt(device, {QStringLiteral("streams"), *name}), QStringLiteral("audio.devices[].streams"));
}

} // namespace

// A device's name exists only in the global scope and main element. Its streams exist only in the
// input or output scope. Every other property exists only when the device's "properties" table has
// an object under the property's key.
bool SimAudio::hasProperty(AudioObjectID object, const AudioPropertyAddress &address) {
    const QJsonObject state = m_store.read();
    if (object == audio::kSystemObject) return isSystemProperty(address);
    const auto found = device(state, object);
    if (!found) return false;
    if (address.selector == audio::kName) return address.scope == audio::kScopeGlobal && address.element == audio::kMainElement;
    if (address.selector == audio::kStreams) return scopeName(address.scope).has_value() && address.element == audio::kMainElement;
    return valueAt(*found, {QStringLiteral("properties"), propertyKey(address)}).isObject();
}

Result<bool> SimAudio::isPropertySettable(AudioObjectID object, const AudioPropertyAddress &address) {
    // The scripted failure is checked before existence, so it is reported even for an unknown
    // object or property.
    if (const auto failure = scriptedFailure(m_store, QStringLiteral("audio.settable"), target(object, address))) return {*failure, false};
    if (!hasProperty(object, address)) {
        // The error tells apart an object that exists but lacks the property from an object that
        // does not exist.
        return {object == audio::kSystemObject || device(m_store.read(), object) ? audio::kUnknownPropertyError : audio::kBadObjectError, false};
    }
    // Both default devices can be set, but the device list cannot.
    if (object == audio::kSystemObject) return {kSuccess, address.selector != audio::kDevices};
    if (address.selector == audio::kName || address.selector == audio::kStreams) return {kSuccess, false};
    const QJsonObject property = json::object(valueAt(*device(m_store.read(), object), {QStringLiteral("properties"), propertyKey(address)}),
                                              QStringLiteral("audio property"));
    // A property without a "settable" flag counts as read-only.
    const auto settable = json::optional(property, QStringLiteral("settable"));
    return {kSuccess, settable && json::boolean(*settable, QStringLiteral("audio property.settable"))};
}

Result<std::uint32_t> SimAudio::propertyDataSize(AudioObjectID object, const AudioPropertyAddress &address) {
    if (const auto failure = scriptedFailure(m_store, QStringLiteral("audio.size"), target(object, address))) return {*failure, 0};
    if (!hasProperty(object, address)) {
        return {object == audio::kSystemObject || device(m_store.read(), object) ? audio::kUnknownPropertyError : audio::kBadObjectError, 0};
    }
    if (object == audio::kSystemObject && address.selector == audio::kDevices) {
        // Four bytes per device id, so three devices give 12.
        return {kSuccess, static_cast<std::uint32_t>(devices(m_store.read()).size() * 4)};
    }
    if (address.selector == audio::kStreams) {
        return {kSuccess, static_cast<std::uint32_t>(streams(*device(m_store.read(), object), address.scope).size() * 4)};
    }
    // A name reports 8 bytes and every other property 4, whatever the stored value is.
    if (address.selector == audio::kName) return {kSuccess, 8};
    return {kSuccess, 4};
}

Result<QJsonValue> SimAudio::read(AudioObjectID object, const AudioPropertyAddress &address, const char *tag) {
    if (const auto failure = scriptedFailure(m_store, QStringLiteral("audio.get"), target(object, address))) return {*failure, {}};
    const QJsonObject state = m_store.read();
    QJsonValue current;
    if (object == audio::kSystemObject) {
        // The device list is read through getObjectList, not here, so it counts as unknown to this
        // scalar path.
        if (!isSystemProperty(address) || address.selector == audio::kDevices) return {audio::kUnknownPropertyError, {}};
        if (QLatin1String(tag) != QLatin1String("uint32")) return {audio::kBadPropertySizeError, {}};
        const QJsonValue id = valueAt(state, {QStringLiteral("audio"), defaultKey(address.selector)});
        // A default device missing from the state reads as 0.
        current = id.isUndefined() ? QJsonValue(0) : id;
    } else {
        const auto found = device(state, object);
        if (!found) return {audio::kBadObjectError, {}};
        const QJsonValue property = valueAt(*found, {QStringLiteral("properties"), propertyKey(address)});
        if (!property.isObject()) return {audio::kUnknownPropertyError, {}};
        // The tag names the member holding the value of that type, "uint32" or "float"; a property
        // without it is reported as the wrong size rather than unknown.
        current = property.toObject().value(QLatin1String(tag));
        if (current.isUndefined()) return {audio::kBadPropertySizeError, {}};
    }
    // The value is passed through observed under this property's target before it is returned.
    return {kSuccess, observed(m_store, QStringLiteral("audio"), target(object, address), current)};
}

Status SimAudio::write(AudioObjectID object, const AudioPropertyAddress &address, const QJsonValue &value, const char *tag) {
    const QString where = target(object, address);
    // The first function reads the value at the place the change touches. The second checks the
    // change against the state it is given and applies it, returning the error without touching
    // the state when a check fails.
    return applyChange(m_store, Change{
        QStringLiteral("audio.set"),
        where,
        [&](const QJsonObject &state) -> QJsonValue {
            if (object == audio::kSystemObject) return valueAt(state, {QStringLiteral("audio"), defaultKey(address.selector)});
            const auto found = device(state, object);
            return found ? valueAt(*found, {QStringLiteral("properties"), propertyKey(address), QLatin1String(tag)}) : QJsonValue();
        },
        [&](QJsonObject &state) -> Status {
            if (object == audio::kSystemObject) {
                if (!isSystemProperty(address)) return audio::kUnknownPropertyError;
                if (address.selector == audio::kDevices) return audio::kUnsupportedOperationError;
                if (QLatin1String(tag) != QLatin1String("uint32")) return audio::kBadPropertySizeError;
                // The default input must have input streams, the default output output streams.
                const auto chosen = device(state, json::uint32(value, QStringLiteral("device id")));
                const std::uint32_t scope = address.selector == audio::kDefaultInputDevice ? audio::kScopeInput : audio::kScopeOutput;
                if (!chosen || streams(*chosen, scope).empty()) return audio::kIllegalOperationError;
                setValueAt(state, {QStringLiteral("audio"), defaultKey(address.selector)}, value);
                return kSuccess;
            }
            qsizetype index = -1;
            const auto found = device(state, object, &index);
            if (!found) return audio::kBadObjectError;
            // Qt's JSON objects and arrays are values, so the edited property has to be written
            // back into its device, that device into the list, and the list into the state.
            QJsonObject changed = *found;
            const QStringList path{QStringLiteral("properties"), propertyKey(address)};
            const QJsonValue property = valueAt(changed, path);
            if (!property.isObject()) return audio::kUnknownPropertyError;
            QJsonObject entry = property.toObject();
            // Only the value of the type the property already holds can be written, so a float
            // cannot replace a uint32.
            if (!entry.contains(QLatin1String(tag))) return audio::kBadPropertySizeError;
            const auto settable = json::optional(entry, QStringLiteral("settable"));
            // A missing "settable" flag refuses the write, matching isPropertySettable.
            if (!settable || !json::boolean(*settable, QStringLiteral("audio property.settable"))) return audio::kUnsupportedOperationError;
            entry.insert(QLatin1String(tag), value);
            setValueAt(changed, path, entry);
            QJsonArray list = devices(state);
            list.replace(index, changed);
            setValueAt(state, kDevices, list);
            return kSuccess;
        },
    });
}

Result<std::uint32_t> SimAudio::getUInt32(AudioObjectID object, const AudioPropertyAddress &address) {
    const auto value = read(object, address, "uint32");
    if (!value.ok()) return {value.status, 0};
    // The stored value must be an unsigned 32-bit number; otherwise the json helpers report it
    // under the property's target.
    return {kSuccess, json::uint32(value.value, target(object, address))};
}

Result<float> SimAudio::getFloat32(AudioObjectID object, const AudioPropertyAddress &address) {
    const auto value = read(object, address, "float");
    if (!value.ok()) return {value.status, 0};
    return {kSuccess, static_cast<float>(json::number(value.value, target(object, address)))};
}

Result<std::vector<AudioObjectID>> SimAudio::getObjectList(AudioObjectID object, const AudioPropertyAddress &address) {
    if (const auto failure = scriptedFailure(m_store, QStringLiteral("audio.get"), target(object, address))) return {*failure, {}};
    // hasProperty has already ruled out unknown objects and properties, so the device lookups
    // below always find a device.
    if (!hasProperty(object, address)) {
        return {object == audio::kSystemObject || device(m_store.read(), object) ? audio::kUnknownPropertyError : audio::kBadObjectError, {}};
    }
    const QJsonObject state = m_store.read();
    if (object == audio::kSystemObject) {
        // The default devices exist on the system object but are scalars, so asking for them as a
        // list is a size error.
        if (address.selector != audio::kDevices) return {audio::kBadPropertySizeError, {}};
        std::vector<AudioObjectID> ids;
        const QJsonArray list = devices(state);
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString path = json::element(QStringLiteral("audio.devices"), i);
            // Every device entry must be an object with an "id"; a missing or malformed one is
            // reported by its path in the list.
            ids.push_back(json::uint32(json::required(json::object(list.at(i), path), QStringLiteral("id"), path), json::member(path, QStringLiteral("id"))));
        }
        return {kSuccess, ids};
    }
    // Only streams are a list on a device; any other property of the device is a size error here.
    if (address.selector != audio::kStreams) return {audio::kBadPropertySizeError, {}};
    return {kSuccess, streams(*device(state, object), address.scope)};
}

Result<std::optional<QString>> SimAudio::getString(AudioObjectID object, const AudioPropertyAddress &address) {
    if (const auto failure = scriptedFailure(m_store, QStringLiteral("audio.get"), target(object, address))) return {*failure, {}};
    if (!hasProperty(object, address)) {
        return {object == audio::kSystemObject || device(m_store.read(), object) ? audio::kUnknownPropertyError : audio::kBadObjectError, {}};
    }
    if (address.selector != audio::kName) return {audio::kBadPropertySizeError, {}};
    const auto name = json::optional(*device(m_store.read(), object), QStringLiteral("name"));
    // A device with no stored name succeeds with no text rather than failing.
    if (!name) return {kSuccess, std::nullopt};
    return {kSuccess, json::string(*name, QStringLiteral("audio device name"))};
}

Status SimAudio::setUInt32(AudioObjectID object, const AudioPropertyAddress &address, std::uint32_t value) {
    // Widened to qint64 so that values above the signed 32-bit range keep their exact value in the
    // JSON number.
    return write(object, address, QJsonValue(static_cast<qint64>(value)), "uint32");
}

Status SimAudio::setFloat32(AudioObjectID object, const AudioPropertyAddress &address, float value) {
    // NaN is refused first because clamping it would still give NaN.
    if (std::isnan(value)) return audio::kIllegalOperationError;
    // Volume scalars hold between 0 and 1; the hardware clamps what it is given.
    const double clamped = std::clamp(static_cast<double>(value), 0.0, 1.0);
    return write(object, address, QJsonValue(clamped), "float");
}

} // namespace vantermoor::platform::sim
