// The energy sheet over the simulated power tool: which source it opens on, the rows each profile
// offers and the note about high power, an unknown saved mode, a pick kept across polls and
// activation, writing a mode (held open, refusing a scene start meanwhile), a cancelled
// authorisation, and a write that outlives the sheet.

#include "platform/sim/StateStore.h"
#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/InlineError.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SheetActions.h"
#include "ui/sheets/ChoiceRow.h"
#include "ui/sheets/EnergySheet.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using namespace vantermoor::platform::sim;
using namespace std::chrono_literals;

namespace {

const QStringList kSettings{QStringLiteral("power"), QStringLiteral("settings")};
const QStringList kCapabilities{QStringLiteral("power"), QStringLiteral("capabilities")};
const QString kAdapter = QStringLiteral("AC Power");
const QString kBattery = QStringLiteral("Battery Power");
const QString kUPS = QStringLiteral("UPS Power");
constexpr auto kPoll = std::chrono::milliseconds(EnergySheet::pollMilliseconds);

class EnergySheetTest : public SheetFixture {
protected:
    EnergySheet *openEnergy() {
        open(SheetRoute::energy());
        auto *sheet = shown<EnergySheet>();
        EXPECT_TRUE(settleAll());
        return sheet;
    }
    // A setting of one source's section of the power listing; an empty value removes it.
    void setPowerValue(const QString &section, const QString &key, const QString &value) {
        host->store().update([&](QJsonObject &state) {
            const QStringList path = kSettings + QStringList{section};
            QJsonArray lines = arrayAt(state, path);
            for (qsizetype index = 0; index < lines.size(); ++index) {
                // Decrementing index after removeAt re-checks the pair that slid into the freed
                // slot, so every pair with this key goes, duplicates included; for example
                // [[a,1],[k,0],[k,2]] with key k leaves [[a,1]] before any new pair is added.
                if (lines.at(index).toArray().at(0).toString() == key) lines.removeAt(index--);
            }
            // An empty value leaves the key absent instead of storing an empty string, so the new
            // pair always lands last in the section.
            if (!value.isEmpty()) lines.append(QJsonArray{key, value});
            setValueAt(state, path, lines);
        });
    }
    // The adapter offers no adjustable mode, a UPS offers low power.
    void adapterWithoutModes() {
        // Clearing both mode keys and the adapter's capability list leaves the adapter nothing to
        // offer, so the sheet has to fall back to another source.
        setPowerValue(kAdapter, QStringLiteral("lowpowermode"), QString());
        setPowerValue(kAdapter, QStringLiteral("highpowermode"), QString());
        setPowerValue(kUPS, QStringLiteral("lowpowermode"), QStringLiteral("0"));
        // The capability list sits under its own path, apart from the settings listing, so it is
        // emptied separately.
        host->store().update([](QJsonObject &state) { setValueAt(state, kCapabilities + QStringList{kAdapter}, QJsonArray()); });
    }
    static QStringList rows(const EnergySheet *sheet) {
        QStringList titles;
        // A chosen row gets " ✓" appended, so one list comparison checks both the order of the
        // rows and which one is picked.
        for (const ChoiceRow *row : sheet->modeRows()) titles << row->title() + (row->isChosen() ? QStringLiteral(" ✓") : QString());
        return titles;
    }
    // Returns the first row whose title matches exactly, or nullptr when no row has it.
    static ChoiceRow *row(const EnergySheet *sheet, const QString &title) {
        for (ChoiceRow *row : sheet->modeRows()) {
            if (row->title() == title) return row;
        }
        return nullptr;
    }
};

// All three cases share one fixture and run in order. Store changes made by arrange are never
// undone, so the third case still sees the adapter stripped by the second, which is why its menu
// matches the second case's.
TEST_F(EnergySheetTest, ItOpensOnTheAdapterElseTheCurrentSourceElseTheFirstListed) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        PowerSource source;
        QString current;
        QString menu;
    };
    const Case cases[] = {
        {"the adapter offers modes", [] {}, PowerSource::adapter, QStringLiteral("连接电源"), QStringLiteral("使用电池,连接电源")},
        {"the Mac runs on its UPS",
         [&] {
             adapterWithoutModes();
             host->setProvidingPowerSource(kUPS);
         },
         PowerSource::ups, QStringLiteral("不间断电源"), QStringLiteral("使用电池,不间断电源")},
        {"the source is unknown", [&] { host->setProvidingPowerSource(std::nullopt); }, PowerSource::battery, QStringLiteral("无法确定"),
         QStringLiteral("使用电池,不间断电源")},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE tags every failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        c.arrange();
        EnergySheet *sheet = openEnergy();
        // ASSERT_TRUE returns from the whole test body, so a missing snapshot also skips the cases
        // after this one.
        ASSERT_TRUE(sheet->snapshot());
        EXPECT_EQ(sheet->source(), c.source);
        EXPECT_EQ(sheet->currentRow()->detailLabel()->text(), c.current);
        QStringList entries;
        for (const QAction *action : sheet->sourceMenu()->menu()->actions()) entries << action->text();
        EXPECT_EQ(entries.join(QLatin1Char(',')), c.menu);
        EXPECT_EQ(sheet->sourceMenu()->valueLabel(), c.source.title());
        EXPECT_EQ(sheet->selection(), EnergyMode::automatic);
        // Closing through the model and deleting the leftover widgets leaves no sheet behind for
        // the next case's shown<EnergySheet>() to find.
        model->setSheet(std::nullopt);
        deleteLeftWidgets();
    }
}

TEST_F(EnergySheetTest, EachSourceOffersItsOwnModesAndSavedState) {
    // The battery's saved value "2" matches none of its modes, which the sheet later reports as
    // unknown.
    setPowerValue(kBattery, QStringLiteral("lowpowermode"), QStringLiteral("2"));
    EnergySheet *sheet = openEnergy();
    EXPECT_EQ(rows(sheet), (QStringList{QStringLiteral("低电量"), QStringLiteral("自动 ✓"), QStringLiteral("高能耗")}));
    EXPECT_EQ(row(sheet, QStringLiteral("高能耗"))->detail(), QStringLiteral("允许更高性能与风扇转速"));
    EXPECT_EQ(row(sheet, QStringLiteral("高能耗"))->accessibleName(), QStringLiteral("能耗模式：高能耗"));
    EXPECT_EQ(sheet->savedLine()->text(), QStringLiteral("已保存：自动"));
    EXPECT_FALSE(sheet->highPowerNote()->isVisible());
    // The apply button is enabled only while the pick differs from the saved mode; here both are
    // automatic.
    EXPECT_FALSE(sheet->applyButton()->isEnabled()) << "the saved mode is picked";

    // The battery: no high power, and a value that tells no mode.
    sheet->sourceMenu()->menu()->actions().first()->trigger();
    EXPECT_EQ(sheet->source(), PowerSource::battery);
    EXPECT_EQ(rows(sheet), (QStringList{QStringLiteral("低电量"), QStringLiteral("自动 ✓")}));
    EXPECT_EQ(sheet->savedLine()->text(), QStringLiteral("已保存：状态未知"));
    // With the saved mode unknown, the automatic pick already differs from it, so apply is enabled
    // before any click.
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    row(sheet, QStringLiteral("低电量"))->click();
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    // The note depends on whether any source offers high power, not only the one shown; the
    // battery lacks it, but the adapter still offers it.
    EXPECT_FALSE(sheet->highPowerNote()->isVisible()) << "the adapter still offers it";

    // No source offers high power.
    setPowerValue(kAdapter, QStringLiteral("highpowermode"), QString());
    host->store().update([](QJsonObject &state) {
        setValueAt(state, kCapabilities + QStringList{kAdapter}, QJsonArray{QStringLiteral("lowpowermode")});
    });
    // A reload picks up the store change without waiting for a poll; the low pick made on the
    // battery above has to come through it.
    sheet->load(false);
    ASSERT_TRUE(settleAll());
    EXPECT_TRUE(sheet->highPowerNote()->isVisible());
    EXPECT_EQ(rows(sheet), (QStringList{QStringLiteral("低电量 ✓"), QStringLiteral("自动")})) << "the pick survives";
}

TEST_F(EnergySheetTest, APickSurvivesPollsAndActivationWhileAnUntouchedOneFollowsTheSystem) {
    EnergySheet *sheet = openEnergy();
    // Exactly one timer with the sheet's poll interval runs while the sheet is open; closing it at
    // the end leaves none.
    EXPECT_EQ(timers.running(kPoll), 1u);
    // Untouched: the pick is the saved mode and follows it when it changes elsewhere.
    setPowerValue(kAdapter, QStringLiteral("lowpowermode"), QStringLiteral("1"));
    // One tick starts a read, and settleAll lets that read finish before the pick is checked.
    timers.tick(kPoll);
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(sheet->selection(), EnergyMode::low);

    // After this click the pick belongs to the user. The saved value goes back to "0", which the
    // saved line below shows as automatic, and three polls must not move the pick.
    row(sheet, QStringLiteral("高能耗"))->click();
    setPowerValue(kAdapter, QStringLiteral("lowpowermode"), QStringLiteral("0"));
    for (int poll = 0; poll < 3; ++poll) {
        timers.tick(kPoll);
        ASSERT_TRUE(settleAll());
    }
    // Becoming active starts a read at once, which isReading shows before it settles.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(sheet->isReading());
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(sheet->selection(), EnergyMode::high);
    EXPECT_EQ(sheet->savedLine()->text(), QStringLiteral("已保存：自动"));

    model->setSheet(std::nullopt);
    EXPECT_EQ(timers.running(kPoll), 0u);
}

TEST_F(EnergySheetTest, ApplyingWritesThroughTheModelHoldsTheSheetAndShowsTheConfirmedMode) {
    EnergySheet *sheet = openEnergy();
    row(sheet, QStringLiteral("低电量"))->click();
    // The click starts the write. Until settleAll the fixture holds it open, so the in-between
    // state can be checked.
    sheet->applyButton()->click();
    EXPECT_TRUE(sheet->isWorking());
    EXPECT_TRUE(model->busy().contains(QStringLiteral("energy")));
    EXPECT_TRUE(sheet->spinner()->isVisible());
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    EXPECT_FALSE(sheet->sourceMenu()->isEnabled());
    for (const ChoiceRow *row : sheet->modeRows()) EXPECT_FALSE(row->isEnabled());
    EXPECT_FALSE(sheet->actions()->cancelButton()->isEnabled());
    // Neither Escape nor closing the window gets past the write: the same sheet stays open.
    press(Qt::Key_Escape);
    closeSheetWindow();
    EXPECT_EQ(sheetID(), QStringLiteral("energy"));
    // A scene, whose low-power write would be refused, waits its turn; so does a poll.
    const SceneDefinition saving(QStringLiteral("s"), QStringLiteral("省电"), QStringLiteral("moon"), QString(), 30,
                                 {{SettingKey::lowpower, SettingValue::toggle(true)}}, {});
    // The scene comes back at once with a waiting banner, and the engine never starts while the
    // energy write holds the model.
    ASSERT_TRUE(await(model->beginSceneNow(saving)));
    EXPECT_EQ(model->banner(), QStringLiteral("请等待当前操作完成"));
    EXPECT_FALSE(model->engine().active());
    // A poll that falls during the write starts no read.
    timers.tick(kPoll);
    EXPECT_FALSE(sheet->isReading());

    ASSERT_TRUE(settleAll());
    EXPECT_FALSE(sheet->isWorking());
    // Once the write settles, the toast, the saved line and the pick all show low, and apply is
    // disabled again because the pick equals the saved mode.
    EXPECT_EQ(model->toast(), QStringLiteral("连接电源已设置为低电量"));
    EXPECT_EQ(sheet->savedLine()->text(), QStringLiteral("已保存：低电量"));
    EXPECT_EQ(sheet->selection(), EnergyMode::low);
    EXPECT_FALSE(sheet->applyButton()->isEnabled()) << "the saved mode is picked";
    EXPECT_EQ(sheet->error(), QString());
    EXPECT_FALSE(model->sheetClosingBlocked());
    // The panel's status for the energy action reads the same confirmed mode.
    EXPECT_EQ(model->actionStatus(*AppModel::definition(QStringLiteral("energy"))), QStringLiteral("低电量")) << "the panel shows it too";
}

TEST_F(EnergySheetTest, ACancelledAuthorisationShowsInTheSheetAndFreesItsControls) {
    EnergySheet *sheet = openEnergy();
    row(sheet, QStringLiteral("高能耗"))->click();
    // The next authorisation is refused, so the write ends as cancelled. The message goes to the
    // sheet's inline error rather than the model's banner or toast, and the pick and saved line
    // keep their earlier values.
    cancelNextAuthorisation();
    sheet->applyButton()->click();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(sheet->error(), QStringLiteral("已取消管理员授权，未确认能耗模式修改"));
    EXPECT_TRUE(sheet->inlineError()->isVisible());
    EXPECT_EQ(model->banner(), QString());
    EXPECT_EQ(model->toast(), QString());
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    EXPECT_TRUE(sheet->actions()->cancelButton()->isEnabled());
    EXPECT_EQ(sheet->selection(), EnergyMode::high);
    EXPECT_EQ(sheet->savedLine()->text(), QStringLiteral("已保存：自动"));
}

TEST_F(EnergySheetTest, ApplyingWaitsWhileTheModelWouldRefuse) {
    EnergySheet *sheet = openEnergy();
    row(sheet, QStringLiteral("低电量"))->click();
    ASSERT_TRUE(sheet->applyButton()->isEnabled());
    // Starting a Bluetooth load gives the model other work. While it runs, apply is disabled, and
    // calling apply() directly starts no write.
    model->loadBluetooth(false);
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    sheet->apply();
    EXPECT_FALSE(sheet->isWorking());
    ASSERT_TRUE(settleAll());
    // Once the other work settles, the same pick can be applied again.
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
}

TEST_F(EnergySheetTest, AWriteThatOutlivesTheSheetReportsThroughTheModel) {
    struct Case {
        const char *name;
        bool cancelled;
        QString toast;
        QString banner;
    };
    const Case cases[] = {
        {"confirmed", false, QStringLiteral("连接电源已设置为低电量"), QString()},
        {"cancelled", true, QString(), QStringLiteral("已取消管理员授权，未确认能耗模式修改")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the adapter's saved value to "0" each time makes the low pick a change, so
        // apply is enabled.
        setPowerValue(kAdapter, QStringLiteral("lowpowermode"), QStringLiteral("0"));
        model->setBanner(QString());
        // The last toast has had its time.
        timers.tick(3000ms);
        EnergySheet *sheet = openEnergy();
        row(sheet, QStringLiteral("低电量"))->click();
        if (c.cancelled) cancelNextAuthorisation();
        sheet->applyButton()->click();
        // The model's own closing, which no block holds back.
        model->setSheet(std::nullopt);
        deleteLeftWidgets();
        ASSERT_TRUE(settleAll());
        EXPECT_EQ(model->toast(), c.toast);
        EXPECT_EQ(model->banner(), c.banner);
        // Either outcome leaves the model with no busy entry.
        EXPECT_TRUE(model->busy().isEmpty());
    }
}

} // namespace
