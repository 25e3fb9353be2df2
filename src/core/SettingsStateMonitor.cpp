#include "core/SettingsStateMonitor.h"

#include <optional>
#include <utility>

namespace vantermoor {

namespace {

// Clears `reading` however the pass ends, including when `receive` throws, so that a failing
// caller cannot leave the monitor believing a pass is still running.
class ReadingScope {
public:
    explicit ReadingScope(bool &reading) : m_reading(reading) {}
    ReadingScope(const ReadingScope &) = delete;
    ReadingScope &operator=(const ReadingScope &) = delete;
    ~ReadingScope() { m_reading = false; }

private:
    bool &m_reading;
};

} // namespace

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
    m_reading = true;
    m_refreshRequested = false;
    const ReadingScope reading(m_reading);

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
