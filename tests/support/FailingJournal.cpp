/*
 * Keeps an in-memory journal whose saves either land at once or park their coroutine in m_held
 * through the Held awaiter until release() resumes them. land() does the real work for every save:
 * it counts the call, writes the log line, throws when a planned failure is keyed to that call
 * number, and otherwise stores the run and adds it to history. Failure plans hold absolute
 * save-call numbers, so failSave must be called before the saves it aims at are counted.
 */
#include "support/FailingJournal.h"

#include "core/Error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace vantermoor::testing {

// Parks the saving coroutine until release().
struct FailingJournal::Held {
    FailingJournal *journal;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { journal->m_held.push_back(handle); }
    void await_resume() const noexcept {}
};

FailingJournal::FailingJournal(std::shared_ptr<QStringList> log) : m_log(std::move(log)) {}

FailingJournal::~FailingJournal() {
    // A held save that is never released leaks its coroutine and whatever awaits it.
    if (!m_held.empty()) ADD_FAILURE() << m_held.size() << " journal save(s) were left held";
}

void FailingJournal::release() {
    m_holding = false;
    // The list is taken out before resuming, so saves started by the resumed code join a fresh
    // list instead of the one being walked; with m_holding already false they land at once.
    const std::vector<std::coroutine_handle<>> held = std::exchange(m_held, {});
    for (const std::coroutine_handle<> handle : held) handle.resume();
}

void FailingJournal::failSave(int nth, QString message) {
    // After 3 saves, failSave(2) marks call 5; a second plan for the same call replaces the first.
    m_failingSaves.insert_or_assign(saveCalls + nth, std::move(message));
}

void FailingJournal::failLoad(QString message) { m_loadFailure = std::move(message); }

std::optional<SceneRun> FailingJournal::load() {
    ++loadCalls;
    if (m_loadFailure) throw FileError(*m_loadFailure, EIO);
    return stored;
}

QCoro::Task<> FailingJournal::save(std::optional<SceneRun> run) {
    if (m_holding) {
        Held held{this};
        co_await held;
    }
    land(run);
}

void FailingJournal::land(const std::optional<SceneRun> &run) {
    // Counted before the failure check, so a failing save still uses up its call number.
    ++saveCalls;
    if (m_log) m_log->append(run ? QStringLiteral("save") : QStringLiteral("clear"));
    if (const auto failing = m_failingSaves.find(saveCalls); failing != m_failingSaves.end()) {
        throw FileError(failing->second, EIO);
    }
    stored = run;
    // Only reached when no failure was planned, so a failed save leaves stored and history as they
    // were.
    history.push_back(run);
}

} // namespace vantermoor::testing
