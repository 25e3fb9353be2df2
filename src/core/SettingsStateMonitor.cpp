#include "core/SettingsStateMonitor.h"

#include "core/Scoped.h"

#include <optional>
#include <utility>

namespace vantermoor {

SettingsStateMonitor::SettingsStateMonitor(std::shared_ptr<SettingsGateway> gateway, std::vector<SettingKey> keys)
    : m_gateway(std::move(gateway)), m_keys(std::move(keys)) {}

void SettingsStateMonitor::invalidate() {
    // Unsigned arithmetic: the maximum wraps around to 0.
    ++m_revision;
}

QCoro::Task<void> SettingsStateMonitor::refresh(Allowed allowed, Receive receive) {
    if (!allowed()) co_return;
    if (m_reading) {
        m_refreshRequested = true;
        co_return;
    }
    // Lowered however the pass ends, also when `receive` throws, so that a failing caller cannot
    // leave the monitor believing a pass is still running.
    const FlagScope reading(m_reading);
    m_refreshRequested = false;

    for (;;) {
        for (const SettingKey key : m_keys) {
            if (!allowed()) co_return;  // the rest of the pass is abandoned; a request stays pending
            const std::uint64_t revision = m_revision;
            std::optional<SettingValue> value;
            std::exception_ptr failure;
            try {
                const SettingValue read = co_await m_gateway->read(key);
                value = read;
            } catch (...) {
                failure = std::current_exception();
            }
            if (m_revision != revision || !allowed()) continue;
            if (value) {
                receive(key, SettingReadResult(*value));
            } else {
                receive(key, SettingReadResult(failure));
            }
        }
        if (!m_refreshRequested || !allowed()) co_return;
        m_refreshRequested = false;
    }
}

} // namespace vantermoor
