// The timers, the clock tick, the refresh cycle and shut-down.

#include "app/model/AppModel.h"

#include "core/Error.h"
#include "core/Scoped.h"
#include "services/CommandRunner.h"

#include <QPointer>

#include <chrono>
#include <utility>

namespace vantermoor {

using namespace std::chrono_literals;

void AppModel::start() {
    startTask([](AppModel &model) { return model.refresh(false); });
    // Both timers hold the model weakly; a tick after it is gone does nothing.
    m_poll = m_options.timers(4000ms, [model = QPointer<AppModel>(this)] {
        if (model) model->startTask([](AppModel &self) { return self.refresh(false); });
    });
    m_clockTimer = m_options.timers(1000ms, [model = QPointer<AppModel>(this)] {
        if (model) model->startTask([](AppModel &self) { return self.clockTick(); });
    });
}

QCoro::Task<> AppModel::clockTick() {
    if (!m_preferences.awakeUntil && !m_resolutionDeadline) co_return;
    const Date now = m_options.now();
    setClock(now);
    if (m_resolutionDeadline && *m_resolutionDeadline <= now) restoreResolution();
    // While a scene runs an expired end time waits for the first tick after the scene. The end
    // time is cleared by the write's success, not before it: a switch-off that is refused (a
    // write in flight, a scene starting) or fails is tried again by a later tick instead of
    // leaving keep-awake on with no end.
    const std::optional<Date> until = m_preferences.awakeUntil;
    if (until && *until <= now && !m_engine->active()) co_await set(SettingKey::awake, false);
}

QCoro::Task<> AppModel::refresh(bool presentation) {
    if (m_shuttingDown) co_return;
    if (presentation) co_await m_gateway->focus().prepareForPresentation();
    // Asked before every key, so a pass stops as soon as a write, a scene operation or
    // shut-down begins.
    SettingsStateMonitor::Allowed allowed = [this] { return !m_shuttingDown && !m_engine->busy() && m_busy.isEmpty(); };
    SettingsStateMonitor::Receive received = [this](SettingKey key, const SettingReadResult &result) { receive(key, result); };
    co_await stateMonitor().refresh(allowed, received);
    co_await refreshQuickChoices();
}

// The refresh cycle assigns only what changed, so that a refresh that finds nothing new
// announces nothing.
void AppModel::receive(SettingKey key, const SettingReadResult &result) {
    if (key == SettingKey::dnd) publishChange(m_focusInstallation, m_gateway->focus().installation(), &AppModel::focusInstallationChanged);
    const auto found = m_states.find(key);
    if (const auto *failure = std::get_if<std::exception_ptr>(&result)) {
        const ReadState state = ReadState::unavailable(userDescription(*failure));
        if (found == m_states.end() || found->second != state) setState(key, state);
        // The scene engine is not told about failures.
        return;
    }
    const SettingValue &value = std::get<SettingValue>(result);
    const ReadState state = ReadState::value(value);
    if (found == m_states.end() || found->second != state) setState(key, state);
    // A mark it makes is journalled on the save queue while the refresh goes on; a failure of
    // that save reaches the banner.
    follow(m_engine->observe(key, value));
}

QCoro::Task<> AppModel::refreshQuickChoices() {
    if (m_shuttingDown || m_readingChoices || !m_busy.isEmpty() || m_engine->busy() || m_sceneStarting) co_return;
    const FlagScope reading(m_readingChoices);
    const std::uint64_t revision = m_choiceRevision;

    try {
        refreshDevices();
    } catch (const std::exception &error) {
        // The lists have no failure field of their own. The platform failing here means
        // something is badly wrong (a damaged system state), which the banner says; the
        // displays and the power settings are still read, and the refresh, which scene starts
        // and ends await, never fails.
        setBanner(userDescription(error));
    }

    try {
        std::vector<DisplayInfo> displays = m_displayModes.snapshot();
        publishChange(m_quickDisplays, std::move(displays), &AppModel::quickDisplaysChanged);
        publishChange(m_quickDisplayError, QString(), &AppModel::quickDisplayErrorChanged);
    } catch (const std::exception &error) {
        // The stale list goes.
        publishChange(m_quickDisplays, std::vector<DisplayInfo>(), &AppModel::quickDisplaysChanged);
        publishChange(m_quickDisplayError, userDescription(error), &AppModel::quickDisplayErrorChanged);
    }

    std::optional<PowerSnapshot> snapshot;
    QString failure;
    try {
        auto read = co_await m_gateway->power().snapshot(false);
        snapshot = std::move(read);
    } catch (const std::exception &error) {
        failure = userDescription(error);
    }
    // A snapshot read across a write, a scene start or end or an energy change may show the
    // settings from before it.
    if (m_choiceRevision != revision || !m_busy.isEmpty() || m_engine->busy() || m_sceneStarting) co_return;
    // An unchanged snapshot (the same profiles and the same current source) announces nothing.
    publishChange(m_quickPower, std::move(snapshot), &AppModel::quickPowerChanged);
    publishChange(m_quickPowerError, failure, &AppModel::quickPowerErrorChanged);
}

QCoro::Task<> AppModel::shutdown() {
    m_shuttingDown = true;
    setSceneActionQueue(std::nullopt);
    m_poll.reset();
    m_clockTimer.reset();
    restoreResolution();
    m_engine->requestStop();
    CommandRunner::cancelAll();

    // The same few seconds also let an operation still in flight (a switch's write reading its
    // setting back, a sheet's operation) end: once the application terminates, nothing would
    // resume it, and its result and what it holds would be lost half way.
    const double deadline = m_options.monotonic() + 4.0;
    while ((m_engine->busy() || !m_busy.isEmpty()) && m_options.monotonic() < deadline) {
        try {
            co_await m_options.pause(0.05);
        } catch (const std::exception &) {
            // A failed pause only shortens the step; the deadline still holds.
        }
    }

    if (m_engine->active()) co_await endScene();
    m_gateway->releaseAssertion();
    // Whatever was saved last (the end of the scene, a preference) is on disk before the
    // application may terminate.
    co_await m_saves->drained();
}

} // namespace vantermoor
