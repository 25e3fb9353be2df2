#pragma once

#include "core/Clock.h"
#include "core/DNDShortcut.h"
#include "core/DNDStateCache.h"
#include "platform/Host.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vantermoor {

// The time-outs of the Do Not Disturb service's tool runs, in seconds.
struct DNDShortcutTimeouts {
    double list = 5;     // "shortcuts list"
    double read = 8;     // a run that reads the state
    double change = 20;  // a run that switches Do Not Disturb on or off
};

// Reads and switches Do Not Disturb by running the companion shortcut with the system's
// "/usr/bin/shortcuts" tool: finds out whether the shortcut is installed and under which
// identifier, opens the shipped shortcut file so that the user can install it, exchanges one
// command and one answer with each run through two files in a fresh private folder, and keeps
// the last state in a cache keyed by the fingerprint of the system's assertions file.
//
// Main thread only. The service must outlive the operations it started.
class DNDShortcutService {
public:
    // `now` counts the listing rules and the cache's retry rule; `newExchangeID` names each run's
    // exchange folder.
    explicit DNDShortcutService(platform::Host &host, MonotonicClock now = monotonicSeconds, DNDShortcutTimeouts timeouts = {},
                                std::function<QUuid()> newExchangeID = &QUuid::createUuid);
    DNDShortcutService(const DNDShortcutService &) = delete;
    DNDShortcutService &operator=(const DNDShortcutService &) = delete;

    // The last result of the installation check; changed only by a listing of the shortcuts.
    const DNDInstallation &installation() const noexcept { return m_installation; }
    // The installed shortcut's identifier (upper-case UUID text), when known.
    const std::optional<QString> &identifier() const noexcept { return m_identifier; }
    DNDStateCache &stateCache() noexcept { return m_stateCache; }

    // Opens the shipped shortcut with the workspace so that the user can add it; the next check
    // lists the shortcuts again.
    void openInstaller();
    // The current Do Not Disturb state, from the cache or from a run of the shortcut.
    QCoro::Task<DNDState> read();
    // Switches Do Not Disturb on (true) or off (false), starting from a fresh read, and confirms
    // the state the shortcut reports afterwards. Another Focus is never switched off.
    QCoro::Task<void> set(bool on);
    // The identity of the system's Do Not Disturb assertions file now (its link status).
    DNDStateFingerprint stateFingerprint();
    // Called when the panel or the settings window is shown: checks the installation, then lets
    // the cache drop an outcome worth retrying. Never fails.
    QCoro::Task<void> prepareForPresentation();

private:
    // The shortcut's identifier, listing the shortcuts again when a listing is due.
    QCoro::Task<QString> installedIdentifier();
    // One run of the shortcut with a command ("read", "on", "off"); the state it answered.
    QCoro::Task<DNDState> run(QString command);
    // A run with "read" and the fingerprint taken after it, for the cache.
    QCoro::Task<DNDReadObservation> observe();

    platform::Host &m_host;
    MonotonicClock m_now;
    DNDShortcutTimeouts m_timeouts;
    std::function<QUuid()> m_newExchangeID;
    DNDInstallation m_installation;
    std::optional<QString> m_identifier;
    std::optional<double> m_checkedAt;  // on the monotonic clock; absent: never (the distant past)
    DNDStateCache m_stateCache;
};

} // namespace vantermoor
