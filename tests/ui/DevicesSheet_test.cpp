// The devices sheet on the simulated Mac (four outputs, the speakers the default; four paired
// Bluetooth devices, two connected): the check mark following the system's default output, the
// Bluetooth area's states, quiet reloads on the poll, connecting, and the lists' rows.

#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/InfoNote.h"
#include "ui/components/RowDivider.h"
#include "ui/components/SettingsGroup.h"
#include "ui/sheets/DevicesSheet.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using namespace vantermoor::platform::sim;
using namespace std::chrono_literals;

namespace {

// Paths into the simulated host's JSON state: the output list, the default output's id, the paired
// Bluetooth devices and Bluetooth authorization.
const QStringList kAudioDevices{QStringLiteral("audio"), QStringLiteral("devices")};
const QStringList kDefaultOutput{QStringLiteral("audio"), QStringLiteral("defaultOutput")};
const QStringList kBluetoothDevices{QStringLiteral("bluetooth"), QStringLiteral("devices")};
const QStringList kBluetoothAuthorization{QStringLiteral("bluetooth"), QStringLiteral("authorization")};
// One poll interval of the sheet. Ticking the fake timers by this much runs a poll.
constexpr auto kPoll = std::chrono::milliseconds(DevicesSheet::pollMilliseconds);

using State = DevicesSheet::BluetoothState;

class DevicesSheetTest : public SheetFixture {
protected:
    DevicesSheet *openDevices() {
        open(SheetRoute::devices());
        return shown<DevicesSheet>();
    }
    // The names of the output rows, the chosen one marked with "✓".
    static QStringList outputs(const DevicesSheet *sheet) {
        QStringList names;
        // A name is suffixed with " ✓" when its row is selected, so the mark's position can be
        // compared as text.
        for (const OutputRow *row : sheet->outputRows()) names << row->device().name + (row->isSelected() ? QStringLiteral(" ✓") : QString());
        return names;
    }
    void setState(const QStringList &path, const QJsonValue &value) {
        // The change goes straight into the simulated host's state. The sheet only sees it on its
        // next read, for example at a poll.
        host->store().update([&](QJsonObject &state) { setValueAt(state, path, value); });
    }
    // The dividers that show between the rows of `rows`' container.
    static int shownDividers(const QWidget *container) {
        int count = 0;
        // Dividers exist for every row, but hidden ones are not counted. For four rows, three are
        // visible.
        for (const RowDivider *divider : container->findChildren<RowDivider *>()) count += divider->isVisible() ? 1 : 0;
        return count;
    }
};

// The speakers are the default output, so they are listed first and marked.
const QStringList kOutputs{QStringLiteral("MacBook Pro扬声器 ✓"), QStringLiteral("外置耳机"), QStringLiteral("LG UltraFine Display Audio"),
                           QStringLiteral("Yeti Stereo Microphone")};

TEST_F(DevicesSheetTest, TheMarkShowsTheSystemsDefaultOutputNotTheClick) {
    DevicesSheet *sheet = openDevices();
    EXPECT_EQ(outputs(sheet), kOutputs);
    EXPECT_TRUE(sheet->noOutputsText()->isHidden());
    // The accessible name adds a "selected" suffix only for the marked row.
    EXPECT_EQ(sheet->outputRows().first()->accessibleName(), QStringLiteral("MacBook Pro扬声器，已选择"));
    EXPECT_EQ(sheet->outputRows().at(1)->accessibleName(), QStringLiteral("外置耳机"));
    EXPECT_EQ(shownDividers(sheet->outputGroup()), 3) << "none below the last row";

    sheet->outputRows().at(1)->click();
    ASSERT_TRUE(settleAll());
    // After a successful switch, the mark moves to the clicked row.
    EXPECT_EQ(outputs(sheet).at(1), QStringLiteral("外置耳机 ✓"));
    EXPECT_EQ(outputs(sheet).at(0), QStringLiteral("MacBook Pro扬声器"));
    EXPECT_EQ(model->toast(), QStringLiteral("音频输出已切换"));

    // The system refuses: the mark stays where the system still has the default output.
    fault(QStringLiteral("audio.set"), QStringLiteral("1/dOut/glob/0"), CallFaultKind::Fail, 0, 1);
    sheet->outputRows().at(2)->click();
    ASSERT_TRUE(settleAll());
    // The mark stays on the second row, the default the system still has, not on the row that was
    // clicked.
    EXPECT_EQ(outputs(sheet).at(1), QStringLiteral("外置耳机 ✓"));
    EXPECT_EQ(outputs(sheet).at(2), QStringLiteral("LG UltraFine Display Audio"));
    EXPECT_EQ(model->banner(), QStringLiteral("无法切换音频输出"));

    // A change made elsewhere shows at the next poll.
    setState(kDefaultOutput, 55);
    timers.tick(kPoll);
    EXPECT_EQ(outputs(sheet).at(2), QStringLiteral("LG UltraFine Display Audio ✓"));
}

TEST_F(DevicesSheetTest, NoRowIsMarkedWhenTheDefaultOutputIsUnknown) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::optional<std::uint32_t> read;
    };
    // The first case sets a default id, 48, that matches no output. The sheet still reports 48 as
    // its output id, yet marks no row. The second case makes reading the default fail, so the
    // output id is empty.
    const Case cases[] = {
        {"a device that is no output", [&] { setState(kDefaultOutput, 48); }, 48},
        {"the default output unreadable", [&] { fault(QStringLiteral("audio.get"), QStringLiteral("1/dOut/glob/0"), CallFaultKind::Fail); },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        DevicesSheet *sheet = openDevices();
        EXPECT_EQ(sheet->outputID(), c.read);
        EXPECT_EQ(outputs(sheet).filter(QStringLiteral("✓")), QStringList());
        // Closing the sheet and clearing the faults lets the next case open a fresh sheet without
        // the previous fault.
        model->setSheet(std::nullopt);
        host->clearFaults();
    }

    // Without outputs: the one line, no rows.
    setState(kAudioDevices, QJsonArray());
    DevicesSheet *sheet = openDevices();
    EXPECT_EQ(outputs(sheet), QStringList());
    EXPECT_TRUE(sheet->noOutputsText()->isVisible());
    EXPECT_EQ(sheet->noOutputsText()->text(), QStringLiteral("没有可用的音频输出设备"));
}

TEST_F(DevicesSheetTest, BluetoothDevicesAreListedOnlyWhenAskedForAndThenReloadedQuietly) {
    DevicesSheet *sheet = openDevices();
    EXPECT_EQ(sheet->bluetoothState(), State::notRequested);
    EXPECT_TRUE(sheet->showBluetoothButton()->isVisible());
    EXPECT_EQ(sheet->bluetoothNote()->textLabel()->text(), QStringLiteral("按需显示已配对设备，首次使用可能出现蓝牙访问提示。"));
    // Until the user asks for Bluetooth devices, a poll does not request them.
    timers.tick(kPoll);
    EXPECT_FALSE(model->bluetoothRequested()) << "the poll reads no Bluetooth devices before they were asked for";

    // Asking hides the button and shows the loading row until the read settles.
    sheet->showBluetoothButton()->click();
    EXPECT_EQ(sheet->bluetoothState(), State::loading);
    EXPECT_TRUE(sheet->loadingRow()->isVisible());
    EXPECT_FALSE(sheet->showBluetoothButton()->isVisible());
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(sheet->bluetoothState(), State::list);
    ASSERT_EQ(sheet->bluetoothRows().size(), 4);
    EXPECT_TRUE(sheet->bluetoothList()->isVisible());
    // The list's height is capped at the sheet's maximum, even with four rows.
    EXPECT_LE(sheet->bluetoothList()->height(), DevicesSheet::bluetoothListMaximumHeight);
    EXPECT_EQ(shownDividers(sheet->bluetoothList()), 3) << "none below the last row";

    // None left: each tick reloads quietly, showing "正在读取…" while it reads, and no toast.
    setState(kBluetoothDevices, QJsonArray());
    // Once Bluetooth devices have been asked for, each poll reloads them. The state reads loading
    // until the read settles.
    timers.tick(kPoll);
    EXPECT_EQ(sheet->bluetoothState(), State::loading);
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(sheet->bluetoothState(), State::requestedNoneFound);
    EXPECT_EQ(sheet->bluetoothNote()->textLabel()->text(), QStringLiteral("未找到已配对的蓝牙设备，列表会自动更新。"));
    // A reload that finds nothing raises no toast. Only an explicit request does, as the next test
    // shows.
    EXPECT_EQ(model->toast(), QString());

    // Reopened later: asked for already, so no button, and the quiet reloads go on.
    model->setSheet(std::nullopt);
    // Closing the sheet stops its poll timer, and reopening starts exactly one.
    EXPECT_EQ(timers.running(kPoll), 0u) << "no poll without the sheet";
    sheet = openDevices();
    EXPECT_EQ(timers.running(kPoll), 1u);
    EXPECT_FALSE(sheet->showBluetoothButton()->isVisible());
    // The model remembers that Bluetooth was asked for. A new sheet starts in the found-nothing
    // state without the button.
    EXPECT_EQ(sheet->bluetoothState(), State::requestedNoneFound);
}

TEST_F(DevicesSheetTest, AskingWhenNoneIsPairedSaysSo) {
    setState(kBluetoothDevices, QJsonArray());
    DevicesSheet *sheet = openDevices();
    sheet->showBluetoothButton()->click();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(sheet->bluetoothState(), State::requestedNoneFound);
    // An explicit request that finds no paired devices reports it with a toast.
    EXPECT_EQ(model->toast(), QStringLiteral("没有读取到已配对设备，请检查系统蓝牙设置"));
}

TEST_F(DevicesSheetTest, DeniedAccessLeavesTheButtonAndTheNote) {
    setState(kBluetoothAuthorization, QStringLiteral("denied"));
    DevicesSheet *sheet = openDevices();
    sheet->showBluetoothButton()->click();
    ASSERT_TRUE(settleAll());
    // When access is denied, the state returns to not requested, and the button and note stay. The
    // denial is reported in the banner.
    EXPECT_EQ(sheet->bluetoothState(), State::notRequested);
    EXPECT_TRUE(sheet->showBluetoothButton()->isVisible());
    EXPECT_EQ(sheet->bluetoothNote()->textLabel()->text(), QStringLiteral("按需显示已配对设备，首次使用可能出现蓝牙访问提示。"));
    EXPECT_EQ(model->banner(), QStringLiteral("蓝牙访问未允许，请在系统设置 → 隐私与安全性 → 蓝牙中允许青禾小舟"));
}

TEST_F(DevicesSheetTest, ConnectedDevicesSaySoAndEveryConnectWaitsForTheOneInProgress) {
    DevicesSheet *sheet = openDevices();
    sheet->showBluetoothButton()->click();
    ASSERT_TRUE(settleAll());
    QStringList connectable;
    for (const BluetoothRow *row : sheet->bluetoothRows()) {
        const auto labels = row->findChildren<QLabel *>();
        const int saysConnected = static_cast<int>(std::count_if(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->text() == QStringLiteral("已连接");
        }));
        // A connected device shows the connected label twice, under its name and at the row's end.
        // An unconnected device shows it in neither place.
        EXPECT_EQ(saysConnected, row->device().connected ? 2 : 0) << "under the name and at the end";
        EXPECT_EQ(row->connectButton() != nullptr, !row->device().connected);
        if (row->connectButton()) connectable << row->device().name;
    }
    // The rows with a connect button are the two unconnected devices, at indexes 2 and 3.
    EXPECT_EQ(connectable, (QStringList{QStringLiteral("AirPods Pro"), QStringLiteral("Bose QC45")}));

    sheet->bluetoothRows().at(2)->connectButton()->click();
    for (const BluetoothRow *row : sheet->bluetoothRows()) {
        // While one connection is in progress, every connect button is disabled, not only the one
        // that was clicked.
        EXPECT_TRUE(!row->connectButton() || !row->connectButton()->isEnabled()) << row->device().name.toStdString();
    }
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->toast(), QStringLiteral("蓝牙连接已建立，请在上方选择音频输出"));
    ASSERT_EQ(sheet->bluetoothRows().size(), 4);
    EXPECT_TRUE(sheet->bluetoothRows().at(2)->device().connected);
    EXPECT_EQ(sheet->bluetoothRows().at(2)->connectButton(), nullptr);
    // After the connection is made, the third row's button is gone and the fourth row's button is
    // enabled again.
    EXPECT_TRUE(sheet->bluetoothRows().at(3)->connectButton()->isEnabled());
}

TEST_F(DevicesSheetTest, NamesFromTheSystemAreShownVerbatim) {
    // The first output's name gets an ampersand and HTML tags to show that system names are not
    // escaped or interpreted.
    host->store().update([](QJsonObject &state) {
        QJsonArray devices = arrayAt(state, kAudioDevices);
        QJsonObject speakers = devices.at(0).toObject();
        speakers.insert(QStringLiteral("name"), QStringLiteral("Tom & Jerry 的 <b>音箱</b>"));
        devices.replace(0, speakers);
        setValueAt(state, kAudioDevices, devices);
    });
    DevicesSheet *sheet = openDevices();
    // The accessible name holds the name exactly as the system gave it, followed by the selected
    // suffix.
    EXPECT_EQ(sheet->outputRows().first()->accessibleName(), QStringLiteral("Tom & Jerry 的 <b>音箱</b>，已选择"));
}

} // namespace
