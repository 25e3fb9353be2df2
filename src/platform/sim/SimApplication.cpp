/*
 * Backs the simulated application with the shared state store and Qt. Hiding and unhiding move
 * this process's windows and the "hidden" flags of workspace entries, and the appearance is read
 * from the AppleInterfaceStyle preference. claim and requestReopen keep one instance per state
 * folder: claim takes an exclusive file lock and listens on a local socket in the folder, and a
 * process that fails the claim can call requestReopen, whose bare connection makes the claiming
 * process run its reopen observers. Observer calls are queued through post on m_notifications
 * rather than run inline.
 */
#include "core/Json.h"
#include "core/Scoped.h"
#include "platform/sim/PreferenceState.h"
#include "platform/sim/SimAreas.h"
#include "platform/sim/SimStatusBar.h"
#include "platform/sim/WorkspaceState.h"

#include <QApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantermoor::platform::sim {

namespace {

// Both files sit in the state folder, so there is one claiming instance per folder.
const QString kLockName = QStringLiteral("/application.lock");
const QString kSocketName = QStringLiteral("/application.socket");

Application::Appearance appearanceIn(const QJsonObject &state) {
    // Dark only when the any-application domain's AppleInterfaceStyle reads as the text "Dark"; a
    // missing value or any other text gives Light.
    const auto style = storedPreference(state, kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"));
    return style && style->text() == QLatin1String("Dark") ? Application::Appearance::Dark : Application::Appearance::Light;
}

// Shows or hides every live application but this one.
void setOthersHidden(QJsonObject &state, bool hidden) {
    QJsonArray entries = applicationEntries(state);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RunningApplication application = decodeApplication(entries.at(i), json::element(QStringLiteral("workspace.applications"), i));
        // Terminated entries, non-regular ones and those already in the wanted state are left
        // untouched.
        if (application.terminated || application.activationPolicy != ActivationPolicy::Regular || application.hidden == hidden) continue;
        // The raw entry is edited so every other member survives and only "hidden" changes.
        QJsonObject entry = entries.at(i).toObject();
        entry.insert(QStringLiteral("hidden"), hidden);
        entries.replace(i, entry);
    }
    setApplicationEntries(state, entries);
    // Hiding others leaves no frontmost application recorded, and unhiding does not restore one.
    if (hidden) removeValueAt(state, kFrontmost);
}

} // namespace

// Lives as long as the SimApplication; destroying it closes the lock descriptor and so releases
// the claim.
struct SimApplication::Session {
    UniqueFd lock;
    QLocalServer server;
    QFileSystemWatcher watcher;
    // The windows this application hid, shown again when it is unhidden.
    std::vector<QPointer<QWidget>> hiddenWindows;
};

SimApplication::SimApplication(StateStore &store, SimWorkspace &workspace)
    : m_store(store), m_workspace(workspace), m_session(std::make_unique<Session>()) {}

SimApplication::~SimApplication() = default;

void SimApplication::hide() {
    // Only windows visible now are recorded, so unhiding does not show windows that were already
    // hidden.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The status items stay in the menu bar.
        if (!window->isVisible() || window->windowType() == Qt::Desktop || qobject_cast<StatusMirror *>(window)) continue;
        m_session->hiddenWindows.emplace_back(window);
        window->hide();
    }
    // This application is marked hidden in state after its windows are gone.
    m_store.update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("application"), QStringLiteral("hidden")}, true); });
}

void SimApplication::hideOtherApplications() {
    m_store.update([](QJsonObject &state) { setOthersHidden(state, true); });
}

void SimApplication::unhideAllApplications() {
    m_store.update([](QJsonObject &state) {
        setOthersHidden(state, false);
        removeValueAt(state, {QStringLiteral("application"), QStringLiteral("hidden")});
    });
    // The list is emptied before any window is shown, so the next hide starts from nothing. A
    // window destroyed in between leaves a null QPointer, which is skipped.
    const auto windows = std::exchange(m_session->hiddenWindows, {});
    for (const auto &window : windows) {
        if (window) window->show();
    }
}

void SimApplication::observeReopen(std::function<void()> observer) {
    // An empty function is ignored, so every stored observer can be called.
    if (observer) m_reopenObservers.push_back(std::move(observer));
}

void SimApplication::reopen() {
    if (m_reopenObservers.empty()) return;
    // The observers are copied now, so ones added after this call miss this reopen.
    post(m_notifications, [observers = m_reopenObservers] {
        for (const auto &observer : observers) observer();
    });
}

Application::Appearance SimApplication::systemAppearance() { return appearanceIn(m_store.read()); }

void SimApplication::observeSystemAppearance(std::function<void(Appearance)> observer) {
    if (!observer) return;
    m_appearanceObservers.push_back(std::move(observer));
    // Only the first observer sets the baseline appearance and starts watching; later ones just
    // join the list.
    if (m_reportedAppearance) return;
    m_reportedAppearance = systemAppearance();
    // The state file is replaced by every change, whichever process makes it.
    m_session->watcher.addPath(m_store.folder());
    // Connected with m_notifications as context, so the slot stops with that object.
    QObject::connect(&m_session->watcher, &QFileSystemWatcher::directoryChanged, &m_notifications, [this] { stateFolderChanged(); });
}

void SimApplication::stateFolderChanged() {
    const Appearance now = systemAppearance();
    // Any change in the folder lands here, so observers are told only when the appearance really
    // differs: Light to Dark posts Dark once, and a later unrelated write while still Dark posts
    // nothing.
    if (now == m_reportedAppearance) return;
    m_reportedAppearance = now;
    post(m_notifications, [observers = m_appearanceObservers, now] {
        for (const auto &observer : observers) observer(now);
    });
}

bool SimApplication::claim() {
    const QByteArray lockPath = QFile::encodeName(m_store.folder() + kLockName);
    UniqueFd fd(::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) FileError::fail(QStringLiteral("打开"), QString::fromLocal8Bit(lockPath), errno);
    // The lock goes with the process, however it ends.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // A busy lock means another process holds the claim; any other flock error is a failure.
        if (errno == EWOULDBLOCK) return false;
        FileError::fail(QStringLiteral("锁定"), QString::fromLocal8Bit(lockPath), errno);
    }
    // Kept in the session so the lock lasts while this object lives.
    m_session->lock = std::move(fd);
    // Whoever listened before has ended with its lock: its socket file is stale.
    const QString socketPath = m_store.folder() + kSocketName;
    QLocalServer::removeServer(socketPath);
    // Only the same user may connect.
    m_session->server.setSocketOptions(QLocalServer::UserAccessOption);
    // If listening fails the claim still succeeds, and reopen requests then fail to connect.
    if (m_session->server.listen(socketPath)) {
        QObject::connect(&m_session->server, &QLocalServer::newConnection, &m_notifications, [this] {
            while (QLocalSocket *peer = m_session->server.nextPendingConnection()) {
                // The request carries nothing to read: connecting is asking.
                peer->disconnectFromServer();
                peer->deleteLater();
                // Each connection is one request, so several pending peers trigger several
                // reopens.
                reopen();
            }
        });
    }
    return true;
}

bool SimApplication::requestReopen() {
    QLocalSocket socket;
    socket.connectToServer(m_store.folder() + kSocketName);
    // Waits up to 2000 ms and returns false when no claiming instance is listening.
    if (!socket.waitForConnected(2000)) return false;
    socket.disconnectFromServer();
    return true;
}

} // namespace vantermoor::platform::sim
