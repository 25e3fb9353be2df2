#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantermoor::platform {

enum class ActivationPolicy {
    Regular,     // an ordinary application with a Dock icon
    Accessory,   // no Dock icon, may show windows
    Prohibited,  // no Dock icon and no windows of its own
};

// A running application as the workspace describes it at one moment.
struct RunningApplication {
    std::int32_t pid = 0;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> bundleLocation;  // path of its application bundle
    std::optional<QString> localizedName;
    ActivationPolicy activationPolicy = ActivationPolicy::Regular;
    bool hidden = false;
    bool terminated = false;

    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

// A mounted volume with the resource values this program asks for.
struct MountedVolume {
    QString path;                   // the mount point
    bool resourcesReadable = true;  // false when the values below could not be read
    std::optional<QString> name;
    std::optional<bool> ejectable;
    std::optional<bool> internal;

    friend bool operator==(const MountedVolume &, const MountedVolume &) = default;
};

// The shared workspace: running applications, installed applications, opening things, and the
// mounted volumes with their ejection.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The running applications in the workspace's order.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // The application's state now (terminated once it has quit); absent for a process the
    // workspace never knew.
    virtual std::optional<RunningApplication> application(std::int32_t pid) = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Asks the application to hide; the answer of the request (which does not prove it hid).
    virtual bool hide(std::int32_t pid) = 0;
    // Activates the application with no options; the answer of the request.
    virtual bool activate(std::int32_t pid) = 0;

    // The location of the installed application with the bundle identifier; absent when none.
    virtual std::optional<QString> applicationLocation(const QString &bundleIdentifier) = 0;
    // Whether an application bundle exists at the path.
    virtual bool applicationExists(const QString &path) = 0;
    // Opens an address (a settings pane, a web page) or a file with its application; whether the
    // workspace accepted it.
    virtual bool open(const QUrl &url) = 0;
    // Opens the application at the path with a default opening configuration; fails with the
    // workspace's error.
    virtual QCoro::Task<> openApplication(QString path) = 0;

    // Observers of the workspace's notifications. Each runs on the main thread after the event
    // (never inside the call that caused it) and stays installed for the life of the workspace.
    // Another application, or this one, became the active application.
    virtual void observeActivation(std::function<void(const RunningApplication &application)> observer) = 0;
    // The Mac woke from sleep.
    virtual void observeWake(std::function<void()> observer) = 0;

    // The mounted volumes that are not hidden, in the file system's order.
    virtual std::vector<MountedVolume> mountedVolumes() = 0;
    // Unmounts and ejects the device mounted at the path; throws the workspace's error.
    virtual void unmountAndEject(const QString &path) = 0;
};

} // namespace vantermoor::platform
