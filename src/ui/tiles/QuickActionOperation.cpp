/*
 * Builds and keeps the trailing control of an action's row. formFor picks its form from the
 * model's busy set, the action's interaction kind and the last read of its setting. follow runs on
 * every change of action status or scene activity: it rebuilds the control only when the form
 * differs, then updateControl refreshes what changes in place, such as the switch position, the Do
 * Not Disturb tool tip and the play/pause label. build discards the previous control and nulls
 * every piece pointer before creating the new one, so only the current form's pieces are ever set.
 */
#include "ui/tiles/QuickActionOperation.h"

#include "app/model/AppModel.h"
#include "ui/components/IconButton.h"
#include "ui/components/ModelTask.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/Switch.h"
#include "ui/components/Text.h"
#include "ui/style/ButtonStyles.h"
#include "ui/tiles/ChoiceMenuButton.h"
#include "ui/tiles/TileBinding.h"
#include "ui/tiles/UnavailableActionInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace vantermoor::ui {

namespace {

// The last read of a toggle action's setting as on or off; none for anything else.
std::optional<bool> switchState(const AppModel &model, const ActionDefinition &action) {
    // Empty when the action has no key, the model has no state for it, the state has no readable
    // value, or the value has no boolean.
    const std::optional<SettingKey> key = action.interaction().key();
    if (!key) return std::nullopt;
    const auto found = model.states().find(*key);
    if (found == model.states().end()) return std::nullopt;
    const std::optional<SettingValue> read = found->second.settingValue();
    return read ? read->boolValue() : std::nullopt;
}

} // namespace

QuickActionOperation::QuickActionOperation(AppModel &model, ActionDefinition action, bool compact, std::optional<qreal> choiceWidth,
                                           bool shortVerb, QWidget *parent)
    : QWidget(parent), m_model(model), m_action(std::move(action)), m_compact(compact), m_choiceWidth(choiceWidth), m_shortVerb(shortVerb) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setControlSize(this, ControlSize::small);
    build(formFor(model, m_action));
    followActionStatus(model, this, [this] { follow(); });
    followSceneActivity(model, this, [this] { follow(); });
    follow();
}

QuickActionOperation::Form QuickActionOperation::formFor(const AppModel &model, const ActionDefinition &action) {
    // Being busy outranks every interaction, so an action in progress always shows the spinner.
    if (model.busy().contains(action.id)) return Form::progress;
    const ActionInteraction interaction = action.interaction();
    switch (interaction.kind()) {
    case ActionInteraction::Case::toggle:
        if (switchState(model, action)) return Form::toggle;
        // Without an on/off read, Do Not Disturb offers a button that turns it on, and any other
        // toggle shows the unavailable info. A toggle interaction is expected to carry a key,
        // which is dereferenced here.
        return *interaction.key() == SettingKey::dnd ? Form::focusButton : Form::unavailableInfo;
    case ActionInteraction::Case::choice:
        // A choice interaction is expected to carry its choice; music gets its own form, with the
        // play/pause button beside the menu.
        return *interaction.choiceValue() == ActionChoice::music ? Form::music : Form::choice;
    case ActionInteraction::Case::immediate:
    case ActionInteraction::Case::review:
        return Form::verb;
    case ActionInteraction::Case::unavailable:
        break;
    }
    // Reached only from the unavailable case, which breaks out of the switch.
    return Form::notOffered;
}

QString QuickActionOperation::verb(const QString &actionID, bool shortVerb) {
    struct Verb {
        const char *id;
        const char *full;
        const char *brief;
    };
    // Any id not in the table falls back to 查看…; the brief title applies when shortVerb is set.
    static const Verb verbs[] = {
        {"clean", "开始清洁", "开始"}, {"keyboard", "锁定键盘", "锁定"}, {"windows", "隐藏其他", "隐藏"},
        {"lock", "锁定", "锁定"},      {"saver", "启动", "启动"},        {"sleep", "熄屏", "熄屏"},
        {"clipboard", "清空…", "清空…"}, {"trash", "清空…", "清空…"},     {"xcode", "选择清理…", "选择清理…"},
    };
    for (const Verb &entry : verbs) {
        if (actionID == QLatin1String(entry.id)) return QString::fromUtf8(shortVerb ? entry.brief : entry.full);
    }
    return QStringLiteral("查看…");
}

qreal QuickActionOperation::menuWidth(ActionChoice choice, bool compact, std::optional<qreal> choiceWidth) {
    if (choice == ActionChoice::music) {
        // The music menu gives up 34 for the play/pause button, but never goes below 60. For
        // example, a choiceWidth of 200 gives 166, and 80 gives 60 because 46 is under the floor.
        if (choiceWidth) return std::max<qreal>(60, *choiceWidth - 34);
        return compact ? 105 : 142;
    }
    if (choiceWidth) return *choiceWidth;
    return compact ? 142 : 180;
}

QString QuickActionOperation::focusHelp(const AppModel &model) {
    const auto found = model.states().find(SettingKey::dnd);
    // No state for Do Not Disturb at all: shows the setup hint. Otherwise the reason comes from
    // UnavailableActionInfo for the state held.
    if (found == model.states().end()) return QStringLiteral("首次使用需安装配套快捷指令");
    return UnavailableActionInfo::reason(found->second);
}

void QuickActionOperation::build(Form form) {
    if (m_control) {
        // The old control may be the sender of the signal that brought this change.
        m_control->hide();
        // Hidden at once, then deleted once control returns to the event loop. m_control is a
        // QPointer, so it reads null if the old widget was destroyed first.
        m_control->deleteLater();
    }
    m_form = form;
    // Cleared before building, so no piece pointer outlives the control being discarded.
    m_switch = nullptr;
    m_button = nullptr;
    m_menu = nullptr;
    m_playPause = nullptr;
    m_info = nullptr;
    m_progress = nullptr;

    QWidget *control = nullptr;
    switch (form) {
    case Form::progress: {
        control = new QWidget();
        control->setFixedSize(progressFrame);
        auto *centre = new QHBoxLayout(control);
        centre->setContentsMargins(0, 0, 0, 0);
        m_progress = new ProgressIndicator();
        centre->addWidget(m_progress, 0, Qt::AlignCenter);
        break;
    }
    case Form::toggle: {
        m_switch = new Switch(m_action.name);
        const SettingKey key = *m_action.interaction().key();
        // The key is captured by value at build time. The write runs as a model task, and the
        // switch's position follows later through updateControl.
        connect(m_switch, &Switch::toggleRequested, this, [this, key](bool wanted) { runModelTask(m_model, m_model.set(key, wanted)); });
        control = m_switch;
        break;
    }
    case Form::focusButton:
        m_button = new QPushButton(QStringLiteral("开启勿扰"));
        connect(m_button, &QPushButton::clicked, this, [this] { runModelTask(m_model, m_model.set(SettingKey::dnd, true)); });
        control = m_button;
        break;
    case Form::unavailableInfo:
        m_info = new UnavailableActionInfo(m_model, m_action);
        control = m_info;
        break;
    case Form::music: {
        control = new QWidget();
        auto *row = new QHBoxLayout(control);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        m_menu = new ChoiceMenuButton(m_model, m_action, ActionChoice::music, m_compact);
        // Rounded to whole pixels for the fixed width; the same rounding is used for the plain
        // choice menu.
        m_menu->setFixedWidth(static_cast<int>(std::round(menuWidth(ActionChoice::music, m_compact, m_choiceWidth))));
        row->addWidget(m_menu, 0, Qt::AlignVCenter);
        m_playPause = new IconButton(QStringLiteral("playpause.fill"), QString());
        // Always runs the model's action with id music.
        connect(m_playPause, &QAbstractButton::clicked, this, [this] { m_model.run(QStringLiteral("music")); });
        row->addWidget(m_playPause, 0, Qt::AlignVCenter);
        break;
    }
    case Form::choice: {
        const ActionChoice choice = *m_action.interaction().choiceValue();
        m_menu = new ChoiceMenuButton(m_model, m_action, choice, m_compact);
        m_menu->setFixedWidth(static_cast<int>(std::round(menuWidth(choice, m_compact, m_choiceWidth))));
        control = m_menu;
        break;
    }
    case Form::verb:
        m_button = new QPushButton(verb(m_action.id, m_shortVerb));
        m_button->setMinimumWidth(verbMinimumWidth);
        connect(m_button, &QPushButton::clicked, this, [this] { m_model.run(m_action.id); });
        control = m_button;
        break;
    case Form::notOffered:
        control = makeText(QStringLiteral("暂未开放"), QuickStyle::font(11), Tone::secondary);
        break;
    }
    // Applies to the focus and verb forms, the only ones that create a QPushButton. autoDefault is
    // off, so Enter in an enclosing dialog does not press it.
    if (m_button) {
        RoundedActionButtonStyle::apply(m_button, false);
        m_button->setAutoDefault(false);
    }
    m_control = control;
    // Goes into the row layout created in the constructor, the widget's only layout.
    layout()->addWidget(control);
    updateGeometry();
}

void QuickActionOperation::follow() {
    const Form form = formFor(m_model, m_action);
    if (form != m_form) build(form);
    updateControl();
}

void QuickActionOperation::updateControl() {
    // Disabling this widget also disables every child control while scene activity holds the
    // controls.
    setEnabled(!sceneActivityHoldsControls(m_model));
    // m_switch exists only in the toggle form, which formFor picks only when a read exists, so the
    // off fallback does not apply right after follow.
    if (m_switch) m_switch->setOn(switchState(m_model, m_action).value_or(false));
    if (m_form == Form::focusButton && m_button) m_button->setToolTip(focusHelp(m_model));
    // The accessible label is the prefix followed by the action's current status.
    if (m_playPause) m_playPause->setLabel(QStringLiteral("播放或暂停") + m_model.actionStatus(m_action));
}

} // namespace vantermoor::ui
