/*
 * Drives the companion shortcut through the shortcuts tool and keeps three pieces of shared state:
 * the installation result, the identifier with the monotonic time of its listing, and the state
 * cache. Every shortcut run first goes through installedIdentifier, which lists the shortcuts only
 * once the hold for the last result has passed. Each run then uses a fresh exchange folder, and
 * its answer file is parsed into a state. read asks the cache, keyed by the assertions file's
 * fingerprint, and runs the shortcut through observe only when the cache calls the loader. set
 * forces a fresh read, runs the command the current state calls for and hands the reported state
 * back to the cache.
 */
#include "services/DNDShortcutService.h"

#include "core/Error.h"
#include "services/CommandRunner.h"
#include "services/DNDExchange.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <limits>
#include <sys/stat.h>

namespace vantermoor {

namespace {

const QString kShortcutsTool = QStringLiteral("/usr/bin/shortcuts");
const QString kCheckFailed = QStringLiteral("无法检查配套快捷指令，请稍后重试");

// How long a listing holds: a missing shortcut is looked for again soon, since the user may be
// installing it; a found one keeps its identifier longer.
constexpr double kMissingListingHolds = 2.0;
constexpr double kInstalledListingHolds = 20.0;

} // namespace

DNDShortcutService::DNDShortcutService(platform::Host &host, MonotonicClock now, DNDShortcutTimeouts timeouts,
                                       std::function<QUuid()> newExchangeID)
    : m_host(host), m_now(std::move(now)), m_timeouts(timeouts), m_newExchangeID(std::move(newExchangeID)), m_stateCache(m_now) {}

QCoro::Task<QString> DNDShortcutService::installedIdentifier() {
    // With no listing yet, elapsed is infinite, so a listing is due under either hold. Example:
    // identifier known, listed at 100.0, now 115.0, gives 15 ≤ 20, so it is reused. Missing,
    // listed at 100.0, now 103.0, gives 3 > 2, so the tool runs again.
    const double elapsed = m_checkedAt ? m_now() - *m_checkedAt : std::numeric_limits<double>::infinity();
    const bool due = m_identifier ? elapsed > kInstalledListingHolds : elapsed > kMissingListingHolds;
    if (!due) {
        // A missing shortcut inside its hold fails at once without starting the tool.
        if (!m_identifier) throw DNDShortcutError::notInstalled();
        // A copy: QCoro's task moves from an lvalue handed to co_return, member or not.
        co_return QString(*m_identifier);
    }

    const QStringList arguments{QStringLiteral("list"), QStringLiteral("--show-identifiers")};
    std::optional<QString> found;
    try {
        const QString listing = co_await CommandRunner::run(kShortcutsTool, arguments, m_timeouts.list);
        found = DNDShortcut::identifier(listing);
    } catch (...) {
        m_installation = DNDInstallation::failed(kCheckFailed);
        throw;
    }

    // Read before the installation is overwritten, so the cache is dropped only on a change from
    // missing to installed, not from failed to installed.
    const bool wasMissing = m_installation.kind() == DNDInstallation::Kind::missing;
    m_identifier = found;
    // Taken after the listing finished, so the hold counts from its end.
    m_checkedAt = m_now();
    m_installation = found ? DNDInstallation::installed() : DNDInstallation::missing();
    // The shortcut was just installed: whatever was cached came from its absence.
    if (wasMissing && found) m_stateCache.invalidate();
    if (!found) throw DNDShortcutError::notInstalled();
    co_return *found;
}

QCoro::Task<DNDState> DNDShortcutService::run(QString command) {
    const QString identifier = co_await installedIdentifier();

    // The exchange lives until this coroutine ends, so its folder is removed after the answer is
    // read and also when anything below throws.
    DNDExchange exchange(m_host.userFolders().temporary(), m_newExchangeID());
    exchange.writeCommand(command);

    // Only "read" gets the read time-out; "on", "off" and any other command get the change
    // time-out.
    const double timeout = command == QLatin1String("read") ? m_timeouts.read : m_timeouts.change;
    const QStringList arguments{QStringLiteral("run"),         identifier,          QStringLiteral("--input-path"),  exchange.commandPath(),
                                QStringLiteral("--output-path"), exchange.statePath(), QStringLiteral("--output-type"), QStringLiteral("public.plain-text")};
    try {
        // The tool's own output says nothing the answer file does not.
        const QString ignored = co_await CommandRunner::run(kShortcutsTool, arguments, timeout);
        Q_UNUSED(ignored);
        // Parsed inside the try, so an unreadable or unparsable answer also forces a new listing
        // next time.
        co_return DNDState::parse(exchange.readState());
    } catch (...) {
        // The shortcut may have been removed or replaced: the next call lists the shortcuts again.
        m_checkedAt.reset();
        throw;
    }
}

QCoro::Task<DNDReadObservation> DNDShortcutService::observe() {
    const DNDState state = co_await run(QStringLiteral("read"));
    co_return DNDReadObservation{state, stateFingerprint()};
}

DNDStateFingerprint DNDShortcutService::stateFingerprint() {
    const QString path = m_host.userFolders().home() + QStringLiteral("/Library/DoNotDisturb/DB/Assertions.json");
    struct stat info {};
    // lstat fingerprints a link at the path itself, not its target. A failure gives an unavailable
    // fingerprint carrying errno rather than an exception.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return DNDStateFingerprint::unavailable(errno);
#if defined(__APPLE__)
    const timespec &modified = info.st_mtimespec;  // Darwin's name for the modification time
#else
    const timespec &modified = info.st_mtim;  // POSIX's name
#endif
    return DNDStateFingerprint::file(static_cast<std::int64_t>(modified.tv_sec), static_cast<std::int64_t>(modified.tv_nsec),
                                     static_cast<std::int64_t>(info.st_size), static_cast<std::uint64_t>(info.st_ino));
}

QCoro::Task<DNDState> DNDShortcutService::read() {
    // When the last listing found the shortcut missing, this either lists again or fails with
    // notInstalled before the cache is asked. An installed or failed result goes straight to the
    // cache.
    if (m_installation.kind() == DNDInstallation::Kind::missing) {
        const QString identifier = co_await installedIdentifier();
        Q_UNUSED(identifier);
    }
    // Called by the cache only when it decides to run the shortcut. It captures this, which is why
    // the service must outlive the task.
    DNDStateCache::Loader loader = [this] { return observe(); };
    const DNDState state = co_await m_stateCache.read(stateFingerprint(), std::move(loader));
    co_return state;
}

QCoro::Task<void> DNDShortcutService::set(bool on) {
    // Dropped first so that the read below does not rest on a state cached before this call.
    m_stateCache.invalidate();
    const DNDState current = co_await read();

    QString command;
    // Example: on = true with the state off runs "on", and with the state on returns without a
    // run. Another Focus with on = false fails without running anything, while on = true runs
    // "on".
    switch (current.kind()) {
    case DNDState::Kind::on:
        if (on) co_return;
        command = QStringLiteral("off");
        break;
    case DNDState::Kind::off:
        if (!on) co_return;
        command = QStringLiteral("on");
        break;
    case DNDState::Kind::other:
        if (!on) throw VantermoorError(QStringLiteral("当前使用其他专注模式，未关闭它"));
        command = QStringLiteral("on");
        break;
    }

    std::optional<DNDState> reported;
    try {
        const DNDState state = co_await run(command);
        reported = state;
    } catch (...) {
        // A failed run leaves the real state unknown, so nothing cached is kept.
        m_stateCache.invalidate();
        throw;
    }
    // Adopted with a fingerprint taken after the run. A result other than the one asked for is
    // dropped again right below before failing.
    m_stateCache.adopt(*reported, stateFingerprint());
    if (reported->kind() != (on ? DNDState::Kind::on : DNDState::Kind::off)) {
        m_stateCache.invalidate();
        throw VantermoorError(QStringLiteral("勿扰模式的切换结果未能确认，请稍后重试"));
    }
}

void DNDShortcutService::openInstaller() {
    const auto path = m_host.bundle().resourcePath(DNDShortcut::name, QStringLiteral("shortcut"), QStringLiteral("Shortcuts"));
    // No shipped file or a refusal to open it fails and leaves all state as it was.
    if (!path || !m_host.workspace().open(QUrl::fromLocalFile(*path))) {
        throw VantermoorError(QStringLiteral("无法打开配套快捷指令，请重新安装青禾小舟后重试"));
    }
    // With both cleared, the next check lists at once, since an absent time counts as infinitely
    // old. The installation result itself stays until that listing.
    m_checkedAt.reset();
    m_identifier.reset();
    m_stateCache.invalidate();
}

QCoro::Task<void> DNDShortcutService::prepareForPresentation() {
    // A missing shortcut or a listing failure ends the call here, leaving the cache untouched.
    try {
        const QString identifier = co_await installedIdentifier();
        Q_UNUSED(identifier);
    } catch (...) {
        // Already recorded in the installation state.
        co_return;
    }
    m_stateCache.prepareForPresentation(stateFingerprint());
}

} // namespace vantermoor
