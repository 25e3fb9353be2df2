// The widgets of the system services: the shortcut recorder at rest with and without a shortcut,
// recording, and refusing an application-menu shortcut; alone and in the rows of the shortcuts
// page.

#include "Scenes.h"
#include "SimulatedMac.h"

#include "platform/KeyCodes.h"
#include "platform/sim/SimHost.h"
#include "ui/components/IconButton.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/controls/ShortcutRecorder.h"

#include <QHBoxLayout>

#include <optional>

using namespace vantermoor;
using namespace vantermoor::ui;

namespace screenshots {

namespace {

// The four looks a recorder is built in; the table gives each its own column and the shortcuts
// block gives each its own row, in the same order.
enum class RecorderState { shortcut, none, recording, menuShortcut };

ShortcutRecorder *recorder(RecorderState state) {
    // Only `none` starts without a shortcut; every other state, the two recording ones included,
    // starts from the same hotkey shown as "⌥ Space".
    const std::optional<Hotkey> current =
        state == RecorderState::none ? std::nullopt : std::optional<Hotkey>(Hotkey{49, 2048, QStringLiteral("⌥ Space")});
    // Every recorder draws its keyboard and system sound from the one shared simulated Mac, so all
    // of them see the same host.
    platform::sim::SimHost &host = SimulatedMac::shared().host();
    // The check passed in returns true for any hotkey, so none is turned away by it.
    auto *control = new ShortcutRecorder(host.keyboard(), host.systemSound(), current, [](const Hotkey &) { return true; });
    if (state == RecorderState::recording || state == RecorderState::menuShortcut) {
        // Recording is started on the button before any key arrives; the menu-shortcut state then
        // feeds one key stroke through that recording.
        control->button()->recording().begin();
        // ⌘ Q, the menu's Quit.
        if (state == RecorderState::menuShortcut) control->button()->recording().keyDown(*platform::keyStroke(Qt::Key_Q, Qt::ControlModifier, false));
        // The button is refreshed only after its recording has changed, so what it draws matches
        // the state reached rather than its look when built.
        control->button()->refresh();
    }
    // The recorder is returned without a parent; the layout it is added to takes it.
    return control;
}

// A row of the shortcuts page: the recorder framed at 175 × 34 and its clear button.
SettingRow *shortcutRow(const QString &name, const QString &shortName, RecorderState state) {
    // The accessory holds the recorder and its clear button side by side, with no margins and 8
    // between them, and is handed to the SettingRow whole.
    auto *accessory = new QWidget();
    auto *row = new QHBoxLayout(accessory);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    ShortcutRecorder *control = recorder(state);
    control->setFixedSize(175, 34);
    row->addWidget(control);
    // The clear button's label is 清除, then the short name, then 快捷键.
    auto *clear = new IconButton(QStringLiteral("xmark.circle"), QStringLiteral("清除") + shortName + QStringLiteral("快捷键"));
    // The clear button is enabled only when there is a shortcut to clear, which is every state but
    // `none`.
    clear->setEnabled(state != RecorderState::none);
    row->addWidget(clear);
    // The row has no second line of text, only the name.
    return new SettingRow(name, QString(), accessory);
}

// Registers the scene "shortcut-recorder" at a width of 720; the builder makes new widgets on each
// call, so each build shows recorders of its own.
const SceneRegistration recorders{QStringLiteral("shortcut-recorder"), 720, [] {
    auto *gallery = new Gallery();
    gallery->addTable(QStringLiteral("ShortcutRecorder"),
                      {QStringLiteral("with a shortcut"), QStringLiteral("without"), QStringLiteral("recording"), QStringLiteral("menu shortcut")},
                      {{QStringLiteral("alone"),
                        {recorder(RecorderState::shortcut), recorder(RecorderState::none), recorder(RecorderState::recording),
                         recorder(RecorderState::menuShortcut)}}});
    // The same four states again, now inside rows of a settings group, where each recorder is held
    // to 175 × 34.
    gallery->addBlock(QStringLiteral("In the rows of the shortcuts page (175 × 34, with the clear button)"),
                      new SettingsGroup({
                          shortcutRow(QStringLiteral("呼出快捷面板"), QStringLiteral("面板"), RecorderState::shortcut),
                          shortcutRow(QStringLiteral("保持唤醒"), QStringLiteral("保持唤醒"), RecorderState::none),
                          shortcutRow(QStringLiteral("深色模式"), QStringLiteral("深色模式"), RecorderState::recording),
                          shortcutRow(QStringLiteral("麦克风静音"), QStringLiteral("麦克风静音"), RecorderState::menuShortcut),
                      }));
    return gallery;
}};

} // namespace

} // namespace screenshots
