#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QFuture>
#include <QFutureInterface>
#include <QThreadPool>

#include <chrono>
#include <exception>
#include <functional>

namespace vantermoor {

// Runs blocking work on a thread of the pool; the caller resumes on its own thread with the
// result or the work's failure, always in a later turn of its event loop. Work that ended before
// it was awaited would otherwise answer inside the call that started it, so that what the caller
// does right after the call (closing a sheet, say) would come before or after the answer by chance.
// The pool's thread priority is the work's priority; the pool must outlive the work.
template <typename T>
QCoro::Task<T> inBackground(QThreadPool *threads, std::function<T()> work) {
    QFutureInterface<T> result;
    result.reportStarted();
    QFuture<T> future = result.future();
    threads->start([result, work = std::move(work)]() mutable {
        try {
            result.reportResult(work());
        } catch (...) {
            result.reportException(std::current_exception());
        }
        result.reportFinished();
    });
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    T value = co_await future;
    co_return value;
}

} // namespace vantermoor
