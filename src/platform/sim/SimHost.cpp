/*
 * Builds the simulated host on one state folder. The constructor prepares the folder first: tool
 * links, home and temporary folders, and seeded bundle and assertion files. It then creates each
 * platform area over the one StateStore, so all areas read and write the same state. The remaining
 * methods either return those areas or are test controls. Some controls write the state in store
 * updates: faults, preferences, power source, accessibility, Focus. Others forward to an area
 * object for events of this process: hot keys, event taps, status items, windows.
 */
#include "platform/sim/SimHost.h"

#include "core/Error.h"
#include "core/Json.h"
#include "core/Scoped.h"
#include "platform/sim/FocusState.h"
#include "platform/sim/PowerState.h"
#include "platform/sim/PreferenceState.h"
#include "platform/sim/SimAreas.h"
#include "platform/sim/SimStatusBar.h"
#include "platform/sim/SimUpdates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantermoor::platform::sim {

namespace {

// Each name becomes a link in bin/ to the same tool executable, so a new simulated tool only needs
// its name added here.
const QStringList kToolNames{QStringLiteral("defaults"), QStringLiteral("killall"), QStringLiteral("osascript"),
                             QStringLiteral("pmset"), QStringLiteral("shortcuts"), QStringLiteral("state")};

// The companion shortcut the application ships.
const QString kShortcutResource = QStringLiteral("bundle/Contents/Resources/Shortcuts/青禾小舟勿扰开关.shortcut");
// The product's artwork in the application's resources, compiled into the host from resources/:
// the icon, which the bundle's information dictionary names, and the status item's image
// "StatusIcon".
const QStringList kArtworkFiles{QStringLiteral("AppIcon.svg"), QStringLiteral("StatusIcon.svg")};

// Reads an artwork file compiled into the Qt resources under :/bundle/. When the file cannot be
// opened the result is empty, and writeIfMissing then seeds an empty file in its place.
QByteArray artwork(const QString &file) {
    QFile compiled(QStringLiteral(":/bundle/") + file);
    return compiled.open(QIODevice::ReadOnly) ? compiled.readAll() : QByteArray();
}

void makeFolder(const QString &path) {
    // QDir::mkpath gives no error code, so the current errno is reported, or EACCES when errno is
    // zero.
    if (!QDir().mkpath(path)) throw FileError::from(QStringLiteral("创建文件夹"), path, errno ? errno : EACCES);
}

void writeIfMissing(const QString &path, const QByteArray &content) {
    // An existing file is never overwritten, so reopening a folder keeps changes made to its
    // seeded files. O_EXCL makes the open fail with EEXIST when another process created the file
    // after the exists check, and that case counts as already written. New files get mode 0600.
    if (QFileInfo::exists(path)) return;
    makeFolder(QFileInfo(path).absolutePath());
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd) {
        if (errno == EEXIST) return;
        FileError::fail(QStringLiteral("创建"), path, errno);
    }
    // A short write is reported as EIO, and a failed write with its errno.
    const ssize_t written = ::write(fd.get(), content.constData(), static_cast<size_t>(content.size()));
    if (written != content.size()) FileError::fail(QStringLiteral("写入"), path, written < 0 ? errno : EIO);
}

// Points bin/<name> at the tool executable; a link to an older build is replaced.
void linkTool(const QString &link, const QString &executable) {
    const QByteArray nativeLink = QFile::encodeName(link);
    const QByteArray target = QFile::encodeName(executable);
    char current[4096];
    // readlink does not terminate the buffer, so the returned length delimits the target. Nothing
    // is done when the link already points at this executable. Otherwise any existing link or file
    // is removed before linking. EEXIST from symlink is accepted, since another process sharing
    // the folder can create the link in between.
    const ssize_t length = ::readlink(nativeLink.constData(), current, sizeof current - 1);
    if (length >= 0 && QByteArray(current, length) == target) return;
    if (length >= 0 || QFileInfo(link).exists()) ::unlink(nativeLink.constData());
    if (::symlink(target.constData(), nativeLink.constData()) != 0 && errno != EEXIST) {
        throw FileError::from(QStringLiteral("创建链接"), link, errno);
    }
}

} // namespace

// m_store is built in the initialiser list, so prepareFolder can already use its folder. The areas
// are created in dependency order. The libraries and the object runtime share one LoadedLibraries
// record. The application needs the workspace, and the trash needs the user folders' home. Windows
// and the status bar need the screens, and the status bar also needs the application.
SimHost::SimHost(const QString &folder, const QString &toolExecutable) : m_store(folder) {
    prepareFolder(toolExecutable);
    auto loaded = std::make_shared<LoadedLibraries>();
    m_preferences = std::make_unique<SimPreferenceDomains>(m_store);
    m_power = std::make_unique<SimPower>(m_store);
    m_audio = std::make_unique<SimAudio>(m_store);
    m_displays = std::make_unique<SimDisplays>(m_store);
    m_libraries = std::make_unique<SimLibraries>(m_store, loaded);
    m_runtime = std::make_unique<SimObjectRuntime>(m_store, loaded);
    // The workspace and the bundle both work on the bundle/ folder that prepareFolder seeded with
    // resources.
    m_workspace = std::make_unique<SimWorkspace>(m_store, m_store.folder() + QStringLiteral("/bundle"));
    m_application = std::make_unique<SimApplication>(m_store, *m_workspace);
    m_bluetooth = std::make_unique<SimBluetooth>(m_store);
    m_accessibility = std::make_unique<SimAccessibility>(m_store);
    m_loginItem = std::make_unique<SimLoginItem>(m_store);
    m_hotKeys = std::make_unique<SimHotKeys>(m_store);
    m_eventTaps = std::make_unique<SimEventTaps>(m_store);
    m_keyboard = std::make_unique<SimKeyboard>();
    m_bundle = std::make_unique<SimBundle>(m_store, m_store.folder() + QStringLiteral("/bundle"));
    m_userFolders = std::make_unique<SimUserFolders>(m_store.folder());
    m_trash = std::make_unique<SimTrash>(m_store, m_userFolders->home());
    // The locator searches bin/, where prepareFolder placed the tool links.
    m_toolLocator = std::make_shared<SimToolLocator>(toolFolder());

    m_updates = std::make_unique<SimUpdateFramework>(m_store);
    m_screens = std::make_unique<SimScreens>(m_store);
    m_systemSound = std::make_unique<SimSystemSound>();
    m_windows = std::make_unique<SimWindows>(m_store, *m_screens);
    m_statusBar = std::make_unique<SimStatusBar>(*m_screens, *m_application);
}

// Defined here, where the area classes are complete types, so the unique_ptr members can destroy
// them.
SimHost::~SimHost() = default;

// The path comes from the VANTERMOOR_SIMTOOL_PATH macro, fixed when the library is built.
QString SimHost::defaultToolExecutable() { return QStringLiteral(VANTERMOOR_SIMTOOL_PATH); }

const QString &SimHost::folder() const { return m_store.folder(); }

QString SimHost::toolFolder() const { return m_store.folder() + QStringLiteral("/bin"); }

void SimHost::prepareFolder(const QString &toolExecutable) {
    const QFileInfo tool(toolExecutable);
    // The tool is checked before anything in the folder is created, so a wrong path throws without
    // leaving folders or links behind.
    if (!tool.isFile() || !tool.isExecutable()) {
        throw Error(QStringLiteral("找不到模拟系统工具“%1”").arg(toolExecutable));
    }
    const QString root = m_store.folder();
    makeFolder(toolFolder());
    for (const QString &name : kToolNames) linkTool(toolFolder() + QLatin1Char('/') + name, tool.absoluteFilePath());
    makeFolder(root + QStringLiteral("/tmp"));
    makeFolder(root + QStringLiteral("/home/Library/Application Support"));
    // The assertions file starts with an empty record list. The shortcut holds placeholder text,
    // and the artwork comes from the compiled resources. Each file is written only when missing.
    writeIfMissing(assertionsFile(root), QByteArrayLiteral("{\"data\":[{\"storeAssertionRecords\":[]}]}\n"));
    writeIfMissing(root + QLatin1Char('/') + kShortcutResource, QByteArrayLiteral("The companion shortcut of the simulated application.\n"));
    for (const QString &file : kArtworkFiles) writeIfMissing(root + QStringLiteral("/bundle/Contents/Resources/") + file, artwork(file));
}

PreferenceDomains &SimHost::preferenceDomains() { return *m_preferences; }
Power &SimHost::power() { return *m_power; }
Audio &SimHost::audio() { return *m_audio; }
Displays &SimHost::displays() { return *m_displays; }
Libraries &SimHost::libraries() { return *m_libraries; }
ObjectRuntime &SimHost::objectRuntime() { return *m_runtime; }
Workspace &SimHost::workspace() { return *m_workspace; }
Application &SimHost::application() { return *m_application; }
Bluetooth &SimHost::bluetooth() { return *m_bluetooth; }
Accessibility &SimHost::accessibility() { return *m_accessibility; }
LoginItem &SimHost::loginItem() { return *m_loginItem; }
HotKeys &SimHost::hotKeys() { return *m_hotKeys; }
EventTaps &SimHost::eventTaps() { return *m_eventTaps; }
Keyboard &SimHost::keyboard() { return *m_keyboard; }
Bundle &SimHost::bundle() { return *m_bundle; }
UserFolders &SimHost::userFolders() { return *m_userFolders; }
Trash &SimHost::trash() { return *m_trash; }
std::shared_ptr<const ToolLocator> SimHost::toolLocator() { return m_toolLocator; }
Screens &SimHost::screens() { return *m_screens; }
SystemSound &SimHost::systemSound() { return *m_systemSound; }
Windows &SimHost::windows() { return *m_windows; }
StatusBar &SimHost::statusBar() { return *m_statusBar; }

UpdateFramework &SimHost::updateFramework() { return *m_updates; }

void SimHost::reset() {
    m_store.reset();
    clearToolRuns(m_store);
    m_preferences->forget();
}

void SimHost::scriptToolFault(const ToolFault &fault) {
    // Each scripting call is a single store update, so the fault lands in the shared state for
    // every process using this folder.
    m_store.update([&](QJsonObject &state) { addToolFault(state, fault); });
}

void SimHost::scriptCallFault(const CallFault &fault) {
    m_store.update([&](QJsonObject &state) { addCallFault(state, fault); });
}

std::vector<ToolRun> SimHost::toolRuns() { return sim::toolRuns(m_store); }

void SimHost::clearFaults() {
    m_store.update([](QJsonObject &state) { sim::clearFaults(state); });
}

std::optional<PreferenceValue> SimHost::storedPreference(const QString &domain, const QString &key) {
    return sim::storedPreference(m_store.read(), domain, key);
}

void SimHost::setPreference(const QString &domain, const QString &key, const std::optional<PreferenceValue> &value) {
    m_store.update([&](QJsonObject &state) { setUserPreference(state, domain, key, value); });
}

void SimHost::setManagedPreference(const QString &domain, const QString &key, const std::optional<PreferenceValue> &value) {
    m_store.update([&](QJsonObject &state) { sim::setManagedPreference(state, domain, key, value); });
}

void SimHost::setProvidingPowerSource(const std::optional<QString> &type) {
    m_store.update([&](QJsonObject &state) {
        // A null JSON value means no providing source. Any scheduled switch is removed in the same
        // update, so it cannot later override the source set here.
        setValueAt(state, {QStringLiteral("power"), QStringLiteral("providingSource")}, type ? QJsonValue(*type) : QJsonValue(QJsonValue::Null));
        removeValueAt(state, {QStringLiteral("power"), QStringLiteral("scheduledSwitch")});
    });
}

void SimHost::switchPowerSourceAtRead(const std::optional<QString> &type, int atRead) {
    m_store.update([&](QJsonObject &state) {
        // Only one scheduled switch is kept, under power.scheduledSwitch, and a new call replaces
        // the earlier one. No source is stored as null.
        setValueAt(state, {QStringLiteral("power"), QStringLiteral("scheduledSwitch")},
                   QJsonObject{{QStringLiteral("reads"), atRead}, {QStringLiteral("source"), type ? QJsonValue(*type) : QJsonValue(QJsonValue::Null)}});
    });
}

void SimHost::setAccessibilityTrusted(bool trusted) {
    m_store.update([&](QJsonObject &state) { setValueAt(state, {QStringLiteral("accessibility"), QStringLiteral("trusted")}, trusted); });
}

int SimHost::openLibraryHandles(const QString &path) const { return m_libraries->openHandles(path); }

QString SimHost::focus() { return focusMode(m_store.read()); }

void SimHost::setFocus(const QString &mode) { setFocusMode(m_store, mode); }

void SimHost::setFocusDuringNextRun(const QString &mode) {
    m_store.update([&](QJsonObject &state) { sim::setFocusDuringNextRun(state, mode); });
}

// Reads power.assertions from the state, and a missing list gives none. Each element must have id,
// type, level, name and pid.
std::vector<SimHost::HeldAssertion> SimHost::heldAssertions() {
    std::vector<HeldAssertion> held;
    const QJsonValue value = valueAt(m_store.read(), {QStringLiteral("power"), QStringLiteral("assertions")});
    if (value.isUndefined()) return held;
    const QJsonArray list = json::array(value, QStringLiteral("power.assertions"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString path = json::element(QStringLiteral("power.assertions"), i);
        const QJsonObject entry = json::object(list.at(i), path);
        const auto field = [&](const char *key) { return json::required(entry, QLatin1String(key), path); };
        HeldAssertion assertion;
        assertion.id = json::uint32(field("id"), json::member(path, QStringLiteral("id")));
        assertion.type = json::string(field("type"), json::member(path, QStringLiteral("type")));
        assertion.level = json::uint32(field("level"), json::member(path, QStringLiteral("level")));
        assertion.name = json::string(field("name"), json::member(path, QStringLiteral("name")));
        assertion.pid = json::int64(field("pid"), json::member(path, QStringLiteral("pid")));
        // An assertion dies with its process.
        if (::kill(static_cast<pid_t>(assertion.pid), 0) == 0 || errno == EPERM) held.push_back(assertion);
    }
    return held;
}

std::optional<Status> SimHost::pressHotKey(std::uint32_t keyCode, std::uint32_t modifiers) { return m_hotKeys->press(keyCode, modifiers); }

std::size_t SimHost::registeredHotKeys() const { return m_hotKeys->registrationCount(); }

std::vector<SimHost::RegisteredHotKey> SimHost::hotKeyRegistrations() const {
    std::vector<RegisteredHotKey> registered;
    // Copies key code, modifiers and ID from each registration, keeping the area's order.
    for (const auto &registration : m_hotKeys->registrations()) registered.push_back({registration.keyCode, registration.modifiers, registration.id});
    return registered;
}

TapVerdict SimHost::sendKeyEvent(std::uint32_t type, std::int64_t keyCode) { return m_eventTaps->send(type, keyCode); }

void SimHost::disableEventTaps(std::uint32_t reason) { m_eventTaps->disableAll(reason); }

std::size_t SimHost::enabledEventTaps() const { return m_eventTaps->enabledCount(); }

void SimHost::clickInOtherApplication(MouseButton button) { m_eventTaps->clickInOtherApplication(button); }

void SimHost::wake() {
    // The displays are woken in the state before the workspace notifies its observers, so
    // observers that read the state find them awake.
    m_store.update([](QJsonObject &state) { setDisplaysAsleep(state, false); });
    m_workspace->notifyWake();
}

int SimHost::runScheduledUpdateChecks() { return m_updates->runScheduledChecks(); }

std::size_t SimHost::updateControllersCreated() const { return m_updates->controllersCreated(); }

std::size_t SimHost::beeps() const { return m_systemSound->beeps(); }

std::optional<WindowAttributes> SimHost::windowAttributes(const QWindow &window) const { return m_windows->attributes(window); }

std::optional<QRect> SimHost::savedWindowFrame(const QString &name) { return m_windows->savedFrame(name); }

void SimHost::saveWindowFrame(const QString &name, const QRect &frame) { m_windows->saveFrame(name, frame); }

std::vector<SimHost::StatusItemRecord> SimHost::statusItems() const {
    std::vector<StatusItemRecord> records;
    // Built from this process's status bar registry, one record per item in registry order.
    for (const auto &item : m_statusBar->registry()->items) {
        StatusItemRecord record;
        record.length = item->length;
        record.hasImage = !item->image.isNull();
        record.isTemplate = item->isTemplate;
        // imageSize is the pixel size divided by the device pixel ratio; for example, a 36×36
        // image at ratio 2 gives 18×18. A null image is divided by 1 and keeps its empty size.
        record.imageSize = (QSizeF(item->image.size()) / (item->image.isNull() ? 1.0 : item->image.devicePixelRatio())).toSize();
        record.image = item->image;
        record.title = item->title;
        record.toolTip = item->toolTip;
        record.accessibilityDescription = item->accessibilityDescription;
        record.identifier = item->identifier;
        record.frame = item->frame;
        record.poppedMenus = item->poppedMenus;
        records.push_back(std::move(record));
    }
    return records;
}

namespace {

// The index counts items in registry order. An index past the end gives null, which
// clickStatusItem reports as false and setStatusItemFrame ignores.
std::shared_ptr<SimStatusBar::Item> itemAt(SimStatusBar &bar, std::size_t index) {
    auto &items = bar.registry()->items;
    if (index >= items.size()) return nullptr;
    return *std::next(items.begin(), static_cast<std::ptrdiff_t>(index));
}

} // namespace

bool SimHost::clickStatusItem(MouseButton button, std::size_t index) {
    // Holding the shared pointer keeps the item itself alive even if its action removes it from
    // the registry.
    const auto item = itemAt(*m_statusBar, index);
    if (!item) return false;
    // A copy: the action may remove the item.
    const auto action = item->action;
    // An item without an action still counts as clicked and returns true.
    if (action) action(button);
    return true;
}

void SimHost::setStatusItemFrame(const std::optional<QRect> &frame, std::size_t index) {
    if (const auto item = itemAt(*m_statusBar, index)) item->frame = frame;
}

// The handler is kept in the registry and replaces any earlier one.
void SimHost::setStatusMenuHandler(std::function<void(QMenu &)> handler) { m_statusBar->registry()->menuHandler = std::move(handler); }

void SimHost::mirrorStatusItems() { m_statusBar->mirror(); }

void SimHost::seeScreensThrough(const QRect &desktop) { m_screens->seeThrough(desktop); }

void SimHost::reopenApplication() { m_application->reopen(); }

bool SimHost::claimApplication() { return m_application->claim(); }

bool SimHost::requestReopenOfRunningApplication() { return m_application->requestReopen(); }

} // namespace vantermoor::platform::sim
