#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Running coroutines to completion in tests. QCoro::waitFor hangs when the task throws and
// needs a default-constructible result; these helpers turn an exception into a value and stop
// a task that never finishes after a watchdog, so a broken test fails instead of hanging.
namespace vantermoor::testing {

using namespace std::chrono_literals;

template <typename T>
struct Outcome {
    bool finished = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;

    bool failed() const { return finished && error != nullptr; }
};

namespace detail {

template <typename T>
struct RunState {
    Outcome<T> outcome;
    QEventLoop *loop = nullptr;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<RunState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->outcome.value = true;
        } else {
            auto value = co_await task;
            state->outcome.value.emplace(std::move(value));
        }
    } catch (...) {
        state->outcome.error = std::current_exception();
    }
    state->outcome.finished = true;
    if (state->loop) state->loop->quit();
}

} // namespace detail

// Runs the main-thread event loop until the task ends or the watchdog fires. A task still
// running then is left suspended and reported as not finished.
template <typename T>
Outcome<T> runToCompletion(QCoro::Task<T> task, std::chrono::milliseconds watchdog = 30s) {
    auto state = std::make_shared<detail::RunState<T>>();
    auto runner = detail::capture<T>(std::move(task), state);
    if (!state->outcome.finished) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(watchdog);
        state->loop = &loop;
        loop.exec();
        state->loop = nullptr;
    }
    return state->outcome;
}

// The task's value; a test failure (and an empty optional) when it threw or did not finish.
template <typename T>
auto await(QCoro::Task<T> task, std::chrono::milliseconds watchdog = 30s) {
    auto outcome = runToCompletion(std::move(task), watchdog);
    if (!outcome.finished) {
        ADD_FAILURE() << "the task did not finish within the watchdog";
    } else if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the task threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the task threw a non-standard exception";
        }
    }
    if constexpr (std::is_void_v<T>) {
        return outcome.finished && !outcome.error;
    } else {
        return outcome.value;
    }
}

// The user-facing description of the error the task failed with; a test failure (and an
// empty string) when it succeeded or did not finish.
QString awaitError(const Outcome<void> &outcome);

template <typename T>
QString awaitError(QCoro::Task<T> task, std::chrono::milliseconds watchdog = 30s) {
    auto outcome = runToCompletion(std::move(task), watchdog);
    Outcome<void> plain;
    plain.finished = outcome.finished;
    plain.error = outcome.error;
    return awaitError(plain);
}

// Runs the event loop until the condition holds; false when the timeout passes first. The loop
// sleeps between events, as the application's does.
bool spinUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 10s);
// Processes the events that are pending now (resumes coroutines whose awaits are ready).
void spin();

} // namespace vantermoor::testing
