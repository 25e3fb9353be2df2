/*
 * Simulates session services for the app: accessibility trust and its prompts, login-item
 * registration, global hot keys, keyboard event taps, clicks in other applications, the app
 * bundle, user folders and the locations of system tools. Trust, login items and the bundle's
 * information are read from or written to the shared state in m_store. Hot-key registrations and
 * taps are kept in memory per instance; the state is consulted only for scripted faults,
 * combinations taken by others, and trust. press, send, disableAll and clickInOtherApplication let
 * a caller act as the system, delivering hot keys, key events and clicks to the registered
 * handlers.
 */
#include "core/Error.h"
#include "core/Json.h"
#include "platform/sim/Faults.h"
#include "platform/sim/SimAreas.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QKeyEvent>

#include <algorithm>
#include <list>

namespace vantermoor::platform::sim {

namespace {

const QStringList kTrusted{QStringLiteral("accessibility"), QStringLiteral("trusted")};
const QStringList kPrompts{QStringLiteral("accessibility"), QStringLiteral("prompts")};
const QStringList kLoginStatus{QStringLiteral("loginItem"), QStringLiteral("status")};

// An absent value reads as false; a present one is read with json::boolean.
bool boolAt(const QJsonObject &state, const QStringList &path) {
    const QJsonValue value = valueAt(state, path);
    return !value.isUndefined() && json::boolean(value, path.join(QLatin1Char('.')));
}

// Any name other than these four throws json::CodingError.
LoginItemStatus loginStatusFrom(const QString &name) {
    if (name == QLatin1String("notRegistered")) return LoginItemStatus::NotRegistered;
    if (name == QLatin1String("enabled")) return LoginItemStatus::Enabled;
    if (name == QLatin1String("requiresApproval")) return LoginItemStatus::RequiresApproval;
    if (name == QLatin1String("notFound")) return LoginItemStatus::NotFound;
    throw json::CodingError(QStringLiteral("Unknown login-item status \"%1\" at loginItem.status.").arg(name));
}

// Writes the target status through applyChange. The reader reports "notRegistered" when no status
// is stored, the same default that status() uses. Any status other than kSuccess is thrown as an
// Error carrying that code.
void changeLoginItem(StateStore &store, const QString &call, const QString &target) {
    const Status status = applyChange(store, Change{
        call,
        QString(),
        [](const QJsonObject &state) {
            const QJsonValue stored = valueAt(state, kLoginStatus);
            return stored.isUndefined() ? QJsonValue(QStringLiteral("notRegistered")) : stored;
        },
        [&](QJsonObject &state) {
            setValueAt(state, kLoginStatus, target);
            return kSuccess;
        },
    });
    if (status != kSuccess) throw Error(QStringLiteral("无法更新登录项。（错误 %1）").arg(status));
}

// Faults name a hot-key combination "keyCode/modifiers".
QString combination(std::uint32_t keyCode, std::uint32_t modifiers) { return QStringLiteral("%1/%2").arg(keyCode).arg(modifiers); }

// SimToolLocator maps only these absolute paths; any other tool path is refused with an Error.
const QStringList &systemTools() {
    static const QStringList tools{QStringLiteral("/usr/bin/defaults"), QStringLiteral("/usr/bin/killall"), QStringLiteral("/usr/bin/osascript"),
                                   QStringLiteral("/usr/bin/pmset"), QStringLiteral("/usr/bin/shortcuts")};
    return tools;
}

} // namespace

bool SimAccessibility::isTrusted() { return boolAt(m_store.read(), kTrusted); }

// Returns the trust as it stood; prompting never grants trust. An untrusted call adds one to
// "accessibility.prompts", for example writing 1 when the counter is absent.
bool SimAccessibility::isTrustedPrompting() {
    bool trusted = false;
    m_store.update([&](QJsonObject &state) {
        trusted = boolAt(state, kTrusted);
        // The system prompts only a process that is not trusted yet.
        if (trusted) return;
        const QJsonValue prompts = valueAt(state, kPrompts);
        const qint64 count = prompts.isUndefined() ? 0 : json::int64(prompts, QStringLiteral("accessibility.prompts"));
        setValueAt(state, kPrompts, count + 1);
    });
    return trusted;
}

LoginItemStatus SimLoginItem::status() {
    const QJsonValue stored = valueAt(m_store.read(), kLoginStatus);
    // An absent status is passed to observed as "notRegistered", so a scripted lag can show an
    // earlier status. An undefined result from observed also reads as NotRegistered.
    const QJsonValue value = observed(m_store, QStringLiteral("loginItem"), QString(), stored.isUndefined() ? QJsonValue(QStringLiteral("notRegistered")) : stored);
    if (value.isUndefined()) return LoginItemStatus::NotRegistered;
    return loginStatusFrom(json::string(value, QStringLiteral("loginItem.status")));
}

void SimLoginItem::registerItem() {
    // The stored "requiresApproval" flag decides whether registering leads to requiresApproval or
    // enabled.
    const bool approval = boolAt(m_store.read(), {QStringLiteral("loginItem"), QStringLiteral("requiresApproval")});
    changeLoginItem(m_store, QStringLiteral("loginItem.register"), approval ? QStringLiteral("requiresApproval") : QStringLiteral("enabled"));
}

void SimLoginItem::unregisterItem() { changeLoginItem(m_store, QStringLiteral("loginItem.unregister"), QStringLiteral("notRegistered")); }

bool SimLoginItem::launchedAsLoginItem() {
    return boolAt(m_store.read(), {QStringLiteral("loginItem"), QStringLiteral("launchedAsLoginItem")});
}

// Replaces any earlier handler and always succeeds.
Status SimHotKeys::installHandler(HotKeyHandler handler) {
    m_handler = std::move(handler);
    return kSuccess;
}

Result<HotKeyRef> SimHotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) {
    if (const auto fault = scriptedFault(m_store, QStringLiteral("hotKeys.register"), combination(keyCode, modifiers))) {
        // A refusal, or an answer of success that brings no registration with it.
        if (fault->kind == CallFaultKind::Fail) return {fault->status != kSuccess ? fault->status : kScriptedFailure, 0};
        if (fault->kind == CallFaultKind::Ignore) return {kSuccess, 0};
    }
    // A combination another application (or this one) holds cannot be registered again.
    for (const auto &[ref, registration] : m_registrations) {
        // Only the key code and modifiers are compared, not the id. This process's registrations
        // are checked first, then the "hotKeys.takenByOthers" entries; a match in either gives
        // kHotKeyExists.
        if (registration.keyCode == keyCode && registration.modifiers == modifiers) return {hotkey::kHotKeyExists, 0};
    }
    const QJsonValue taken = valueAt(m_store.read(), {QStringLiteral("hotKeys"), QStringLiteral("takenByOthers")});
    if (!taken.isUndefined()) {
        const QJsonArray list = json::array(taken, QStringLiteral("hotKeys.takenByOthers"));
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString path = json::element(QStringLiteral("hotKeys.takenByOthers"), i);
            const QJsonObject entry = json::object(list.at(i), path);
            if (json::uint32(json::required(entry, QStringLiteral("keyCode"), path), path) == keyCode &&
                json::uint32(json::required(entry, QStringLiteral("modifiers"), path), path) == modifiers) {
                return {hotkey::kHotKeyExists, 0};
            }
        }
    }
    // Each successful registration takes the current m_nextRef and advances it, so refs handed out
    // by one instance differ from one another.
    const HotKeyRef ref = m_nextRef++;
    m_registrations.emplace(ref, Registration{keyCode, modifiers, id});
    return {kSuccess, ref};
}

Status SimHotKeys::unregisterHotKey(HotKeyRef ref) {
    // An unknown or already removed ref gives kParameterError.
    return m_registrations.erase(ref) == 1 ? kSuccess : hotkey::kParameterError;
}

std::vector<SimHotKeys::Registration> SimHotKeys::registrations() const {
    std::vector<Registration> made;
    for (const auto &[ref, registration] : m_registrations) made.push_back(registration);
    return made;
}

// Returns std::nullopt when no registration matches, meaning nothing received the press. A match
// with no handler installed gives kEventNotHandled. Registration refuses duplicate combinations,
// so at most one entry can match.
std::optional<Status> SimHotKeys::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    for (const auto &[ref, registration] : m_registrations) {
        if (registration.keyCode != keyCode || registration.modifiers != modifiers) continue;
        if (!m_handler) return hotkey::kEventNotHandled;
        // The handler reads the hot-key id out of the event; that read can fail.
        if (const auto failure = scriptedFailure(m_store, QStringLiteral("hotKeys.eventParameter"), combination(keyCode, modifiers))) {
            // The handler gets the scripted failure status together with a default-constructed id,
            // in place of the registered one.
            return m_handler(HotKeyEvent{*failure, HotKeyID{}});
        }
        return m_handler(HotKeyEvent{kSuccess, registration.id});
    }
    return std::nullopt;
}

// The taps of this process. Each tap removes itself when destroyed; the registry outlives the
// taps area when a tap is kept longer.
struct TapRegistry {
    // valid is cleared for good by invalidate, and after that setEnabled can no longer turn the
    // tap on.
    struct Entry {
        std::uint64_t mask;
        TapCallback callback;
        bool enabled = true;
        bool valid = true;
    };
    // New taps are pushed to the front, so send and disableAll visit the newest tap first.
    std::list<std::shared_ptr<Entry>> taps;  // head first
};

namespace {

class SimEventTap final : public EventTap {
public:
    SimEventTap(std::shared_ptr<TapRegistry> registry, std::shared_ptr<TapRegistry::Entry> entry)
        : m_registry(std::move(registry)), m_entry(std::move(entry)) {}
    // The shared registry keeps the list alive, so a tap kept past SimEventTaps can still remove
    // its entry here.
    ~SimEventTap() override { m_registry->taps.remove(m_entry); }

    // After invalidate, setEnabled(true) leaves the tap disabled.
    void setEnabled(bool enabled) override { m_entry->enabled = enabled && m_entry->valid; }
    bool isEnabled() const override { return m_entry->enabled; }
    void invalidate() override {
        m_entry->valid = false;
        m_entry->enabled = false;
    }

private:
    std::shared_ptr<TapRegistry> m_registry;
    std::shared_ptr<TapRegistry::Entry> m_entry;
};

} // namespace

std::optional<KeyStroke> SimKeyboard::keyStroke(const QKeyEvent &event) const {
    return platform::keyStroke(event.key(), event.modifiers(), event.isAutoRepeat());
}

SimEventTaps::SimEventTaps(StateStore &store) : m_store(store), m_registry(std::make_shared<TapRegistry>()) {}
SimEventTaps::~SimEventTaps() = default;

std::unique_ptr<EventTap> SimEventTaps::createKeyboardTap(std::uint64_t eventMask, TapCallback callback) {
    // A scripted failure, missing accessibility trust or an empty callback all give nullptr, and
    // no tap is registered.
    if (scriptedFailure(m_store, QStringLiteral("eventTaps.create"), QString())) return nullptr;
    // Keyboard taps need the accessibility trust; without it the system refuses them.
    if (!boolAt(m_store.read(), kTrusted) || !callback) return nullptr;
    // A new entry starts enabled and valid.
    auto entry = std::make_shared<TapRegistry::Entry>(TapRegistry::Entry{eventMask, std::move(callback)});
    m_registry->taps.push_front(entry);
    return std::make_unique<SimEventTap>(m_registry, entry);
}

void SimEventTaps::observeMouseDownInOtherApplications(std::function<void(MouseButton button)> observer) {
    if (observer) m_mouseObservers.push_back(std::move(observer));
}

void SimEventTaps::clickInOtherApplication(MouseButton button) {
    if (m_mouseObservers.empty()) return;
    // The observers are copied into the posted task, so an observer added after the click does not
    // receive it; delivery goes through m_notifications.
    post(m_notifications, [observers = m_mouseObservers, button] {
        for (const auto &observer : observers) observer(button);
    });
}

TapVerdict SimEventTaps::send(std::uint32_t type, std::int64_t keyCode) {
    // A copy: a callback may destroy its own tap.
    const auto taps = m_registry->taps;
    for (const auto &tap : taps) {
        // Types of 64 and above reach no tap. Otherwise the tap's mask must have the type's bit
        // set; for example, type 10 needs bit 0x400. The first tap that answers Swallow stops the
        // event from reaching later taps.
        if (!tap->enabled || type >= 64 || (tap->mask & (std::uint64_t{1} << type)) == 0) continue;
        if (tap->callback(TapEvent{type, keyCode}) == TapVerdict::Swallow) return TapVerdict::Swallow;
    }
    return TapVerdict::Pass;
}

void SimEventTaps::disableAll(std::uint32_t reason) {
    const auto taps = m_registry->taps;
    // Each tap that is still enabled is turned off before its callback runs, and the callback
    // receives the reason as the event type with key code 0.
    for (const auto &tap : taps) {
        if (!tap->enabled) continue;
        tap->enabled = false;
        tap->callback(TapEvent{reason, 0});
    }
}

std::size_t SimEventTaps::enabledCount() const {
    return static_cast<std::size_t>(std::count_if(m_registry->taps.begin(), m_registry->taps.end(), [](const auto &tap) { return tap->enabled; }));
}

QJsonObject SimBundle::informationDictionary() {
    const QJsonValue info = valueAt(m_store.read(), {QStringLiteral("bundle"), QStringLiteral("info")});
    // An absent "bundle.info" gives an empty dictionary.
    return info.isUndefined() ? QJsonObject() : json::object(info, QStringLiteral("bundle.info"));
}

std::optional<QString> SimBundle::resourcePath(const QString &name, const QString &extension, const QString &subdirectory) {
    QString path = m_folder + QStringLiteral("/Contents/Resources");
    if (!subdirectory.isEmpty()) path += QLatin1Char('/') + subdirectory;
    path += QLatin1Char('/') + name;
    if (!extension.isEmpty()) path += QLatin1Char('.') + extension;
    // cleanPath resolves "..", so with m_folder "/b" the name "../../Info" becomes "/b/Info" and
    // fails the prefix check below.
    path = QDir::cleanPath(path);
    // A name that climbs out of the bundle's resources is no resource.
    if (!path.startsWith(m_folder + QStringLiteral("/Contents/Resources/")) || !QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

// These folders are fixed paths under the host folder m_host; nothing here checks that they exist.
QString SimUserFolders::home() { return m_host + QStringLiteral("/home"); }
QString SimUserFolders::temporary() { return m_host + QStringLiteral("/tmp"); }
QString SimUserFolders::applicationSupport() { return m_host + QStringLiteral("/home/Library/Application Support"); }

QString SimToolLocator::executable(const QString &toolPath) const {
    if (!systemTools().contains(toolPath)) {
        throw Error(QStringLiteral("模拟主机不提供系统工具“%1”，已拒绝运行").arg(toolPath));
    }
    // Only the tool's file name is kept, joined to m_bin; for example, "/usr/bin/pmset" becomes
    // m_bin + "/pmset".
    return m_bin + QLatin1Char('/') + QFileInfo(toolPath).fileName();
}

} // namespace vantermoor::platform::sim
