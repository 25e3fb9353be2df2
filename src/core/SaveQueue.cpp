#include "core/SaveQueue.h"

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <exception>
#include <utility>

namespace vantermoor {

// How one save ended. The queue's thread sets `error` before it hands the outcome back; from
// then on it is touched only on the thread that made the queue.
struct SaveQueue::Outcome {
    std::exception_ptr error;
    bool finished = false;
    std::coroutine_handle<> waiting;
};

// Awaits one save's outcome on the thread that made the queue.
class SaveQueue::Completion {
public:
    explicit Completion(std::shared_ptr<Outcome> outcome) : m_outcome(std::move(outcome)) {}

    bool await_ready() const noexcept { return m_outcome->finished; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_outcome->waiting = waiting; }
    void await_resume() const {
        if (m_outcome->error) std::rethrow_exception(m_outcome->error);
    }

private:
    std::shared_ptr<Outcome> m_outcome;
};

SaveQueue::SaveQueue() : m_home(std::make_unique<QObject>()), m_thread([this] { work(); }) {}

SaveQueue::~SaveQueue() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

QCoro::Task<> SaveQueue::run(std::function<void()> save) {
    auto outcome = std::make_shared<Outcome>();
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{std::move(save), outcome});
    }
    m_wake.notify_one();
    Completion completion(std::move(outcome));
    co_await completion;
}

QCoro::Task<> SaveQueue::drained() {
    std::function<void()> nothing = [] {};
    co_await run(std::move(nothing));
}

void SaveQueue::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping still runs every save queued: none is lost because the program ends.
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job.save();
        } catch (...) {
            job.outcome->error = std::current_exception();
        }
        // The save's copies go here, not on the caller's thread.
        job.save = nullptr;
        QMetaObject::invokeMethod(
            m_home.get(),
            [outcome = std::move(job.outcome)] {
                outcome->finished = true;
                if (const std::coroutine_handle<> waiting = std::exchange(outcome->waiting, {})) waiting.resume();
            },
            Qt::QueuedConnection);
    }
}

} // namespace vantermoor
