#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace vantermoor {

// Threads for blocking work, kept after a task for the next one, so that a task costs a hand-over
// to a waiting thread instead of a new thread. No task ever waits for another: with every thread
// busy, a new one starts. A thread left idle for `idleLifetime` ends.
class ThreadPool {
public:
    explicit ThreadPool(std::chrono::milliseconds idleLifetime = std::chrono::seconds(30)) : m_idleLifetime(idleLifetime) {}
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    // Runs the task on a thread of the pool. The task must not throw. Throws std::system_error
    // when a thread was needed and could not be started; the task is then dropped.
    void run(std::function<void()> task);

    // The pool's threads never end while a task is queued, so the pool must outlive every task
    // given to it: the runner's is never released.

private:
    void work();

    const std::chrono::milliseconds m_idleLifetime;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::size_t m_idle = 0;  // threads waiting for a task
};

} // namespace vantermoor
