#pragma once

#include <QCoro/QCoroTask>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

namespace vantermoor {

// Runs the saves of the data files on a thread of its own, one at a time and in the order they
// were queued, so that the thread that queues them never waits for a disk flush (on a Mac each
// save is a flush of the whole device) while every save still lands after the ones queued
// before it.
//
// A queue belongs to the thread that made it, which must run an event loop: that is where each
// caller resumes once its save has run. A save reaches the queue when run() is called, before
// the caller first suspends, so saves queued one after another land in that order whether or
// not their callers await them at once. A save must own everything it touches (copies of the
// records it writes): it runs while its caller goes on.
class SaveQueue {
public:
    SaveQueue();
    SaveQueue(const SaveQueue &) = delete;
    SaveQueue &operator=(const SaveQueue &) = delete;
    // Runs what is still queued, then ends the thread. Callers still waiting are not resumed,
    // so whoever queued a save must be done with it first.
    ~SaveQueue();

    // Queues the save and resumes once it has run, with its failure thrown.
    QCoro::Task<> run(std::function<void()> save);
    // Resumes once every save queued before this call has run.
    QCoro::Task<> drained();

private:
    struct Outcome;
    struct Job {
        std::function<void()> save;
        std::shared_ptr<Outcome> outcome;
    };
    class Completion;

    void work();

    // Where the callers resume: an object of the thread that made the queue.
    std::unique_ptr<QObject> m_home;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vantermoor
