#include "services/ThreadPool.h"

#include <thread>

namespace vantermoor {

void ThreadPool::run(std::function<void()> task) {
    std::unique_lock lock(m_lock);
    m_tasks.push_back(std::move(task));
    // Enough threads are waiting to take every queued task, this one included. The lock goes
    // first, so that the thread woken does not wake only to wait for it.
    if (m_idle >= m_tasks.size()) {
        lock.unlock();
        m_wake.notify_one();
        return;
    }
    try {
        std::thread([this] { work(); }).detach();
    } catch (...) {
        m_tasks.pop_back();
        throw;
    }
}

void ThreadPool::work() {
    std::unique_lock lock(m_lock);
    for (;;) {
        ++m_idle;
        const bool woken = m_wake.wait_for(lock, m_idleLifetime, [this] { return !m_tasks.empty(); });
        --m_idle;
        if (!woken) return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr;  // what it holds goes before the thread waits again
        lock.lock();
    }
}

} // namespace vantermoor
