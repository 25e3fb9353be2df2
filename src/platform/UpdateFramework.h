#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantermoor::platform {

namespace update {

// Error codes of the update framework that callers compare against.
// The installation was cancelled (the user declined the installer's request).
inline constexpr std::int64_t kInstallationCancelledError = 4007;
// A check ended without an update to offer; the reason comes with the error.
inline constexpr std::int64_t kNoUpdateError = 1001;

// Why a check found no update to offer.
inline constexpr std::int64_t kNoUpdateReasonUnknown = 0;
inline constexpr std::int64_t kNoUpdateReasonOnLatestVersion = 1;  // the running version is the latest
inline constexpr std::int64_t kNoUpdateReasonOnNewerThanLatestVersion = 2;
inline constexpr std::int64_t kNoUpdateReasonSystemIsTooOld = 3;  // the latest needs a newer system
inline constexpr std::int64_t kNoUpdateReasonSystemIsTooNew = 4;  // the latest no longer runs on this system

} // namespace update

// An error as the update framework passes it: a code of its own family, the family's domain, a
// sentence for the user, and for a check that found nothing the framework's reason (when it
// gave one as a number).
struct UpdateError {
    std::int64_t code = 0;
    QString domain;
    QString description;
    std::optional<std::int64_t> noUpdateReason;

    friend bool operator==(const UpdateError &, const UpdateError &) = default;
};

// An update the feed offers.
struct UpdateItem {
    QString version;         // the build number the framework compares
    QString displayVersion;  // the version shown to the user ("0.8.0")

    friend bool operator==(const UpdateItem &, const UpdateItem &) = default;
};

// An extra parameter the framework adds to the feed request.
struct FeedParameter {
    QString key;
    QString value;

    friend bool operator==(const FeedParameter &, const FeedParameter &) = default;
};

// What the application answers to the framework and hears from it during an update cycle. The
// framework calls every member on the main thread, never inside the call of the application
// that started the cycle.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    // The address of the feed; absent to use the one named in the information dictionary.
    virtual std::optional<QString> feedAddress() = 0;
    // Parameters added to the feed request.
    virtual std::vector<FeedParameter> feedParameters() = 0;
    // Asked before every check, the user's and the framework's own: absent to allow it, or the
    // error that refuses it (the cycle then ends with that error).
    virtual std::optional<UpdateError> refusalToCheck() = 0;
    // The feed offers an update newer than the running version.
    virtual void didFindUpdate(const UpdateItem &update) = 0;
    // The feed offers nothing to install; `error` has the code update::kNoUpdateError and
    // carries the reason.
    virtual void didNotFindUpdate(const UpdateError &error) = 0;
    // The update is ready and the application would now be relaunched into it. True postpones
    // the relaunch: the application runs `install` later (on the main thread) to install and
    // relaunch. False lets the framework go on at once.
    virtual bool shouldPostponeRelaunch(const UpdateItem &update, std::function<void()> install) = 0;
    // The installation starts; the application is relaunched when it is done.
    virtual void willInstallUpdate(const UpdateItem &update) = 0;
    // An update cycle ended, with the error that ended it or none.
    virtual void didFinishUpdateCycle(const std::optional<UpdateError> &error) = 0;
};

// A registration for change reports; the reports stop when it is destroyed.
class UpdateObservation {
public:
    virtual ~UpdateObservation() = default;
};

// The framework's updater: its settings, the state of its checks, and the reports of changes.
class Updater {
public:
    virtual ~Updater() = default;

    // Starts the updater (scheduling its own checks from now on); throws the framework's error
    // when it cannot start.
    virtual void start() = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool automatically) = 0;
    virtual void setSendsSystemProfile(bool sends) = 0;

    // Whether a check can start now (false before the start and while a cycle runs).
    virtual bool canCheckForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() = 0;
    virtual void setAutomaticallyChecksForUpdates(bool automatically) = 0;
    virtual std::optional<QDateTime> lastUpdateCheckDate() = 0;

    // Change reports of the two values above: each observer is called once at once with the
    // current value, then with every new value. Reports of changes may come on any thread.
    virtual std::unique_ptr<UpdateObservation> observeCanCheckForUpdates(std::function<void(bool)> observer) = 0;
    virtual std::unique_ptr<UpdateObservation> observeAutomaticallyChecksForUpdates(std::function<void(bool)> observer) = 0;
};

// The framework's ready-made controller: an updater together with the framework's own update
// dialogs.
class UpdaterController {
public:
    virtual ~UpdaterController() = default;

    virtual Updater &updater() = 0;
    // A check the user asked for: the framework shows its dialogs and reports to the delegate.
    virtual void checkForUpdates() = 0;
};

// The software-update framework: reads the feed named in the information dictionary, verifies
// signed updates, installs them and relaunches the application.
class UpdateFramework {
public:
    virtual ~UpdateFramework() = default;

    // A ready-made controller whose updater is not started yet. The delegate must outlive it;
    // nothing reaches the delegate once the controller is destroyed.
    virtual std::unique_ptr<UpdaterController> createController(UpdaterDelegate &delegate) = 0;
};

} // namespace vantermoor::platform
