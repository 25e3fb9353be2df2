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

void AppModel::setPreferences(Preferences preferences) { follow(assignPreferences(std::move(preferences))); }

QCoro::Task<> AppModel::assignPreferences(Preferences preferences) {
    const Preferences before = std::exchange(m_preferences, std::move(preferences));
    emit preferencesAssigned();
    if (!m_ready) co_return;
    // Queued before anything else can run, so that saves land in the order of the assignments.
    QCoro::Task<> saving = writePreferences();
    if (preferencesChanged) preferencesChanged(before, m_preferences);
    co_await std::move(saving);
}

void AppModel::savePreferences() { follow(writePreferences()); }

QCoro::Task<> AppModel::writePreferences() {
    // The unreadable file is replaced only once a copy of it exists; while the copy keeps
    // failing, so does the save. Whether a copy is still needed is known only when the saves
    // before this one have run, so the copy's name is taken now in case it is.
    const std::shared_ptr<std::atomic<bool>> kept = m_unreadableFileKept;
    const QString copy = kept->load() ? backupPath(QStringLiteral("Preferences")) : QString();
    std::function<void()> write = [file = *m_preferenceFile, record = m_preferences, kept, copy] {
        if (kept->load()) {
            copyAside(file.url(), copy);
            kept->store(false);
        }
        file.save(record);
    };
    std::optional<QString> failure;
    try {
        co_await m_saves->run(std::move(write));
    } catch (const std::exception &error) {
        failure = userDescription(error);
    }
    // The record stays in memory; the next successful save writes it.
    if (failure) throw VantermoorError(QStringLiteral("保存设置失败：") + *failure);
}

void AppModel::present(SheetRoute route) {
    if (m_sheet && m_sheetClosingBlocked) {
        // A sheet with an operation in flight stays until it finishes: replacing it would let its
        // late completion close the newer sheet. Asking for the same sheet again is no change at
        // all (re-presenting it would clear the block and could move it to the other window).
        if (m_sheet->id() != route.id()) m_host.systemSound().beep();
        return;
    }
    setSheetHost(m_presentationSurface);
    if (m_sheetHost == QLatin1String("panel") && showPanel) showPanel();
    setSheet(std::move(route));
}

void AppModel::closeSheet(const SheetRoute &route) {
    if (m_sheet && m_sheet->id() == route.id()) setSheet(std::nullopt);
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
           !m_sheet;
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

void AppModel::setStates(ReadStates states) {
    m_states = std::move(states);
    emit statesChanged();
}

void AppModel::setState(SettingKey key, ReadState state) {
    ReadStates states = m_states;
    states.insert_or_assign(key, std::move(state));
    setStates(std::move(states));
}

void AppModel::setFocusInstallation(DNDInstallation installation) {
    m_focusInstallation = std::move(installation);
    emit focusInstallationChanged();
}

void AppModel::setBusy(QSet<QString> busy) {
    m_busy = std::move(busy);
    emit busyChanged();
}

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

void AppModel::setPage(QString page) {
    m_page = std::move(page);
    emit pageChanged();
}

void AppModel::setQuery(QString query) {
    m_query = std::move(query);
    emit queryChanged();
}

void AppModel::setCategory(QString category) {
    m_category = std::move(category);
    emit categoryChanged();
}

void AppModel::setPanelTab(QString tab) {
    m_panelTab = std::move(tab);
    emit panelTabChanged();
}

void AppModel::setPanelQuery(QString query) {
    m_panelQuery = std::move(query);
    emit panelQueryChanged();
}

void AppModel::setBanner(QString banner) {
    m_banner = std::move(banner);
    emit bannerChanged();
}

void AppModel::setToast(QString toast) {
    m_toast = std::move(toast);
    emit toastChanged();
}

void AppModel::setSceneActionQueue(std::optional<SceneActionQueue> queue) {
    m_sceneActionQueue = std::move(queue);
    emit sceneActionQueueChanged();
}

void AppModel::setCleanerActive(bool active) {
    m_cleanerActive = active;
    emit cleanerActiveChanged();
}

void AppModel::setSceneStarting(bool starting) {
    m_sceneStarting = starting;
    emit sceneStartingChanged();
}

void AppModel::setSheet(std::optional<SheetRoute> sheet) {
    m_sheet = std::move(sheet);
    m_sheetClosingBlocked = false;
    emit sheetChanged();
}

void AppModel::setSheetHost(QString host) {
    m_sheetHost = std::move(host);
    emit sheetHostChanged();
}

void AppModel::setDevices(std::vector<AudioDeviceInfo> devices) {
    m_devices = std::move(devices);
    emit devicesChanged();
}

void AppModel::setOutputID(std::optional<std::uint32_t> id) {
    m_outputID = id;
    emit outputIDChanged();
}

void AppModel::setQuickPower(std::optional<PowerSnapshot> snapshot) {
    m_quickPower = std::move(snapshot);
    emit quickPowerChanged();
}

void AppModel::setQuickPowerError(QString error) {
    m_quickPowerError = std::move(error);
    emit quickPowerErrorChanged();
}

void AppModel::setQuickDisplays(std::vector<DisplayInfo> displays) {
    m_quickDisplays = std::move(displays);
    emit quickDisplaysChanged();
}

void AppModel::setQuickDisplayError(QString error) {
    m_quickDisplayError = std::move(error);
    emit quickDisplayErrorChanged();
}

void AppModel::setBluetooth(std::vector<BluetoothInfo> devices) {
    m_bluetooth = std::move(devices);
    emit bluetoothChanged();
}

void AppModel::setBluetoothRequested(bool requested) {
    m_bluetoothRequested = requested;
    emit bluetoothRequestedChanged();
}

void AppModel::setVolumes(std::vector<VolumeInfo> volumes) {
    m_volumes = std::move(volumes);
    emit volumesChanged();
}

void AppModel::setHotkeyErrors(QStringList errors) {
    m_hotkeyErrors = std::move(errors);
    emit hotkeyErrorsChanged();
}

void AppModel::setClock(Date clock) {
    m_clock = clock;
    emit clockChanged();
}

void AppModel::setLoginEnabled(bool enabled) {
    m_loginEnabled = enabled;
    emit loginEnabledChanged();
}

void AppModel::setResolutionToken(std::optional<DisplayPreviewToken> token) {
    m_resolutionToken = std::move(token);
    emit resolutionTokenChanged();
}

void AppModel::setResolutionDeadline(std::optional<Date> deadline) {
    m_resolutionDeadline = deadline;
    emit resolutionDeadlineChanged();
}

} // namespace vantermoor
