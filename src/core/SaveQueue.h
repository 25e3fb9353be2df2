#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vantermoor {

// Runs the saves of the data files on a thread of its own, one at a time and in the order they
// were queued, so that the thread that queues them never waits for a disk flush (on a Mac each
// save is a flush of the whole device) while every save still lands after the ones queued
// before it.
//
// A queue belongs to the thread that made it, which must run an event loop: that is where each
// save's outcome is handed back. A save reaches the queue when post() or run() is called (for
// run(), before its caller first suspends), so saves queued one after another land in that
// order whether or not their callers await them at once. A save must own everything it touches
// (copies of the records it writes): it runs while its caller goes on.
class SaveQueue {
public:
    using Done = std::function<void(std::exception_ptr failure)>;

    SaveQueue();
    SaveQueue(const SaveQueue &) = delete;
    SaveQueue &operator=(const SaveQueue &) = delete;
    // Runs what is still queued, then ends the thread. Outcomes not handed back by then are
    // dropped: a caller still awaiting run() is never resumed, so whoever awaits a save must be
    // done with it first.
    ~SaveQueue();

    // Queues the save; once it has run, `done` is called with its failure (null when it
    // succeeded) on the queue's own thread of events, unless `receiver` is gone by then. Nothing
    // waits on it, so nothing is left behind when the receiver goes first.
    void post(std::function<void()> save, QObject *receiver, Done done);
    // Queues the save and resumes once it has run, with its failure thrown.
    QCoro::Task<> run(std::function<void()> save);
    // Resumes once every save queued before this call has run and its outcome has been handed
    // back.
    QCoro::Task<> drained();

private:
    struct Job {
        std::function<void()> save;
        // Made on the queue's own thread of events and called there.
        std::function<void(std::exception_ptr)> done;
    };
    class Completion;

    void work();

    // Where outcomes are handed back: an object of the thread that made the queue.
    std::unique_ptr<QObject> m_home;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vantermoor
