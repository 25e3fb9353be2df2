#pragma once

namespace vantermoor::platform {

enum class LoginItemStatus {
    NotRegistered = 0,
    Enabled = 1,
    RequiresApproval = 2,
    NotFound = 3,
};

// The main application as a login item.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() = 0;
    // Both throw the platform's error when the system refuses.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
    // Whether this launch was started by the system as a login item.
    virtual bool launchedAsLoginItem() = 0;
};

} // namespace vantermoor::platform
