// The action detail sheet over a model whose settings live in memory, on the simulated Mac: the
// state row of a switch in every state the model stores, the switch following the read-back and
// disabled while the model would refuse, the Do Not Disturb shortcut row, the run button, and the
// kinds without a switch.

#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/FavoriteSheetButton.h"
#include "ui/components/InfoNote.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SheetActions.h"
#include "ui/components/Switch.h"
#include "ui/components/SymbolImage.h"
#include "ui/sheets/ActionDetailSheet.h"
#include "ui/sheets/AwakeDetailSheet.h"
#include "ui/sheets/RoutePanels.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// What the state row shows.
struct StateRow {
    QString title;
    QString detail;
    bool active = false;
    bool switchShown = false;
    bool switchOn = false;

    friend bool operator==(const StateRow &, const StateRow &) = default;
    friend void PrintTo(const StateRow &row, std::ostream *out) {
        *out << row.title.toStdString() << " / " << row.detail.toStdString() << (row.active ? " active" : "")
             << (row.switchShown ? (row.switchOn ? " [on]" : " [off]") : " (symbol)");
    }
};

StateRow rowOf(const ActionDetailSheet *sheet) {
    const bool switchShown = !sheet->toggleSwitch()->isHidden();
    EXPECT_NE(switchShown, !sheet->stateSymbol()->isHidden()) << "the switch or the symbol, never both";
    return {sheet->stateRow()->titleLabel()->text(), sheet->stateRow()->detailLabel()->text(), sheet->stateRow()->isActive(), switchShown,
            switchShown && sheet->toggleSwitch()->isOn()};
}

const StateRow kOn{QStringLiteral("当前已开启"), QStringLiteral("此功能正在生效"), true, true, true};
const StateRow kOff{QStringLiteral("当前已关闭"), QStringLiteral("打开右侧开关即可启用"), false, true, false};
StateRow unread(const QString &detail) { return {QStringLiteral("暂时无法读取状态"), detail, false, false, false}; }

class ActionDetailSheetTest : public SheetFixture {
protected:
    ActionDetailSheet *openDetail(const QString &id) {
        open(SheetRoute::detail(id));
        return shown<ActionDetailSheet>();
    }

};

TEST_F(ActionDetailSheetTest, TheStateRowShowsEveryStateTheModelStores) {
    // Before the first read arrives.
    memory->suspend(MemoryGateway::Operation::read, SettingKey::dark);
    ActionDetailSheet *sheet = openDetail(QStringLiteral("dark"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(memory->suspendedCount(), 1) << "showing the sheet reads the settings again";
    EXPECT_EQ(rowOf(sheet), unread(QStringLiteral("正在读取状态…")));
    memory->release();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(rowOf(sheet), kOff) << "the row turns into the switch once the read arrives";

    struct Case {
        const char *name;
        std::function<void()> arrange;
        StateRow row;
    };
    const Case cases[] = {
        {"on", [&] { memory->set(SettingKey::dark, SettingValue::toggle(true)); }, kOn},
        {"off", [&] { memory->set(SettingKey::dark, SettingValue::toggle(false)); }, kOff},
        {"unreadable", [&] { memory->fail(MemoryGateway::Operation::read, SettingKey::dark, QStringLiteral("无法读取外观设置"), 1); },
         unread(QStringLiteral("无法读取外观设置"))},
        {"a level", [&] { memory->set(SettingKey::dark, SettingValue::level(0.5)); }, unread(QStringLiteral("已就绪"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        ASSERT_TRUE(await(model->refresh(false)));
        EXPECT_EQ(rowOf(sheet), c.row);
    }
}

TEST_F(ActionDetailSheetTest, TheSwitchAsksAndMovesOnlyWithTheReadBack) {
    ActionDetailSheet *sheet = openDetail(QStringLiteral("dark"));
    ASSERT_TRUE(settleAll());
    ASSERT_EQ(rowOf(sheet), kOff);

    // The system does not take the change: the switch stays where the read-back is.
    memory->ignoreWrites(SettingKey::dark, 1);
    sheet->toggleSwitch()->click();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(rowOf(sheet), kOff);
    EXPECT_EQ(model->banner(), QStringLiteral("系统未能应用此设置，请稍后重试"));

    // While the write is in flight the switch is disabled and still shows the last read.
    memory->suspend(MemoryGateway::Operation::write, SettingKey::dark);
    sheet->toggleSwitch()->click();
    EXPECT_FALSE(sheet->toggleSwitch()->isEnabled());
    EXPECT_FALSE(sheet->toggleSwitch()->isOn());
    memory->release();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(rowOf(sheet), kOn);
    EXPECT_TRUE(sheet->toggleSwitch()->isEnabled());
    EXPECT_EQ(model->toast(), QStringLiteral("深色模式已开启"));
}

TEST_F(ActionDetailSheetTest, TheSwitchIsDisabledWhileTheModelWouldRefuse) {
    ActionDetailSheet *sheet = openDetail(QStringLiteral("mic"));
    ASSERT_TRUE(settleAll());
    ASSERT_TRUE(sheet->toggleSwitch()->isEnabled());
    for (const bool throughModel : {false, true}) {
        SCOPED_TRACE(throughModel ? "a scene starting" : "the engine busy");
        holdSceneStart(*memory, throughModel);
        // The engine announces nothing itself; the model does for its own operations.
        if (!throughModel) emit model->engineChanged();
        EXPECT_EQ(model->sceneStarting(), throughModel);
        EXPECT_FALSE(sheet->toggleSwitch()->isEnabled());
        EXPECT_FALSE(sheet->toggleSwitch()->isHidden()) << "visible, only disabled";
        releaseHeld();
        ASSERT_TRUE(settleAll());
        emit model->engineChanged();
        EXPECT_TRUE(sheet->toggleSwitch()->isEnabled());
    }
}

TEST_F(ActionDetailSheetTest, DoNotDisturbOffersItsShortcutUnderEitherStateRow) {
    memory->suspend(MemoryGateway::Operation::read, SettingKey::dnd);
    ActionDetailSheet *sheet = openDetail(QStringLiteral("dnd"));
    ASSERT_NE(sheet->companionRow(), nullptr);
    EXPECT_EQ(rowOf(sheet), unread(QStringLiteral("正在读取状态…")));
    EXPECT_TRUE(sheet->companionRow()->isVisible());
    EXPECT_EQ(sheet->companionRow()->titleLabel()->text(), QStringLiteral("配套快捷指令"));
    EXPECT_EQ(sheet->installButton()->text(), QStringLiteral("重新安装…")) << "still checking";
    memory->release();
    ASSERT_TRUE(settleAll());

    // The check finds the shortcut missing.
    ASSERT_TRUE(await(model->refresh(true)));
    ASSERT_EQ(model->focusInstallation(), DNDInstallation::missing());
    EXPECT_EQ(rowOf(sheet), kOff);
    EXPECT_TRUE(sheet->companionRow()->isVisible());
    EXPECT_EQ(sheet->installButton()->text(), QStringLiteral("安装…"));

    // The installer cannot be opened: the banner says so and the sheet stays.
    fault(QStringLiteral("workspace.open"), QString(), platform::sim::CallFaultKind::Fail, 0, 1);
    sheet->installButton()->click();
    EXPECT_EQ(model->banner(), QStringLiteral("无法打开配套快捷指令，请重新安装青禾小舟后重试"));
    EXPECT_EQ(sheetID(), QStringLiteral("detail-dnd"));

    // Opened, the shortcut is added; the next check finds it.
    sheet->installButton()->click();
    ASSERT_TRUE(await(model->refresh(true)));
    EXPECT_EQ(sheet->installButton()->text(), QStringLiteral("重新安装…"));
    EXPECT_EQ(sheetID(), QStringLiteral("detail-dnd"));

    // Other switches have no such row.
    EXPECT_EQ(openDetail(QStringLiteral("dark"))->companionRow(), nullptr);
}

TEST_F(ActionDetailSheetTest, TheRunButtonClosesTheSheetBeforeTheActionRuns) {
    struct Case {
        const char *id;
        QString sheetAfter;  // the sheet the action opens; empty for none
        QString toast;
    };
    const Case cases[] = {
        {"clean", QStringLiteral("cleanPermission"), QString()},
        {"lock", QString(), QStringLiteral("锁定屏幕已执行")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ActionDetailSheet *sheet = openDetail(QString::fromLatin1(c.id));
        ASSERT_NE(sheet->runButton(), nullptr);
        EXPECT_EQ(sheet->runButton()->text(), AppModel::definition(QString::fromLatin1(c.id))->name);
        EXPECT_EQ(sheet->stateRow(), nullptr);
        sheet->runButton()->click();
        ASSERT_TRUE(settleAll());
        EXPECT_EQ(sheetID(), c.sheetAfter);
        EXPECT_EQ(model->toast(), c.toast);
        EXPECT_EQ(shown<PermissionPanel>() != nullptr, !c.sheetAfter.isEmpty()) << "exactly the sheet the action opens";
        model->setSheet(std::nullopt);
    }
}

TEST_F(ActionDetailSheetTest, EachKindShowsItsOwnBlockAndButtons) {
    // A switch: no primary button; an action: its run button; both offer the favourite button.
    ActionDetailSheet *toggle = openDetail(QStringLiteral("hidden"));
    EXPECT_EQ(toggle->runButton(), nullptr);
    EXPECT_NE(toggle->favoriteButton(), nullptr);
    EXPECT_EQ(toggle->actions()->cancelButton()->text(), QStringLiteral("完成"));
    ActionDetailSheet *action = openDetail(QStringLiteral("saver"));
    EXPECT_NE(action->runButton(), nullptr);
    EXPECT_EQ(action->stateRow(), nullptr);
    EXPECT_NE(action->favoriteButton(), nullptr);

    // Keep-awake has its own sheet.
    ActionDetailSheet *awake = openDetail(QStringLiteral("awake"));
    EXPECT_NE(awake->awakeSheet(), nullptr);
    EXPECT_EQ(awake->stateRow(), nullptr);

    // An action not offered yet: the note, and "完成" alone.
    const ActionDefinition pending(QStringLiteral("later"), QStringLiteral("以后"), QStringLiteral("sparkles"), QString(), QStringLiteral("稍后提供"),
                                   ActionDefinition::Kind::pending());
    ActionDetailSheet sheet(*model, pending);
    ASSERT_NE(sheet.pendingNote(), nullptr);
    EXPECT_EQ(sheet.pendingNote()->textLabel()->text(), QStringLiteral("这项功能尚未开放，将在验证设备能力和系统支持后提供。"));
    EXPECT_EQ(sheet.favoriteButton(), nullptr);
    EXPECT_EQ(sheet.runButton(), nullptr);
    EXPECT_EQ(sheet.findChildren<QPushButton *>().size(), 1) << "only the cancel button";
}

TEST_F(ActionDetailSheetTest, AnIdOutsideTheCatalogueShowsAndReadsNothing) {
    memory->clearLog();
    ActionDetailSheet *sheet = openDetail(QStringLiteral("custom-1"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->actions(), nullptr);
    EXPECT_EQ(runningModelTasks(), 0);
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(memory->logOf(QStringLiteral("read")), QStringList());
}

} // namespace
