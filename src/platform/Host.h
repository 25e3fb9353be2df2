#pragma once

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Bluetooth.h"
#include "platform/Bundle.h"
#include "platform/Displays.h"
#include "platform/EventTaps.h"
#include "platform/HotKeys.h"
#include "platform/Keyboard.h"
#include "platform/Libraries.h"
#include "platform/LoginItem.h"
#include "platform/ObjectRuntime.h"
#include "platform/Power.h"
#include "platform/PreferenceDomains.h"
#include "platform/ToolLocator.h"
#include "platform/Trash.h"
#include "platform/UpdateFramework.h"
#include "platform/UserFolders.h"
#include "platform/Workspace.h"

#include "platform/Screens.h"
#include "platform/StatusBar.h"
#include "platform/SystemSound.h"
#include "platform/Windows.h"

#include <memory>

namespace vantermoor::platform {

// One Mac: every platform area the system services and the application reach, handed out by one
// object so that the application and the tests get them all from the same place. A macOS back
// end and the simulated host both implement it. The areas live as long as the host; all are
// used on the main thread unless an area says otherwise.
//
// Where Qt already is the portable way (the clipboard), the application uses Qt directly. The
// operating system's version is the application's (`Application::systemVersionText`): Qt gives
// the version number, not the wording with the build that the system reports. The Trash is an area of its own although Qt can move files
// there, because the Trash belongs to the host's user: under the simulated host it is the
// simulated user's, never this machine's. Likewise the screens and the alert sound belong to
// the host: under the simulated host the screens are those of its displays, and its beeps are
// counted instead of played.
class Host {
public:
    virtual ~Host() = default;

    virtual PreferenceDomains &preferenceDomains() = 0;
    virtual Power &power() = 0;
    virtual Audio &audio() = 0;
    virtual Displays &displays() = 0;
    virtual Libraries &libraries() = 0;
    virtual ObjectRuntime &objectRuntime() = 0;
    virtual Workspace &workspace() = 0;
    virtual Application &application() = 0;
    virtual Bluetooth &bluetooth() = 0;
    virtual Accessibility &accessibility() = 0;
    virtual LoginItem &loginItem() = 0;
    virtual HotKeys &hotKeys() = 0;
    virtual EventTaps &eventTaps() = 0;
    // The key codes of this application's own key events, for the shortcut recorder and the
    // local shortcuts.
    virtual Keyboard &keyboard() = 0;
    virtual Bundle &bundle() = 0;
    virtual UserFolders &userFolders() = 0;
    virtual Trash &trash() = 0;
    // Where this host's system tools are; installed with setToolLocator() by whoever makes the
    // host the one the command runner uses.
    virtual std::shared_ptr<const ToolLocator> toolLocator() = 0;

    // The software-update framework the application's update controller wraps.
    virtual UpdateFramework &updateFramework() = 0;
    // The screens the screen cleaner covers, the alert sound, and the window attributes of the
    // cleaner's windows and the panel.
    virtual Screens &screens() = 0;
    virtual SystemSound &systemSound() = 0;
    virtual Windows &windows() = 0;
    // The status bar the application's menu-bar item lives in.
    virtual StatusBar &statusBar() = 0;
};

} // namespace vantermoor::platform
