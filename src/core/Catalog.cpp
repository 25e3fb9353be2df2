/*
 * Defines the built-in panel actions as one static table and derives, from each action's kind and
 * id, how it is offered, which setting it drives in a scene and the line describing its scene
 * behaviour. SceneCatalog builds the id sets a scene may hold from that same table.
 * SceneDefinition::validate checks a scene against those sets, and SceneActionQueue keeps a
 * validated scene's interactive actions for stepping with current and advance. Every table is a
 * function-local static, built on its first call and only read afterwards, so references and
 * pointers into it stay valid for the program's life.
 */
#include "core/Catalog.h"

#include "core/Error.h"

#include <QHash>

#include <algorithm>

namespace vantermoor {

// Every enumerator has a case, so the trailing empty string is reached only for a value outside
// the enum.
QString rawValue(ActionChoice choice) {
    switch (choice) {
    case ActionChoice::audio:
        return QStringLiteral("audio");
    case ActionChoice::energy:
        return QStringLiteral("energy");
    case ActionChoice::resolution:
        return QStringLiteral("resolution");
    case ActionChoice::disks:
        return QStringLiteral("disks");
    case ActionChoice::music:
        return QStringLiteral("music");
    }
    return {};
}

// "windows" matches the id of the built-in action that automaticActions maps to this value.
QString rawValue(SceneAutomaticAction action) {
    switch (action) {
    case SceneAutomaticAction::hideOtherWindows:
        return QStringLiteral("windows");
    }
    return {};
}

ActionDefinition::ActionDefinition(QString id, QString name, QString symbol, QString category, QString detail, Kind kind)
    : id(std::move(id)), name(std::move(name)), symbol(std::move(symbol)), category(std::move(category)), detail(std::move(detail)),
      kind(kind) {}

// Ids must stay unique, because find returns the first match and interaction picks the chooser or
// immediate behaviour by id. A toggle entry carries its SettingKey. An action entry whose id is in
// neither table in interaction becomes a review action, as "clipboard", "trash" and "xcode" do.
const std::vector<ActionDefinition> &ActionDefinition::builtIn() {
    using Kind = ActionDefinition::Kind;
    static const std::vector<ActionDefinition> actions{
        {QStringLiteral("awake"), QStringLiteral("保持唤醒"), QStringLiteral("cup.and.saucer"), QStringLiteral("专注与电源"),
         QStringLiteral("防止空闲睡眠与屏幕自动熄灭；不阻止合盖或主动睡眠"), Kind::toggle(SettingKey::awake)},
        {QStringLiteral("desktop"), QStringLiteral("隐藏桌面"), QStringLiteral("eye.slash"), QStringLiteral("桌面与显示"),
         QStringLiteral("隐藏桌面文件，不移动或删除文件；需要重新载入访达"), Kind::toggle(SettingKey::desktop)},
        {QStringLiteral("dark"), QStringLiteral("深色模式"), QStringLiteral("moon"), QStringLiteral("桌面与显示"),
         QStringLiteral("切换系统外观，首次操作可能需要自动化访问"), Kind::toggle(SettingKey::dark)},
        {QStringLiteral("mic"), QStringLiteral("麦克风静音"), QStringLiteral("mic.slash"), QStringLiteral("音频与设备"),
         QStringLiteral("控制当前输入设备的静音或输入音量，不代表硬件断麦"), Kind::toggle(SettingKey::mic)},
        {QStringLiteral("dnd"), QStringLiteral("勿扰模式"), QStringLiteral("moon.zzz"), QStringLiteral("专注与电源"),
         QStringLiteral("直接开启或关闭勿扰模式，首次使用一键安装配套快捷指令"), Kind::toggle(SettingKey::dnd)},
        {QStringLiteral("hidden"), QStringLiteral("显示隐藏文件"), QStringLiteral("eye"), QStringLiteral("桌面与显示"),
         QStringLiteral("在访达中显示隐藏文件，需要重新载入访达"), Kind::toggle(SettingKey::hidden)},
        {QStringLiteral("dock"), QStringLiteral("自动隐藏 Dock"), QStringLiteral("dock.rectangle"), QStringLiteral("桌面与显示"),
         QStringLiteral("自动隐藏程序坞，操作时需要自动化访问"), Kind::toggle(SettingKey::dock)},
        {QStringLiteral("headphones"), QStringLiteral("音频输出"), QStringLiteral("headphones"), QStringLiteral("音频与设备"),
         QStringLiteral("直接选择声音输出设备，或连接蓝牙耳机"), Kind::action()},
        {QStringLiteral("clean"), QStringLiteral("屏幕清洁"), QStringLiteral("sparkles"), QStringLiteral("快捷操作"),
         QStringLiteral("覆盖屏幕并拦截键盘；长按 Esc 三秒或点击退出"), Kind::action()},
        {QStringLiteral("lock"), QStringLiteral("锁定屏幕"), QStringLiteral("lock"), QStringLiteral("快捷操作"),
         QStringLiteral("立即锁定当前登录会话"), Kind::action()},
        {QStringLiteral("eject"), QStringLiteral("推出磁盘"), QStringLiteral("eject"), QStringLiteral("音频与设备"),
         QStringLiteral("选择并安全推出外接可推出卷宗"), Kind::action()},
        {QStringLiteral("saver"), QStringLiteral("启动屏保"), QStringLiteral("display"), QStringLiteral("快捷操作"),
         QStringLiteral("打开系统屏幕保护程序"), Kind::action()},
        {QStringLiteral("sleep"), QStringLiteral("显示器休眠"), QStringLiteral("display.trianglebadge.exclamationmark"), QStringLiteral("快捷操作"),
         QStringLiteral("立即熄灭显示器，不退出正在运行的应用"), Kind::action()},
        {QStringLiteral("clipboard"), QStringLiteral("清空剪贴板"), QStringLiteral("clipboard"), QStringLiteral("快捷操作"),
         QStringLiteral("清空前会要求确认"), Kind::action()},
        {QStringLiteral("windows"), QStringLiteral("隐藏其他窗口"), QStringLiteral("macwindow.on.rectangle"), QStringLiteral("桌面与显示"),
         QStringLiteral("保留使用面板前的应用，隐藏其他应用窗口"), Kind::action()},
        {QStringLiteral("music"), QStringLiteral("播放 / 暂停音乐"), QStringLiteral("playpause"), QStringLiteral("音频与设备"),
         QStringLiteral("控制你选择的音乐应用，首次使用按需请求自动化访问"), Kind::action()},
        {QStringLiteral("night"), QStringLiteral("夜览"), QStringLiteral("sun.max"), QStringLiteral("桌面与显示"),
         QStringLiteral("切换夜览，保持系统原有的定时计划"), Kind::toggle(SettingKey::night)},
        {QStringLiteral("truetone"), QStringLiteral("原彩显示"), QStringLiteral("sun.max.circle"), QStringLiteral("桌面与显示"),
         QStringLiteral("在支持的内建显示器上切换原彩显示"), Kind::toggle(SettingKey::truetone)},
        {QStringLiteral("stage"), QStringLiteral("台前调度"), QStringLiteral("rectangle.3.group"), QStringLiteral("桌面与显示"),
         QStringLiteral("切换台前调度，状态从系统配置读取"), Kind::toggle(SettingKey::stage)},
        {QStringLiteral("widgets"), QStringLiteral("隐藏小组件"), QStringLiteral("square.grid.2x2"), QStringLiteral("桌面与显示"),
         QStringLiteral("隐藏当前桌面模式的小组件，保留另一模式的偏好"), Kind::toggle(SettingKey::widgets)},
        {QStringLiteral("resolution"), QStringLiteral("屏幕分辨率"), QStringLiteral("display"), QStringLiteral("桌面与显示"),
         QStringLiteral("选择显示器与缩放分辨率；15 秒未确认会自动恢复"), Kind::action()},
        {QStringLiteral("keyboard"), QStringLiteral("锁定键盘"), QStringLiteral("keyboard"), QStringLiteral("快捷操作"),
         QStringLiteral("临时拦截键盘，鼠标仍可用；长按 Esc 三秒或点击退出"), Kind::action()},
        {QStringLiteral("lowpower"), QStringLiteral("低电量模式"), QStringLiteral("battery.25"), QStringLiteral("专注与电源"),
         QStringLiteral("切换当前供电来源的低电量模式，修改时由系统请求管理员授权"), Kind::toggle(SettingKey::lowpower)},
        {QStringLiteral("energy"), QStringLiteral("能耗模式"), QStringLiteral("bolt.batteryblock"), QStringLiteral("专注与电源"),
         QStringLiteral("分别设置电池与电源适配器的能耗模式，按机型开放选项"), Kind::action()},
        {QStringLiteral("trash"), QStringLiteral("清空废纸篓"), QStringLiteral("trash"), QStringLiteral("快捷操作"),
         QStringLiteral("检查后确认永久清空所有已挂载卷宗的废纸篓"), Kind::action()},
        {QStringLiteral("xcode"), QStringLiteral("Xcode 缓存清理"), QStringLiteral("hammer"), QStringLiteral("快捷操作"),
         QStringLiteral("扫描可重建的编译与索引缓存，选择后移入废纸篓"), Kind::action()},
    };
    return actions;
}

// The four titles after "全部" are the category strings used in builtIn, so filtering by any of them
// matches at least one action.
const QStringList &ActionDefinition::categories() {
    static const QStringList titles{QStringLiteral("全部"), QStringLiteral("桌面与显示"), QStringLiteral("专注与电源"),
                                    QStringLiteral("音频与设备"), QStringLiteral("快捷操作")};
    return titles;
}

// This is a linear search over the static table, so the returned pointer never dangles.
// "brightness" gives nullptr because it lives only in SceneCatalog.
const ActionDefinition *ActionDefinition::find(const QString &id) {
    for (const ActionDefinition &action : builtIn()) {
        if (action.id == id) return &action;
    }
    return nullptr;
}

// A toggle's key is always set, because Kind::toggle is the only constructor that stores one, so
// the dereference holds. For plain actions the id decides: a chooser id gives a choice, an
// immediate id gives immediate, and anything else gives review. For example, "eject" gives the
// disks choice and "trash" gives review.
ActionInteraction ActionDefinition::interaction() const {
    switch (kind.kind()) {
    case Kind::Case::toggle:
        return ActionInteraction::toggle(*kind.key());
    case Kind::Case::pending:
        return ActionInteraction::unavailable();
    case Kind::Case::action:
        break;
    }
    static const QHash<QString, ActionChoice> choosers{
        {QStringLiteral("headphones"), ActionChoice::audio},     {QStringLiteral("energy"), ActionChoice::energy},
        {QStringLiteral("resolution"), ActionChoice::resolution}, {QStringLiteral("eject"), ActionChoice::disks},
        {QStringLiteral("music"), ActionChoice::music},
    };
    static const QSet<QString> immediates{QStringLiteral("clean"), QStringLiteral("keyboard"), QStringLiteral("lock"),
                                          QStringLiteral("saver"), QStringLiteral("sleep"),    QStringLiteral("windows")};
    // The chooser table is checked first, so an id placed in both tables would be offered as a
    // choice.
    if (const auto chooser = choosers.constFind(id); chooser != choosers.constEnd()) return ActionInteraction::choice(*chooser);
    if (immediates.contains(id)) return ActionInteraction::immediate();
    return ActionInteraction::review();
}

// The key comes from interaction rather than from kind directly, so a pending action yields no
// key, the same as a plain action.
std::optional<SettingKey> ActionDefinition::sceneSetting() const {
    const ActionInteraction offered = interaction();
    if (offered.kind() == ActionInteraction::Case::toggle) return offered.key();
    return std::nullopt;
}

// Toggles are answered first, and "windows" is answered before the switch because it would
// otherwise get the generic immediate line. Example: "lock" is immediate and gets "运行时点按执行…",
// while "trash" is review and gets "运行时由你检查…".
QString ActionDefinition::sceneInstruction() const {
    const ActionInteraction offered = interaction();
    if (offered.kind() == ActionInteraction::Case::toggle) return QStringLiteral("自动应用，结束场景时恢复");
    if (id == QLatin1String("windows")) return QStringLiteral("开始场景时自动隐藏其他应用，不自动恢复");
    switch (offered.kind()) {
    case ActionInteraction::Case::choice:
        switch (*offered.choiceValue()) {
        case ActionChoice::audio:
            return QStringLiteral("运行时选择输出设备，不自动恢复");
        case ActionChoice::energy:
            return QStringLiteral("运行时选择模式，按需请求系统授权，不自动恢复");
        case ActionChoice::resolution:
            return QStringLiteral("运行时选择并预览，15 秒内确认保留");
        case ActionChoice::disks:
            return QStringLiteral("运行时选择要推出的磁盘，无法自动恢复");
        case ActionChoice::music:
            return QStringLiteral("运行时选择播放器，点按播放或暂停");
        }
        break;
    case ActionInteraction::Case::immediate:
        return QStringLiteral("运行时点按执行，不自动恢复");
    case ActionInteraction::Case::review:
        return QStringLiteral("运行时由你检查并确认，不会静默清理");
    case ActionInteraction::Case::unavailable:
        return QStringLiteral("运行时查看可用状态");
    // Toggles were answered above, so this case only completes the switch.
    case ActionInteraction::Case::toggle:
        break;
    }
    // This is reached only if a choice holds a value outside ActionChoice.
    return {};
}

namespace SceneCatalog {

// This is a toggle on SettingKey::brightness that is not in builtIn, so it can appear in scenes
// without showing in the panel.
const ActionDefinition &brightness() {
    static const ActionDefinition action(QStringLiteral("brightness"), QStringLiteral("主显示器亮度"), QStringLiteral("sun.max"),
                                         QStringLiteral("桌面与显示"), QStringLiteral("调节支持的主显示器亮度"),
                                         ActionDefinition::Kind::toggle(SettingKey::brightness));
    return action;
}

const std::vector<ActionDefinition> &all() {
    // The built-in table is copied and brightness is appended once, so all() always lists builtIn
    // in order followed by brightness.
    static const std::vector<ActionDefinition> actions = [] {
        std::vector<ActionDefinition> list = ActionDefinition::builtIn();
        list.push_back(brightness());
        return list;
    }();
    return actions;
}

const QSet<QString> &operationIDs() {
    // "dnd" is a toggle in builtIn, yet it is added so that a scene may list it as an operation.
    // Every other toggle, such as "dark", is reachable only through a scene's changes. A pending
    // action would be included as well, since only toggles are filtered out.
    static const QSet<QString> ids = [] {
        QSet<QString> set{QStringLiteral("dnd")};
        for (const ActionDefinition &action : ActionDefinition::builtIn()) {
            if (action.kind.kind() != ActionDefinition::Kind::Case::toggle) set.insert(action.id);
        }
        return set;
    }();
    return ids;
}

const QSet<QString> &interactiveIDs() {
    // "windows" is dropped because automaticActions runs it when the scene starts, so the user is
    // never asked for it.
    static const QSet<QString> ids = [] {
        QSet<QString> set = operationIDs();
        set.remove(QStringLiteral("windows"));
        return set;
    }();
    return ids;
}

} // namespace SceneCatalog

void SceneDefinition::validate() const {
    const QString incomplete = QStringLiteral("请填写名称并至少选择一项功能");
    const QString badActions = QStringLiteral("场景包含无法识别或重复的操作，请重新编辑");
    // A blank name is reported with the same message as an empty scene.
    if (trimmedText(name).isEmpty()) throw VantermoorError(incomplete);
    if (itemCount() < 1) throw VantermoorError(incomplete);
    // Duplicates are found by comparing sizes: ["lock", "lock"] gives a set of 1 against a list of
    // 2.
    if (QSet<QString>(actions.begin(), actions.end()).size() != actions.size()) throw VantermoorError(badActions);
    for (const QString &action : actions) {
        if (!SceneCatalog::operationIDs().contains(action)) throw VantermoorError(badActions);
    }
    // Ascending raw-value order, so the first offending key is always the same one.
    for (const auto &[key, value] : changes) {
        if (key == SettingKey::brightness) {
            // Brightness must be a number from 0.05 to 1.0, both ends included: 0.05 passes and
            // 0.04 fails. Every other key must hold a toggle value.
            const auto fraction = value.number();
            // Written so that a NaN fails the range test.
            if (!fraction || !(*fraction >= 0.05 && *fraction <= 1.0)) throw VantermoorError(QStringLiteral("请设置有效的亮度"));
        } else if (!value.isToggle()) {
            throw VantermoorError(QStringLiteral("场景开关的目标状态无效"));
        }
    }
}

// One entry is produced per "windows" id. On a scene that passed validate this means at most one,
// because duplicates are rejected there.
std::vector<SceneAutomaticAction> SceneDefinition::automaticActions() const {
    std::vector<SceneAutomaticAction> automatic;
    for (const QString &action : actions) {
        if (action == QLatin1String("windows")) automatic.push_back(SceneAutomaticAction::hideOtherWindows);
    }
    return automatic;
}

// sceneID and sceneName are copied before validate runs. If validate throws, the exception leaves
// the constructor and no queue exists. Order is kept while non-interactive ids are filtered out.
// Example: ["windows", "lock", "headphones"] gives actions ["lock", "headphones"] with index 0.
SceneActionQueue::SceneActionQueue(const SceneDefinition &scene) : sceneID(scene.id), sceneName(scene.name) {
    scene.validate();
    for (const QString &action : scene.actions) {
        if (SceneCatalog::interactiveIDs().contains(action)) actions.append(action);
    }
}

// This is absent once advance has moved index past the last action, and also for an empty queue.
std::optional<QString> SceneActionQueue::current() const {
    if (index >= 0 && index < actions.size()) return actions.at(index);
    return std::nullopt;
}

// The result is clamped at zero. With 2 actions, index 1 gives 1 and index 2 gives 0.
qsizetype SceneActionQueue::remaining() const { return std::max<qsizetype>(0, actions.size() - index); }

void SceneActionQueue::advance() {
    // index never passes actions.size(), so calling advance again at the end changes nothing.
    if (index >= 0 && index < actions.size()) ++index;
}

} // namespace vantermoor
