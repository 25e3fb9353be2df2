#pragma once

#include "platform/Host.h"
#include "platform/sim/Faults.h"
#include "platform/sim/StateStore.h"
#include "platform/sim/ToolRuns.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantermoor::platform::sim {

class SimPreferenceDomains;
class SimPower;
class SimAudio;
class SimDisplays;
class SimLibraries;
class SimObjectRuntime;
class SimWorkspace;
class SimApplication;
class SimBluetooth;
class SimAccessibility;
class SimLoginItem;
class SimHotKeys;
class SimEventTaps;
class SimKeyboard;
class SimBundle;
class SimUserFolders;
class SimTrash;
class SimUpdateFramework;
class SimScreens;
class SimSystemSound;
class SimWindows;
class SimStatusBar;

// A simulated Mac that implements every platform area, for running and testing the system on a
// machine that is not a Mac.
//
// Its state lives in one private folder (mode 0700):
//   state.json, state.lock   the state and the lock every change takes (see StateStore)
//   bin/<tool>               the simulated system tools: links to one executable, which finds
//                            the host from the path it was started under
//   home/, tmp/              the user's home (its Trash is home/.Trash) and temporary folders
//   bundle/                  the application's bundle (its resources)
// The state is seeded with the default Mac on first use. Several SimHost objects and any number
// of tool runs may share one folder; each test uses a folder of its own. Only one of the
// processes is the host's application (claimApplication()).
//
// Platform calls can be made to fail through scripted faults kept in the state (CallFault), and
// tool runs likewise (ToolFault); see docs/architecture.md for the call names and their targets.
class SimHost final : public Host {
public:
    // Opens (and on first use seeds) the simulated Mac in the folder and links the simulated
    // tool executable into its "bin" folder under each tool's name.
    explicit SimHost(const QString &folder, const QString &toolExecutable = defaultToolExecutable());
    ~SimHost() override;
    SimHost(const SimHost &) = delete;
    SimHost &operator=(const SimHost &) = delete;

    // The simulated tool executable built with this library.
    static QString defaultToolExecutable();

    const QString &folder() const;
    QString toolFolder() const;
    StateStore &store() { return m_store; }

    PreferenceDomains &preferenceDomains() override;
    Power &power() override;
    Audio &audio() override;
    Displays &displays() override;
    Libraries &libraries() override;
    ObjectRuntime &objectRuntime() override;
    Workspace &workspace() override;
    Application &application() override;
    Bluetooth &bluetooth() override;
    Accessibility &accessibility() override;
    LoginItem &loginItem() override;
    HotKeys &hotKeys() override;
    EventTaps &eventTaps() override;
    Keyboard &keyboard() override;
    Bundle &bundle() override;
    UserFolders &userFolders() override;
    Trash &trash() override;
    std::shared_ptr<const ToolLocator> toolLocator() override;
    Screens &screens() override;
    SystemSound &systemSound() override;
    Windows &windows() override;
    StatusBar &statusBar() override;

    UpdateFramework &updateFramework() override;

    // Back to the default Mac, faults included, with an empty tool-run log; this process's
    // preference copies are dropped.
    void reset();

    void scriptToolFault(const ToolFault &fault);
    void scriptCallFault(const CallFault &fault);
    void clearFaults();
    // Every run of a simulated system tool so far, oldest first (see ToolRuns.h).
    std::vector<ToolRun> toolRuns();

    // The world changing outside this process (the user in System Settings, device management).
    // Readers see preference changes after they synchronise the domain.
    std::optional<PreferenceValue> storedPreference(const QString &domain, const QString &key);
    void setPreference(const QString &domain, const QString &key, const std::optional<PreferenceValue> &value);
    void setManagedPreference(const QString &domain, const QString &key, const std::optional<PreferenceValue> &value);
    // The source now (a switch scheduled for a later read is dropped).
    void setProvidingPowerSource(const std::optional<QString> &type);
    // The Mac switches to the source (none: the power-sources information goes missing) at the
    // `atRead`-th read of the providing source from now on (1: the next read), so that a test can
    // place a switch between two reads of one operation.
    void switchPowerSourceAtRead(const std::optional<QString> &type, int atRead);
    void setAccessibilityTrusted(bool trusted);
    // The active Focus: its name ("勿扰模式" for Do Not Disturb), empty when none is on. Setting
    // it replaces the system's Do Not Disturb assertions file, as a Focus change does.
    QString focus();
    void setFocus(const QString &mode);
    // Another Focus comes on during the next run of the Do Not Disturb companion shortcut that
    // switches, after the switch and before the answer.
    void setFocusDuringNextRun(const QString &mode);

    struct HeldAssertion {
        PowerAssertionID id = 0;
        QString type;
        std::uint32_t level = 0;
        QString name;
        qint64 pid = 0;
    };
    // The handles of a library this process holds open (opened and not yet closed).
    int openLibraryHandles(const QString &path) const;

    // The power assertions held by live processes.
    std::vector<HeldAssertion> heldAssertions();

    // Events of this process's session: a hot key pressed (the handler's answer, absent when no
    // registration matches), a keyboard event sent through the event taps, the system switching
    // the taps off, a mouse button going down in another application.
    std::optional<Status> pressHotKey(std::uint32_t keyCode, std::uint32_t modifiers);
    std::size_t registeredHotKeys() const;
    struct RegisteredHotKey {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        HotKeyID id;

        friend bool operator==(const RegisteredHotKey &, const RegisteredHotKey &) = default;
    };
    // The hot keys registered now, in the order they were registered.
    std::vector<RegisteredHotKey> hotKeyRegistrations() const;
    TapVerdict sendKeyEvent(std::uint32_t type, std::int64_t keyCode);
    void disableEventTaps(std::uint32_t reason);
    std::size_t enabledEventTaps() const;
    void clickInOtherApplication(MouseButton button);
    // The Mac wakes from sleep: displays put to sleep wake up and the workspace's wake observers
    // are told.
    void wake();

    // The update framework's own timer fires: each started updater with automatic checks on
    // that can check now starts a check; the number started.
    int runScheduledUpdateChecks();
    // How many update controllers the framework created in this process.
    std::size_t updateControllersCreated() const;
    // The alert sounds this process played, and the attributes last applied to a window of
    // this process (absent when none were).
    std::size_t beeps() const;
    std::optional<WindowAttributes> windowAttributes(const QWindow &window) const;

    // The window frame autosaved under the name (Qt's coordinates); absent when none is.
    std::optional<QRect> savedWindowFrame(const QString &name);
    void saveWindowFrame(const QString &name, const QRect &frame);

    // The status items of this process, in the order they were added.
    struct StatusItemRecord {
        double length = 0;
        bool hasImage = false;
        bool isTemplate = false;
        QSize imageSize;
        QImage image;
        QString title;
        QString toolTip;
        QString accessibilityDescription;
        QString identifier;
        std::optional<QRect> frame;
        // The entries of each menu popped up from it, oldest first (see menuEntries()).
        std::vector<QStringList> poppedMenus;
    };
    std::vector<StatusItemRecord> statusItems() const;
    // The mouse button goes up on the item's button; false when there is no such item.
    bool clickStatusItem(MouseButton button, std::size_t index = 0);
    // Where the item's button is on screen (none: it cannot be located).
    void setStatusItemFrame(const std::optional<QRect> &frame, std::size_t index = 0);
    // Runs in place of showing each menu popped up from a status item: a test chooses an entry
    // (QAction::trigger) or lets it go.
    void setStatusMenuHandler(std::function<void(QMenu &menu)> handler);
    // Shows the status items to a person on this machine's desktop (see SimStatusBar).
    void mirrorStatusItems();
    // Windows placed on the simulated screens land on this machine's: the screens are cut to
    // `desktop` (see SimScreens::seeThrough).
    void seeScreensThrough(const QRect &desktop);

    // The user opens the application again while it runs.
    void reopenApplication();
    // One application per host: makes this process the host's application (false when another
    // live process is), or asks the one that is to reopen (false when none answered).
    bool claimApplication();
    bool requestReopenOfRunningApplication();

private:
    void prepareFolder(const QString &toolExecutable);

    StateStore m_store;
    std::unique_ptr<SimPreferenceDomains> m_preferences;
    std::unique_ptr<SimPower> m_power;
    std::unique_ptr<SimAudio> m_audio;
    std::unique_ptr<SimDisplays> m_displays;
    std::unique_ptr<SimLibraries> m_libraries;
    std::unique_ptr<SimObjectRuntime> m_runtime;
    std::unique_ptr<SimWorkspace> m_workspace;
    std::unique_ptr<SimApplication> m_application;
    std::unique_ptr<SimBluetooth> m_bluetooth;
    std::unique_ptr<SimAccessibility> m_accessibility;
    std::unique_ptr<SimLoginItem> m_loginItem;
    std::unique_ptr<SimHotKeys> m_hotKeys;
    std::unique_ptr<SimEventTaps> m_eventTaps;
    std::unique_ptr<SimKeyboard> m_keyboard;
    std::unique_ptr<SimBundle> m_bundle;
    std::unique_ptr<SimUserFolders> m_userFolders;
    std::unique_ptr<SimTrash> m_trash;
    std::shared_ptr<const ToolLocator> m_toolLocator;

    std::unique_ptr<SimUpdateFramework> m_updates;
    std::unique_ptr<SimScreens> m_screens;
    std::unique_ptr<SimSystemSound> m_systemSound;
    std::unique_ptr<SimWindows> m_windows;
    std::unique_ptr<SimStatusBar> m_statusBar;
};

} // namespace vantermoor::platform::sim
