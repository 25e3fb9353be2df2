/*
 * Reads the simulated Bluetooth authorization and paired devices from the state under "bluetooth",
 * and connects to a paired device. A connection first looks up the device by its normalised
 * address. It then waits the device's scripted delay without blocking. Finally it marks the device
 * connected through applyChange, or fails with a page timeout when the device is out of range.
 */
#include "core/Json.h"
#include "platform/sim/Faults.h"
#include "platform/sim/SimAreas.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>

#include <chrono>

namespace vantermoor::platform::sim {

namespace {

const QStringList kDevices{QStringLiteral("bluetooth"), QStringLiteral("devices")};

// The platform takes an address in either case and with ":" or "-" between the bytes.
QString normalised(const QString &address) { return address.toLower().replace(QLatin1Char(':'), QLatin1Char('-')); }

} // namespace

BluetoothAuthorization SimBluetooth::authorization() {
    const QJsonValue value = valueAt(m_store.read(), {QStringLiteral("bluetooth"), QStringLiteral("authorization")});
    // An absent authorization reads as not determined; any other unknown name is a coding error
    // and throws.
    if (value.isUndefined()) return BluetoothAuthorization::NotDetermined;
    const QString name = json::string(value, QStringLiteral("bluetooth.authorization"));
    if (name == QLatin1String("restricted")) return BluetoothAuthorization::Restricted;
    if (name == QLatin1String("denied")) return BluetoothAuthorization::Denied;
    if (name == QLatin1String("allowedAlways")) return BluetoothAuthorization::AllowedAlways;
    if (name == QLatin1String("notDetermined")) return BluetoothAuthorization::NotDetermined;
    throw json::CodingError(QStringLiteral("Unknown Bluetooth authorization \"%1\" at bluetooth.authorization.").arg(name));
}

std::optional<std::vector<PairedDevice>> SimBluetooth::pairedDevices() {
    const QJsonValue value = valueAt(m_store.read(), kDevices);
    // A missing or null list gives no answer at all, whereas an empty array gives an empty list of
    // devices.
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    const QJsonArray list = json::array(value, QStringLiteral("bluetooth.devices"));
    std::vector<PairedDevice> devices;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString path = json::element(QStringLiteral("bluetooth.devices"), i);
        const QJsonObject entry = json::object(list.at(i), path);
        // Fields missing from the entry keep the defaults of PairedDevice.
        PairedDevice device;
        if (const auto address = json::optional(entry, QStringLiteral("address"))) device.address = json::string(*address, json::member(path, QStringLiteral("address")));
        if (const auto name = json::optional(entry, QStringLiteral("name"))) device.name = json::string(*name, json::member(path, QStringLiteral("name")));
        if (const auto connected = json::optional(entry, QStringLiteral("connected"))) {
            device.connected = json::boolean(*connected, json::member(path, QStringLiteral("connected")));
        }
        devices.push_back(device);
    }
    return devices;
}

QCoro::Task<BluetoothConnection> SimBluetooth::connect(QString address) {
    // The host may go while the device is being paged: after the wait nothing of this object is
    // used, and the state is reached through a store of its own over the host's folder.
    const QString folder = m_store.folder();
    // For example, "AA:BB:CC:DD:EE:FF" and "aa-bb-cc-dd-ee-ff" both become the second form, so
    // either finds the same entry.
    const QString wanted = normalised(address);
    qsizetype index = -1;
    std::chrono::milliseconds delay{0};
    {
        const QJsonValue value = valueAt(m_store.read(), kDevices);
        const QJsonArray list = value.isUndefined() || value.isNull() ? QJsonArray() : json::array(value, QStringLiteral("bluetooth.devices"));
        // Stops at the first matching entry; later entries with the same address are never used.
        for (qsizetype i = 0; i < list.size() && index < 0; ++i) {
            const QString path = json::element(QStringLiteral("bluetooth.devices"), i);
            const QJsonObject entry = json::object(list.at(i), path);
            const auto stored = json::optional(entry, QStringLiteral("address"));
            if (stored && normalised(json::string(*stored, json::member(path, QStringLiteral("address")))) == wanted) {
                index = i;
                if (const auto ms = json::optional(entry, QStringLiteral("connectMilliseconds"))) {
                    delay = std::chrono::milliseconds(json::int64(*ms, json::member(path, QStringLiteral("connectMilliseconds"))));
                }
            }
        }
    }
    // Opening a connection takes the device's time to answer; the caller waits without blocking.
    co_await QCoro::sleepFor(delay);
    // An address matching no paired device reports a successful call with nothing connected, after
    // a wait of zero.
    if (index < 0) co_return BluetoothConnection{false, kSuccess};
    StateStore store(folder, StateStore::Open::ExistingOnly);
    // The change is keyed by the normalised address, and its reader reports the whole device list
    // as the value being changed.
    const Status status = applyChange(store, Change{
        QStringLiteral("bluetooth.connect"),
        wanted,
        [](const QJsonObject &state) { return valueAt(state, kDevices); },
        [&](QJsonObject &state) -> Status {
            QJsonArray list = json::array(valueAt(state, kDevices), QStringLiteral("bluetooth.devices"));
            // The index comes from the read made before the wait. If the list has shrunk since
            // then, the index points past its end, and this counts as an unanswered page.
            if (index >= list.size()) return bluetooth::kPageTimeout;
            QJsonObject entry = json::object(list.at(index), QStringLiteral("bluetooth.devices[]"));
            const auto inRange = json::optional(entry, QStringLiteral("inRange"));
            // A device that is off or out of range never answers the page.
            if (!inRange || !json::boolean(*inRange, QStringLiteral("bluetooth.devices[].inRange"))) return bluetooth::kPageTimeout;
            entry.insert(QStringLiteral("connected"), true);
            list.replace(index, entry);
            setValueAt(state, kDevices, list);
            return kSuccess;
        },
    });
    // A found device always reports true here, alongside whatever status the change ended with.
    co_return BluetoothConnection{true, status};
}

} // namespace vantermoor::platform::sim
