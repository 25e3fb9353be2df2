#pragma once

#include "platform/Host.h"

#include <QString>

#include <memory>

namespace vantermoor {

// The Mac the process runs on, opened for the length of the process, with what the process entry
// needs of it beyond the platform areas. Opening it makes it the host whose system tools the
// command runner starts; closing it (destroying it) undoes that, after everything that ran them.
class HostSession {
public:
    virtual ~HostSession() = default;

    virtual platform::Host &host() = 0;
    // One application per Mac: makes this process the running application; false when another
    // process already is.
    virtual bool becomeApplication() = 0;
    // Asks the running application to reopen (a second launch); false when none answered.
    virtual bool askRunningApplicationToReopen() = 0;
    // Lets a person on this desktop see and click what the Mac shows outside the windows (the
    // status items).
    virtual void showToPerson() = 0;
};

// Opens the Mac this user's application runs on. Throws an Error with a sentence for the user
// when it cannot be opened.
std::unique_ptr<HostSession> openHost();

} // namespace vantermoor
