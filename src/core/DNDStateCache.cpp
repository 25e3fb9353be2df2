#include "core/DNDStateCache.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vantermoor {

namespace {

const QString kStateChanging = QStringLiteral("勿扰状态正在变化，稍后会自动同步");

// The seconds after which a failure, or a state read while the file could not be seen, is
// worth another run when the user looks again.
constexpr double kRetryAfter = 2.0;

using Outcome = std::variant<DNDState, std::exception_ptr>;

DNDState unwrap(const Outcome &outcome) {
    if (const auto *error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
    return std::get<DNDState>(outcome);
}

} // namespace

// One run of the loader, shared by every reader that waits for it. Each waiter copies the
// result from here; the loader's own task is awaited once, by runFlight.
struct DNDStateCache::Flight {
    Flight(std::uint64_t startRevision, DNDStateFingerprint startFingerprint)
        : revision(startRevision), fingerprint(std::move(startFingerprint)) {}

    std::uint64_t revision;           // the cache's revision when the run started
    DNDStateFingerprint fingerprint;  // the fingerprint stored when the run started

    bool finished = false;
    std::optional<DNDReadObservation> observation;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    // The reader's view of the run's outcome when there is no cache left to consult.
    DNDState outcome() const {
        if (error) std::rethrow_exception(error);
        if (observation->fingerprint != fingerprint) throw VantermoorError(kStateChanging);
        return observation->state;
    }
};

// Suspends a reader until its flight has finished.
struct DNDStateCache::FlightWait {
    std::shared_ptr<Flight> flight;

    bool await_ready() const noexcept { return flight->finished; }
    void await_suspend(std::coroutine_handle<> waiter) { flight->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
};

struct DNDStateCache::State {
    std::optional<DNDStateFingerprint> fingerprint;
    std::optional<Outcome> cached;
    std::shared_ptr<Flight> flight;
    std::uint64_t revision = 0;
    std::optional<double> attemptedAt;
    MonotonicClock now;

    void drop() {
        ++revision;  // wraps at the maximum, which is harmless: only equality is compared
        cached.reset();
    }

    // Notes a fingerprint; a change from the one seen before means the cached state may be wrong.
    void observe(const DNDStateFingerprint &seen) {
        if (fingerprint && *fingerprint != seen) drop();
        fingerprint = seen;
    }

    void store(Outcome outcome) {
        cached = std::move(outcome);
        attemptedAt = now();
    }
};

// Allocated apart from its control block, so that its memory is returned when the cache goes
// even while reads still hold weak references (and any late access shows up as such).
DNDStateCache::DNDStateCache(MonotonicClock now) : m_state(new State) {
    m_state->now = std::move(now);
}

DNDStateCache::~DNDStateCache() = default;

void DNDStateCache::invalidate() { m_state->drop(); }

void DNDStateCache::prepareForPresentation(const DNDStateFingerprint &fingerprint) {
    State &state = *m_state;
    state.observe(fingerprint);
    if (state.flight || !state.cached || !state.attemptedAt) return;
    const bool failed = std::holds_alternative<std::exception_ptr>(*state.cached);
    const bool worthRetrying = failed || !state.fingerprint->isAvailable();
    if (worthRetrying && state.now() - *state.attemptedAt >= kRetryAfter) state.drop();
}

void DNDStateCache::adopt(const DNDState &dndState, const DNDStateFingerprint &fingerprint) {
    State &state = *m_state;
    ++state.revision;
    state.fingerprint = fingerprint;
    state.store(dndState);
}

QCoro::Task<DNDState> DNDStateCache::read(DNDStateFingerprint fingerprint, Loader loader) {
    // The coroutine holds the state weakly: a read still waiting when the cache is released
    // must not keep using it (or start further runs for an owner that is gone).
    return readShared(m_state, std::move(fingerprint), std::move(loader));
}

QCoro::Task<DNDState> DNDStateCache::readShared(std::weak_ptr<State> weak, DNDStateFingerprint fingerprint, Loader loader) {
    auto state = weak.lock();  // alive: read() was just called on it
    state->observe(fingerprint);
    bool retried = false;
    for (;;) {
        if (state->cached) co_return unwrap(*state->cached);

        auto flight = state->flight;
        if (!flight) {
            flight = std::make_shared<Flight>(state->revision, *state->fingerprint);
            state->flight = flight;
            // Started after the flight is in place: a loader that finishes at once must find it.
            runFlight(flight, loader);
        }
        state.reset();  // never hold the cache across the wait

        FlightWait wait{flight};
        co_await wait;

        state = weak.lock();
        if (!state) co_return flight->outcome();
        if (state->flight == flight) state->flight.reset();
        if (state->revision != flight->revision) continue;  // overtaken: drop this result

        if (flight->error) {
            state->store(flight->error);
        } else if (flight->observation->fingerprint == flight->fingerprint) {
            state->store(flight->observation->state);
        } else {
            // The assertions file changed while the shortcut ran: the state may already be stale.
            state->observe(flight->observation->fingerprint);
            if (!retried) {
                retried = true;
            } else {
                state->store(std::make_exception_ptr(VantermoorError(kStateChanging)));
            }
        }
    }
}

QCoro::Task<> DNDStateCache::runFlight(std::shared_ptr<Flight> flight, Loader loader) {
    try {
        QCoro::Task<DNDReadObservation> run = loader();
        auto observation = co_await std::move(run);
        flight->observation.emplace(std::move(observation));
    } catch (...) {
        flight->error = std::current_exception();
    }
    flight->finished = true;
    // Waiters resume one after another, in the order they arrived; each holds its own
    // reference to the flight, so one that starts the next run cannot invalidate this list.
    const auto waiters = std::exchange(flight->waiters, {});
    for (const auto waiter : waiters) waiter.resume();
}

} // namespace vantermoor
