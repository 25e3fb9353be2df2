#include "services/ShortcutRecording.h"

#include "platform/HotKeys.h"
#include "services/HotkeyManager.h"
#include "services/NotificationCenter.h"

#include <QMetaObject>
#include <QStringList>

namespace vantermoor {

using namespace platform;

const QString ShortcutRecording::kPrompt = QStringLiteral("请按快捷键 · Esc 取消");
const QString ShortcutRecording::kAvoidMenuShortcut = QStringLiteral("请避开应用菜单快捷键");
const QString ShortcutRecording::kNoShortcut = QStringLiteral("点击录制");

namespace {

// The ends of abandoned recordings not yet posted (main thread only).
int pendingEnds = 0;

void postEnd() { NotificationCenter::defaultCenter().post(notification::kShortcutRecordingChanged, false); }

// Posts one end still waiting; nothing when a beginning recording posted it already.
void postPendingEnd() {
    if (pendingEnds == 0) return;
    --pendingEnds;
    postEnd();
}

QString keyName(std::uint32_t keyCode, const QString &characters) {
    switch (keyCode) {
    case keycode::kSpace: return QStringLiteral("Space");
    case keycode::kReturn: return QStringLiteral("Return");
    case keycode::kTab: return QStringLiteral("Tab");
    case keycode::kDelete: return QStringLiteral("Delete");
    case keycode::kLeftArrow: return QStringLiteral("←");
    case keycode::kRightArrow: return QStringLiteral("→");
    case keycode::kDownArrow: return QStringLiteral("↓");
    case keycode::kUpArrow: return QStringLiteral("↑");
    default: break;
    }
    if (!characters.isEmpty()) return characters.toUpper();
    // Keys that type nothing visible (function keys, Home, ...) go by their display name.
    const QString name = keyDisplayName(keyCode);
    return name.isEmpty() ? QStringLiteral("Key %1").arg(keyCode) : name;
}

} // namespace

ShortcutRecording::ShortcutRecording(SystemSound &sound) : m_sound(sound) {}

ShortcutRecording::~ShortcutRecording() { abandon(); }

void ShortcutRecording::showCurrent(const std::optional<Hotkey> &current) {
    if (m_recording) return;
    m_title = current ? current->label : kNoShortcut;
}

void ShortcutRecording::begin() {
    // A second click while recording keeps the recording as it is: taking the prompt as the
    // title to restore would leave the control showing it once the recording ended.
    if (m_sessionActive) return;
    while (pendingEnds > 0) postPendingEnd();
    m_previousTitle = m_title;
    m_sessionActive = true;
    m_recording = true;
    NotificationCenter::defaultCenter().post(notification::kShortcutRecordingChanged, true);
    m_title = kPrompt;
}

ShortcutRecording::KeyResult ShortcutRecording::keyDown(const KeyStroke &key) {
    if (!m_recording) return KeyResult::NotRecording;
    if (key.keyCode == keycode::kEscape) {
        finish();
        return KeyResult::Finished;
    }
    const std::uint32_t mask = key.modifiers & (hotkey::kControl | hotkey::kOption | hotkey::kShift | hotkey::kCommand);
    if ((mask & (hotkey::kControl | hotkey::kOption | hotkey::kCommand)) == 0) {
        m_sound.beep();
        return KeyResult::KeepRecording;
    }
    if (HotkeyManager::reserved(Hotkey{key.keyCode, mask, QString()})) {
        m_title = kAvoidMenuShortcut;
        m_sound.beep();
        return KeyResult::KeepRecording;
    }
    const Hotkey hotkey{key.keyCode, mask, label(key.keyCode, mask, key.charactersIgnoringModifiers)};
    // A copy: the callback may replace itself.
    const OnRecord record = onRecord;
    const bool accepted = record && record(hotkey);
    finish(accepted ? std::optional(hotkey.label) : std::nullopt);
    return KeyResult::Finished;
}

bool ShortcutRecording::close(const std::optional<QString> &title) {
    if (!m_sessionActive) return false;
    m_sessionActive = false;
    m_recording = false;
    m_title = title.value_or(m_previousTitle);
    return true;
}

void ShortcutRecording::finish(const std::optional<QString> &title) {
    if (close(title)) postEnd();
}

void ShortcutRecording::abandon() {
    if (!close(std::nullopt)) return;
    ++pendingEnds;
    // The centre lives as long as the process, on the main thread.
    QMetaObject::invokeMethod(&NotificationCenter::defaultCenter(), &postPendingEnd, Qt::QueuedConnection);
}

QString ShortcutRecording::label(std::uint32_t keyCode, std::uint32_t modifiers, const QString &charactersIgnoringModifiers) {
    QStringList parts;
    if (modifiers & hotkey::kControl) parts.append(QStringLiteral("⌃"));
    if (modifiers & hotkey::kOption) parts.append(QStringLiteral("⌥"));
    if (modifiers & hotkey::kShift) parts.append(QStringLiteral("⇧"));
    if (modifiers & hotkey::kCommand) parts.append(QStringLiteral("⌘"));
    parts.append(keyName(keyCode, charactersIgnoringModifiers));
    return parts.join(QLatin1Char(' '));
}

} // namespace vantermoor
