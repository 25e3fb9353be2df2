#pragma once

#include "app/RepeatingTimer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vantermoor::testing {

// Timers that tick only when the test says so: time passes without waiting.
class ManualTimers {
public:
    TimerFactory factory() {
        return [state = m_state](std::chrono::milliseconds interval, std::function<void()> tick) -> std::unique_ptr<RepeatingTimer> {
            auto entry = std::make_shared<Entry>(Entry{interval, std::move(tick), true});
            state->entries.push_back(entry);
            return std::make_unique<Handle>(entry);
        };
    }

    // The timers not stopped yet.
    std::size_t running() const {
        return static_cast<std::size_t>(std::count_if(m_state->entries.begin(), m_state->entries.end(), [](const auto &entry) { return entry->running; }));
    }
    // The intervals of every timer started so far, in order.
    std::vector<std::chrono::milliseconds> intervals() const {
        std::vector<std::chrono::milliseconds> all;
        for (const auto &entry : m_state->entries) all.push_back(entry->interval);
        return all;
    }
    // Every running timer ticks once, as when its interval has passed.
    void tick() { tickWhere([](const Entry &) { return true; }); }
    // Every running timer of that interval ticks once.
    void tick(std::chrono::milliseconds interval) {
        tickWhere([interval](const Entry &entry) { return entry.interval == interval; });
    }
    // How many timers of that interval are running.
    std::size_t running(std::chrono::milliseconds interval) const {
        return static_cast<std::size_t>(std::count_if(m_state->entries.begin(), m_state->entries.end(), [interval](const auto &entry) {
            return entry->running && entry->interval == interval;
        }));
    }

private:
    template <typename Predicate>
    void tickWhere(Predicate selected) {
        const auto entries = m_state->entries;
        for (const auto &entry : entries) {
            if (!entry->running || !selected(*entry)) continue;
            // A copy: the tick may stop its own timer.
            const auto tick = entry->tick;
            tick();
        }
    }

    struct Entry {
        std::chrono::milliseconds interval;
        std::function<void()> tick;
        bool running;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };
    struct Handle final : RepeatingTimer {
        explicit Handle(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
        ~Handle() override { entry->running = false; }
        std::shared_ptr<Entry> entry;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace vantermoor::testing
