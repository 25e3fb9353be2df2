// Choices through the model on the simulated Mac: the audio output, Bluetooth devices (denied,
// none paired, connecting twice), energy modes with their busy id and guards (the menu's and the
// energy sheet's), the resolution preview with its deadline on the published clock, failed
// previews and keeps, a preview while quitting, screen changes, ejecting disks until the first
// failure, the clean-up service over the host, and how every kind of action tile reads.

#include "app/model/AppModel.h"

#include "services/CommandRunner.h"
#include "support/AppModelFixture.h"
#include "support/PrintTo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The external display's id in the simulated Mac; its mode before any change is 207, as the tests
// check.
constexpr DisplayID kExternal = 2;
// The refusal every energy write gets while another operation, the scene engine or a starting
// scene holds the model.
const QString kEnergyWaits = QStringLiteral("请等待当前操作完成，再设置能耗模式");
// Paths into the simulated Mac's JSON state for the volumes, the display list and the paired
// Bluetooth devices.
const QStringList kVolumes{QStringLiteral("workspace"), QStringLiteral("volumes")};
const QStringList kDisplays{QStringLiteral("displays"), QStringLiteral("list")};
const QStringList kBluetoothDevices{QStringLiteral("bluetooth"), QStringLiteral("devices")};

// Looks up a catalogued action by id; the tests pass only ids the catalogue has.
ActionDefinition action(const QString &id) { return *AppModel::definition(id); }

class AppModelChoicesTest : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        // Builds the model on the fixture's defaults; a test needing other settings replaces them
        // and calls make again.
        make();
    }

    std::optional<QString> sheetID() const { return model->sheet() ? std::optional<QString>(model->sheet()->id()) : std::nullopt; }
    std::int64_t externalMode() {
        const auto mode = host->displays().currentMode(kExternal);
        // -1 stands for no current mode, so a comparison with 203 or 207 fails visibly.
        return mode ? mode->ioModeID : -1;
    }
    // A tick of the clock at this time.
    void tickAt(Date time) {
        // Moving now before the tick lets the timer callback read the new time; settle then drains
        // the work the tick queued.
        now = time;
        timers.tick(1000ms);
        ASSERT_TRUE(settle());
    }
    // The display at that place of the simulated Mac's list goes offline.
    void takeDisplayOffline(qsizetype index) {
        host->store().update([index](QJsonObject &state) {
            // Copies the array out, edits one entry and writes it back, since QJsonArray and
            // QJsonObject hold values, not references into the state.
            QJsonArray list = arrayAt(state, kDisplays);
            QJsonObject display = list.at(index).toObject();
            display.insert(QStringLiteral("online"), false);
            list.replace(index, display);
            setValueAt(state, kDisplays, list);
        });
    }
    // Local paths of the volumes the model lists, in its order, so a whole list can be compared at
    // once.
    QStringList volumePaths() const {
        QStringList paths;
        for (const VolumeInfo &volume : model->volumes()) paths.append(volume.url.toLocalFile());
        return paths;
    }
};

// MARK: Audio and Bluetooth

TEST_F(AppModelChoicesTest, ChoosingAnOutputMakesItTheDefaultAndReportsAFailure) {
    model->refreshDevices();
    // At least two devices, so one with a different id exists to choose.
    ASSERT_GE(model->devices().size(), 2u);
    const std::uint32_t before = *model->outputID();
    const auto other = std::find_if(model->devices().begin(), model->devices().end(), [&](const AudioDeviceInfo &device) { return device.id != before; });
    const AudioDeviceInfo chosen = *other;

    model->chooseOutput(chosen.id);
    // The choice takes effect before settling: the output id, the toast, and the headphones
    // caption, which shows the device's name.
    EXPECT_EQ(model->outputID(), chosen.id);
    EXPECT_EQ(model->toast(), QStringLiteral("音频输出已切换"));
    EXPECT_EQ(model->actionStatus(action(QStringLiteral("headphones"))), chosen.name);
    EXPECT_EQ(model->pendingTasks(), 1) << "a refresh follows";
    ASSERT_TRUE(settle());

    // No device has this id, so the model keeps the previous output, shows the banner and
    // schedules no refresh.
    model->chooseOutput(9999);
    EXPECT_EQ(model->banner(), QStringLiteral("音频设备已不可用，请选择其他输出设备"));
    EXPECT_EQ(model->outputID(), chosen.id);
    EXPECT_EQ(model->pendingTasks(), 0);
}

TEST_F(AppModelChoicesTest, BluetoothDevicesAreReadOnlyWithAccessAndOnlyOnceAtATime) {
    // Both refusing authorisations must stop the read before it starts: no request flag, no busy
    // id, no task.
    for (const char *denial : {"denied", "restricted"}) {
        host->store().update([&](QJsonObject &state) {
            setValueAt(state, {QStringLiteral("bluetooth"), QStringLiteral("authorization")}, QString::fromLatin1(denial));
        });
        // Clearing the banner makes each round prove its own banner.
        model->setBanner(QString());
        model->loadBluetooth(true);
        EXPECT_EQ(model->banner(), QStringLiteral("蓝牙访问未允许，请在系统设置 → 隐私与安全性 → 蓝牙中允许青禾小舟")) << denial;
        EXPECT_FALSE(model->bluetoothRequested()) << denial;
        EXPECT_TRUE(model->busy().isEmpty()) << denial;
        EXPECT_EQ(model->pendingTasks(), 0) << denial;
    }

    host->store().update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("bluetooth"), QStringLiteral("authorization")}, QStringLiteral("notDetermined")); });
    // Undetermined access still reads. The second call comes while bluetooth-list is busy and is
    // dropped, leaving one task.
    model->loadBluetooth(false);
    model->loadBluetooth(false);
    EXPECT_TRUE(model->bluetoothRequested());
    // bluetooth-list is the list read's busy id, apart from bluetooth, which connecting uses.
    EXPECT_EQ(model->busy(), QSet<QString>{QStringLiteral("bluetooth-list")});
    EXPECT_EQ(model->pendingTasks(), 1) << "the second read is refused";
    ASSERT_TRUE(settle());
    ASSERT_EQ(model->bluetooth().size(), 4u);
    // The third entry is compared field by field: address, name and not connected.
    EXPECT_EQ(model->bluetooth()[2], (BluetoothInfo{QStringLiteral("ac-3c-0b-12-34-56"), QStringLiteral("AirPods Pro"), false}));
    EXPECT_TRUE(model->busy().isEmpty());

    // None paired: a toast only when asked for.
    host->store().update([](QJsonObject &state) { setValueAt(state, kBluetoothDevices, QJsonArray()); });
    // An empty list after a background load (false) shows no toast; only the asked-for load (true)
    // tells the user.
    model->loadBluetooth(false);
    ASSERT_TRUE(settle());
    EXPECT_THAT(model->bluetooth(), IsEmpty());
    EXPECT_EQ(model->toast(), QString());
    model->loadBluetooth(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->toast(), QStringLiteral("没有读取到已配对设备，请检查系统蓝牙设置"));
}

TEST_F(AppModelChoicesTest, AConnectionRunsOnceAtATimeAndAlwaysReloadsTheLists) {
    // The second connect arrives while bluetooth is busy and is ignored, so only the first device
    // connects.
    model->connect(QStringLiteral("ac-3c-0b-12-34-56"));
    model->connect(QStringLiteral("58-d3-49-0a-77-10"));
    EXPECT_EQ(model->busy(), QSet<QString>{QStringLiteral("bluetooth")});
    EXPECT_EQ(model->pendingTasks(), 1) << "the second connection is ignored";
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->toast(), QStringLiteral("蓝牙连接已建立，请在上方选择音频输出"));
    ASSERT_EQ(model->bluetooth().size(), 4u) << "reloaded";
    // After the reload the first address is connected; the second, never tried, is not.
    EXPECT_TRUE(model->bluetooth()[2].connected);
    EXPECT_FALSE(model->bluetooth()[3].connected);
    EXPECT_TRUE(model->busy().isEmpty());

    // Out of range.
    model->connect(QStringLiteral("58-d3-49-0a-77-10"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->banner(), QStringLiteral("设备未能连接（4），请确认其已开机且处于可连接范围"));
    EXPECT_TRUE(model->busy().isEmpty());
}

// MARK: Energy

TEST_F(AppModelChoicesTest, AnEnergyModeIsSetWhileItsIdIsBusyAndAFailureReachesTheBanner) {
    // The busy id and the working caption appear before settling, while the write is still
    // running.
    model->chooseEnergy(EnergyMode::high, PowerSource::adapter);
    EXPECT_EQ(model->busy(), QSet<QString>{QStringLiteral("energy")});
    EXPECT_EQ(model->actionStatus(action(QStringLiteral("energy"))), QStringLiteral("正在处理…"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->toast(), QStringLiteral("连接电源已设为高能耗"));
    ASSERT_TRUE(model->quickPower());
    EXPECT_EQ(model->quickPower()->currentProfile()->mode(), EnergyMode::high);
    EXPECT_EQ(model->actionStatus(action(QStringLiteral("energy"))), QStringLiteral("高能耗"));
    EXPECT_TRUE(model->busy().isEmpty());

    // The Mac runs on its adapter, not on its battery.
    model->chooseEnergy(EnergyMode::low, PowerSource::battery);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(model->banner().isEmpty());
    EXPECT_EQ(model->quickPower()->currentProfile()->mode(), EnergyMode::high);
    EXPECT_TRUE(model->busy().isEmpty());
}

TEST_F(AppModelChoicesTest, TheSheetsEnergyWriteHoldsItsIdThroughoutAndReturnsTheConfirmingSnapshot) {
    // The battery while the Mac runs on its adapter: the sheet sets any source.
    EXPECT_TRUE(model->canChangeEnergy());
    // applyEnergy returns a pending task. The busy id is set at once, and canChangeEnergy stays
    // false until the task resolves.
    auto apply = model->applyEnergy(EnergyMode::low, PowerSource::battery);
    EXPECT_EQ(model->busy(), QSet<QString>{QStringLiteral("energy")});
    EXPECT_FALSE(model->canChangeEnergy());
    EXPECT_EQ(model->actionStatus(action(QStringLiteral("energy"))), QStringLiteral("正在处理…"));

    // Meanwhile the menu, a second write and a scene (whose low-power write would be refused)
    // wait their turn.
    model->chooseEnergy(EnergyMode::high, PowerSource::adapter);
    // The menu's choice is dropped without starting a task, and the sheet's second write is
    // refused with the waiting sentence.
    EXPECT_EQ(model->pendingTasks(), 0);
    EXPECT_EQ(awaitError(model->applyEnergy(EnergyMode::high, PowerSource::adapter)), kEnergyWaits);
    const SceneDefinition saving(QStringLiteral("s"), QStringLiteral("省电"), QStringLiteral("moon"), QString(), 30,
                                 {{SettingKey::lowpower, SettingValue::toggle(true)}}, {});
    // The call itself resolves, but the model refuses the scene: the banner asks to wait and the
    // engine stays inactive.
    ASSERT_TRUE(await(model->beginSceneNow(saving)));
    EXPECT_EQ(model->banner(), QStringLiteral("请等待当前操作完成"));
    EXPECT_FALSE(model->engine().active());

    const auto snapshot = await(std::move(apply));
    ASSERT_TRUE(snapshot.has_value());
    ASSERT_EQ(snapshot->profiles.front().source, PowerSource::battery);
    EXPECT_EQ(snapshot->profiles.front().mode(), EnergyMode::low);
    // The snapshot the write resolved with becomes the model's power snapshot as it is.
    EXPECT_EQ(model->quickPower(), snapshot);
    EXPECT_TRUE(model->busy().isEmpty());
    EXPECT_TRUE(model->canChangeEnergy());
    EXPECT_EQ(model->toast(), QString()) << "the sheet reports";

    // A cancelled administrator prompt: the service's sentence, and "energy" is free again.
    model->setBanner(QString());
    // The next administrator prompt is cancelled, so the write fails with the service's sentence
    // instead of a banner.
    cancelNextAuthorisation();
    EXPECT_EQ(awaitError(model->applyEnergy(EnergyMode::automatic, PowerSource::battery)), QStringLiteral("已取消管理员授权，未确认能耗模式修改"));
    EXPECT_TRUE(model->busy().isEmpty());
    EXPECT_EQ(model->banner(), QString()) << "the sheet shows it inline";
}

TEST_F(AppModelChoicesTest, APowerSnapshotReadAcrossTheSheetsWriteNeverReachesThePanel) {
    // The panel's read of the power settings starts before the change and is held in its
    // capability listing until the change has ended; then it is ended and answers a failure.
    hangTool(QStringLiteral("pmset"), {QStringLiteral("-g"), QStringLiteral("cap")});
    auto choices = model->refreshQuickChoices();
    ASSERT_TRUE(spinUntil([&] { return valueAt(host->store().read(), {QStringLiteral("faults"), QStringLiteral("tools")}).toArray().isEmpty(); }))
        << "the panel's listing is held";
    const auto snapshot = await(model->applyEnergy(EnergyMode::high, PowerSource::adapter));
    ASSERT_TRUE(snapshot.has_value());
    // Cancelling every running command ends the hung listing, so the refresh resolves after the
    // write has already finished.
    CommandRunner::cancelAll();
    ASSERT_TRUE(await(std::move(choices)));

    EXPECT_EQ(model->quickPower(), snapshot) << "the confirming snapshot stands";
    EXPECT_EQ(model->quickPowerError(), QString());
    EXPECT_EQ(model->actionStatus(action(QStringLiteral("energy"))), QStringLiteral("高能耗"));
}

TEST_F(AppModelChoicesTest, EnergyAndResolutionChoicesWaitForEveryOtherOperation) {
    // An in-memory settings store replaces the default so scene starts can be held; make rebuilds
    // the model on it.
    auto memory = memoryMac();
    settings = memory;
    make();
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::function<void()> release;
    };
    // Three ways the model is occupied, each with its own release: a Bluetooth read, a held scene
    // start with the engine busy, and a held scene start still starting.
    const Case cases[] = {
        {"another operation", [&] { model->loadBluetooth(false); }, [] {}},
        {"the engine busy", [&] { holdSceneStart(*memory, false); }, [&] { releaseHeld(); }},
        {"a scene starting", [&] { holdSceneStart(*memory, true); }, [&] { releaseHeld(); }},
    };
    for (const Case &c : cases) {
        c.arrange();
        // Busy ids and tool runs are recorded before the attempts; neither may change while the
        // model is occupied.
        const QSet<QString> busy = model->busy();
        const std::size_t runs = host->toolRuns().size();
        EXPECT_FALSE(model->canChangeEnergy()) << c.name;
        EXPECT_EQ(awaitError(model->applyEnergy(EnergyMode::high, PowerSource::adapter)), kEnergyWaits) << c.name;
        EXPECT_EQ(host->toolRuns().size(), runs) << c.name << ": nothing was read or written";
        model->chooseEnergy(EnergyMode::high, PowerSource::adapter);
        model->chooseResolution(kExternal, 203);
        EXPECT_EQ(model->busy(), busy) << c.name;
        EXPECT_FALSE(model->resolutionToken()) << c.name;
        // 207 is the external mode before any change, so the resolution choice neither switched it
        // nor opened a sheet.
        EXPECT_EQ(externalMode(), 207) << c.name;
        EXPECT_EQ(model->sheet(), std::nullopt) << c.name;
        c.release();
        ASSERT_TRUE(settle());
    }
    // After shutdown the model refuses energy writes with the quitting sentence and starts no busy
    // id, mode change or task.
    ASSERT_TRUE(await(model->shutdown()));
    EXPECT_FALSE(model->canChangeEnergy());
    EXPECT_EQ(awaitError(model->applyEnergy(EnergyMode::high, PowerSource::adapter)), QStringLiteral("青禾小舟正在退出，未更改能耗模式"));
    model->chooseEnergy(EnergyMode::high, PowerSource::adapter);
    model->chooseResolution(kExternal, 203);
    EXPECT_TRUE(model->busy().isEmpty());
    EXPECT_EQ(externalMode(), 207);
    EXPECT_EQ(model->pendingTasks(), 0);
}

// MARK: Resolution

TEST_F(AppModelChoicesTest, APreviewRevertsFifteenSecondsAfterThePublishedClockUnlessKept) {
    const Date start = now;
    model->start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->resolutionRemaining(), 0) << "no deadline";

    model->chooseResolution(kExternal, 203);
    // chooseResolution switches the mode at once, before any settling.
    EXPECT_EQ(externalMode(), 203);
    ASSERT_TRUE(model->resolutionToken());
    // The model's token is the service's active preview, and the deadline is the published clock
    // plus 15 seconds.
    EXPECT_EQ(model->resolutionToken(), model->displayModes().active());
    EXPECT_EQ(model->clock(), start);
    EXPECT_EQ(model->resolutionDeadline(), start + 15);
    EXPECT_EQ(model->resolutionRemaining(), 15);
    EXPECT_EQ(sheetID(), QStringLiteral("resolution"));
    EXPECT_EQ(model->pendingTasks(), 1) << "the choices are read again";
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->actionStatus(action(QStringLiteral("resolution"))), QStringLiteral("主屏 1512 × 982"));

    // Pending: another choice does nothing at all.
    model->setSheet(std::nullopt);
    const auto token = model->resolutionToken();
    model->chooseResolution(kExternal, 206);
    EXPECT_EQ(model->resolutionToken(), token);
    EXPECT_EQ(model->sheet(), std::nullopt);
    EXPECT_EQ(model->pendingTasks(), 0);

    // now moves but the published clock does not, so the remaining time is still counted from
    // start.
    now = start + 3;
    EXPECT_EQ(model->resolutionRemaining(), 15) << "measured against the published clock";
    // 0.8 s in, 14.2 s are left and shown as 15, so remaining seconds round up.
    tickAt(start + 0.8);
    EXPECT_EQ(model->resolutionRemaining(), 15);  // 14.2 left
    // 14.7 s in, 0.3 s left rounds up to 1, and mode 203 is still held.
    tickAt(start + 14.7);
    EXPECT_EQ(model->resolutionRemaining(), 1);  // 0.3 left
    EXPECT_EQ(externalMode(), 203);
    // At exactly 15 s the deadline passes: mode 207 returns and the token and deadline clear.
    tickAt(start + 15);
    EXPECT_EQ(externalMode(), 207);
    EXPECT_FALSE(model->resolutionToken());
    EXPECT_FALSE(model->resolutionDeadline());
    EXPECT_EQ(model->resolutionRemaining(), 0);
    EXPECT_EQ(model->toast(), QStringLiteral("已结束分辨率预览，保留你之后的手动修改"));

    model->previewResolution(kExternal, 206);
    // Keeping right after a direct preview saves 206 and clears the token and the deadline.
    model->keepResolution();
    EXPECT_FALSE(model->resolutionToken());
    EXPECT_FALSE(model->resolutionDeadline());
    EXPECT_EQ(model->toast(), QStringLiteral("已保存分辨率"));
    EXPECT_EQ(externalMode(), 206);
}

TEST_F(AppModelChoicesTest, APreviewWhileOneIsPendingIsRefusedAndAFailedOneStillHeldGetsTheFullTime) {
    // Nothing held: no token and no deadline.
    model->previewResolution(kExternal, 207);
    EXPECT_EQ(model->banner(), QStringLiteral("已经在使用所选分辨率"));
    EXPECT_FALSE(model->resolutionToken());
    EXPECT_FALSE(model->resolutionDeadline());

    // Pending: a second preview is refused and the pending one keeps the time it has left.
    model->setBanner(QString());
    const Date start = now;
    model->previewResolution(kExternal, 203);
    const auto earlier = model->resolutionToken();
    now = start + 10;
    // Ten seconds later a second preview is silently refused; the first keeps its token, mode 203
    // and its deadline of start + 15.
    model->previewResolution(kExternal, 206);
    EXPECT_EQ(model->banner(), QString());
    EXPECT_EQ(model->resolutionToken(), earlier);
    EXPECT_EQ(model->displayModes().active(), earlier);
    EXPECT_EQ(model->clock(), start);
    EXPECT_EQ(model->resolutionDeadline(), start + 15);
    EXPECT_EQ(externalMode(), 203);
    model->restoreResolution();
    ASSERT_EQ(externalMode(), 207);

    // A switch that can be neither confirmed nor undone: the service still holds the preview, so
    // it gets the full time and still reverts.
    host->scriptCallFault(CallFault{QStringLiteral("displays.currentMode"), QString::number(kExternal), CallFaultKind::Fail, 0, 0, 2, 1});
    model->previewResolution(kExternal, 203);
    EXPECT_TRUE(model->banner().startsWith(QStringLiteral("分辨率切换结果未能确认；原模式也未能恢复："))) << model->banner().toStdString();
    ASSERT_TRUE(model->resolutionToken());
    EXPECT_EQ(model->resolutionToken(), model->displayModes().active());
    // The clock now reads start + 10, so the full 15 seconds give a deadline of start + 25.
    EXPECT_EQ(model->clock(), start + 10);
    EXPECT_EQ(model->resolutionDeadline(), start + 25);
}

TEST_F(AppModelChoicesTest, AFailedKeepLeavesThePreviewToRevertUnlessTheServiceDroppedIt) {
    const Date start = now;
    model->start();
    model->previewResolution(kExternal, 203);
    // A failing configuration completion makes keep fail. The preview stays held with its first
    // deadline and still reverts at start + 15.
    fault(QStringLiteral("displays.completeConfiguration"), QString::number(kExternal), CallFaultKind::Fail, 0, 1);
    model->keepResolution();
    EXPECT_TRUE(model->banner().startsWith(QStringLiteral("无法保存分辨率；请恢复后重新尝试")));
    EXPECT_TRUE(model->resolutionToken());
    EXPECT_EQ(model->resolutionDeadline(), start + 15);
    tickAt(start + 15);
    EXPECT_EQ(externalMode(), 207) << "the preview still reverts";

    // The mode cannot be read back: the service drops the preview, and so does the model.
    model->previewResolution(kExternal, 203);
    // A failing current-mode read during keep makes the model drop the preview with its deadline,
    // as the service did.
    fault(QStringLiteral("displays.currentMode"), QString::number(kExternal), CallFaultKind::Fail, 0, 1);
    model->keepResolution();
    EXPECT_EQ(model->banner(), QStringLiteral("当前分辨率已经变化，未保存过时的预览"));
    EXPECT_FALSE(model->resolutionToken());
    EXPECT_FALSE(model->resolutionDeadline());
}

TEST_F(AppModelChoicesTest, APreviewPressedWhileQuittingIsRefusedSoNothingOutlivesTheProcess) {
    model->previewResolution(kExternal, 203);
    ASSERT_EQ(externalMode(), 203);
    // Starting the shutdown restores the previewed mode at once, before the returned task
    // resolves.
    auto quitting = model->shutdown();
    EXPECT_EQ(externalMode(), 207) << "restored by the shut-down";

    // The sheet's button, pressed while the application quits.
    model->previewResolution(kExternal, 203);
    EXPECT_EQ(externalMode(), 207);
    EXPECT_FALSE(model->resolutionToken());
    EXPECT_FALSE(model->displayModes().active());
    EXPECT_FALSE(model->resolutionDeadline());
    ASSERT_TRUE(await(std::move(quitting)));
}

TEST_F(AppModelChoicesTest, EveryScreenChangeIsAnnouncedOnceWhoeverMadeIt) {
    QSignalSpy screens(model.get(), &AppModel::screensChanged);
    model->previewResolution(kExternal, 203);
    EXPECT_EQ(screens.count(), 0) << "after the change, not inside it";
    // The signal comes later from the event loop, and exactly one arrives for the model's own
    // change.
    ASSERT_TRUE(spinUntil([&] { return screens.count() == 1; }));

    takeDisplayOffline(1);
    // A display going offline in the store changes the screens outside the model and is announced
    // the same way.
    ASSERT_TRUE(spinUntil([&] { return screens.count() == 2; }));
    // One more spin shows no second announcement for the same change.
    spin();
    EXPECT_EQ(screens.count(), 2);
}

// MARK: Disks

TEST_F(AppModelChoicesTest, EjectingStopsAtTheFirstDiskThatFails) {
    plugInVolumes({QStringLiteral("一号"), QStringLiteral("二号"), QStringLiteral("三号")});
    model->refreshDevices();
    // The simulated Mac's own volume plus the three plugged in gives four.
    ASSERT_EQ(model->volumes().size(), 4u);
    EXPECT_EQ(model->actionStatus(action(QStringLiteral("eject"))), QStringLiteral("4 个外接磁盘"));
    // The second volume's eject is scripted to fail.
    fault(QStringLiteral("workspace.eject"), QStringLiteral("/Volumes/二号"), CallFaultKind::Fail, 0, 1);

    const QList<QUrl> three{QUrl::fromLocalFile(QStringLiteral("/Volumes/一号")), QUrl::fromLocalFile(QStringLiteral("/Volumes/二号")),
                            QUrl::fromLocalFile(QStringLiteral("/Volumes/三号"))};
    model->eject(three);
    EXPECT_EQ(model->busy(), QSet<QString>{QStringLiteral("eject")});
    EXPECT_EQ(model->actionStatus(action(QStringLiteral("eject"))), QStringLiteral("正在处理…"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->banner(), QStringLiteral("未能推出“二号”，因为一个或多个程序可能正在使用它。（错误 -1）"));
    EXPECT_EQ(volumePaths(), (QStringList{QStringLiteral("/Volumes/旅行备份"), QStringLiteral("/Volumes/二号"), QStringLiteral("/Volumes/三号")}))
        << "the first ejected, the third not tried, the list read again";
    EXPECT_EQ(model->toast(), QString());
    EXPECT_TRUE(model->busy().isEmpty());

    // Retrying the last two now succeeds, and a toast reports it.
    model->eject(three.mid(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->toast(), QStringLiteral("所选磁盘已推出"));
    EXPECT_EQ(volumePaths(), QStringList{QStringLiteral("/Volumes/旅行备份")});

    // An empty list starts nothing: no busy id and no task.
    model->eject({});
    EXPECT_TRUE(model->busy().isEmpty());
    EXPECT_EQ(model->pendingTasks(), 0);
}

// MARK: Failures where none was expected

TEST_F(AppModelChoicesTest, ADamagedSystemStateLeavesNoIdBusyAndNoTaskRunning) {
    model->refreshDevices();
    ASSERT_FALSE(model->devices().empty());
    // Every platform call of the simulated Mac now throws, the ones nobody expected to fail too.
    const QString statePath = host->store().statePath();
    // The valid bytes are kept for the end, and "{" is not parseable JSON, so each read of the
    // store fails.
    const QByteArray state = readFile(statePath);
    writeFile(statePath, "{");

    struct Case {
        const char *name;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"connecting Bluetooth", [&] { model->connect(QStringLiteral("ac-3c-0b-12-34-56")); }},
        {"ejecting", [&] { model->eject({QUrl::fromLocalFile(QStringLiteral("/Volumes/旅行备份"))}); }},
        {"the refresh cycle", [&] { model->start(); }},
    };
    // Each operation must report the damage in the banner and leave no busy id behind.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model->setBanner(QString());
        c.start();
        ASSERT_TRUE(settle());
        EXPECT_TRUE(model->busy().isEmpty());
        EXPECT_TRUE(model->banner().contains(QStringLiteral("已损坏"))) << model->banner().toStdString();
    }
    EXPECT_FALSE(model->devices().empty()) << "the lists last read stay";

    writeFile(statePath, state);
}

// MARK: Clean-up

TEST_F(AppModelChoicesTest, TheCleanUpServiceWorksOnTheHostsUser) {
    const QString home = host->userFolders().home();
    // One known cache folder under the host's home, so the scan finds exactly one entry.
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Library/Caches/com.apple.dt.Xcode/fsCachedData")));
    const auto caches = await(model->cleanup().scanCaches());
    ASSERT_TRUE(caches.has_value());
    ASSERT_EQ(caches->size(), 1u);
    EXPECT_EQ(caches->front().name, QStringLiteral("Xcode 应用缓存"));
    // Moving the single cache returns a count of 1, and its folder appears in the clean-up
    // service's trash folder.
    EXPECT_EQ(await(model->cleanup().moveCachesToTrash(*caches)), 1);
    EXPECT_TRUE(QFileInfo(model->cleanup().trashFolder() + QStringLiteral("/com.apple.dt.Xcode")).isDir());
    EXPECT_FALSE(model->cleanup().xcodeIsRunning());
}

// MARK: How tiles read

TEST_F(AppModelChoicesTest, EveryKindOfTileReadsItsCaption) {
    // Before any refresh a switch shows the loading caption and is not on.
    EXPECT_EQ(model->actionStatus(action(QStringLiteral("dark"))), QStringLiteral("正在读取…")) << "never read";
    ASSERT_TRUE(await(model->refresh(false)));
    // Read states of the simulated Mac after one refresh.
    ASSERT_EQ(model->actionStatus(action(QStringLiteral("dark"))), QStringLiteral("已关闭"));

    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString id;
        QString caption;
        bool on = false;
    };
    // Each case arranges the host or model, then checks the caption and whether the tile shows as
    // on. Cases run in order, so later ones see earlier changes.
    const Case cases[] = {
        {"immediate", [] {}, QStringLiteral("lock"), QStringLiteral("点按执行")},
        {"reviewed", [] {}, QStringLiteral("trash"), QStringLiteral("执行前确认")},
        {"music by default", [] {}, QStringLiteral("music"), QStringLiteral("Apple Music")},
        {"music, Spotify chosen",
         [&] {
             Preferences preferences = model->preferences();
             preferences.musicApp = QStringLiteral("com.spotify.client");
             // Another music app chosen in the preferences changes the music caption to that app's
             // name.
             model->setPreferences(preferences);
         },
         QStringLiteral("music"), QStringLiteral("Spotify")},
        {"a switch read on", [&] { ASSERT_TRUE(await(model->set(SettingKey::dark, true))); }, QStringLiteral("dark"), QStringLiteral("已开启"), true},
        {"a switch whose read failed",
         [&] {
             // A failing colour status read makes the night switch unavailable after a refresh.
             fault(QStringLiteral("colour.status"), QStringLiteral("CBBlueLightClient"), CallFaultKind::Fail);
             ASSERT_TRUE(await(model->refresh(false)));
         },
         QStringLiteral("night"), QStringLiteral("暂不可用")},
        {"Do Not Disturb without its shortcut, whatever its read", [] {}, QStringLiteral("dnd"), QStringLiteral("首次使用需安装")},
        {"audio: the default output", [] {}, QStringLiteral("headphones"), QStringLiteral("MacBook Pro扬声器")},
        {"audio: no default output",
         [&] {
             // With the default output's query failing, the audio caption says no output is found.
             fault(QStringLiteral("audio.get"), QStringLiteral("1/dOut/glob/0"), CallFaultKind::Fail);
             model->refreshDevices();
         },
         QStringLiteral("headphones"), QStringLiteral("未找到输出设备")},
        {"disks: one", [] {}, QStringLiteral("eject"), QStringLiteral("1 个外接磁盘")},
        {"disks: none",
         [&] {
             host->store().update([](QJsonObject &state) { setValueAt(state, kVolumes, QJsonArray()); });
             model->refreshDevices();
         },
         QStringLiteral("eject"), QStringLiteral("未连接外接磁盘")},
        {"energy: the current source's mode", [] {}, QStringLiteral("energy"), QStringLiteral("自动")},
        {"resolution: the main display among two", [] {}, QStringLiteral("resolution"), QStringLiteral("主屏 1512 × 982")},
        {"resolution: one display",
         [&] {
             // With display 1 offline one display remains, and the caption loses its main-display
             // prefix.
             takeDisplayOffline(1);
             ASSERT_TRUE(await(model->refreshQuickChoices()));
         },
         QStringLiteral("resolution"), QStringLiteral("1512 × 982")},
        {"resolution: no display",
         [&] {
             // Display 0 offline too leaves none, and the caption invites choosing a mode.
             takeDisplayOffline(0);
             ASSERT_TRUE(await(model->refreshQuickChoices()));
         },
         QStringLiteral("resolution"), QStringLiteral("选择显示模式")},
        {"energy: the snapshot failed",
         [&] {
             // On another source, so the cached snapshot no longer answers.
             host->setProvidingPowerSource(QStringLiteral("Battery Power"));
             // On battery the cached adapter snapshot no longer answers, and the failing pmset
             // read makes energy unavailable.
             failTool(QStringLiteral("pmset"), {QStringLiteral("-g")});
             ASSERT_TRUE(await(model->refreshQuickChoices()));
         },
         QStringLiteral("energy"), QStringLiteral("暂不可用")},
        {"energy: the source unknown, no failure",
         [&] {
             // An unknown source with a snapshot present reads as loading, not as a failure.
             fault(QStringLiteral("power.providingSource"), QString(), CallFaultKind::Fail);
             ASSERT_TRUE(await(model->refreshQuickChoices()));
             ASSERT_TRUE(model->quickPower());
         },
         QStringLiteral("energy"), QStringLiteral("正在读取…")},
    };
    for (const Case &c : cases) {
        // A refresh still queued by an earlier case would read on its own.
        ASSERT_TRUE(settle());
        c.arrange();
        EXPECT_EQ(model->actionStatus(action(c.id)), c.caption) << c.name;
        EXPECT_EQ(model->actionIsOn(action(c.id)), c.on) << c.name;
    }
}

} // namespace
