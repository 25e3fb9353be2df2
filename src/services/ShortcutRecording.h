#pragma once

#include "core/Models.h"
#include "platform/KeyCodes.h"
#include "platform/SystemSound.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vantermoor {

// The rules of the shortcut recorder control: what a click, a key press and the loss of focus
// do to its title and to the recording. A recording opens with a click and posts
// "VantermoorShortcutRecordingChanged" with true; it ends once, posting false, on an accepted
// or refused combination, on Escape, when the control loses focus, or when the control goes
// away (its window hides or closes, or it is destroyed). A combination without ⌃, ⌥ or ⌘ only
// beeps, and an application-menu combination shows "请避开应用菜单快捷键" and beeps; both leave
// the recording open.
class ShortcutRecording {
public:
    // Given a newly recorded shortcut; true when it was accepted.
    using OnRecord = std::function<bool(const Hotkey &hotkey)>;

    enum class KeyResult {
        NotRecording,   // the control handles the key as any button does
        KeepRecording,  // the recording stays open
        Finished,       // the recording ended; the control gives up its focus
    };

    explicit ShortcutRecording(platform::SystemSound &sound);
    // A recording still open is abandoned, so the global shortcuts come back.
    ~ShortcutRecording();
    ShortcutRecording(const ShortcutRecording &) = delete;
    ShortcutRecording &operator=(const ShortcutRecording &) = delete;

    const QString &title() const { return m_title; }
    bool recording() const { return m_recording; }
    bool sessionActive() const { return m_sessionActive; }

    // Shows the stored shortcut's label, or "点击录制" without one; nothing while recording.
    void showCurrent(const std::optional<Hotkey> &current);
    OnRecord onRecord;

    // The click that opens a recording; nothing while one is open.
    void begin();
    // A key pressed while the control has the focus.
    KeyResult keyDown(const platform::KeyStroke &key);
    // Ends an open recording, showing the title given or else the one shown before it began.
    void finish(const std::optional<QString> &title = std::nullopt);
    // Ends an open recording without a result because its control went away: its window hid or
    // closed, or it is being destroyed, perhaps with the page or window that owns it. Its end is
    // posted from the main thread's queue once the current event is done, so that the
    // re-registration it brings never reaches an owner in the middle of its destruction; a
    // recording that begins before then posts it first, so that starts and ends alternate.
    void abandon();

    // A shortcut's label: the symbols of its modifiers in the order ⌃ ⌥ ⇧ ⌘, then the key's name,
    // separated by single spaces. The key is named "Space", "Return", "Tab", "Delete" or by its
    // arrow, else by what it types in upper case, else by its display name ("F5"), else
    // "Key " and its code.
    static QString label(std::uint32_t keyCode, std::uint32_t modifiers, const QString &charactersIgnoringModifiers);

    static const QString kPrompt;
    static const QString kAvoidMenuShortcut;
    static const QString kNoShortcut;

private:
    // Closes an open recording showing the title given or the earlier one; false when none was.
    bool close(const std::optional<QString> &title);

    platform::SystemSound &m_sound;
    QString m_previousTitle;
    QString m_title = kNoShortcut;
    bool m_sessionActive = false;
    bool m_recording = false;
};

} // namespace vantermoor
