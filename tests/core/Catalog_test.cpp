/*
 * Checks the built-in action catalogue, the scene-only brightness entry, scene validation and the
 * queue of interactive scene actions against fixed tables. The catalogue tables fix each built-in
 * id's position, kind, interaction, text and category. Scene tests build SceneDefinition values
 * through scene() and compare the message thrown by validate(), captured by failure(), with the
 * expected sentence. SceneActionQueue is driven through its constructor, current(), remaining()
 * and advance(), including indexes set out of range by hand.
 */
#include "core/Catalog.h"
#include "core/Error.h"
#include "core/Models.h"
#include "support/Failure.h"
#include "support/PrintTo.h"

#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace vantermoor;
using namespace vantermoor::testing;

namespace {

// Non-finite brightness levels: NaN compares false against any bound and infinity lies above every
// bound, and the validation cases require both to be refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each expected sentence stands for one validation rule and is compared verbatim with the thrown
// message; the rules are checked in the order name and emptiness, then actions, then the toggle
// and brightness values.
const QString kIncomplete = QStringLiteral("请填写名称并至少选择一项功能");
const QString kBadActions = QStringLiteral("场景包含无法识别或重复的操作，请重新编辑");
const QString kBadBrightness = QStringLiteral("请设置有效的亮度");
const QString kBadToggle = QStringLiteral("场景开关的目标状态无效");

// Shorthands for the two SettingValue forms: a toggle switched on, and a level given as a
// fraction.
SettingValue on() { return SettingValue::toggle(true); }
SettingValue level(double fraction) { return SettingValue::level(fraction); }

// The id, symbol, detail and integer argument are fixed because validate() never examines them, as
// IdSymbolDetailAndMinutesAreNotExamined shows; only the name, changes and actions vary per case.
SceneDefinition scene(QString name, SettingChanges changes, QStringList actions) {
    return SceneDefinition(QStringLiteral("scene"), std::move(name), QStringLiteral("star"), QStringLiteral("detail"), 10, std::move(changes),
                           std::move(actions));
}

// Renders an interaction as one comparable string, e.g. "toggle(awake)" or "choice(audio)"; key()
// and choiceValue() are dereferenced only in the cases that carry that payload.
QString describe(const ActionInteraction &interaction) {
    switch (interaction.kind()) {
    case ActionInteraction::Case::toggle:
        return QStringLiteral("toggle(%1)").arg(interaction.key()->rawValue());
    case ActionInteraction::Case::choice:
        return QStringLiteral("choice(%1)").arg(rawValue(*interaction.choiceValue()));
    case ActionInteraction::Case::immediate:
        return QStringLiteral("immediate");
    case ActionInteraction::Case::review:
        return QStringLiteral("review");
    case ActionInteraction::Case::unavailable:
        return QStringLiteral("unavailable");
    }
    // Reached only for a kind outside the listed cases; the empty string matches no expected
    // entry, so such a value fails the comparison.
    return {};
}

// Builds a QSet from UTF-8 literals so it can be compared with the catalogue's id sets regardless
// of order.
QSet<QString> idSet(std::initializer_list<const char *> ids) {
    QSet<QString> set;
    for (const char *id : ids) set.insert(QString::fromUtf8(id));
    return set;
}

// ---------------------------------------------------------------------------------------------
// The built-in catalogue

TEST(ActionCatalog, BuiltInIdsKindsAndInteractionsInDisplayOrder) {
    // id, kind, interaction
    const char *expected[][3] = {
        {"awake", "toggle", "toggle(awake)"},
        {"desktop", "toggle", "toggle(desktop)"},
        {"dark", "toggle", "toggle(dark)"},
        {"mic", "toggle", "toggle(mic)"},
        {"dnd", "toggle", "toggle(dnd)"},
        {"hidden", "toggle", "toggle(hidden)"},
        {"dock", "toggle", "toggle(dock)"},
        {"headphones", "action", "choice(audio)"},
        {"clean", "action", "immediate"},
        {"lock", "action", "immediate"},
        {"eject", "action", "choice(disks)"},
        {"saver", "action", "immediate"},
        {"sleep", "action", "immediate"},
        {"clipboard", "action", "review"},
        {"windows", "action", "immediate"},
        {"music", "action", "choice(music)"},
        {"night", "toggle", "toggle(night)"},
        {"truetone", "toggle", "toggle(truetone)"},
        {"stage", "toggle", "toggle(stage)"},
        {"widgets", "toggle", "toggle(widgets)"},
        {"resolution", "action", "choice(resolution)"},
        {"keyboard", "action", "immediate"},
        {"lowpower", "toggle", "toggle(lowpower)"},
        {"energy", "action", "choice(energy)"},
        {"trash", "action", "review"},
        {"xcode", "action", "review"},
    };
    const auto &actions = ActionDefinition::builtIn();
    // ASSERT rather than EXPECT, so the loop never indexes past the end of expected when the sizes
    // differ.
    ASSERT_EQ(actions.size(), std::size(expected));
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const ActionDefinition &action = actions[i];
        // Tags every failure inside the loop with the row index.
        SCOPED_TRACE(i);
        EXPECT_EQ(action.id, QString::fromUtf8(expected[i][0]));
        const auto kind = action.kind.kind();
        // Maps the kind to the table's word; any third case prints "pending", which no built-in
        // row expects.
        EXPECT_EQ(kind == ActionDefinition::Kind::Case::toggle ? "toggle" : kind == ActionDefinition::Kind::Case::action ? "action" : "pending",
                  std::string(expected[i][1]));
        // A toggle is bound to the setting whose raw value is its id.
        if (kind == ActionDefinition::Kind::Case::toggle) {
            // key() is dereferenced only inside this branch, where the kind is a toggle and
            // therefore carries a key.
            EXPECT_EQ(action.kind.key()->rawValue(), action.id);
        }
        EXPECT_EQ(describe(action.interaction()), QString::fromUtf8(expected[i][2]));
        // mid(1) drops the leading entry of categories(), which no action carries; the
        // per-category counts below cover only the other four.
        EXPECT_TRUE(ActionDefinition::categories().mid(1).contains(action.category)) << action.category.toStdString();
    }
    // A second call yields the same address, so builtIn() returns a reference to one stored list
    // instead of building a new one each time.
    EXPECT_EQ(&ActionDefinition::builtIn(), &actions);  // built once
    // Brightness is not a built-in action; it exists only through SceneCatalog::brightness().
    EXPECT_EQ(ActionDefinition::find(QStringLiteral("brightness")), nullptr);
}

TEST(ActionCatalog, FullRowsAsShown) {
    struct Row { const char *id, *name, *symbol, *category, *detail; };
    // Spot-checks the text fields of ten entries; the remaining entries are covered only by id,
    // kind and interaction above.
    const Row rows[] = {
        {"awake", "保持唤醒", "cup.and.saucer", "专注与电源", "防止空闲睡眠与屏幕自动熄灭；不阻止合盖或主动睡眠"},
        {"dock", "自动隐藏 Dock", "dock.rectangle", "桌面与显示", "自动隐藏程序坞，操作时需要自动化访问"},
        {"headphones", "音频输出", "headphones", "音频与设备", "直接选择声音输出设备，或连接蓝牙耳机"},
        {"clean", "屏幕清洁", "sparkles", "快捷操作", "覆盖屏幕并拦截键盘；长按 Esc 三秒或点击退出"},
        {"sleep", "显示器休眠", "display.trianglebadge.exclamationmark", "快捷操作", "立即熄灭显示器，不退出正在运行的应用"},
        {"windows", "隐藏其他窗口", "macwindow.on.rectangle", "桌面与显示", "保留使用面板前的应用，隐藏其他应用窗口"},
        {"music", "播放 / 暂停音乐", "playpause", "音频与设备", "控制你选择的音乐应用，首次使用按需请求自动化访问"},
        {"resolution", "屏幕分辨率", "display", "桌面与显示", "选择显示器与缩放分辨率；15 秒未确认会自动恢复"},
        {"lowpower", "低电量模式", "battery.25", "专注与电源", "切换当前供电来源的低电量模式，修改时由系统请求管理员授权"},
        {"xcode", "Xcode 缓存清理", "hammer", "快捷操作", "扫描可重建的编译与索引缓存，选择后移入废纸篓"},
    };
    for (const Row &row : rows) {
        const ActionDefinition *action = ActionDefinition::find(QString::fromUtf8(row.id));
        // ASSERT so the lines after it never dereference a null result.
        ASSERT_NE(action, nullptr) << row.id;
        EXPECT_EQ(action->name, QString::fromUtf8(row.name)) << row.id;
        EXPECT_EQ(action->symbol, QString::fromUtf8(row.symbol)) << row.id;
        EXPECT_EQ(action->category, QString::fromUtf8(row.category)) << row.id;
        EXPECT_EQ(action->detail, QString::fromUtf8(row.detail)) << row.id;
    }
}

TEST(ActionCatalog, CategoriesAndCounts) {
    // The order of categories() is part of the contract, with the catch-all entry first.
    EXPECT_EQ(ActionDefinition::categories(), (QStringList{QStringLiteral("全部"), QStringLiteral("桌面与显示"), QStringLiteral("专注与电源"),
                                                           QStringLiteral("音频与设备"), QStringLiteral("快捷操作")}));
    QMap<QString, int> perCategory;
    QMap<QString, int> perInteraction;
    QSet<QString> ids;
    for (const ActionDefinition &action : ActionDefinition::builtIn()) {
        ++perCategory[action.category];
        QString interaction = describe(action.interaction());
        // left(indexOf('(')) keeps the case word: for "toggle(dark)" the parenthesis is at index
        // 6, giving "toggle"; for "review" indexOf returns -1 and left(-1) returns the whole
        // string.
        ++perInteraction[interaction.left(interaction.indexOf(QLatin1Char('(')))];
        ids.insert(action.id);
    }
    // 26 distinct ids equals the 26 table rows, so no id repeats.
    EXPECT_EQ(ids.size(), 26);
    // 10 + 4 + 4 + 8 = 26 and 12 + 5 + 6 + 3 = 26, so each action lands in exactly one category
    // and one interaction bucket.
    EXPECT_EQ(perCategory, (QMap<QString, int>{{QStringLiteral("桌面与显示"), 10}, {QStringLiteral("专注与电源"), 4},
                                               {QStringLiteral("音频与设备"), 4}, {QStringLiteral("快捷操作"), 8}}));
    EXPECT_EQ(perInteraction, (QMap<QString, int>{{QStringLiteral("toggle"), 12}, {QStringLiteral("choice"), 5},
                                                  {QStringLiteral("immediate"), 6}, {QStringLiteral("review"), 3}}));
}

TEST(ActionCatalog, ChoicesHaveTheirCaseNames) {
    // Each choice's raw value is its own case name, and describe() prints these names inside
    // "choice(...)".
    const std::pair<ActionChoice, const char *> choices[] = {{ActionChoice::audio, "audio"}, {ActionChoice::energy, "energy"},
                                                             {ActionChoice::resolution, "resolution"}, {ActionChoice::disks, "disks"},
                                                             {ActionChoice::music, "music"}};
    QSet<ActionChoice> distinct;
    for (const auto &[choice, raw] : choices) {
        EXPECT_EQ(rawValue(choice), QString::fromUtf8(raw));
        distinct.insert(choice);
    }
    // Five distinct set members means no two choices compare equal.
    EXPECT_EQ(distinct.size(), 5);
    // The automatic action's raw value equals the catalogue id "windows", which is how
    // automaticActions() ties entries of the actions list to it.
    EXPECT_EQ(rawValue(SceneAutomaticAction::hideOtherWindows), QStringLiteral("windows"));
}

TEST(ActionCatalog, InteractionsOfActionsOutsideTheCatalogue) {
    using Kind = ActionDefinition::Kind;
    // Only the id and the kind are set; the text fields stay empty, so any interaction that
    // results comes from these two alone.
    auto make = [](const char *id, Kind kind) { return ActionDefinition(QString::fromUtf8(id), {}, {}, {}, {}, kind); };
    // A pending kind gives unavailable for any id, even "headphones", whose built-in entry is a
    // choice.
    EXPECT_EQ(make("later", Kind::pending()).interaction(), ActionInteraction::unavailable());
    EXPECT_EQ(make("headphones", Kind::pending()).interaction(), ActionInteraction::unavailable());
    // An action kind whose id is not in the catalogue falls back to review, while the catalogue's
    // "lock" is immediate, so action interactions are looked up by id.
    EXPECT_EQ(make("anything", Kind::action()).interaction(), ActionInteraction::review());
    // For a toggle the key comes from the kind, not the id: "lock" bound to dark yields
    // toggle(dark).
    EXPECT_EQ(make("lock", Kind::toggle(SettingKey::dark)).interaction(), ActionInteraction::toggle(SettingKey::dark));

    // Interactions compare case and payload.
    EXPECT_NE(ActionInteraction::toggle(SettingKey::dark), ActionInteraction::toggle(SettingKey::dnd));
    EXPECT_NE(ActionInteraction::choice(ActionChoice::audio), ActionInteraction::choice(ActionChoice::music));
    EXPECT_EQ(ActionInteraction::choice(ActionChoice::disks), ActionInteraction::choice(ActionChoice::disks));
    EXPECT_NE(ActionInteraction::immediate(), ActionInteraction::review());
}

TEST(ActionCatalog, SceneSettingIsTheKeyOfToggleInteractionsOnly) {
    // all() includes brightness as well as the built-ins.
    for (const ActionDefinition &action : SceneCatalog::all()) {
        const auto setting = action.sceneSetting();
        if (action.interaction().kind() == ActionInteraction::Case::toggle) {
            ASSERT_TRUE(setting.has_value()) << action.id.toStdString();
            // For every toggle in the catalogue, the setting key's raw value equals the action id.
            EXPECT_EQ(setting->rawValue(), action.id);
        } else {
            EXPECT_FALSE(setting.has_value()) << action.id.toStdString();
        }
    }
    // headphones is a choice, so it has no scene setting even though it is a catalogue action.
    EXPECT_FALSE(ActionDefinition::find(QStringLiteral("headphones"))->sceneSetting().has_value());
    EXPECT_EQ(SceneCatalog::brightness().sceneSetting(), SettingKey(SettingKey::brightness));
}

TEST(ActionCatalog, SceneInstructionPerKind) {
    // Every toggle, brightness included, shares one instruction; each non-toggle interaction case
    // has its own.
    const std::pair<const char *, const char *> cases[] = {
        {"awake", "自动应用，结束场景时恢复"},
        {"lowpower", "自动应用，结束场景时恢复"},
        {"brightness", "自动应用，结束场景时恢复"},
        {"windows", "开始场景时自动隐藏其他应用，不自动恢复"},
        {"headphones", "运行时选择输出设备，不自动恢复"},
        {"energy", "运行时选择模式，按需请求系统授权，不自动恢复"},
        {"resolution", "运行时选择并预览，15 秒内确认保留"},
        {"eject", "运行时选择要推出的磁盘，无法自动恢复"},
        {"music", "运行时选择播放器，点按播放或暂停"},
        {"lock", "运行时点按执行，不自动恢复"},
        {"keyboard", "运行时点按执行，不自动恢复"},
        {"clipboard", "运行时由你检查并确认，不会静默清理"},
        {"xcode", "运行时由你检查并确认，不会静默清理"},
    };
    for (const auto &[id, text] : cases) {
        const QString key = QString::fromUtf8(id);
        const auto &all = SceneCatalog::all();
        // Searches all() instead of find(), because brightness is only present there.
        const auto found = std::find_if(all.begin(), all.end(), [&](const ActionDefinition &action) { return action.id == key; });
        ASSERT_NE(found, all.end()) << id;
        EXPECT_EQ(found->sceneInstruction(), QString::fromUtf8(text)) << id;
    }
    // Every catalogue action has an instruction.
    for (const ActionDefinition &action : SceneCatalog::all()) EXPECT_FALSE(action.sceneInstruction().isEmpty()) << action.id.toStdString();

    using Kind = ActionDefinition::Kind;
    // A pending kind with an id that has no special rule gets the runtime-availability sentence.
    EXPECT_EQ(ActionDefinition(QStringLiteral("later"), {}, {}, {}, {}, Kind::pending()).sceneInstruction(), QStringLiteral("运行时查看可用状态"));
    // The rule for "windows" comes before the rule for its interaction.
    EXPECT_EQ(ActionDefinition(QStringLiteral("windows"), {}, {}, {}, {}, Kind::pending()).sceneInstruction(),
              QStringLiteral("开始场景时自动隐藏其他应用，不自动恢复"));
}

// ---------------------------------------------------------------------------------------------
// What a scene may contain

TEST(SceneCatalog, BrightnessIsSceneOnlyAndClosesTheList) {
    const ActionDefinition &brightness = SceneCatalog::brightness();
    EXPECT_EQ(brightness.id, QStringLiteral("brightness"));
    EXPECT_EQ(brightness.name, QStringLiteral("主显示器亮度"));
    EXPECT_EQ(brightness.symbol, QStringLiteral("sun.max"));
    EXPECT_EQ(brightness.category, QStringLiteral("桌面与显示"));
    EXPECT_EQ(brightness.detail, QStringLiteral("调节支持的主显示器亮度"));
    // Brightness is presented as a toggle interaction on its key, yet validation accepts only a
    // level value for it.
    EXPECT_EQ(brightness.interaction(), ActionInteraction::toggle(SettingKey::brightness));

    const auto &all = SceneCatalog::all();
    const auto &builtIn = ActionDefinition::builtIn();
    // 27 = the 26 built-ins plus brightness.
    ASSERT_EQ(all.size(), 27u);
    // all() keeps the built-in order as its prefix.
    for (std::size_t i = 0; i < builtIn.size(); ++i) EXPECT_EQ(all[i].id, builtIn[i].id) << i;
    EXPECT_EQ(all.back().id, QStringLiteral("brightness"));
    // Brightness is never duplicated in the built-in list, so find() and all() cannot disagree
    // about it.
    for (const ActionDefinition &action : builtIn) EXPECT_NE(action.id, QStringLiteral("brightness"));
}

TEST(SceneCatalog, OperationAndInteractiveIds) {
    // The 14 non-toggle built-ins plus "dnd", the one toggle that may also appear in a scene's
    // actions list.
    const QSet<QString> operations = idSet({"headphones", "clean", "lock", "eject", "saver", "sleep", "clipboard", "windows", "music",
                                            "resolution", "keyboard", "energy", "trash", "xcode", "dnd"});
    EXPECT_EQ(SceneCatalog::operationIDs(), operations);
    QSet<QString> interactive = operations;
    // windows is an operation but not interactive: it runs automatically at scene start, so the
    // queue leaves it out.
    interactive.remove(QStringLiteral("windows"));
    EXPECT_EQ(SceneCatalog::interactiveIDs(), interactive);
    EXPECT_EQ(SceneCatalog::interactiveIDs().size(), 14);
}

// ---------------------------------------------------------------------------------------------
// Scene validation

TEST(SceneValidation, FirstBrokenRuleDecidesTheMessage) {
    // label names the failing row; message holds the expected thrown sentence, or is empty for a
    // scene that must pass.
    struct Case { const char *label; QString name; SettingChanges changes; QStringList actions; QString message; };
    const QString named = QStringLiteral("专注");
    // Blank names, including ones made only of whitespace, count as missing, and naming errors win
    // over action errors, which win over value errors.
    const Case cases[] = {
        {"blank name with a change", QStringLiteral("   "), {{SettingKey::dark, on()}}, {}, kIncomplete},
        {"empty name", QString(), {{SettingKey::dark, on()}}, {}, kIncomplete},
        {"blank name wins over bad actions", QStringLiteral("\t"), {}, {QStringLiteral("nope")}, kIncomplete},
        {"nothing chosen", named, {}, {}, kIncomplete},
        {"duplicate action", named, {}, {QStringLiteral("lock"), QStringLiteral("lock")}, kBadActions},
        {"toggle id is no operation", named, {}, {QStringLiteral("awake")}, kBadActions},
        {"brightness is no operation", named, {}, {QStringLiteral("brightness")}, kBadActions},
        {"unknown action", named, {{SettingKey::dark, on()}}, {QStringLiteral("Lock")}, kBadActions},
        {"actions before changes", named, {{SettingKey::brightness, on()}}, {QStringLiteral("nope")}, kBadActions},
        {"dnd as an action", named, {}, {QStringLiteral("dnd")}, QString()},
        {"windows as an action", named, {}, {QStringLiteral("windows")}, QString()},
        {"dnd as change and action", named, {{SettingKey::dnd, on()}}, {QStringLiteral("dnd")}, QString()},
        {"every operation once", named, {},
         {QStringLiteral("headphones"), QStringLiteral("clean"), QStringLiteral("lock"), QStringLiteral("eject"), QStringLiteral("saver"),
          QStringLiteral("sleep"), QStringLiteral("clipboard"), QStringLiteral("windows"), QStringLiteral("music"), QStringLiteral("resolution"),
          QStringLiteral("keyboard"), QStringLiteral("energy"), QStringLiteral("trash"), QStringLiteral("xcode"), QStringLiteral("dnd")},
         QString()},
        {"brightness 0.05", named, {{SettingKey::brightness, level(0.05)}}, {}, QString()},
        {"brightness 1.0", named, {{SettingKey::brightness, level(1.0)}}, {}, QString()},
        {"brightness 0.049", named, {{SettingKey::brightness, level(0.049)}}, {}, kBadBrightness},
        {"brightness 0", named, {{SettingKey::brightness, level(0.0)}}, {}, kBadBrightness},
        {"brightness 1.01", named, {{SettingKey::brightness, level(1.01)}}, {}, kBadBrightness},
        {"brightness NaN", named, {{SettingKey::brightness, level(kNaN)}}, {}, kBadBrightness},
        {"brightness infinity", named, {{SettingKey::brightness, level(kInfinity)}}, {}, kBadBrightness},
        {"brightness toggle", named, {{SettingKey::brightness, on()}}, {}, kBadBrightness},
        {"dark as a level", named, {{SettingKey::dark, level(1.0)}}, {}, kBadToggle},
        // Entries are examined in ascending raw-value order: "awake" < "brightness" < "dark".
        {"awake before brightness", named, {{SettingKey::awake, level(0.5)}, {SettingKey::brightness, level(2.0)}}, {}, kBadToggle},
        {"brightness before dark", named, {{SettingKey::dark, level(0.5)}, {SettingKey::brightness, level(2.0)}}, {}, kBadBrightness},
        {"every toggle on", named,
         [] {
             SettingChanges every;
             // insert_or_assign covers every key once; brightness gets 0.5 because a toggle value
             // is refused for it.
             for (const SettingKey key : SettingKey::allCases()) every.insert_or_assign(key, key == SettingKey::brightness ? level(0.5) : on());
             return every;
         }(),
         {}, QString()},
    };
    for (const Case &c : cases) {
        // failure() runs the lambda and yields the message it threw; the rows expecting QString()
        // are the ones that must not throw.
        EXPECT_EQ(failure([&] { scene(c.name, c.changes, c.actions).validate(); }), c.message) << c.label;
    }
    // The thrown type is VantermoorError, so callers catching that type receive these messages.
    EXPECT_THROW(scene(QString(), {}, {}).validate(), VantermoorError);
}

TEST(SceneValidation, IdSymbolDetailAndMinutesAreNotExamined) {
    // An empty id, symbol and detail and a minutes value of -5 pass, because only the name,
    // changes and actions are checked.
    const SceneDefinition odd(QString(), QStringLiteral("名"), QString(), QString(), -5, {{SettingKey::mic, on()}}, {});
    EXPECT_NO_THROW(odd.validate());
}

TEST(SceneAutomaticActions, OneHideOtherWindowsPerWindowsEntry) {
    using Automatic = std::vector<SceneAutomaticAction>;
    // One hideOtherWindows value per "windows" entry, in list order.
    const auto hide = SceneAutomaticAction::hideOtherWindows;
    struct Case { QStringList actions; Automatic expected; };
    const Case cases[] = {
        {{QStringLiteral("eject"), QStringLiteral("windows")}, {hide}},
        {{}, {}},
        {{QStringLiteral("lock"), QStringLiteral("music")}, {}},
        {{QStringLiteral("windows"), QStringLiteral("windows")}, {hide, hide}},  // not validated here
        {{QStringLiteral("Windows")}, {}},
    };
    for (const Case &c : cases) {
        // automaticActions() does no validation and matches "windows" case-sensitively, so
        // "Windows" is ignored while a repeated entry yields two actions.
        EXPECT_EQ(scene(QStringLiteral("n"), {}, c.actions).automaticActions(), c.expected) << c.actions.join(QLatin1Char(',')).toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// The queue of interactive actions

TEST(SceneActionQueue, KeepsInteractiveActionsInOrderAndAdvancesToTheEnd) {
    const SceneDefinition definition(QStringLiteral("evening"), QStringLiteral("晚间"), {}, {}, 0, {},
                                     {QStringLiteral("windows"), QStringLiteral("eject"), QStringLiteral("music")});
    // The constructor copies the scene's id and name and keeps only interactive ids, in their
    // original order.
    SceneActionQueue queue(definition);
    EXPECT_EQ(queue.sceneID, QStringLiteral("evening"));
    EXPECT_EQ(queue.sceneName, QStringLiteral("晚间"));
    // windows is dropped, so the queue starts at eject.
    EXPECT_EQ(queue.actions, (QStringList{QStringLiteral("eject"), QStringLiteral("music")}));
    EXPECT_EQ(queue.index, 0);
    EXPECT_EQ(queue.current(), QStringLiteral("eject"));
    EXPECT_EQ(queue.remaining(), 2);

    // advance() moves the index only while current() has a value.
    queue.advance();
    EXPECT_EQ(queue.current(), QStringLiteral("music"));
    EXPECT_EQ(queue.remaining(), 1);
    queue.advance();
    EXPECT_FALSE(queue.current().has_value());
    EXPECT_EQ(queue.remaining(), 0);
    // At index 2, which equals the size, there is no current action, so advance() leaves the index
    // at 2.
    queue.advance();
    EXPECT_EQ(queue.index, 2);
    EXPECT_FALSE(queue.current().has_value());
    EXPECT_EQ(queue.remaining(), 0);
}

TEST(SceneActionQueue, OutOfRangeIndexesNeitherMoveNorGiveACurrentAction) {
    SceneActionQueue queue(scene(QStringLiteral("n"), {}, {QStringLiteral("lock"), QStringLiteral("sleep")}));
    // index is a public field, so it can be set out of range directly.
    queue.index = 5;
    EXPECT_FALSE(queue.current().has_value());
    // Past the end, remaining() is 0 rather than negative.
    EXPECT_EQ(queue.remaining(), 0);
    queue.advance();
    EXPECT_EQ(queue.index, 5);
    queue.index = -1;
    EXPECT_FALSE(queue.current().has_value());
    // remaining() is size minus index when the index is not past the end: 2 - (-1) = 3, although
    // current() is empty and advance() does not move.
    EXPECT_EQ(queue.remaining(), 3);
    queue.advance();
    EXPECT_EQ(queue.index, -1);
}

TEST(SceneActionQueue, EmptyWhenTheSceneHasOnlyAutomaticActionsOrSettings) {
    for (const QStringList &actions : {QStringList{QStringLiteral("windows")}, QStringList{}}) {
        // Both a scene with only "windows" and one with no actions leave an empty queue.
        SceneActionQueue queue(scene(QStringLiteral("n"), {{SettingKey::dark, on()}}, actions));
        EXPECT_TRUE(queue.actions.isEmpty());
        EXPECT_FALSE(queue.current().has_value());
        EXPECT_EQ(queue.remaining(), 0);
        queue.advance();
        // With nothing to advance through, the index stays at 0.
        EXPECT_EQ(queue.index, 0);
    }
}

TEST(SceneActionQueue, AnInvalidSceneFailsWithItsValidationMessage) {
    // The constructor validates the scene, so an invalid one throws the same message validate()
    // would; the queue variable itself is never used.
    EXPECT_EQ(failure([] { const SceneActionQueue queue(scene(QStringLiteral("n"), {}, {QStringLiteral("lock"), QStringLiteral("lock")})); }), kBadActions);
    EXPECT_EQ(failure([] { const SceneActionQueue queue(scene(QStringLiteral(" "), {}, {QStringLiteral("lock")})); }), kIncomplete);
    EXPECT_EQ(failure([] { const SceneActionQueue queue(scene(QStringLiteral("n"), {{SettingKey::brightness, level(0.0)}}, {QStringLiteral("lock")})); }),
              kBadBrightness);
}

TEST(SceneActionQueue, EqualityComparesEveryField) {
    const SceneActionQueue base(scene(QStringLiteral("n"), {}, {QStringLiteral("lock"), QStringLiteral("trash")}));
    // Each mutation starts from a fresh copy of base, so exactly one field differs at a time.
    SceneActionQueue other = base;
    EXPECT_EQ(base, other);
    // advance() changes only the index, so the index takes part in equality.
    other.advance();
    EXPECT_NE(base, other);
    other = base;
    other.sceneName = QStringLiteral("m");
    EXPECT_NE(base, other);
    other = base;
    other.sceneID = QStringLiteral("x");
    EXPECT_NE(base, other);
    other = base;
    other.actions.removeLast();
    EXPECT_NE(base, other);
}

} // namespace
