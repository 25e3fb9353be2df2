#pragma once

#include "core/Models.h"
#include "platform/SystemSound.h"
#include "services/ShortcutRecording.h"

#include <QPushButton>
#include <QWidget>

#include <optional>

namespace vantermoor {

// The button that records a shortcut: a click starts a recording (global shortcuts are
// suspended meanwhile), the next combination with ⌃, ⌥ or ⌘ goes to `onRecord`, Escape or a
// click elsewhere cancels. Its rules are ShortcutRecording's.
class RecorderButton final : public QPushButton {
    Q_OBJECT

public:
    explicit RecorderButton(platform::SystemSound &sound, QWidget *parent = nullptr);

    ShortcutRecording &recording() { return m_recording; }
    // Shows the rules' title and look after they changed.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void begin();

    ShortcutRecording m_recording;
};

// The shortcut recorder the shortcut settings page embeds: shows the stored shortcut (or
// "点击录制") and hands a newly recorded one to `onRecord`, which answers whether it was accepted.
class ShortcutRecorder final : public QWidget {
    Q_OBJECT

public:
    ShortcutRecorder(platform::SystemSound &sound, std::optional<Hotkey> current, ShortcutRecording::OnRecord onRecord,
                     QWidget *parent = nullptr);

    // Takes the stored shortcut and the current callback; the title changes unless recording.
    void setShortcut(std::optional<Hotkey> current, ShortcutRecording::OnRecord onRecord);

    RecorderButton *button() const { return m_button; }

private:
    RecorderButton *m_button;
};

} // namespace vantermoor
