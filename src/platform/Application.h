#pragma once

#include "platform/Workspace.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace vantermoor::platform {

// This application as the system runs it: whether it shows a Dock icon and a menu bar (its
// activation policy), and bringing it to the front. Other applications are the workspace's.
class Application {
public:
    virtual ~Application() = default;

    // The version of the operating system the application runs on, as the system words it for
    // people ("Version 14.5 (Build 23F79)" on a Mac): what a support report quotes.
    virtual QString systemVersionText() = 0;

    virtual ActivationPolicy activationPolicy() = 0;
    // Switches the policy (regular: a Dock icon and the menu bar; accessory: neither); false when
    // the system refuses the change.
    virtual bool setActivationPolicy(ActivationPolicy policy) = 0;
    // Makes this application the active one, also while another application is in front. The
    // workspace's activation observers hear of it like of any other activation.
    virtual void activateIgnoringOtherApps() = 0;

    // Hides this application's windows (they come back when it is unhidden), hides every other
    // application, or shows every application again, this one included.
    virtual void hide() = 0;
    virtual void hideOtherApplications() = 0;
    virtual void unhideAllApplications() = 0;

    // The user opened the application again while it runs (from the Dock, the Finder or a second
    // launch). The observer runs on the main thread, never inside the call that caused it, and
    // stays installed for the life of the area.
    virtual void observeReopen(std::function<void()> observer) = 0;

    // The system's light or dark appearance, and reports of its changes (on the main thread,
    // after the change; installed for the life of the area).
    enum class Appearance { Light, Dark };
    virtual Appearance systemAppearance() = 0;
    virtual void observeSystemAppearance(std::function<void(Appearance appearance)> observer) = 0;

    // The application's icon as the system shows it for the running application (on a Mac the
    // icon its bundle names), as encoded image data that Qt's readers take (PNG, TIFF, SVG);
    // empty when the application has none.
    virtual QByteArray icon() = 0;
};

} // namespace vantermoor::platform
