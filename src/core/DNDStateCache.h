#pragma once

#include "core/Clock.h"
#include "core/DNDShortcut.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vantermoor {

// The last Do Not Disturb state read through the companion shortcut, kept while the system's
// assertions file keeps the same fingerprint, so that the slow shortcut run is repeated only
// when something may have changed. Readers that arrive while a run is in progress share it.
//
// Main thread only. Revision numbers, not locks, keep a run that an invalidate, an adopt or a
// fingerprint change overtook from overwriting newer knowledge. A failure is remembered too,
// and retried only after an invalidate, a fingerprint change, or a presentation at least two
// seconds later (counted on the injected monotonic clock, so moving the wall clock cannot hold
// a failure forever).
class DNDStateCache {
public:
    // One run of the shortcut. The function may capture what it needs; it returns the run as a
    // task, which the cache awaits exactly once.
    using Loader = std::function<QCoro::Task<DNDReadObservation>()>;

    explicit DNDStateCache(MonotonicClock now = monotonicSeconds);
    // Forgets the cached outcome and a run in flight without cancelling that run; its waiters
    // then receive the run's own outcome.
    ~DNDStateCache();

    DNDStateCache(const DNDStateCache &) = delete;
    DNDStateCache &operator=(const DNDStateCache &) = delete;

    // Drops the cached outcome (when a scene starts or ends, a setting may change under us).
    void invalidate();
    // Called each time the panel or the settings window is shown: notes the fingerprint and
    // drops an outcome worth retrying (a failure, or any state while the file cannot be seen)
    // once two seconds have passed since it was stored.
    void prepareForPresentation(const DNDStateFingerprint &fingerprint);
    // Stores a state known from a confirmed switch, so that the next read needs no run.
    void adopt(const DNDState &state, const DNDStateFingerprint &fingerprint);
    // The state, from the cache or from one run of the loader shared by every reader waiting
    // at the time. A failure of the run is passed on unchanged (DNDShortcutError stays
    // catchable by type).
    QCoro::Task<DNDState> read(DNDStateFingerprint fingerprint, Loader loader);

private:
    struct Flight;
    struct FlightWait;
    struct State;

    static QCoro::Task<DNDState> readShared(std::weak_ptr<State> weak, DNDStateFingerprint fingerprint, Loader loader);
    static QCoro::Task<> runFlight(std::shared_ptr<Flight> flight, Loader loader);

    // Shared with nothing but weakly with the reads in progress, which stop touching it once
    // the cache is gone.
    std::shared_ptr<State> m_state;
};

} // namespace vantermoor
