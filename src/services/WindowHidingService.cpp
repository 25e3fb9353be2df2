/*
 * Hides every running application except a preserved one and this process, then checks the result
 * against the live system. `snapshot` lists the live applications, narrowed by an optional test
 * restriction read from the bundle's information dictionary. `PreservedApplication::resolve` finds
 * the kept application in that list, and `WindowHidingPolicy::targets` picks the process ids to
 * hide. `hideOthers` sends the hide requests, waits through `m_wait`, then asks the workspace
 * again, process by process, which targets are still visible. Only after that does it bring the
 * kept application forward and count the hidden ones.
 */
#include "services/WindowHidingService.h"

#include "core/Error.h"
#include "core/WindowHidingPolicy.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

namespace vantermoor {

using platform::ActivationPolicy;
using platform::RunningApplication;

namespace {

// Switches for acceptance testing in the bundle's information dictionary.
const QString kTestDataDirectory = QStringLiteral("VantermoorTestDataDirectory");
// The restriction needs both keys: any non-null value under the data-directory key switches it on,
// and this key supplies the list.
const QString kTestHidingIdentifiers = QStringLiteral("VantermoorTestWindowHidingBundleIdentifiers");

// Both overloads clean their paths so the two sides compare in one form; a URL that is not a local
// file falls back to its path component.
std::optional<QString> bundlePath(const std::optional<QUrl> &url) {
    if (!url) return std::nullopt;
    return QDir::cleanPath(url->isLocalFile() ? url->toLocalFile() : url->path());
}

std::optional<QString> bundlePath(const RunningApplication &application) {
    if (!application.bundleLocation) return std::nullopt;
    return QDir::cleanPath(*application.bundleLocation);
}

// The identifiers that may be hidden while the restriction is on; absent when it is off.
std::optional<QStringList> hidingRestriction(const QJsonObject &info) {
    // Any present, non-null value switches the restriction on, even a value that is not a string.
    const QJsonValue switchedOn = info.value(kTestDataDirectory);
    if (switchedOn.isUndefined() || switchedOn.isNull()) return std::nullopt;
    const QJsonValue list = info.value(kTestHidingIdentifiers);
    // A missing or non-array list means no restriction at all, not an empty list that would remove
    // every other application.
    if (!list.isArray()) return std::nullopt;
    QStringList identifiers;
    for (const QJsonValue &identifier : list.toArray()) {
        // A single non-string entry turns the whole restriction off instead of being skipped.
        if (!identifier.isString()) return std::nullopt;
        identifiers.append(identifier.toString());
    }
    return identifiers;
}

} // namespace

// `bundleURL` stays absent when the application has no known location, so the second pass of
// `resolve` can never run for it.
PreservedApplication::PreservedApplication(const RunningApplication &application)
    : pid(application.pid), bundleID(application.bundleIdentifier) {
    if (application.bundleLocation) bundleURL = QUrl::fromLocalFile(*application.bundleLocation);
}

std::optional<RunningApplication> PreservedApplication::resolve(const std::vector<RunningApplication> &running) const {
    const std::optional<QString> path = bundlePath(bundleURL);
    // Optionals compare whole: two absent paths are equal, so two unbundled applications match
    // each other on this test.
    const auto sameBundle = [&](const RunningApplication &application) {
        return bundlePath(application) == path && application.bundleIdentifier == bundleID;
    };
    for (const RunningApplication &application : running) {
        if (application.pid == pid && !application.terminated && sameBundle(application)) return application;
    }
    // Started again under another process id.
    if (path && bundleID) {
        for (const RunningApplication &application : running) {
            if (!application.terminated && sameBundle(application)) return application;
        }
    }
    return std::nullopt;
}

WindowHidingService::WindowHidingService(platform::Workspace &workspace, platform::Bundle &bundle, Wait wait)
    : m_workspace(workspace), m_bundle(bundle), m_wait(std::move(wait)) {
    // Without an injected wait, the service suspends on a Qt timer.
    if (!m_wait) m_wait = [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
}

std::vector<RunningApplication> WindowHidingService::snapshot() {
    std::vector<RunningApplication> running = m_workspace.runningApplications();
    std::erase_if(running, [](const RunningApplication &application) { return application.terminated; });
    if (const auto identifiers = hidingRestriction(m_bundle.informationDictionary())) {
        // The own process stays in the list whatever the restriction holds, so the policy still
        // receives it alongside the own pid.
        const std::int32_t own = static_cast<std::int32_t>(::getpid());
        std::erase_if(running, [&](const RunningApplication &application) {
            return application.pid != own && !identifiers->contains(application.bundleIdentifier.value_or(QString()));
        });
    }
    return running;
}

bool WindowHidingService::isGone(std::int32_t pid) {
    const auto now = m_workspace.application(pid);
    return !now || now->terminated;
}

QCoro::Task<int> WindowHidingService::hideOthers(std::optional<PreservedApplication> preserving, bool reactivate,
                                                 std::function<bool()> cancelled) {
    // A null `cancelled` counts as never cancelled.
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    // Hidden state is asked of the workspace on each call, not taken from the snapshot, which is
    // stale after the hide requests.
    const auto isHiddenNow = [this](std::int32_t pid) {
        const auto now = m_workspace.application(pid);
        return now && now->hidden;
    };

    const std::vector<RunningApplication> running = snapshot();
    // When the preserved application no longer runs, the policy gets no pid to keep and
    // reactivation is skipped.
    const std::optional<RunningApplication> resolved = preserving ? preserving->resolve(running) : std::nullopt;

    std::vector<ApplicationVisibility> visibility;
    visibility.reserve(running.size());
    for (const RunningApplication &application : running) {
        visibility.push_back({application.pid, application.activationPolicy == ActivationPolicy::Regular, application.hidden});
    }
    // A refusal from the policy propagates from here, before any request is sent.
    const std::vector<std::int32_t> pids = WindowHidingPolicy::targets(
        visibility, resolved ? std::optional(resolved->pid) : std::nullopt, static_cast<std::int32_t>(::getpid()));

    std::vector<RunningApplication> targets;
    for (const RunningApplication &application : running) {
        // Targets keep the snapshot's order and whole records, so the error message can use their
        // names.
        if (std::find(pids.begin(), pids.end(), application.pid) != pids.end()) targets.push_back(application);
    }

    for (const RunningApplication &target : targets) {
        if (isCancelled()) throw CancellationError();
        // The answer of the request proves nothing; the re-check after the settle time decides.
        if (!isGone(target.pid)) m_workspace.hide(target.pid);
    }

    co_await m_wait(kSettleTime);

    QStringList visible;
    for (const RunningApplication &target : targets) {
        // Applications that quit count as neither visible nor hidden; one without a name is listed
        // under a fallback word.
        if (!isGone(target.pid) && !isHiddenNow(target.pid)) visible.append(target.localizedName.value_or(QStringLiteral("应用")));
    }
    // Any still-visible target fails the whole call, even when the others were hidden, so no count
    // is returned.
    if (!visible.isEmpty()) throw VantermoorError(QStringLiteral("以下应用未能隐藏：") + visible.join(QStringLiteral("、")));

    // The kept application is activated only if it still runs and is not hidden, and only when no
    // cancellation came in during the wait.
    if (reactivate && resolved && !isCancelled() && !isGone(resolved->pid) && !isHiddenNow(resolved->pid)) {
        m_workspace.activate(resolved->pid);
    }

    // The count is taken after the wait and the reactivation: with three targets, one of which
    // quits meanwhile, the result is 2.
    const auto hidden = std::count_if(targets.begin(), targets.end(),
                                      [&](const RunningApplication &target) { return !isGone(target.pid) && isHiddenNow(target.pid); });
    co_return static_cast<int>(hidden);
}

} // namespace vantermoor
