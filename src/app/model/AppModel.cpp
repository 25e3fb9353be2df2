// The model's published state, its two feedback channels, sheets and settings pages.

#include "app/model/AppModel.h"

#include "core/Error.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <utility>

namespace vantermoor {

using namespace std::chrono_literals;

AppModel::~AppModel() = default;

void AppModel::setPreferences(Preferences preferences) {
    const Preferences before = storePreferences(std::move(preferences));
    if (!m_ready) return;
    savePreferences();
    if (preferencesChanged) preferencesChanged(before, m_preferences);
}

Preferences AppModel::storePreferences(Preferences preferences) {
    Preferences before = m_preferences;
    publish(m_preferences, std::move(preferences), &AppModel::preferencesAssigned);
    return before;
}

void AppModel::savePreferences() {
    // Nothing waits for the save: its outcome comes back to the model, and is dropped if the
    // model has gone by then.
    ++m_pendingTasks;
    m_saves->post(preferenceSave(), this, [this](const std::exception_ptr &failure) {
        // The record stays in memory; the next successful save writes it.
        if (failure) setBanner(saveFailure(failure));
        --m_pendingTasks;
    });
}

std::function<void()> AppModel::preferenceSave() const {
    // The unreadable file is replaced only once a copy of it exists; while the copy keeps
    // failing, so does the save. Whether a copy is still needed is known only when the saves
    // before this one have run, so the copy's name is taken now in case it is.
    const std::shared_ptr<std::atomic<bool>> kept = m_unreadableFileKept;
    const QString copy = kept->load() ? backupPath(QStringLiteral("Preferences")) : QString();
    return [file = *m_preferenceFile, record = m_preferences, kept, copy] {
        if (kept->load()) {
            copyAside(file.url(), copy);
            kept->store(false);
        }
        file.save(record);
    };
}

QString AppModel::saveFailure(const std::exception_ptr &failure) { return QStringLiteral("保存设置失败：") + userDescription(failure); }

void AppModel::present(SheetRoute route) {
    if (m_sheet.route && m_sheetClosingBlocked) {
        // A sheet with an operation in flight stays until it finishes. Asking for the same sheet
        // again is no change at all (it could move the busy sheet to the other window).
        if (m_sheet.route->id() != route.id()) m_host.systemSound().beep();
        return;
    }
    // Route and window in one step, before the panel shows: no window ever builds or shows the
    // sheet it had before on its way to the new one.
    showSheet(std::move(route), m_presentationSurface);
    if (m_sheet.host == QLatin1String("panel") && showPanel) showPanel();
}

void AppModel::closeSheet(quint64 instance) {
    if (m_sheet.route && instance != 0 && m_sheet.instance == instance) setSheet(std::nullopt);
}

void AppModel::setSheetClosingBlocked(quint64 instance, bool blocked) {
    if (m_sheet.route && instance != 0 && m_sheet.instance == instance) m_sheetClosingBlocked = blocked;
}

void AppModel::navigate(QString page) {
    setPage(std::move(page));
    setQuery(QString());
    setCategory(QStringLiteral("全部"));
    if (showSettings) showSettings();
}

void AppModel::notify(QString text) {
    setToast(std::move(text));
    // Replacing the timer cancels the earlier one, so an older toast's time never clears a
    // newer toast.
    m_toastTimer = m_options.timers(3000ms, [model = QPointer<AppModel>(this)] {
        if (!model) return;
        model->m_toastTimer.reset();
        model->setToast(QString());
    });
}

bool AppModel::updatesMayProceed() const {
    return !m_engine->active() && !m_engine->busy() && !m_sceneStarting && m_busy.isEmpty() && !m_cleanerActive && !m_resolutionToken &&
           !m_sheetClosingBlocked;
}

bool AppModel::refuses(const QString &busyID) const {
    return m_shuttingDown || m_busy.contains(busyID) || m_engine->busy() || m_sceneStarting;
}

void AppModel::startTask(std::function<QCoro::Task<>(AppModel &)> operation) {
    ++m_pendingTasks;
    // Queued on the model itself: Qt drops the call when the model is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, operation = std::move(operation)] {
            // Discarded, the task runs on to its end by itself.
            QCoro::Task<> task = finishTask(operation(*this));
            Q_UNUSED(task);
        },
        Qt::QueuedConnection);
}

void AppModel::follow(QCoro::Task<> task) {
    ++m_pendingTasks;
    // Discarded, the task runs on to its end by itself.
    QCoro::Task<> finishing = finishTask(std::move(task));
    Q_UNUSED(finishing);
}

QCoro::Task<> AppModel::finishTask(QCoro::Task<> task) {
    // The operations report their own failures. One that escapes anyway (a platform call that
    // fails where none was expected, a save that failed) is reported here, since no caller
    // awaits this task, and the task still counts itself finished.
    try {
        co_await std::move(task);
    } catch (...) {
        setBanner(userDescription(std::current_exception()));
    }
    --m_pendingTasks;
}

SettingsStateMonitor &AppModel::stateMonitor() {
    if (!m_stateMonitor) {
        const auto &keys = SettingKey::allCases();
        m_stateMonitor = std::make_unique<SettingsStateMonitor>(m_settings, std::vector<SettingKey>(keys.begin(), keys.end()));
    }
    return *m_stateMonitor;
}

// MARK: - Assignments, each announced

void AppModel::setStates(ReadStates states) { publish(m_states, std::move(states), &AppModel::statesChanged); }

void AppModel::setState(SettingKey key, ReadState state) {
    ReadStates states = m_states;
    states.insert_or_assign(key, std::move(state));
    setStates(std::move(states));
}

void AppModel::setFocusInstallation(DNDInstallation installation) {
    publish(m_focusInstallation, std::move(installation), &AppModel::focusInstallationChanged);
}

void AppModel::setBusy(QSet<QString> busy) { publish(m_busy, std::move(busy), &AppModel::busyChanged); }

void AppModel::insertBusy(const QString &id) {
    QSet<QString> busy = m_busy;
    busy.insert(id);
    setBusy(std::move(busy));
}

void AppModel::removeBusy(const QString &id) {
    QSet<QString> busy = m_busy;
    busy.remove(id);
    setBusy(std::move(busy));
}

void AppModel::setPage(QString page) { publish(m_page, std::move(page), &AppModel::pageChanged); }
void AppModel::setQuery(QString query) { publish(m_query, std::move(query), &AppModel::queryChanged); }
void AppModel::setCategory(QString category) { publish(m_category, std::move(category), &AppModel::categoryChanged); }
void AppModel::setPanelTab(QString tab) { publish(m_panelTab, std::move(tab), &AppModel::panelTabChanged); }
void AppModel::setPanelQuery(QString query) { publish(m_panelQuery, std::move(query), &AppModel::panelQueryChanged); }
void AppModel::setBanner(QString banner) { publish(m_banner, std::move(banner), &AppModel::bannerChanged); }
void AppModel::setToast(QString toast) { publish(m_toast, std::move(toast), &AppModel::toastChanged); }

void AppModel::setSceneActionQueue(std::optional<SceneActionQueue> queue) {
    publish(m_sceneActionQueue, std::move(queue), &AppModel::sceneActionQueueChanged);
}

void AppModel::setCleanerActive(bool active) { publish(m_cleanerActive, active, &AppModel::cleanerActiveChanged); }
void AppModel::setSceneStarting(bool starting) { publish(m_sceneStarting, starting, &AppModel::sceneStartingChanged); }

void AppModel::setSheet(std::optional<SheetRoute> sheet) { showSheet(std::move(sheet), m_sheet.host); }

void AppModel::showSheet(std::optional<SheetRoute> route, QString host) {
    SheetShowing showing{std::move(route), std::move(host), 0};
    const bool same = showing.route && m_sheet.route && showing.route->id() == m_sheet.route->id() && showing.host == m_sheet.host;
    if (same) {
        showing.instance = m_sheet.instance;
    } else {
        if (showing.route) showing.instance = ++m_lastSheetInstance;
        // Cleared before the announcement, so that a view answering it finds the new sheet
        // unblocked. The same showing keeps its block: its operation is still in flight.
        m_sheetClosingBlocked = false;
    }
    publish(m_sheet, std::move(showing), &AppModel::sheetChanged);
}
void AppModel::setDevices(std::vector<AudioDeviceInfo> devices) { publish(m_devices, std::move(devices), &AppModel::devicesChanged); }
void AppModel::setOutputID(std::optional<std::uint32_t> id) { publish(m_outputID, id, &AppModel::outputIDChanged); }

void AppModel::setQuickPower(std::optional<PowerSnapshot> snapshot) {
    publish(m_quickPower, std::move(snapshot), &AppModel::quickPowerChanged);
}

void AppModel::setQuickPowerError(QString error) { publish(m_quickPowerError, std::move(error), &AppModel::quickPowerErrorChanged); }

void AppModel::setQuickDisplays(std::vector<DisplayInfo> displays) {
    publish(m_quickDisplays, std::move(displays), &AppModel::quickDisplaysChanged);
}

void AppModel::setQuickDisplayError(QString error) {
    publish(m_quickDisplayError, std::move(error), &AppModel::quickDisplayErrorChanged);
}

void AppModel::setBluetooth(std::vector<BluetoothInfo> devices) { publish(m_bluetooth, std::move(devices), &AppModel::bluetoothChanged); }

void AppModel::setBluetoothRequested(bool requested) {
    publish(m_bluetoothRequested, requested, &AppModel::bluetoothRequestedChanged);
}

void AppModel::setVolumes(std::vector<VolumeInfo> volumes) { publish(m_volumes, std::move(volumes), &AppModel::volumesChanged); }
void AppModel::setHotkeyErrors(QStringList errors) { publish(m_hotkeyErrors, std::move(errors), &AppModel::hotkeyErrorsChanged); }
void AppModel::setClock(Date clock) { publish(m_clock, clock, &AppModel::clockChanged); }
void AppModel::setLoginEnabled(bool enabled) { publish(m_loginEnabled, enabled, &AppModel::loginEnabledChanged); }

void AppModel::setResolutionToken(std::optional<DisplayPreviewToken> token) {
    publish(m_resolutionToken, std::move(token), &AppModel::resolutionTokenChanged);
}

void AppModel::setResolutionDeadline(std::optional<Date> deadline) {
    publish(m_resolutionDeadline, deadline, &AppModel::resolutionDeadlineChanged);
}

} // namespace vantermoor
