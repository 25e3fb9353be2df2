#pragma once

#include "platform/Status.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace vantermoor::platform {

// Whether this application may use Bluetooth, as the platform's manager class reports it.
enum class BluetoothAuthorization {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AllowedAlways = 3,
};

namespace bluetooth {

// Statuses of opening a connection (controller error codes).
inline constexpr Status kPageTimeout = 0x04;
inline constexpr Status kConnectionRejected = 0x0D;

} // namespace bluetooth

struct PairedDevice {
    std::optional<QString> address;  // the platform's address string, "aa-bb-cc-dd-ee-ff"
    std::optional<QString> name;
    bool connected = false;

    friend bool operator==(const PairedDevice &, const PairedDevice &) = default;
};

// The outcome of opening a connection.
struct BluetoothConnection {
    bool deviceFound = false;  // a paired device has the address
    Status status = kSuccess;  // the platform's answer; meaningful only when the device was found
};

class Bluetooth {
public:
    virtual ~Bluetooth() = default;

    virtual BluetoothAuthorization authorization() = 0;
    // The paired devices; absent when the platform gives none. Safe to call from any thread.
    virtual std::optional<std::vector<PairedDevice>> pairedDevices() = 0;
    // Looks the device up by its address and opens a connection. The platform's call blocks
    // until the device answers, so it never runs on the main thread; the task resumes on the
    // thread that awaited it.
    virtual QCoro::Task<BluetoothConnection> connect(QString address) = 0;
};

} // namespace vantermoor::platform
