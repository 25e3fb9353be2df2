#include "core/SaveQueue.h"

#include <QMetaObject>

#include <coroutine>
#include <utility>

namespace vantermoor {

// Awaits one save's outcome on the queue's own thread of events.
class SaveQueue::Completion {
public:
    struct Outcome {
        std::exception_ptr failure;
        bool finished = false;
        std::coroutine_handle<> waiting;
    };

    explicit Completion(std::shared_ptr<Outcome> outcome) : m_outcome(std::move(outcome)) {}

    bool await_ready() const noexcept { return m_outcome->finished; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_outcome->waiting = waiting; }
    void await_resume() const {
        if (m_outcome->failure) std::rethrow_exception(m_outcome->failure);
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

void SaveQueue::post(std::function<void()> save, QObject *receiver, Done done) {
    // The receiver is watched here, on its own thread; the queue's thread only carries the watch.
    Job job{std::move(save), [receiver = QPointer<QObject>(receiver), done = std::move(done)](std::exception_ptr failure) {
                if (receiver) done(std::move(failure));
            }};
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

QCoro::Task<> SaveQueue::run(std::function<void()> save) {
    auto outcome = std::make_shared<Completion::Outcome>();
    post(std::move(save), m_home.get(), [outcome](std::exception_ptr failure) {
        outcome->failure = std::move(failure);
        outcome->finished = true;
        if (const std::coroutine_handle<> waiting = std::exchange(outcome->waiting, {})) waiting.resume();
    });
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
        std::exception_ptr failure;
        try {
            job.save();
        } catch (...) {
            failure = std::current_exception();
        }
        // The save's copies go here, not on the thread that queued it.
        job.save = nullptr;
        QMetaObject::invokeMethod(m_home.get(), [done = std::move(job.done), failure] { done(failure); }, Qt::QueuedConnection);
    }
}

} // namespace vantermoor
