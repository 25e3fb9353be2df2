#pragma once

#include "app/AppUpdateController.h"
#include "app/RepeatingTimer.h"
#include "app/model/ReadState.h"
#include "app/model/SheetRoute.h"
#include "core/Catalog.h"
#include "core/Clock.h"
#include "core/DNDShortcut.h"
#include "core/JSONFile.h"
#include "core/Models.h"
#include "core/SaveQueue.h"
#include "core/SceneEngine.h"
#include "core/SettingsStateMonitor.h"
#include "platform/Host.h"
#include "services/AudioService.h"
#include "services/CleanupService.h"
#include "services/DisplayModeService.h"
#include "services/Pause.h"
#include "services/PowerService.h"
#include "services/SystemGateway.h"
#include "services/WindowHidingService.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vantermoor {

// What the model counts time with and how it reaches the system; the defaults are the real ones.
struct AppModelOptions {
    // The 4-second refresh, the 1-second clock, the 3-second toast and the update controller's
    // 1-second retry; the main thread's timers when empty.
    TimerFactory timers;
    // The published clock, keep-awake end times, the names of backup copies.
    WallClock now = currentDate;
    // Measures the shut-down's wait for the scene engine.
    MonotonicClock monotonic = monotonicSeconds;
    // The read-back pauses of a write, the steps of the shut-down's wait, the settle time of
    // hiding other applications.
    Pause pause = pauseFor;
    SystemGatewayOptions gateway;
    // Where the setting reads and writes go (the scene engine's, the state monitor's and those of
    // set()); the system gateway when empty. Tests put a gateway here whose calls they suspend.
    std::shared_ptr<SettingsGateway> settings;
    // Where "Preferences.json" and the scene journal are saved; a queue of the model's own when
    // empty. Tests share it to hold saves back behind work of their own, or to wait for them.
    std::shared_ptr<SaveQueue> saves;
};

// The application's single coordinator. It owns the preferences and their file, the last read
// state of every setting, the system gateway, the display-mode service, the scene engine with its
// journal, the settings-state monitor, the update controller, the ids of the operations in
// progress, the sheet routing and the two feedback channels: a persistent banner for failures
// and a three-second toast for successes. Views read its published properties and act only
// through its operations.
//
// One class, its operations in files by concern: AppModel.cpp (published state, feedback,
// sheets and pages), AppModelStartup.cpp (construction and the preferences file),
// AppModelRefresh.cpp (timers, the clock tick, the refresh cycle, shut-down),
// AppModelWrites.cpp (setting writes and action dispatch), AppModelScenes.cpp (scenes) and
// AppModelChoices.cpp (devices, energy, resolution, disks).
//
// Main thread only. Every assignment of a published property emits its change signal, also
// when the value is unchanged; the refresh cycle assigns only what changed, so that views stay
// quiet. Guarded operations refuse silently while shutting down, while their busy id is taken,
// while the scene engine is busy or while a scene is starting. The tasks the model starts by
// itself (timer ticks, the refresh after a write) start only while the model exists; the model
// must outlive a task once it runs, as it lives as long as the process and shutdown() ends
// what is still running.
//
// "Preferences.json" and the scene journal are written on one save queue, off the main thread
// and in the order the saves were asked for (a journal entry lands before the setting it
// journals is written); every save is awaited by the operation that asked for it, or reports its
// own failure once it has landed.
class AppModel final : public QObject {
    Q_OBJECT
    // The persisted user settings; assigning them saves "Preferences.json" once the model is ready.
    Q_PROPERTY(vantermoor::Preferences preferences READ preferences NOTIFY preferencesAssigned)
    // The last read state per setting; a key without an entry has not been read yet.
    Q_PROPERTY(vantermoor::ReadStates states READ states NOTIFY statesChanged)
    // Whether the Do Not Disturb companion shortcut is installed.
    Q_PROPERTY(vantermoor::DNDInstallation focusInstallation READ focusInstallation NOTIFY focusInstallationChanged)
    // The ids of the operations in progress.
    Q_PROPERTY(QSet<QString> busy READ busy NOTIFY busyChanged)
    // The settings page shown, the button library's search text and category filter.
    Q_PROPERTY(QString page READ page NOTIFY pageChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    // The panel's tab ("常用" or "全部") and search text.
    Q_PROPERTY(QString panelTab READ panelTab NOTIFY panelTabChanged)
    Q_PROPERTY(QString panelQuery READ panelQuery NOTIFY panelQueryChanged)
    // The persistent failure line (empty: none) and the transient success line (empty: none).
    Q_PROPERTY(QString banner READ banner NOTIFY bannerChanged)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    // The interactive actions of the running scene still to be done by hand.
    Q_PROPERTY(std::optional<vantermoor::SceneActionQueue> sceneActionQueue READ sceneActionQueue NOTIFY sceneActionQueueChanged)
    // Screen cleaning or the keyboard lock is in progress.
    Q_PROPERTY(bool cleanerActive READ cleanerActive NOTIFY cleanerActiveChanged)
    // A scene is being started.
    Q_PROPERTY(bool sceneStarting READ sceneStarting NOTIFY sceneStartingChanged)
    // The sheet to show (absent: none), the window that shows it ("panel" or "settings") and which
    // showing it is: one value, announced once for every change of any of them.
    Q_PROPERTY(std::optional<vantermoor::SheetRoute> sheet READ sheet NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetHost READ sheetHost NOTIFY sheetChanged)
    Q_PROPERTY(quint64 sheetInstance READ sheetInstance NOTIFY sheetChanged)
    // The audio outputs and the default output's id.
    Q_PROPERTY(std::vector<vantermoor::AudioDeviceInfo> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(std::optional<std::uint32_t> outputID READ outputID NOTIFY outputIDChanged)
    // The last power snapshot and the last snapshot's failure (empty after a success).
    Q_PROPERTY(std::optional<vantermoor::PowerSnapshot> quickPower READ quickPower NOTIFY quickPowerChanged)
    Q_PROPERTY(QString quickPowerError READ quickPowerError NOTIFY quickPowerErrorChanged)
    // The displays with their modes and the last display snapshot's failure.
    Q_PROPERTY(std::vector<vantermoor::DisplayInfo> quickDisplays READ quickDisplays NOTIFY quickDisplaysChanged)
    Q_PROPERTY(QString quickDisplayError READ quickDisplayError NOTIFY quickDisplayErrorChanged)
    // The paired Bluetooth devices last read, and whether they have been asked for.
    Q_PROPERTY(std::vector<vantermoor::BluetoothInfo> bluetooth READ bluetooth NOTIFY bluetoothChanged)
    Q_PROPERTY(bool bluetoothRequested READ bluetoothRequested NOTIFY bluetoothRequestedChanged)
    // The removable volumes.
    Q_PROPERTY(std::vector<vantermoor::VolumeInfo> volumes READ volumes NOTIFY volumesChanged)
    // The global shortcuts that could not be registered.
    Q_PROPERTY(QStringList hotkeyErrors READ hotkeyErrors NOTIFY hotkeyErrorsChanged)
    // The current time as the countdowns see it.
    Q_PROPERTY(double clock READ clock NOTIFY clockChanged)
    // Whether the application launches at login.
    Q_PROPERTY(bool loginEnabled READ loginEnabled NOTIFY loginEnabledChanged)
    // The resolution preview in progress and when it reverts by itself.
    Q_PROPERTY(std::optional<vantermoor::DisplayPreviewToken> resolutionToken READ resolutionToken NOTIFY resolutionTokenChanged)
    Q_PROPERTY(std::optional<double> resolutionDeadline READ resolutionDeadline NOTIFY resolutionDeadlineChanged)

public:
    // The data folder's name under the user's application-support folder.
    static const QString kSupportFolderName;

    // Loads "Preferences.json" from `baseDirectory`, or from the application-support folder
    // "青禾小舟" when none is given; a base directory (acceptance testing) also switches the
    // online update check off. Never fails: what could not be loaded is named in the banner.
    AppModel(platform::Host &host, std::optional<QString> baseDirectory, AppModelOptions options = {}, QObject *parent = nullptr);
    ~AppModel() override;

    // MARK: Published state

    const Preferences &preferences() const { return m_preferences; }
    // Stores the record and, once the model is ready, queues its save and calls
    // preferencesChanged; a save that fails puts its failure in the banner when it has run.
    void setPreferences(Preferences preferences);
    const ReadStates &states() const { return m_states; }
    const DNDInstallation &focusInstallation() const { return m_focusInstallation; }
    const QSet<QString> &busy() const { return m_busy; }
    const QString &page() const { return m_page; }
    void setPage(QString page);
    const QString &query() const { return m_query; }
    void setQuery(QString query);
    const QString &category() const { return m_category; }
    void setCategory(QString category);
    const QString &panelTab() const { return m_panelTab; }
    void setPanelTab(QString tab);
    const QString &panelQuery() const { return m_panelQuery; }
    void setPanelQuery(QString query);
    const QString &banner() const { return m_banner; }
    // The feedback bar clears the banner; the delegate reports its own failures here.
    void setBanner(QString banner);
    const QString &toast() const { return m_toast; }
    const std::optional<SceneActionQueue> &sceneActionQueue() const { return m_sceneActionQueue; }
    // A view drops the interactive actions still to do; the scene's settings stay as they are.
    void clearSceneActionQueue() { setSceneActionQueue(std::nullopt); }
    bool cleanerActive() const { return m_cleanerActive; }
    // Mirrored by the delegate from the screen cleaner.
    void setCleanerActive(bool active);
    bool sceneStarting() const { return m_sceneStarting; }
    const std::optional<SheetRoute> &sheet() const { return m_sheet.route; }
    // Sets the route in the window that has the sheet now. A sheet that shows anew starts
    // unblocked; the same route again keeps its showing, and its block.
    void setSheet(std::optional<SheetRoute> sheet);
    const QString &sheetHost() const { return m_sheet.host; }
    // The showing of the sheet on show (0: none); see SheetShowing.
    quint64 sheetInstance() const { return m_sheet.instance; }
    const SheetShowing &sheetShowing() const { return m_sheet; }
    const std::vector<AudioDeviceInfo> &devices() const { return m_devices; }
    const std::optional<std::uint32_t> &outputID() const { return m_outputID; }
    const std::optional<PowerSnapshot> &quickPower() const { return m_quickPower; }
    const QString &quickPowerError() const { return m_quickPowerError; }
    const std::vector<DisplayInfo> &quickDisplays() const { return m_quickDisplays; }
    const QString &quickDisplayError() const { return m_quickDisplayError; }
    const std::vector<BluetoothInfo> &bluetooth() const { return m_bluetooth; }
    bool bluetoothRequested() const { return m_bluetoothRequested; }
    const std::vector<VolumeInfo> &volumes() const { return m_volumes; }
    const QStringList &hotkeyErrors() const { return m_hotkeyErrors; }
    // Written by the delegate with the hot-key manager's problems.
    void setHotkeyErrors(QStringList errors);
    Date clock() const { return m_clock; }
    bool loginEnabled() const { return m_loginEnabled; }
    const std::optional<DisplayPreviewToken> &resolutionToken() const { return m_resolutionToken; }
    const std::optional<Date> &resolutionDeadline() const { return m_resolutionDeadline; }

    // MARK: Plain state

    // The sheet on show has an operation in flight: the close command only beeps and no other
    // sheet replaces it.
    bool sheetClosingBlocked() const { return m_sheetClosingBlocked; }
    // Blocks or frees the showing `instance`; nothing once another showing has replaced it, so a
    // sheet's work ending late never frees (or blocks) the sheet shown after it.
    void setSheetClosingBlocked(quint64 instance, bool blocked);
    // The window the user is working in, "panel" or "settings"; set by the delegate.
    const QString &presentationSurface() const { return m_presentationSurface; }
    void setPresentationSurface(QString surface) { m_presentationSurface = std::move(surface); }
    // The last regular application frontmost before one of our windows came up; kept visible
    // when other applications are hidden.
    const std::optional<platform::RunningApplication> &frontmostBeforePanel() const { return m_frontmostBeforePanel; }
    void setFrontmostBeforePanel(std::optional<platform::RunningApplication> application) { m_frontmostBeforePanel = std::move(application); }
    // The last cleaner request was the keyboard lock rather than screen cleaning.
    bool cleanerKeyboardOnly() const { return m_cleanerKeyboardOnly; }
    bool shuttingDown() const { return m_shuttingDown; }
    const QString &supportDirectory() const { return m_supportDirectory; }
    // How many of the tasks the model started by itself (timer ticks, the refresh after a
    // write, actions, saves whose failure is still to be reported) are queued or running.
    int pendingTasks() const { return m_pendingTasks; }

    DisplayModeService &displayModes() { return m_displayModes; }
    SystemGateway &gateway() { return *m_gateway; }
    // The Mac the model runs on, for the few platform calls a view makes itself (the prompting
    // trust check, the clipboard's owner): views reach the platform only through the model.
    platform::Host &host() { return m_host; }
    // The timers the model was given, so that a sheet's polls tick with the model's own time.
    TimerFactory timerFactory() const { return m_options.timers; }
    // The wall clock the model was given, so that a view reads the same time as `clock`.
    WallClock wallClock() const { return m_options.now; }
    // Never absent once the model is built.
    SceneEngine &engine() { return *m_engine; }
    const SceneEngine &engine() const { return *m_engine; }
    AppUpdateController &updater() { return *m_updater; }

    // The model's half of the update gate: nothing is in progress (no scene run, the engine
    // idle, no scene starting, no busy operation, no screen cleaning, no resolution preview,
    // no sheet's operation in flight). The delegate adds its own conditions (no sheet on the
    // screen) and installs the whole as the updater's canProceed.
    bool updatesMayProceed() const;

    // MARK: Callbacks installed by the delegate; an unset one is skipped

    // After each saved change of the preferences, with the old and the new record.
    std::function<void(const Preferences &before, const Preferences &after)> preferencesChanged;
    std::function<void()> showPanel;
    std::function<void()> showSettings;
    // Hides the panel and starts the screen cleaner (true: the keyboard lock only).
    std::function<void(bool keyboardOnly)> startCleaner;
    // Called by the panel with its measured height.
    std::function<void(double height)> resizePanel;
    // Called by the settings root with the page's title.
    std::function<void(const QString &title)> updateWindowTitle;

    // MARK: Start-up, refresh and feedback

    // Refreshes once at once, then every 4 seconds, and ticks the clock every second.
    void start();
    // Queues a save of the preferences as they are now; a failure goes to the banner once the
    // save has run.
    void savePreferences();
    // Shows the sheet in the window the user is working in. While the sheet on show is blocked
    // (an operation of it in flight) another route is refused with the alert sound, so that the
    // busy sheet's completion never lands on a newer sheet; the same route again changes nothing.
    void present(SheetRoute route);
    // Closes the sheet only while that showing of it is on show: a sheet that finishes its work
    // late never closes the sheet shown after it, even one of the same route.
    void closeSheet(quint64 instance);
    // Takes and gives back a busy id for an operation a view runs itself (a sheet emptying the
    // Trash), so that refreshes, scene starts and updates wait for it.
    void holdBusy(const QString &id) { insertBusy(id); }
    void releaseBusy(const QString &id) { removeBusy(id); }
    // Shows a settings page with its search and filter cleared.
    void navigate(QString page);
    // Re-reads every setting, then the devices, displays and power settings; `presentation`
    // when a window is being shown, which also re-checks the Do Not Disturb shortcut.
    QCoro::Task<> refresh(bool presentation);
    QCoro::Task<> refreshQuickChoices();
    // Shows a success line for 3 seconds after the last call.
    void notify(QString text);
    // Stops timers and pending work, restores the running scene, releases the keep-awake
    // assertion and waits for the saves still queued. One-way.
    QCoro::Task<> shutdown();

    // MARK: Setting writes and action dispatch

    // What a click on an action means: a write of the opposite value for a toggle read as on
    // or off, otherwise its sheet or its action.
    void toggle(const ActionDefinition &action);
    // Writes one on/off setting and reports success only once the system reads it back.
    QCoro::Task<> set(SettingKey key, bool value);
    // Switches keep-awake on as set() does and, only when this call's own read-back shows it on,
    // stores its end time (`minutes` from then; none below 1) in the same step, so that neither
    // a switch-off in flight nor a sheet closed meanwhile can lose or misplace the duration.
    QCoro::Task<> keepAwake(int minutes);
    // Dispatches a non-toggle action to its sheet, to the screen cleaner or to an immediate action.
    void run(QString id);
    // What the details entry of an action opens.
    void detail(const ActionDefinition &action);
    // The built-in action with that id.
    static std::optional<ActionDefinition> definition(const QString &id);
    // Opens a pane of the system's privacy settings by its anchor.
    void privacy(const QString &anchor);

    // MARK: Scenes

    // The built-in actions of the favourite buttons, in their order; ids of anything else
    // (custom actions, unknown ids) are skipped.
    std::vector<ActionDefinition> favorites() const;
    // Adds the action to the end of the favourites, or removes every occurrence of it.
    void favorite(const QString &id);
    // Swaps the favourite with the one `offset` places away; nothing when that lies outside.
    void move(const QString &id, qsizetype offset);
    // Drag and drop: the dragged favourite lands directly in front of the target.
    void moveDropped(const QString &id, const QString &before);
    // Replaces the scene with the same id in place, or appends it, and saves the preferences;
    // ends once the save has run. Throws the definition's validation failure and then changes
    // nothing; throws "保存设置失败：" and the reason when "Preferences.json" could not be written,
    // leaving the banner alone (the editor shows it): the scene stays in memory and the next
    // successful save writes it.
    QCoro::Task<> saveScene(SceneDefinition scene);
    // Its run or its queue of actions is in force.
    bool isSceneRunning(const SceneDefinition &scene) const;
    // The next action of the queue may be offered: nothing else is in progress and no sheet
    // is open.
    bool canAdvanceSceneAction() const;
    void advanceSceneAction();
    // The lines the scene library shows: the settings in the fixed key order, then the actions.
    static QStringList sceneSummary(const SceneDefinition &scene);
    // Starts the scene, or asks first when another one is running.
    void beginScene(const SceneDefinition &scene);
    // Applies the settings, hides the other applications when asked, and publishes the
    // interactive actions; refuses with a banner while anything else is in progress.
    QCoro::Task<> beginSceneNow(SceneDefinition scene);
    // Restores the running scene's recorded settings, or reports why it cannot.
    QCoro::Task<> endScene();
    // Problem lines with each setting key's raw value before "：" replaced by its name.
    static QStringList friendly(const QStringList &problems);
    // Ends the running scene leaving every setting as it is once its journal has gone; the
    // engine is busy meanwhile.
    void keepCurrent();
    // Launch at login on or off; `loginEnabled` follows the system's answer.
    void setLogin(bool on);

    // MARK: Choices

    // Re-reads the audio outputs, the removable volumes and the default output.
    void refreshDevices();
    // The system's default audio output now; none when it cannot be read or is unknown. The
    // read refreshDevices() makes, for a view that needs it without publishing anything.
    std::optional<std::uint32_t> defaultOutputID();
    // Makes the device the default audio output.
    void chooseOutput(std::uint32_t id);
    // Reads the paired Bluetooth devices off the main thread, once Bluetooth access is allowed;
    // `notifyIfEmpty` tells the user when none was found.
    void loadBluetooth(bool notifyIfEmpty);
    // Opens a connection to a paired device by its address, then reloads the device lists.
    // (Inside the class this name hides QObject::connect; signal connections there name
    // QObject::connect in full.)
    void connect(const QString &id);
    // Sets the energy mode of the source the Mac runs on, while that is still `source`.
    void chooseEnergy(EnergyMode mode, PowerSource source);
    // A menu's choice of a display mode: previewed and shown in the resolution sheet, unless a
    // preview is already pending.
    void chooseResolution(platform::DisplayID displayID, std::int32_t modeID);
    // Switches the display for this session; it reverts 15 seconds after `clock` unless kept.
    // Refused silently while shutting down, whose restore has already run, and while a preview is
    // pending, which keeps its deadline. A failed preview the display-mode service still holds
    // gets the full time again.
    void previewResolution(platform::DisplayID displayID, std::int32_t modeID);
    // Reverts the resolution preview in progress.
    void restoreResolution();
    // Keeps the previewed mode as the display's configuration.
    void keepResolution();
    // Whole seconds from `clock` until the preview reverts, rounded up; 0 without a deadline.
    int resolutionRemaining() const;
    // Ejects the volumes in order, stopping at the first that fails.
    void eject(QList<QUrl> volumes);
    // The action is a switch whose last read is on.
    bool actionIsOn(const ActionDefinition &action) const;
    // The one-line caption under the action's tile.
    QString actionStatus(const ActionDefinition &action) const;

    // MARK: Clean-up, energy and screens for the sheets

    // Lists and moves the Xcode caches and empties the Trash of the host's user (the cache and
    // Trash sheets call it directly).
    CleanupService &cleanup() { return m_cleanup; }
    // Whether applyEnergy() would run now: not shutting down, no operation in progress, the scene
    // engine idle and no scene starting. Its changes are announced by busyChanged, engineChanged
    // and sceneStartingChanged.
    bool canChangeEnergy() const;
    // The energy sheet's write: sets the energy mode of any power source, which need not be the
    // one providing power, and returns the confirming snapshot, which also becomes quickPower.
    // Holds the busy id "energy" for its whole run, and power snapshots read across it are
    // dropped. Refused with a sentence for the user while canChangeEnergy() is false; fails with
    // the power service's sentence. Reports nothing itself: the caller shows the toast or the
    // failure.
    QCoro::Task<PowerSnapshot> applyEnergy(EnergyMode mode, PowerSource source);

signals:
    // Named apart from the delegate's preferencesChanged callback.
    void preferencesAssigned();
    void statesChanged();
    void focusInstallationChanged();
    void busyChanged();
    void pageChanged();
    void queryChanged();
    void categoryChanged();
    void panelTabChanged();
    void panelQueryChanged();
    void bannerChanged();
    void toastChanged();
    void sceneActionQueueChanged();
    void cleanerActiveChanged();
    void sceneStartingChanged();
    void sheetChanged();
    void devicesChanged();
    void outputIDChanged();
    void quickPowerChanged();
    void quickPowerErrorChanged();
    void quickDisplaysChanged();
    void quickDisplayErrorChanged();
    void bluetoothChanged();
    void bluetoothRequestedChanged();
    void volumesChanged();
    void hotkeyErrorsChanged();
    void clockChanged();
    void loginEnabledChanged();
    void resolutionTokenChanged();
    void resolutionDeadlineChanged();
    // The scene engine's state (its run, its busy flag) may have changed; the engine publishes
    // nothing itself.
    void engineChanged();

    // A display's mode, online, sleep or mirror state changed (the host's screen parameters).
    void screensChanged();

private:
    // Construction.
    void loadPreferences(QString &message);
    void loadRecovery(QString &message);
    // Where a copy of a data file made now goes: "<stem>-backup-<Unix seconds>.json" in the
    // data folder.
    QString backupPath(const QString &stem) const;
    // Copies the file at `path` to `copy`; false when there is no file to copy. Throws the
    // copy's failure. Touches nothing of the model, so it runs on the save queue too.
    static bool copyAside(const QString &path, const QString &copy);

    // Starts the operation as a main-thread task of its own once the current event has been
    // handled, unless the model is gone by then. A failure that escapes the operation reaches
    // the banner, and the task counts itself finished however it ends.
    void startTask(std::function<QCoro::Task<>(AppModel &)> operation);
    // Sees a task that is already under way, and that no caller awaits, to its end in the same
    // way: counted among the pending tasks, its failure in the banner.
    void follow(QCoro::Task<> task);
    QCoro::Task<> finishTask(QCoro::Task<> task);
    // Holds a busy id taken for an operation and gives it back however the operation ends.
    class BusyHold;
    SettingsStateMonitor &stateMonitor();
    QCoro::Task<> clockTick();
    void receive(SettingKey key, const SettingReadResult &result);
    // What hiding the other applications keeps, noted when the operation starts: the application
    // in front before the panel opened, brought back only when the panel asked.
    struct HidingTarget {
        std::optional<PreservedApplication> preserved;
        bool reactivate = false;
    };
    HidingTarget hidingTarget() const;
    // set() and keepAwake(): with `awakeMinutes`, a confirmed switch-on also stores the end time.
    QCoro::Task<> writeSetting(SettingKey key, bool value, std::optional<int> awakeMinutes);
    // A scene start's guard, all but sceneStarting (which the caller tests or holds).
    bool sceneStartRefused() const;
    // The rest of a scene start, under sceneStarting that the caller raised; lowers it on every
    // path.
    QCoro::Task<> startScene(SceneDefinition scene, HidingTarget hiding);
    // While an unreadable journal has no copy yet, tries the copy again; the failure's sentence
    // when it still fails.
    QCoro::Task<std::optional<QString>> keepUnreadableJournal();
    // keepCurrent() as a task: ends once the journal has gone, or with the failure reported.
    QCoro::Task<> keepScene();
    // Hides the other applications; quitting stops the hiding between two of them.
    QCoro::Task<int> hideOtherApplications(HidingTarget target);
    QCoro::Task<> hideOthers(HidingTarget target);
    QCoro::Task<> runImmediate(QString id);
    QCoro::Task<> readBluetooth(bool notifyIfEmpty);
    QCoro::Task<> openBluetooth(QString id);
    QCoro::Task<> changeEnergy(EnergyMode mode, PowerSource source);
    QCoro::Task<> ejectVolumes(QList<QUrl> volumes);
    // The clock is now, and the preview reverts 15 seconds later.
    void startResolutionDeadline();
    QString choiceStatus(ActionChoice choice) const;
    QString settingStatus(SettingKey key) const;
    // True when a guarded operation must refuse: shutting down, the id busy, the engine busy
    // or a scene starting.
    bool refuses(const QString &busyID) const;

    // The one way a published field is assigned: the value is stored and its change signal
    // emitted, on every assignment.
    template <typename T, typename V>
    void publish(T &field, V &&value, void (AppModel::*changed)()) {
        field = std::forward<V>(value);
        emit(this->*changed)();
    }
    // The refresh cycle's assignment: only a value that differs is stored and announced, so
    // that a refresh that finds nothing new announces nothing.
    template <typename T, typename V>
    void publishChange(T &field, V &&value, void (AppModel::*changed)()) {
        if (field == value) return;
        publish(field, std::forward<V>(value), changed);
    }

    void setStates(ReadStates states);
    void setState(SettingKey key, ReadState state);
    void setFocusInstallation(DNDInstallation installation);
    void setBusy(QSet<QString> busy);
    void insertBusy(const QString &id);
    void removeBusy(const QString &id);
    void setToast(QString toast);
    void setSceneActionQueue(std::optional<SceneActionQueue> queue);
    void setSceneStarting(bool starting);
    // Shows `route` in `host` (absent: no sheet): one assignment of route, window and showing.
    void showSheet(std::optional<SheetRoute> route, QString host);
    void setDevices(std::vector<AudioDeviceInfo> devices);
    void setOutputID(std::optional<std::uint32_t> id);
    void setQuickPower(std::optional<PowerSnapshot> snapshot);
    void setQuickPowerError(QString error);
    void setQuickDisplays(std::vector<DisplayInfo> displays);
    void setQuickDisplayError(QString error);
    void setBluetooth(std::vector<BluetoothInfo> devices);
    void setBluetoothRequested(bool requested);
    void setVolumes(std::vector<VolumeInfo> volumes);
    void setClock(Date clock);
    void setLoginEnabled(bool enabled);
    void setResolutionToken(std::optional<DisplayPreviewToken> token);
    void setResolutionDeadline(std::optional<Date> deadline);

    // Clean-up, energy and screens for the sheets.
    //
    // Takes "energy" and drops power snapshots read across an energy change from its start on;
    // the operation that runs the change holds an EnergyChange, which ends it however it ends.
    void beginEnergyChange();
    class EnergyChange;
    // Stores the record and announces it; the record it replaced.
    Preferences storePreferences(Preferences preferences);
    // A save of the preferences as they are now, for the save queue.
    std::function<void()> preferenceSave() const;
    // "保存设置失败：" and the reason.
    static QString saveFailure(const std::exception_ptr &failure);

    platform::Host &m_host;
    AppModelOptions m_options;

    // Published.
    Preferences m_preferences;
    ReadStates m_states;
    DNDInstallation m_focusInstallation;
    QSet<QString> m_busy;
    QString m_page = QStringLiteral("buttons");
    QString m_query;
    QString m_category = QStringLiteral("全部");
    QString m_panelTab = QStringLiteral("常用");
    QString m_panelQuery;
    QString m_banner;
    QString m_toast;
    std::optional<SceneActionQueue> m_sceneActionQueue;
    bool m_cleanerActive = false;
    bool m_sceneStarting = false;
    bool m_sheetClosingBlocked = false;
    std::unique_ptr<SettingsStateMonitor> m_stateMonitor;  // created on first use
    SheetShowing m_sheet;
    // The last showing number given.
    quint64 m_lastSheetInstance = 0;
    QString m_presentationSurface = QStringLiteral("settings");
    std::vector<AudioDeviceInfo> m_devices;
    std::optional<std::uint32_t> m_outputID;
    std::optional<PowerSnapshot> m_quickPower;
    QString m_quickPowerError;
    std::vector<DisplayInfo> m_quickDisplays;
    QString m_quickDisplayError;
    bool m_readingChoices = false;
    std::uint64_t m_choiceRevision = 0;  // unsigned: wraps
    std::vector<BluetoothInfo> m_bluetooth;
    bool m_bluetoothRequested = false;
    std::vector<VolumeInfo> m_volumes;
    QStringList m_hotkeyErrors;
    Date m_clock;
    bool m_loginEnabled = false;
    std::optional<DisplayPreviewToken> m_resolutionToken;
    std::optional<Date> m_resolutionDeadline;

    // Owned services and plain state.
    DisplayModeService m_displayModes;
    std::shared_ptr<SystemGateway> m_gateway;
    std::shared_ptr<SettingsGateway> m_settings;  // the gateway, unless the options name another
    std::unique_ptr<SceneEngine> m_engine;
    WindowHidingService m_windowHiding;
    bool m_cleanerKeyboardOnly = false;
    std::optional<platform::RunningApplication> m_frontmostBeforePanel;
    std::optional<JSONFile<Preferences>> m_preferenceFile;
    // Writes "Preferences.json" and the journal, one save after the other, off the main thread.
    std::shared_ptr<SaveQueue> m_saves;
    bool m_ready = false;
    // "Preferences.json" could not be read nor copied aside: it holds the only copy of what it
    // stored, so no save replaces it before a copy exists. Read and cleared by the saves on the
    // save queue, each of which sees what the one before it left.
    std::shared_ptr<std::atomic<bool>> m_unreadableFileKept = std::make_shared<std::atomic<bool>>(false);
    // The same for "SceneRecovery.json": no scene starts (the engine would overwrite it) before
    // a copy exists.
    bool m_unreadableJournalKept = false;
    // endScene() is restoring: the same request again is not a second restore.
    bool m_endingScene = false;
    bool m_shuttingDown = false;
    int m_pendingTasks = 0;
    std::unique_ptr<RepeatingTimer> m_poll;
    std::unique_ptr<RepeatingTimer> m_clockTimer;
    std::unique_ptr<RepeatingTimer> m_toastTimer;
    QString m_supportDirectory;
    std::unique_ptr<AppUpdateController> m_updater;

    // Clean-up, energy and screens for the sheets.
    CleanupService m_cleanup{m_host.userFolders(), m_host.trash(), m_host.workspace()};
};

// Gives a busy id back when the operation that holds it ends, however it ends: a failure that
// escapes must not leave the id taken, or every refresh, scene start and choice would be refused
// until the next launch. The id is taken by the caller, at the call, so that views see it at once.
class AppModel::BusyHold {
public:
    BusyHold(AppModel &model, QString id) : m_model(&model), m_id(std::move(id)) {}
    BusyHold(const BusyHold &) = delete;
    BusyHold &operator=(const BusyHold &) = delete;
    ~BusyHold() { release(); }

    // Gives the id back now (once).
    void release() {
        if (AppModel *model = std::exchange(m_model, nullptr)) model->removeBusy(m_id);
    }

private:
    AppModel *m_model;
    QString m_id;
};

} // namespace vantermoor
