#pragma once

#include "core/Models.h"
#include "platform/Keyboard.h"
#include "platform/SystemSound.h"
#include "services/ShortcutRecording.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

namespace vantermoor {

// The button that records a shortcut: a click starts a recording (global shortcuts are
// suspended meanwhile), the next combination with ⌃, ⌥ or ⌘ goes to `onRecord`, Escape or a
// click elsewhere cancels, and so does its window hiding or closing. The key code of a
// combination is the physical key's, as the platform's keyboard reports it under the layout in
// use; its label names what the key types. Its rules are ShortcutRecording's. It draws itself, so
// no button style of a container reaches it.
class RecorderButton final : public QAbstractButton {
    Q_OBJECT

public:
    RecorderButton(const platform::Keyboard &keyboard, platform::SystemSound &sound, QWidget *parent = nullptr);

    ShortcutRecording &recording() { return m_recording; }
    const ShortcutRecording &recording() const { return m_recording; }
    // Shows the rules' title and look after they changed.
    void refresh();

    // The shortcut stored for this control, which assistive tools read as its value (its label,
    // or "未设置" without one) whatever the title shows while recording.
    void setStored(const std::optional<Hotkey> &stored);
    QString accessibleValue() const;
    static const QString kNotSet;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void begin();

    const platform::Keyboard &m_keyboard;
    ShortcutRecording m_recording;
    std::optional<QString> m_storedLabel;
};

// The shortcut recorder the shortcut settings page embeds: shows the stored shortcut (or
// "点击录制") and hands a newly recorded one to `onRecord`, which answers whether it was accepted.
// Its button fills it and shows the Mac's focus ring when the keyboard brings the focus to it.
class ShortcutRecorder final : public QWidget {
    Q_OBJECT

public:
    ShortcutRecorder(const platform::Keyboard &keyboard, platform::SystemSound &sound, std::optional<Hotkey> current,
                     ShortcutRecording::OnRecord onRecord, QWidget *parent = nullptr);

    // Takes the stored shortcut and the current callback; the title changes unless recording.
    void setShortcut(std::optional<Hotkey> current, ShortcutRecording::OnRecord onRecord);

    RecorderButton *button() const { return m_button; }

private:
    RecorderButton *m_button;
};

} // namespace vantermoor
