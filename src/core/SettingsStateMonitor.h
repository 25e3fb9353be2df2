#pragma once

#include "core/Models.h"
#include "core/SceneEngine.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace vantermoor {

// The outcome of reading one setting: its value, or the failure the read ended with.
using SettingReadResult = std::variant<SettingValue, std::exception_ptr>;

// Re-reads a fixed list of settings one key at a time and hands each result to its caller.
// However often a refresh is asked for, at most one pass runs at a time and every request made
// during a pass is folded into one further pass; a value whose read began before the last
// invalidate() is never delivered. Main thread only; holds no timer and starts nothing itself.
// The monitor must outlive any refresh() it runs.
class SettingsStateMonitor {
public:
    // Asked before every step: false stops the pass (a scene is starting, the application is
    // shutting down).
    using Allowed = std::function<bool()>;
    using Receive = std::function<void(SettingKey, const SettingReadResult &)>;

    SettingsStateMonitor(std::shared_ptr<SettingsGateway> gateway, std::vector<SettingKey> keys);
    SettingsStateMonitor(const SettingsStateMonitor &) = delete;
    SettingsStateMonitor &operator=(const SettingsStateMonitor &) = delete;

    const std::vector<SettingKey> &keys() const noexcept { return m_keys; }
    std::uint64_t revision() const noexcept { return m_revision; }
    // A pass is in progress.
    bool reading() const noexcept { return m_reading; }
    // A refresh was asked for while a pass was in progress and has not run yet.
    bool refreshRequested() const noexcept { return m_refreshRequested; }

    // Drops every read under way now: their results will not be delivered.
    void invalidate();

    // Reads every key in order, calling receive(key, result) for each result still current.
    // Returns at once when not allowed, or when a pass is already running (which then makes
    // one more pass). The callbacks are used only while the call runs.
    QCoro::Task<void> refresh(Allowed allowed, Receive receive);

private:
    std::shared_ptr<SettingsGateway> m_gateway;
    const std::vector<SettingKey> m_keys;
    std::uint64_t m_revision = 0;
    bool m_reading = false;
    bool m_refreshRequested = false;
};

} // namespace vantermoor
