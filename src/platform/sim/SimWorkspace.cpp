/*
 * Simulates the Mac's workspace, application and trash services over the JSON state store. Running
 * applications are decoded from the workspace.applications list; this process is appended as one
 * more, described from the bundle info. Every change goes through applyChange as a Change that
 * names the operation and its target, with one function that reads back the value it affects and
 * one that applies it and returns a status. Callers turn that status into a bool or an Error.
 * Activations are announced to observers later, queued onto the event loop of m_notifications.
 * Moving to the trash renames items from inside the store folder into the home folder's .Trash.
 */
#include "core/Error.h"
#include "core/Json.h"
#include "platform/sim/Faults.h"
#include "platform/sim/FocusState.h"
#include "platform/sim/SimAreas.h"
#include "platform/sim/WorkspaceState.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vantermoor::platform::sim {

namespace {

// Paths into the state: installed applications, mounted volumes, and the records of opened URLs
// and ejected volume paths.
const QStringList kInstalled{QStringLiteral("workspace"), QStringLiteral("installed")};
const QStringList kVolumes{QStringLiteral("workspace"), QStringLiteral("volumes")};
const QStringList kOpened{QStringLiteral("workspace"), QStringLiteral("opened")};
const QStringList kEjected{QStringLiteral("workspace"), QStringLiteral("ejected")};


// An absent key gives no value, so each caller chooses its own default; a present key is read as a
// boolean.
std::optional<bool> optionalBool(const QJsonObject &object, const QString &key) {
    const auto value = json::optional(object, key);
    if (!value) return std::nullopt;
    return json::boolean(*value, key);
}

// A live application's entry, by pid; absent for unknown and terminated ones.
std::optional<QJsonObject> liveEntry(const QJsonArray &entries, std::int32_t pid, qsizetype *index) {
    const qsizetype found = applicationIndex(entries, pid);
    if (found < 0) return std::nullopt;
    const QString path = json::element(QStringLiteral("workspace.applications"), found);
    if (decodeApplication(entries.at(found), path).terminated) return std::nullopt;
    *index = found;
    return json::object(entries.at(found), path);
}

// When the application in front hides, the next visible regular application comes to the front.
void passFrontmost(QJsonObject &state, const QJsonArray &entries, std::int32_t leaving) {
    // Only the hiding of the frontmost application moves the front. The first entry in list order
    // that is not the leaver, not terminated, not hidden and regular takes the front; if none
    // qualifies, frontmost is removed and no application is in front.
    if (valueAt(state, kFrontmost) != QJsonValue(static_cast<qint64>(leaving))) return;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RunningApplication application = decodeApplication(entries.at(i), json::element(QStringLiteral("workspace.applications"), i));
        if (application.pid != leaving && !application.terminated && !application.hidden &&
            application.activationPolicy == ActivationPolicy::Regular) {
            setValueAt(state, kFrontmost, application.pid);
            return;
        }
    }
    removeValueAt(state, kFrontmost);
}

// The pid as decimal text is the target shared by hide, activate and the observed hidden flag read
// in runningApplications and application().
QString hiddenTarget(std::int32_t pid) { return QString::number(pid); }

// This application's policy changes are the calls "application.*" on the target "activationPolicy".
const QString kApplicationArea = QStringLiteral("application");
const QString kPolicyTarget = QStringLiteral("activationPolicy");

// The statuses the workspace's services answer with: no such process, no such volume, and a
// volume that is busy or cannot be ejected.
constexpr Status kProcessNotFound = -600;
constexpr Status kNoSuchVolume = -35;
constexpr Status kVolumeBusy = -47;

} // namespace

RunningApplication SimWorkspace::ownApplication(const QJsonObject &state) {
    const QJsonValue info = valueAt(state, {QStringLiteral("bundle"), QStringLiteral("info")});
    // A missing bundle.info yields an application with no identifier or name instead of failing.
    const QJsonObject dictionary = info.isUndefined() ? QJsonObject() : json::object(info, QStringLiteral("bundle.info"));
    RunningApplication own;
    // This process is identified by its own pid, which is also how application() and
    // activateOwnApplication recognise it.
    own.pid = static_cast<std::int32_t>(::getpid());
    own.bundleIdentifier = optionalString(dictionary, QStringLiteral("CFBundleIdentifier"));
    own.bundleLocation = m_bundleFolder;
    own.localizedName = optionalString(dictionary, QStringLiteral("CFBundleName"));
    // The stored policy is passed to observed with this area and target; its result, which must be
    // a policy name string, is what callers see.
    const QJsonValue policy = observed(m_store, kApplicationArea, kPolicyTarget, ownActivationPolicy(state));
    own.activationPolicy = activationPolicyFrom(json::string(policy, QStringLiteral("application.activationPolicy")),
                                                QStringLiteral("application.activationPolicy"));
    return own;
}

RunningApplication SimWorkspace::ownApplication() { return ownApplication(m_store.read()); }

void SimWorkspace::activateOwnApplication() {
    const auto own = static_cast<std::int32_t>(::getpid());
    bool activated = false;
    // The read-back for this change is the frontmost value, which is what the activation alters.
    applyChange(m_store, Change{
        QStringLiteral("application.activate"),
        QStringLiteral("frontmost"),
        [](const QJsonObject &state) { return valueAt(state, kFrontmost); },
        [&](QJsonObject &state) {
            setValueAt(state, kFrontmost, own);
            // activated is set only if the apply function actually ran, which is the only sign
            // here that the change took effect.
            activated = true;
            return kSuccess;
        },
    });
    // The platform gives no answer; an activation that did not happen is not announced.
    if (activated) notifyActivation(own);
}

ActivationPolicy SimApplication::activationPolicy() { return m_workspace.ownApplication().activationPolicy; }

bool SimApplication::setActivationPolicy(ActivationPolicy policy) {
    const Status status = applyChange(m_store, Change{
        QStringLiteral("application.setActivationPolicy"),
        kPolicyTarget,
        [](const QJsonObject &state) { return ownActivationPolicy(state); },
        [policy](QJsonObject &state) {
            setValueAt(state, {QStringLiteral("application"), QStringLiteral("activationPolicy")}, activationPolicyName(policy));
            return kSuccess;
        },
    });
    // True only for kSuccess; any other status from applyChange means the change was refused.
    return status == kSuccess;
}

void SimApplication::activateIgnoringOtherApps() { m_workspace.activateOwnApplication(); }

QString SimApplication::systemVersionText() {
    const QJsonObject state = m_store.read();
    // updates.systemVersion must be a string. The build is appended in parentheses only when it is
    // present and not null, giving "Version V (Build B)"; otherwise the text is just "Version V".
    const QString version = json::string(valueAt(state, {QStringLiteral("updates"), QStringLiteral("systemVersion")}),
                                         QStringLiteral("updates.systemVersion"));
    const QJsonValue build = valueAt(state, {QStringLiteral("updates"), QStringLiteral("systemBuild")});
    QString text = QStringLiteral("Version ") + version;
    if (!build.isUndefined() && !build.isNull()) text += QStringLiteral(" (Build ") + json::string(build, QStringLiteral("updates.systemBuild")) + QLatin1Char(')');
    return text;
}

std::vector<RunningApplication> SimWorkspace::runningApplications() {
    const QJsonObject state = m_store.read();
    const QJsonArray entries = applicationEntries(state);
    std::vector<RunningApplication> running;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        RunningApplication application = decodeApplication(entries.at(i), json::element(QStringLiteral("workspace.applications"), i));
        // Terminated entries are left out here, although application() still returns them.
        if (application.terminated) continue;
        // The hidden flag shown is what observed reports for the workspace area and this pid's
        // target, starting from the stored flag.
        application.hidden = json::boolean(observed(m_store, QStringLiteral("workspace"), hiddenTarget(application.pid), application.hidden),
                                           QStringLiteral("hidden"));
        running.push_back(application);
    }
    // This process is one of the running applications, as it is on a Mac.
    running.push_back(ownApplication(state));
    return running;
}

std::optional<RunningApplication> SimWorkspace::application(std::int32_t pid) {
    const QJsonObject state = m_store.read();
    // This process is answered from the bundle info before the list is searched.
    if (pid == static_cast<std::int32_t>(::getpid())) return ownApplication(state);
    const QJsonArray entries = applicationEntries(state);
    const qsizetype index = applicationIndex(entries, pid);
    if (index < 0) return std::nullopt;
    RunningApplication application = decodeApplication(entries.at(index), json::element(QStringLiteral("workspace.applications"), index));
    application.hidden = json::boolean(observed(m_store, QStringLiteral("workspace"), hiddenTarget(pid), application.hidden), QStringLiteral("hidden"));
    return application;
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication() {
    const QJsonValue front = valueAt(m_store.read(), kFrontmost);
    // No frontmost value, or one that names an unknown or terminated application, means there is
    // no frontmost application.
    if (front.isUndefined() || front.isNull()) return std::nullopt;
    auto application = this->application(static_cast<std::int32_t>(json::int64(front, QStringLiteral("workspace.frontmost"))));
    if (!application || application->terminated) return std::nullopt;
    return application;
}

namespace {

// The application's hidden flag as a read-back of a hide or an activation sees it.
QJsonValue hiddenFlag(const QJsonObject &state, std::int32_t pid) {
    const QJsonArray entries = applicationEntries(state);
    const qsizetype index = applicationIndex(entries, pid);
    // An unknown pid reads as not hidden.
    return index < 0 ? QJsonValue(false) : QJsonValue(decodeApplication(entries.at(index), QStringLiteral("application")).hidden);
}

// Hides or shows a running application; the front passes on when it is hidden, and comes to
// it when it is activated.
Status setHidden(QJsonObject &state, std::int32_t pid, bool hidden) {
    QJsonArray entries = applicationEntries(state);
    qsizetype index = -1;
    auto entry = liveEntry(entries, pid, &index);
    // Unknown and terminated pids give kProcessNotFound, which hide and activate report as false.
    if (!entry) return kProcessNotFound;
    entry->insert(QStringLiteral("hidden"), hidden);
    entries.replace(index, *entry);
    // The updated list is written back first, and passFrontmost then works from that same updated
    // copy.
    setApplicationEntries(state, entries);
    if (hidden) {
        passFrontmost(state, entries, pid);
    } else {
        // Showing an application always brings it to the front, whether or not it was frontmost
        // before.
        setValueAt(state, kFrontmost, pid);
    }
    return kSuccess;
}

} // namespace

bool SimWorkspace::hide(std::int32_t pid) {
    const Status status = applyChange(m_store, Change{
        QStringLiteral("workspace.hide"),
        hiddenTarget(pid),
        [pid](const QJsonObject &state) { return hiddenFlag(state, pid); },
        [pid](QJsonObject &state) { return setHidden(state, pid, true); },
    });
    return status == kSuccess;
}

bool SimWorkspace::activate(std::int32_t pid) {
    bool activated = false;
    const Status status = applyChange(m_store, Change{
        QStringLiteral("workspace.activate"),
        hiddenTarget(pid),
        [pid](const QJsonObject &state) { return hiddenFlag(state, pid); },
        [&](QJsonObject &state) {
            const Status changed = setHidden(state, pid, false);
            // activated follows the apply function's own result, so a pid that is not found, or an
            // apply that never ran, announces nothing.
            activated = changed == kSuccess;
            return changed;
        },
    });
    // A request the application ignored changed nothing, and nothing is announced.
    if (activated) notifyActivation(pid);
    return status == kSuccess;
}

std::optional<QString> SimWorkspace::applicationLocation(const QString &bundleIdentifier) {
    const QJsonArray installed = arrayAt(m_store.read(), kInstalled);
    // The first installed entry with this identifier wins; its location is optional, so a match
    // can still give no location.
    const qsizetype index = indexOf(installed, QStringLiteral("bundleIdentifier"), bundleIdentifier);
    if (index < 0) return std::nullopt;
    return optionalString(installed.at(index).toObject(), QStringLiteral("location"));
}

bool SimWorkspace::applicationExists(const QString &path) {
    // Matches the stored location text exactly; no path normalization is done here.
    return indexOf(arrayAt(m_store.read(), kInstalled), QStringLiteral("location"), path) >= 0;
}

bool SimWorkspace::open(const QUrl &url) {
    // Invalid URLs and URLs without a scheme fail before any change is attempted.
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    // A file is opened by its application only when it exists.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return false;
    const Status status = applyChange(m_store, Change{
        QStringLiteral("workspace.open"),
        url.toString(),
        [](const QJsonObject &state) { return valueAt(state, kOpened); },
        [&](QJsonObject &state) {
            // Each successful open appends the URL text, so opening the same URL twice records it
            // twice.
            QJsonArray opened = arrayAt(state, kOpened);
            opened.append(url.toString());
            setValueAt(state, kOpened, opened);
            // A shortcut file opens in Shortcuts, which adds it to the library (the user accepts).
            if (url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix() == QLatin1String("shortcut")) {
                // The shortcut is imported under its file name without the last suffix: a file
                // named Morning.shortcut is imported as Morning.
                importShortcut(state, QFileInfo(url.toLocalFile()).completeBaseName());
            }
            return kSuccess;
        },
    });
    return status == kSuccess;
}

QCoro::Task<> SimWorkspace::openApplication(QString path) {
    // Holds the pid brought to the front; it is set inside the apply function and announced once
    // the change succeeds.
    std::int32_t activated = 0;
    // The platform answers through a completion handler, never before the call returned.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const QJsonArray installed = arrayAt(m_store.read(), kInstalled);
    const qsizetype index = indexOf(installed, QStringLiteral("location"), path);
    const QString name = QFileInfo(path).completeBaseName();
    // An application not listed as installed at this exact location throws an Error that names it
    // by its file name without suffix.
    if (index < 0) throw Error(QStringLiteral("未能打开应用程序“%1”，因为找不到它。").arg(name));
    const QJsonObject app = json::object(installed.at(index), QStringLiteral("workspace.installed[]"));
    const Status status = applyChange(m_store, Change{
        QStringLiteral("workspace.openApplication"),
        path,
        [](const QJsonObject &state) { return valueAt(state, kFrontmost); },
        [&](QJsonObject &state) -> Status {
            QJsonArray entries = applicationEntries(state);
            // An application already running comes to the front; otherwise it starts.
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const RunningApplication running = decodeApplication(entries.at(i), json::element(QStringLiteral("workspace.applications"), i));
                // A running application is matched by bundle location, the path the caller gave,
                // and terminated entries are skipped.
                if (!running.terminated && running.bundleLocation == path) {
                    QJsonObject entry = entries.at(i).toObject();
                    entry.insert(QStringLiteral("hidden"), false);
                    entries.replace(i, entry);
                    setApplicationEntries(state, entries);
                    setValueAt(state, kFrontmost, running.pid);
                    activated = running.pid;
                    return kSuccess;
                }
            }
            // Otherwise the pid returned by launchApplication is the one brought to the front.
            const std::int32_t pid = launchApplication(state, app, path);
            setValueAt(state, kFrontmost, pid);
            activated = pid;
            return kSuccess;
        },
    });
    // A failed change throws with its status number in the message; the activation is announced
    // only after success.
    if (status != kSuccess) throw Error(QStringLiteral("未能打开应用程序“%1”。（错误 %2）").arg(name).arg(status));
    notifyActivation(activated);
}

void SimWorkspace::observeActivation(std::function<void(const RunningApplication &application)> observer) {
    // Empty functions are ignored, so every stored observer can be called.
    if (observer) m_activationObservers.push_back(std::move(observer));
}

void SimWorkspace::observeWake(std::function<void()> observer) {
    if (observer) m_wakeObservers.push_back(std::move(observer));
}

// Queues delivery on the event loop of the context's thread, so observers never run inside the
// call that caused the announcement.
void post(QObject &context, std::function<void()> delivery) {
    QMetaObject::invokeMethod(&context, std::move(delivery), Qt::QueuedConnection);
}

void SimWorkspace::notifyActivation(std::int32_t pid) {
    if (m_activationObservers.empty()) return;
    // An unknown pid announces nothing. The observer list and the application are copied when
    // posting, so observers added later miss this announcement, and each observer sees the
    // application as it was at activation.
    const auto application = this->application(pid);
    if (!application) return;
    post(m_notifications, [observers = m_activationObservers, application = *application] {
        for (const auto &observer : observers) observer(application);
    });
}

void SimWorkspace::notifyWake() {
    if (m_wakeObservers.empty()) return;
    // The observer list is copied in the same way: only observers registered before this call are
    // told.
    post(m_notifications, [observers = m_wakeObservers] {
        for (const auto &observer : observers) observer();
    });
}

std::vector<MountedVolume> SimWorkspace::mountedVolumes() {
    const QJsonArray volumes = arrayAt(m_store.read(), kVolumes);
    std::vector<MountedVolume> mounted;
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const QString path = json::element(QStringLiteral("workspace.volumes"), i);
        const QJsonObject entry = json::object(volumes.at(i), path);
        // Hidden volumes are left out entirely.
        if (optionalBool(entry, QStringLiteral("hidden")).value_or(false)) continue;
        MountedVolume volume;
        volume.path = json::string(json::required(entry, QStringLiteral("path"), path), json::member(path, QStringLiteral("path")));
        // An unreadable volume reports only its path; name, ejectable and internal are left unset.
        volume.resourcesReadable = !optionalBool(entry, QStringLiteral("unreadable")).value_or(false);
        if (volume.resourcesReadable) {
            volume.name = optionalString(entry, QStringLiteral("name"));
            volume.ejectable = optionalBool(entry, QStringLiteral("ejectable"));
            volume.internal = optionalBool(entry, QStringLiteral("internal"));
        }
        mounted.push_back(volume);
    }
    return mounted;
}

void SimWorkspace::unmountAndEject(const QString &path) {
    // The name in messages is the last path component, or the whole path when that component is
    // empty: /Volumes/Data gives Data, while /Volumes/Data/ gives itself.
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    // found starts true, so a failing status that does not come from a missing volume leads to the
    // busy message instead.
    bool found = true;
    const Status status = applyChange(m_store, Change{
        QStringLiteral("workspace.eject"),
        path,
        [](const QJsonObject &state) { return valueAt(state, kVolumes); },
        [&](QJsonObject &state) -> Status {
            QJsonArray volumes = arrayAt(state, kVolumes);
            const qsizetype index = indexOf(volumes, QStringLiteral("path"), path);
            if (index < 0) {
                found = false;
                return kNoSuchVolume;
            }
            const QJsonObject volume = json::object(volumes.at(index), QStringLiteral("workspace.volumes[]"));
            // A volume without an ejectable flag counts as not ejectable and is refused as busy.
            if (!optionalBool(volume, QStringLiteral("ejectable")).value_or(false)) return kVolumeBusy;
            volumes.removeAt(index);
            setValueAt(state, kVolumes, volumes);
            QJsonArray ejected = arrayAt(state, kEjected);
            // The path is recorded as ejected only after the volume is removed from the mounted
            // list.
            ejected.append(path);
            setValueAt(state, kEjected, ejected);
            return kSuccess;
        },
    });
    if (!found) throw Error(QStringLiteral("未能推出“%1”，因为它已不再装载。").arg(name));
    if (status != kSuccess) throw Error(QStringLiteral("未能推出“%1”，因为一个或多个程序可能正在使用它。（错误 %2）").arg(name).arg(status));
}

} // namespace vantermoor::platform::sim

namespace vantermoor::platform::sim {

void SimTrash::moveToTrash(const QString &path) {
    const QString operation = QStringLiteral("移到废纸篓");
    const QFileInfo item(path);
    // Empty names, . and .., and paths that neither exist nor are symbolic links fail with ENOENT;
    // a dangling link still passes, since exists() is false but isSymLink() is true.
    if (item.fileName().isEmpty() || item.fileName() == QLatin1String(".") || item.fileName() == QLatin1String("..") ||
        (!item.exists() && !item.isSymLink())) {
        throw FileError::from(operation, path, ENOENT);
    }
    // The item itself is moved (a link stays a link); its folder is resolved to compare places.
    const QString source = QFileInfo(item.absolutePath()).canonicalFilePath() + QLatin1Char('/') + item.fileName();
    const QString root = QFileInfo(m_store.folder()).canonicalFilePath();
    const QString trash = m_home + QStringLiteral("/.Trash");
    // EPERM for anything outside the store folder, for the home folder itself, and for the trash
    // or any folder that contains it, which would move the trash into itself.
    if (!source.startsWith(root + QLatin1Char('/')) || source == QFileInfo(m_home).canonicalFilePath() ||
        QFileInfo(trash).canonicalFilePath().startsWith(source + QLatin1Char('/')) || QFileInfo(trash).canonicalFilePath() == source) {
        throw FileError::from(operation, path, EPERM);
    }
    // A failure scripted for trash.move on this path is raised as its errno before anything
    // changes.
    if (const auto failure = scriptedFailure(m_store, QStringLiteral("trash.move"), path)) throw FileError::from(operation, path, *failure);
    if (!QDir().mkpath(trash)) throw FileError::from(operation, trash, EACCES);

    // "Name", then "Name 2", "Name 3", ... as the Finder names a second item of the same name.
    const bool isFolder = item.isDir() && !item.isSymLink();
    // Folders and names without a suffix keep their whole name as the base; otherwise the last
    // suffix is split off, so report.pdf becomes report 2.pdf on a clash, and archive.tar.gz
    // becomes archive.tar 2.gz.
    const QString base = isFolder || item.suffix().isEmpty() ? item.fileName() : item.completeBaseName();
    const QString suffix = isFolder || item.suffix().isEmpty() ? QString() : QLatin1Char('.') + item.suffix();
    for (int copy = 1;; ++copy) {
        const QString name = copy == 1 ? base + suffix : QStringLiteral("%1 %2%3").arg(base).arg(copy).arg(suffix);
        const QByteArray target = QFile::encodeName(trash + QLatin1Char('/') + name);
        // RENAME_NOREPLACE makes the rename fail with EEXIST instead of overwriting an item
        // already in the trash, so a taken name is skipped even if it appears between tries; any
        // other errno ends the loop with an error.
        if (::renameat2(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return;
        if (errno != EEXIST) throw FileError::from(operation, path, errno);
    }
}

} // namespace vantermoor::platform::sim
