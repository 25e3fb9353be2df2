#pragma once

#include "core/Models.h"
#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vantermoor {

// The global shortcuts of the panel and the built-in actions: registered with the platform so
// that they work while another application is in front, answered from this application's own
// key presses while it is in front, and suspended while a shortcut is being recorded (the
// notification "VantermoorShortcutRecordingChanged"). One manager lives on the main thread for
// the life of the process.
class HotkeyManager final : public QObject {
    Q_OBJECT

public:
    // Runs the shortcut's action; given the shortcut's key ("panel" or an action id).
    using Action = std::function<void(const QString &key)>;

    // Installs the one handler of pressed hot keys and starts observing recordings.
    explicit HotkeyManager(platform::HotKeys &hotKeys, QObject *parent = nullptr);
    // Gives back every registration it holds.
    ~HotkeyManager() override;

    // Replaces every registration with the shortcuts, keyed "panel" or by action id, processed
    // in ascending key order. The problems found, in that order: an application-menu
    // combination, or a registration the platform refused. While a recording is open the
    // shortcuts are only kept, and registered when it ends.
    QStringList install(const std::map<QString, Hotkey> &keys, Action action);

    // A key press this application received itself, as the host's keyboard reports it (the
    // physical key, like the registrations): true when it matched a saved shortcut (registered
    // or not) and its action ran, so that the caller swallows it.
    bool handleLocal(const platform::KeyStroke &event);

    // Whether the combination (key code and modifiers) is one of the application's menu
    // shortcuts or one kept free beside them (isReservedCombination, MenuKeys.h).
    static bool reserved(const Hotkey &hotkey);

    // Told the problems of the registration that follows the end of a recording.
    std::function<void(const QStringList &messages)> errorsChanged;

    bool suspended() const { return m_suspended; }

private:
    platform::Status handle(const platform::HotKeyEvent &event);
    void recordingChanged(const QVariant &object);
    void unregisterAll();

    platform::HotKeys &m_hotKeys;
    bool m_suspended = false;
    std::map<QString, Hotkey> m_savedKeys;
    std::optional<Action> m_savedAction;
    std::vector<platform::HotKeyRef> m_refs;
    std::map<std::uint32_t, std::function<void()>> m_actions;
};

} // namespace vantermoor
