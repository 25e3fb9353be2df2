#include "services/HotkeyManager.h"

#include "services/MenuKeys.h"
#include "services/NotificationCenter.h"

#include <QMetaObject>
#include <QPointer>

namespace vantermoor {

using namespace platform;

namespace {

constexpr std::uint32_t kSignature = fourCharCode("VNTM");

} // namespace

HotkeyManager::HotkeyManager(HotKeys &hotKeys, QObject *parent) : QObject(parent), m_hotKeys(hotKeys) {
    // The platform keeps the handler beyond the manager's life; a press that arrives after the
    // manager is gone is not handled.
    m_hotKeys.installHandler([manager = QPointer<HotkeyManager>(this)](const HotKeyEvent &event) {
        return manager ? manager->handle(event) : hotkey::kEventNotHandled;
    });
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this, [this](const QString &name, const QVariant &object) {
        if (name == notification::kShortcutRecordingChanged) recordingChanged(object);
    });
}

HotkeyManager::~HotkeyManager() { unregisterAll(); }

bool HotkeyManager::reserved(const Hotkey &hotkey) { return isReservedCombination(hotkey.keyCode, hotkey.modifiers); }

QStringList HotkeyManager::install(const std::map<QString, Hotkey> &keys, Action action) {
    m_savedKeys = keys;
    m_savedAction = std::move(action);
    unregisterAll();
    if (m_suspended) return {};

    QStringList messages;
    std::uint32_t counter = 0;
    for (const auto &[key, hotkey] : m_savedKeys) {
        if (reserved(hotkey)) {
            messages.append(QStringLiteral("“%1”是应用菜单快捷键，请重新设置").arg(hotkey.label));
            continue;
        }
        ++counter;
        const auto registration = m_hotKeys.registerHotKey(hotkey.keyCode, hotkey.modifiers & hotkey::kModifierMask, HotKeyID{kSignature, counter});
        if (!registration.ok() || registration.value == 0) {
            const QString name = key == QLatin1String("panel") ? QStringLiteral("呼出面板") : key;
            messages.append(QStringLiteral("%1（%2）注册失败，可能已被其他应用占用").arg(name, hotkey.label));
            continue;
        }
        m_refs.push_back(registration.value);
        m_actions[counter] = [this, key = key] {
            // A copy: the action may install the shortcuts again, which replaces the saved one.
            const std::optional<Action> saved = m_savedAction;
            if (saved && *saved) (*saved)(key);
        };
    }
    return messages;
}

bool HotkeyManager::handleLocal(const KeyStroke &event) {
    if (m_suspended || event.isRepeat) return false;
    const std::uint32_t mask = event.modifiers & hotkey::kModifierMask;
    // The map is walked in ascending key order, so of two saved shortcuts with the same
    // combination the one whose key sorts first runs; which one wins is otherwise open.
    for (const auto &[key, hotkey] : m_savedKeys) {
        if (reserved(hotkey) || hotkey.keyCode != event.keyCode || (hotkey.modifiers & hotkey::kModifierMask) != mask) continue;
        // Copies: the action may install the shortcuts again, which replaces both.
        const QString matched = key;
        const std::optional<Action> saved = m_savedAction;
        if (saved && *saved) (*saved)(matched);
        return true;
    }
    return false;
}

Status HotkeyManager::handle(const HotKeyEvent &event) {
    if (event.parameterStatus != kSuccess) return event.parameterStatus;
    // The action runs from the main thread's queue, after the platform's handler returned: it
    // may install the shortcuts again, which unregisters the very one being handled.
    QMetaObject::invokeMethod(
        this,
        [this, id = event.id.id] {
            const auto found = m_actions.find(id);
            if (found == m_actions.end()) return;
            const std::function<void()> action = found->second;
            action();
        },
        Qt::QueuedConnection);
    return kSuccess;
}

void HotkeyManager::recordingChanged(const QVariant &object) {
    // Anything but a true Boolean ends the suspension, as a missing object does.
    if (object.typeId() == QMetaType::Bool && object.toBool()) {
        m_suspended = true;
        unregisterAll();
        return;
    }
    m_suspended = false;
    if (!m_savedAction) return;
    const std::map<QString, Hotkey> keys = m_savedKeys;
    const QStringList messages = install(keys, *m_savedAction);
    if (errorsChanged) errorsChanged(messages);
}

void HotkeyManager::unregisterAll() {
    for (const HotKeyRef ref : m_refs) m_hotKeys.unregisterHotKey(ref);
    m_refs.clear();
    m_actions.clear();
}

} // namespace vantermoor
