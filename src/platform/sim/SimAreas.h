#pragma once

// The simulated host's areas. Private to the simulated host: users reach them through SimHost.

#include "platform/Host.h"
#include "platform/sim/StateStore.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vantermoor::platform::sim {

// Delivers a notification through the event queue of the thread `context` lives in (the main
// thread, for the areas), never inside the call or event that caused it. Without an application
// object it waits in that queue until an event loop runs; it is dropped when `context` goes first.
void post(QObject &context, std::function<void()> delivery);

class SimPreferenceDomains final : public PreferenceDomains {
public:
    explicit SimPreferenceDomains(StateStore &store) : m_store(store) {}

    bool synchronize(const QString &domain) override;
    std::optional<PreferenceValue> copyValue(const QString &domain, const QString &key) override;
    bool isForced(const QString &domain, const QString &key) override;

    // Forgets every copy, as a process that starts afresh would.
    void forget();

private:
    QJsonObject domainCopy(const QString &domain);

    StateStore &m_store;
    std::mutex m_mutex;
    QHash<QString, QJsonObject> m_copies;  // domain → its "values" and "managed" as last synchronised
};

class SimPower final : public Power {
public:
    explicit SimPower(StateStore &store) : m_store(store) {}

    Result<PowerAssertionID> createAssertion(const QString &type, std::uint32_t level, const QString &name) override;
    Status releaseAssertion(PowerAssertionID id) override;
    std::optional<QString> providingPowerSourceType() override;

private:
    StateStore &m_store;
};

class SimAudio final : public Audio {
public:
    explicit SimAudio(StateStore &store) : m_store(store) {}

    bool hasProperty(AudioObjectID object, const AudioPropertyAddress &address) override;
    Result<bool> isPropertySettable(AudioObjectID object, const AudioPropertyAddress &address) override;
    Result<std::uint32_t> propertyDataSize(AudioObjectID object, const AudioPropertyAddress &address) override;
    Result<std::uint32_t> getUInt32(AudioObjectID object, const AudioPropertyAddress &address) override;
    Result<float> getFloat32(AudioObjectID object, const AudioPropertyAddress &address) override;
    Result<std::vector<AudioObjectID>> getObjectList(AudioObjectID object, const AudioPropertyAddress &address) override;
    Result<std::optional<QString>> getString(AudioObjectID object, const AudioPropertyAddress &address) override;
    Status setUInt32(AudioObjectID object, const AudioPropertyAddress &address, std::uint32_t value) override;
    Status setFloat32(AudioObjectID object, const AudioPropertyAddress &address, float value) override;

private:
    Result<QJsonValue> read(AudioObjectID object, const AudioPropertyAddress &address, const char *tag);
    Status write(AudioObjectID object, const AudioPropertyAddress &address, const QJsonValue &value, const char *tag);

    StateStore &m_store;
};

class SimDisplays final : public Displays {
public:
    explicit SimDisplays(StateStore &store) : m_store(store) {}

    Result<std::uint32_t> onlineDisplayCount() override;
    Result<std::vector<DisplayID>> onlineDisplayList(std::uint32_t capacity) override;
    DisplayID mainDisplay() override;
    bool isMain(DisplayID display) override;
    bool isBuiltIn(DisplayID display) override;
    bool isInMirrorSet(DisplayID display) override;
    bool isAsleep(DisplayID display) override;
    bool isOnline(DisplayID display) override;
    bool isActive(DisplayID display) override;
    std::uint32_t vendorNumber(DisplayID display) override;
    std::uint32_t modelNumber(DisplayID display) override;
    std::uint32_t serialNumber(DisplayID display) override;
    std::optional<DisplayMode> currentMode(DisplayID display) override;
    std::vector<DisplayMode> allModes(DisplayID display) override;
    Status setMode(DisplayID display, const DisplayMode &mode) override;
    Result<std::unique_ptr<DisplayConfiguration>> beginConfiguration() override;
    std::optional<QString> screenName(DisplayID display) override;

private:
    StateStore &m_store;
};

// Libraries opened by this process; the runtime finds a class only once its library was opened.
// `handles` counts the handles of each library still open.
struct LoadedLibraries {
    std::mutex mutex;
    QSet<QString> paths;
    QHash<QString, int> handles;
};

class SimLibraries final : public Libraries {
public:
    SimLibraries(StateStore &store, std::shared_ptr<LoadedLibraries> loaded) : m_store(store), m_loaded(std::move(loaded)) {}

    std::unique_ptr<Library> open(const QString &path) override;
    int openHandles(const QString &path) const;

private:
    StateStore &m_store;
    std::shared_ptr<LoadedLibraries> m_loaded;
};

class SimObjectRuntime final : public ObjectRuntime {
public:
    SimObjectRuntime(StateStore &store, std::shared_ptr<LoadedLibraries> loaded) : m_store(store), m_loaded(std::move(loaded)) {}

    std::unique_ptr<RuntimeObject> instantiate(const QString &className) override;

private:
    StateStore &m_store;
    std::shared_ptr<LoadedLibraries> m_loaded;
};

class SimWorkspace final : public Workspace {
public:
    SimWorkspace(StateStore &store, QString bundleFolder) : m_store(store), m_bundleFolder(std::move(bundleFolder)) {}

    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> application(std::int32_t pid) override;
    std::optional<RunningApplication> frontmostApplication() override;
    bool hide(std::int32_t pid) override;
    bool activate(std::int32_t pid) override;
    std::optional<QString> applicationLocation(const QString &bundleIdentifier) override;
    bool applicationExists(const QString &path) override;
    bool open(const QUrl &url) override;
    QCoro::Task<> openApplication(QString path) override;
    void observeActivation(std::function<void(const RunningApplication &application)> observer) override;
    void observeWake(std::function<void()> observer) override;
    std::vector<MountedVolume> mountedVolumes() override;
    void unmountAndEject(const QString &path) override;

    // Tells the observers that the Mac woke.
    void notifyWake();
    // Brings this process's application to the front and tells the observers.
    void activateOwnApplication();
    // This process's application as reads see it (a policy change with a scripted lag shows late).
    RunningApplication ownApplication();

private:
    RunningApplication ownApplication(const QJsonObject &state);
    void notifyActivation(std::int32_t pid);

    StateStore &m_store;
    QString m_bundleFolder;
    std::vector<std::function<void(const RunningApplication &)>> m_activationObservers;
    std::vector<std::function<void()>> m_wakeObservers;
    QObject m_notifications;  // what notifications are posted to
};

// This process's application: its activation policy lives in the state ("application"), so
// that it shows among the workspace's running applications too; its icon is in its bundle.
//
// The system appearance is the any-application domain's "AppleInterfaceStyle" ("Dark": dark), as
// on a Mac; a change made by any process (a tool run switching dark mode) is reported once the
// state file shows it. Hiding this application hides its visible top-level windows and unhiding
// shows them again. One application runs per host: `claim` takes the host's application lock
// (held until the process ends, however it ends) and opens the reopen channel, a local socket in
// the host's private folder through which a second launch asks this one to reopen.
class SimApplication final : public Application {
public:
    SimApplication(StateStore &store, SimWorkspace &workspace);
    ~SimApplication() override;

    // Formed from the state's system version ("updates.systemVersion", which the update framework
    // compares against too) and its build ("updates.systemBuild"), as a Mac words them.
    QString systemVersionText() override;

    ActivationPolicy activationPolicy() override;
    bool setActivationPolicy(ActivationPolicy policy) override;
    void activateIgnoringOtherApps() override;
    void hide() override;
    void hideOtherApplications() override;
    void unhideAllApplications() override;
    void observeReopen(std::function<void()> observer) override;
    Appearance systemAppearance() override;
    void observeSystemAppearance(std::function<void(Appearance appearance)> observer) override;

    // The user opens the application again: the reopen observers are told.
    void reopen();
    // Makes this process the host's one application; false when another process is it.
    bool claim();
    // Asks the host's running application to reopen; false when none answered.
    bool requestReopen();

    // The bundle's icon file: "CFBundleIconFile" of the information dictionary names it among the
    // bundle's resources (".icns" understood when the name has no extension, as on a Mac).
    QByteArray icon() override;

private:
    void stateFolderChanged();

    StateStore &m_store;
    SimWorkspace &m_workspace;
    std::vector<std::function<void()>> m_reopenObservers;
    std::vector<std::function<void(Appearance)>> m_appearanceObservers;
    std::optional<Appearance> m_reportedAppearance;
    struct Session;
    std::unique_ptr<Session> m_session;
    QObject m_notifications;  // what notifications are posted to
};

class SimBluetooth final : public Bluetooth {
public:
    explicit SimBluetooth(StateStore &store) : m_store(store) {}

    BluetoothAuthorization authorization() override;
    std::optional<std::vector<PairedDevice>> pairedDevices() override;
    QCoro::Task<BluetoothConnection> connect(QString address) override;

private:
    StateStore &m_store;
};

class SimAccessibility final : public Accessibility {
public:
    explicit SimAccessibility(StateStore &store) : m_store(store) {}

    bool isTrusted() override;
    bool isTrustedPrompting() override;

private:
    StateStore &m_store;
};

class SimLoginItem final : public LoginItem {
public:
    explicit SimLoginItem(StateStore &store) : m_store(store) {}

    LoginItemStatus status() override;
    void registerItem() override;
    void unregisterItem() override;
    bool launchedAsLoginItem() override;

private:
    StateStore &m_store;
};

class SimHotKeys final : public HotKeys {
public:
    explicit SimHotKeys(StateStore &store) : m_store(store) {}

    Status installHandler(HotKeyHandler handler) override;
    Result<HotKeyRef> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    Status unregisterHotKey(HotKeyRef ref) override;

    // A press of the combination: the handler's answer, or absent when nothing is registered for it.
    std::optional<Status> press(std::uint32_t keyCode, std::uint32_t modifiers);
    std::size_t registrationCount() const { return m_registrations.size(); }

    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        HotKeyID id;
    };
    // In the order they were made.
    std::vector<Registration> registrations() const;

private:
    StateStore &m_store;
    HotKeyHandler m_handler;
    std::map<HotKeyRef, Registration> m_registrations;
    HotKeyRef m_nextRef = 1;
};

// The keyboard taps of this process, head first.
struct TapRegistry;

class SimEventTaps final : public EventTaps {
public:
    explicit SimEventTaps(StateStore &store);
    ~SimEventTaps() override;

    std::unique_ptr<EventTap> createKeyboardTap(std::uint64_t eventMask, TapCallback callback) override;
    void observeMouseDownInOtherApplications(std::function<void(MouseButton button)> observer) override;

    // Sends a keyboard event through the enabled taps; Swallow when one of them swallowed it.
    TapVerdict send(std::uint32_t type, std::int64_t keyCode);
    // The system switches every enabled tap off, telling each why.
    void disableAll(std::uint32_t reason);
    std::size_t enabledCount() const;
    // A mouse button goes down in another application: the observers are told.
    void clickInOtherApplication(MouseButton button);

private:
    StateStore &m_store;
    std::shared_ptr<TapRegistry> m_registry;
    std::vector<std::function<void(MouseButton)>> m_mouseObservers;
    QObject m_notifications;  // what notifications are posted to
};

// Qt on this machine reports no Mac key codes, so the simulated keyboard has the US layout and
// reads its key codes from the table of the keys Qt names.
class SimKeyboard final : public Keyboard {
public:
    std::optional<KeyStroke> keyStroke(const QKeyEvent &event) const override;
};

class SimBundle final : public Bundle {
public:
    SimBundle(StateStore &store, QString folder) : m_store(store), m_folder(std::move(folder)) {}

    QJsonObject informationDictionary() override;
    std::optional<QString> resourcePath(const QString &name, const QString &extension, const QString &subdirectory) override;

private:
    StateStore &m_store;
    QString m_folder;
};

class SimUserFolders final : public UserFolders {
public:
    explicit SimUserFolders(QString hostFolder) : m_host(std::move(hostFolder)) {}

    QString home() override;
    QString temporary() override;
    QString applicationSupport() override;

private:
    QString m_host;
};

// The simulated user's Trash, "~/.Trash" in the host's home. It takes only items inside the
// host's folder, so nothing of this machine is ever moved.
class SimTrash final : public Trash {
public:
    SimTrash(StateStore &store, QString home) : m_store(store), m_home(std::move(home)) {}

    void moveToTrash(const QString &path) override;

private:
    StateStore &m_store;
    QString m_home;
};

class ScreenParameterWatch;

// The screens of the host's displays: every online, active display has one (a mirror set
// shares the first one's), the main display's at the origin and the others to its right in the
// order of the display list, each as large as its current mode in points.
class SimScreens final : public Screens {
public:
    explicit SimScreens(StateStore &store);
    ~SimScreens() override;

    std::vector<QRect> frames() override;

    // Told of every change of the displays' parameters, whoever made it: this process, a tool
    // run ("pmset displaysleepnow") or a test changing the state (SimScreenParameters.cpp).
    void observeParameters(std::function<void()> observer) override;

    // Every screen shows the menu bar (24 points) at its top; the Dock takes the edge of the main
    // screen its orientation names, as deep as its tiles plus their margin ("tilesize" + 22), or
    // 4 points while it hides itself ("autohide").
    std::vector<QRect> visibleFrames() override;

    // Shown to a person, the simulated screens are seen through this machine's own: each frame is
    // cut to `desktop`, and a screen lying wholly outside it is left out, so that windows placed
    // on them stay where the person can see them. Unset, the displays' sizes alone decide.
    void seeThrough(std::optional<QRect> desktop) { m_desktop = desktop; }

private:
    StateStore &m_store;
    std::unique_ptr<ScreenParameterWatch> m_parameterWatch;  // made for the first observer
    std::optional<QRect> m_desktop;
};

// Beeps are counted, never played.
class SimSystemSound final : public SystemSound {
public:
    void beep() override { ++m_beeps; }
    std::size_t beeps() const { return m_beeps; }

private:
    std::size_t m_beeps = 0;
};

// Records the attributes asked for each window of this process, for as long as the window lives;
// a level above the normal one also keeps the window above others on this machine's desktop.
// Autosaved frames live in the application's preference domain (its bundle identifier) under
// "NSWindow Frame <name>", as "x y width height" of the window followed by the frame of the
// screen it is on, in the Mac's coordinates (origin at the bottom left of the main screen).
class SimWindows final : public Windows {
public:
    SimWindows(StateStore &store, SimScreens &screens);
    ~SimWindows() override;

    void apply(QWindow &window, const WindowAttributes &attributes) override;
    std::optional<QRect> setFrameAutosaveName(QWindow &window, const QString &name) override;
    std::optional<WindowAttributes> attributes(const QWindow &window) const;
    // The frame saved under the name, in Qt's coordinates; absent when none is.
    std::optional<QRect> savedFrame(const QString &name);
    void saveFrame(const QString &name, const QRect &frame);

private:
    StateStore &m_store;
    SimScreens &m_screens;
    struct Records;
    std::unique_ptr<Records> m_records;
};

// The status items of this process. A person sees them only once they are mirrored (the
// application's entry asks for it): each item then shows as a tray icon where this machine has a
// tray, else as a small button floating at the right end of the top of the screen, in the menu
// bar's look of the system appearance, which it follows as it changes.
class SimStatusBar final : public StatusBar {
public:
    SimStatusBar(SimScreens &screens, Application &application);
    ~SimStatusBar() override;

    std::unique_ptr<StatusItem> addItem(double length) override;

    struct Item;
    struct Registry;
    std::shared_ptr<Registry> registry() const { return m_registry; }
    void mirror();

private:
    std::shared_ptr<Registry> m_registry;
    Application &m_application;
};

// The tool paths the system's services run, each mapped to the host's own simulated tool; every
// other path is refused.
class SimToolLocator final : public ToolLocator {
public:
    explicit SimToolLocator(QString binFolder) : m_bin(std::move(binFolder)) {}

    QString executable(const QString &toolPath) const override;

private:
    QString m_bin;
};

} // namespace vantermoor::platform::sim
