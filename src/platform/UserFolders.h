#pragma once

#include <QString>

namespace vantermoor::platform {

// The current user's folders, as absolute paths without a trailing separator.
class UserFolders {
public:
    virtual ~UserFolders() = default;

    virtual QString home() = 0;
    virtual QString temporary() = 0;
    // The user-domain application-support folder ("~/Library/Application Support").
    virtual QString applicationSupport() = 0;
};

} // namespace vantermoor::platform
