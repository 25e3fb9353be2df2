// Display modes on the simulated Mac: the built-in display (1, main) and the external LG
// UltraFine (2), each with HiDPI and low-resolution duplicates, 60 and 59.94 Hz pairs and modes
// not usable for the desktop.

#include "services/DisplayModeService.h"

#include "support/Failure.h"
#include "support/PrintTo.h"
#include "support/SimHostFixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;

namespace {

// Path in the simulated Mac's stored state to the array of display entries; editDisplay and
// stateMode find an entry in it by its "id" field.
const QStringList kDisplayList{QStringLiteral("displays"), QStringLiteral("list")};
// Failure texts compared whole through failure(). The refusal cases below show that kAsleep
// answers an asleep, an inactive and an offline display alike. kBusy is what any preview meets
// while another is still in flight.
const QString kBusy = QStringLiteral("请先保留或恢复上一次分辨率预览");
const QString kAsleep = QStringLiteral("显示器已离线或休眠，请唤醒后重新读取");
const QString kMirrored = QStringLiteral("当前显示器属于镜像组合。请先在系统设置中退出镜像，以免连带改变其他屏幕");
const QString kUnavailable = QStringLiteral("这个显示模式已不可用，请选择其他模式");
const QString kUnconfirmed = QStringLiteral("分辨率切换结果未能确认");

// Ids of the two displays in the simulated Mac's default state, where the built-in one is main.
constexpr DisplayID kBuiltIn = 1;
constexpr DisplayID kExternal = 2;

// Mode ids in the order the service listed them, so one vector comparison checks both which modes
// are kept and their order.
std::vector<std::int32_t> ids(const DisplayInfo &display) {
    std::vector<std::int32_t> result;
    for (const auto &mode : display.modes) result.push_back(mode.id);
    return result;
}

// Each test starts with a new service over the fixture's simulated host; freshPreview replaces
// both for table cases.
class DisplayModeServiceTest : public SimHostFixture {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        service = std::make_unique<DisplayModeService>(*host);
    }

    // Scripts a fault of the named platform call aimed at the external display only, its number as
    // text being the target. `times` counts the calls it hits, with -1 used for every call.
    // `reads` is how many read-backs a Lag keeps showing the old mode. `after` is how many
    // matching calls pass first: for example, 2 lets a preview's own reads succeed and fails a
    // later one.
    void fault(QString call, CallFaultKind kind, Status status = 0, int reads = 0, int times = 1, int after = 0) {
        CallFault fault{std::move(call), QString::number(kExternal), kind, status, reads, times};
        fault.after = after;
        host->scriptCallFault(fault);
    }

    // Changes one display's entry in the simulated Mac.
    void editDisplay(DisplayID id, const std::function<void(QJsonObject &display)> &change) {
        // QJsonArray::at and toObject give copies, so the entry is edited as a copy, put back into
        // the array, and the whole array is written back into the state; editing the copy alone
        // would change nothing.
        host->store().update([&](QJsonObject &state) {
            QJsonArray list = arrayAt(state, kDisplayList);
            const qsizetype index = indexOf(list, QStringLiteral("id"), static_cast<qint64>(id));
            // An unknown id fails the test; the assertion leaves only this lambda, so the replace
            // and write-back below are skipped.
            ASSERT_GE(index, 0);
            QJsonObject display = list.at(index).toObject();
            change(display);
            list.replace(index, display);
            setValueAt(state, kDisplayList, list);
        });
    }
    // Sets one boolean key of a display's entry; the tests use online, asleep, active and
    // mirrored, which the service's checks read.
    void setFlag(DisplayID id, const QString &flag, bool on) {
        editDisplay(id, [&](QJsonObject &display) { display.insert(flag, on); });
    }
    // The mode the display really is in, whatever reads of it show.
    std::int32_t stateMode(DisplayID id, const QString &key = QStringLiteral("currentMode")) {
        const QJsonArray list = arrayAt(host->store().read(), kDisplayList);
        return list.at(indexOf(list, QStringLiteral("id"), static_cast<qint64>(id))).toObject().value(key).toInt();
    }
    // Looks among all of the display's platform modes, those the service hides included, for the
    // one with this ioModeID. If none matches, it records a failure and returns a default mode so
    // the test can go on.
    DisplayMode platformMode(DisplayID display, std::int32_t id) {
        for (const DisplayMode &mode : host->displays().allModes(display)) {
            if (mode.ioModeID == id) return mode;
        }
        ADD_FAILURE() << "no mode " << id;
        return {};
    }

    // A default Mac and a new service, previewing 203 on the external display (from 207).
    DisplayPreviewToken freshPreview() {
        host->reset();
        service = std::make_unique<DisplayModeService>(*host);
        return service->preview(kExternal, 203);
    }

    std::unique_ptr<DisplayModeService> service;
};

TEST(DisplayModeInfoTest, DetailNamesPixelsHiDPIAndTheRefreshRate) {
    struct Case {
        DisplayModeInfo mode;
        QString detail;
    };
    // Fields are id, point width and height, pixel width and height, and rate. HiDPI is shown when
    // the pixels exceed the points in either direction: the fourth case doubles only the height.
    // The rate prints with at most two decimals and no trailing zeros (47.952 becomes 47.95, 60
    // stays 60). A zero rate prints a phrase in place of the Hz figure.
    const Case cases[] = {
        {{1, 1512, 982, 3024, 1964, 120}, QStringLiteral("3024 × 1964 像素 · HiDPI · 120 Hz")},
        {{2, 1512, 982, 3024, 1964, 59.94}, QStringLiteral("3024 × 1964 像素 · HiDPI · 59.94 Hz")},
        {{3, 1920, 1080, 1920, 1080, 47.952}, QStringLiteral("1920 × 1080 像素 · 47.95 Hz")},
        {{4, 1920, 540, 1920, 1080, 60}, QStringLiteral("1920 × 1080 像素 · HiDPI · 60 Hz")},
        {{5, 2560, 1440, 2560, 1440, 0}, QStringLiteral("2560 × 1440 像素 · 可变或系统刷新率")},
    };
    // The mode id is streamed so that a failing row names its case.
    for (const Case &c : cases) EXPECT_EQ(c.mode.detail(), c.detail) << c.mode.id;
}

TEST_F(DisplayModeServiceTest, ListsUsableModesOnceInAFixedOrderMainDisplayFirst) {
    const auto displays = service->snapshot();
    ASSERT_EQ(displays.size(), 2u);
    const DisplayInfo &builtIn = displays[0];
    EXPECT_EQ(builtIn.id, kBuiltIn);
    EXPECT_EQ(builtIn.name, QStringLiteral("内建视网膜显示器"));
    EXPECT_TRUE(builtIn.isMain);
    EXPECT_TRUE(builtIn.isBuiltIn);
    EXPECT_EQ(builtIn.currentModeID, 107);
    // 113 is not usable for the desktop; 115 repeats 103. At one point size the larger pixel
    // width comes first, then the higher rate: 59.94 Hz after 60 Hz.
    EXPECT_EQ(ids(builtIn), (std::vector<std::int32_t>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}));

    const DisplayInfo &external = displays[1];
    EXPECT_EQ(external.name, QStringLiteral("LG UltraFine"));
    EXPECT_FALSE(external.isMain);
    EXPECT_FALSE(external.isBuiltIn);
    // 213 (640 × 480, not usable) is left out; 800 × 600 is the smallest kept.
    EXPECT_EQ(ids(external), (std::vector<std::int32_t>{214, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212}));
    // Index 7 and 8 of the list above are 207 and 208: the same 5120 × 2880 HiDPI size, 60 Hz
    // before 59.94 Hz.
    EXPECT_EQ(external.modes[7].detail(), QStringLiteral("5120 × 2880 像素 · HiDPI · 60 Hz"));
    EXPECT_EQ(external.modes[8].detail(), QStringLiteral("5120 × 2880 像素 · HiDPI · 59.94 Hz"));

    // The main display comes first even when the platform lists it second; displays that are
    // not main keep the platform's order.
    host->store().update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("displays"), QStringLiteral("main")}, 2); });
    auto reordered = service->snapshot();
    EXPECT_EQ(reordered[0].id, kExternal);
    EXPECT_EQ(reordered[1].id, kBuiltIn);
    // No display has id 9, so neither is moved ahead and the platform's order returns, with the
    // built-in display first.
    host->store().update([](QJsonObject &state) { setValueAt(state, {QStringLiteral("displays"), QStringLiteral("main")}, 9); });
    reordered = service->snapshot();
    EXPECT_EQ(reordered[0].id, kBuiltIn);
    EXPECT_EQ(reordered[1].id, kExternal);
}

TEST_F(DisplayModeServiceTest, TheCurrentModeIsAlwaysListedAndWinsAmongDuplicates) {
    // Not usable for the desktop, yet current: listed, last by its size.
    editDisplay(kBuiltIn, [](QJsonObject &display) { display.insert(QStringLiteral("currentMode"), 113); });
    // Index 0 is the built-in display because it is main.
    DisplayInfo builtIn = service->snapshot()[0];
    EXPECT_EQ(builtIn.currentModeID, 113);
    EXPECT_EQ(ids(builtIn).back(), 113);

    // 115 and 103 cannot be told apart: the current one stays.
    editDisplay(kBuiltIn, [](QJsonObject &display) { display.insert(QStringLiteral("currentMode"), 115); });
    builtIn = service->snapshot()[0];
    // 115 takes the place 103 held in the order, and 103 is dropped.
    EXPECT_EQ(ids(builtIn), (std::vector<std::int32_t>{101, 102, 115, 104, 105, 106, 107, 108, 109, 110, 111, 112}));

    // A display without a screen of its number is named by its id.
    editDisplay(kExternal, [](QJsonObject &display) { display.remove(QStringLiteral("screenName")); });
    // Index 1 is the external display, which is not main.
    EXPECT_EQ(service->snapshot()[1].name, QStringLiteral("显示器 2"));
}

TEST_F(DisplayModeServiceTest, ASnapshotFailsWhenTheDisplaysCannotBeRead) {
    // An empty target applies the fault to any display. Each fault hits once, so every snapshot
    // gets past the earlier steps and fails at the next one: first the count, then the online
    // list, then the external display's current mode.
    host->scriptCallFault({QStringLiteral("displays.onlineCount"), QString(), CallFaultKind::Fail, display::kFailure, 0, 1});
    EXPECT_EQ(failure([&] { service->snapshot(); }), QStringLiteral("无法读取显示器数量（1000）"));
    host->scriptCallFault({QStringLiteral("displays.onlineList"), QString(), CallFaultKind::Fail, display::kFailure, 0, 1});
    EXPECT_EQ(failure([&] { service->snapshot(); }), QStringLiteral("无法读取在线显示器（1000）"));
    fault(QStringLiteral("displays.currentMode"), CallFaultKind::Fail);
    EXPECT_EQ(failure([&] { service->snapshot(); }), QStringLiteral("无法读取显示器 2 的当前分辨率"));

    // With no display online, the snapshot fails rather than returning an empty list.
    setFlag(kBuiltIn, QStringLiteral("online"), false);
    setFlag(kExternal, QStringLiteral("online"), false);
    EXPECT_EQ(failure([&] { service->snapshot(); }), QStringLiteral("当前没有可用的在线显示器"));
}

TEST_F(DisplayModeServiceTest, APreviewSwitchesForTheSessionAndEndsInARestoreOrACommit) {
    const DisplayPreviewToken token = service->preview(kExternal, 203);
    EXPECT_EQ(token.displayID, kExternal);
    EXPECT_EQ(token.beforeModeID, 207);
    EXPECT_EQ(token.appliedModeID, 203);
    // The token records the device identity the platform reports; restore and commit compare it so
    // that a different device under the same id is never changed or saved.
    EXPECT_EQ(token.hardwareIdentity, QStringLiteral("7789:23409:370114:0"));
    EXPECT_EQ(token.before, platformMode(kExternal, 207));
    EXPECT_EQ(token.applied, platformMode(kExternal, 203));
    // The service keeps the token as its single in-flight preview until a restore or commit ends
    // it.
    EXPECT_EQ(service->active(), token);
    EXPECT_EQ(stateMode(kExternal), 203);
    EXPECT_EQ(stateMode(kExternal, QStringLiteral("configuredMode")), 207) << "a preview is not saved";
    EXPECT_EQ(failure([&] { service->preview(kBuiltIn, 101); }), kBusy) << "one preview at a time";

    service->restore(token);
    EXPECT_EQ(service->active(), std::nullopt);
    EXPECT_EQ(stateMode(kExternal), 207);
    // A token that is no longer in flight: nothing to restore, nothing to keep.
    EXPECT_EQ(failure([&] { service->restore(token); }), QString());
    EXPECT_EQ(failure([&] { service->commit(token); }), QStringLiteral("这个分辨率预览已结束"));

    // A new preview gets a new token id, so the ended token above cannot act on it.
    const DisplayPreviewToken kept = service->preview(kExternal, 206);
    EXPECT_NE(kept.id, token.id);
    // A commit saves the mode as configured and clears the active preview.
    service->commit(kept);
    EXPECT_EQ(service->active(), std::nullopt);
    EXPECT_EQ(stateMode(kExternal), 206);
    EXPECT_EQ(stateMode(kExternal, QStringLiteral("configuredMode")), 206);
}

TEST_F(DisplayModeServiceTest, APreviewIsRefusedBeforeAnythingChanges) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::int32_t mode;
        QString message;
    };
    const Case cases[] = {
        {"asleep", [&] { setFlag(kExternal, QStringLiteral("asleep"), true); }, 203, kAsleep},
        {"inactive", [&] { setFlag(kExternal, QStringLiteral("active"), false); }, 203, kAsleep},
        {"offline", [&] { setFlag(kExternal, QStringLiteral("online"), false); }, 203, kAsleep},
        {"mirrored", [&] { setFlag(kExternal, QStringLiteral("mirrored"), true); }, 203, kMirrored},
        {"not usable", [] {}, 213, kUnavailable},
        {"another display's", [] {}, 101, kUnavailable},
        {"unknown", [] {}, 999, kUnavailable},
        {"current unreadable", [&] { fault(QStringLiteral("displays.currentMode"), CallFaultKind::Fail); }, 203, kUnavailable},
        {"already in use", [] {}, 207, QStringLiteral("已经在使用所选分辨率")},
    };
    // The host is reset between cases so that no flag or fault carries over. The same service is
    // reused, which is possible only because no case may leave a preview active.
    for (const Case &c : cases) {
        host->reset();
        c.arrange();
        EXPECT_EQ(failure([&] { service->preview(kExternal, c.mode); }), c.message) << c.name;
        EXPECT_EQ(service->active(), std::nullopt) << c.name;
        // A refusal happens before any switch, so the display stays at its starting mode.
        EXPECT_EQ(stateMode(kExternal), 207) << c.name;
    }
}

TEST_F(DisplayModeServiceTest, ARefusedSwitchLeavesNoPreview) {
    fault(QStringLiteral("displays.setMode"), CallFaultKind::Fail, display::kIllegalArgument);
    // The platform's status appears in brackets in the message.
    EXPECT_EQ(failure([&] { service->preview(kExternal, 203); }), QStringLiteral("显示器拒绝了这个分辨率（1001）"));
    EXPECT_EQ(service->active(), std::nullopt);

    // Refused every time: the display never left its mode, so there is nothing to switch back.
    fault(QStringLiteral("displays.setMode"), CallFaultKind::Fail, display::kIllegalArgument, 0, -1);
    EXPECT_EQ(failure([&] { service->preview(kExternal, 203); }), QStringLiteral("显示器拒绝了这个分辨率（1001）"));
    EXPECT_EQ(service->active(), std::nullopt);
    EXPECT_EQ(stateMode(kExternal), 207);
}

TEST_F(DisplayModeServiceTest, AnUnconfirmedSwitchReturnsTheDisplayToItsModeBefore) {
    // The read-back shows the old mode for longer than the failed preview looks at it.
    fault(QStringLiteral("displays.setMode"), CallFaultKind::Lag, 0, 5);
    EXPECT_EQ(failure([&] { service->preview(kExternal, 203); }), kUnconfirmed);
    EXPECT_EQ(service->active(), std::nullopt);
    EXPECT_EQ(stateMode(kExternal), 207) << "not left in the unconfirmed mode";

    // The read-back shows a third mode: the display is at 206 but reads 207 once more, so the
    // preview starts from 207 and its lagging switch then shows 206.
    editDisplay(kExternal, [](QJsonObject &display) { display.insert(QStringLiteral("currentMode"), 206); });
    // Plants a lagging entry directly, so the next read of display 2 shows 207 once while the
    // state holds 206.
    host->store().update([](QJsonObject &state) {
        setValueAt(state, {QStringLiteral("lagging")},
                   QJsonArray{QJsonObject{{QStringLiteral("area"), QStringLiteral("displays")},
                                          {QStringLiteral("target"), QStringLiteral("2")},
                                          {QStringLiteral("previous"), 207},
                                          {QStringLiteral("reads"), 1}}});
    });
    fault(QStringLiteral("displays.setMode"), CallFaultKind::Lag, 0, 2);
    EXPECT_EQ(failure([&] { service->preview(kExternal, 203); }), kUnconfirmed);
    EXPECT_EQ(service->active(), std::nullopt);
    EXPECT_EQ(stateMode(kExternal), 207);

    // The switch accepted but not made: the display is where it was.
    fault(QStringLiteral("displays.setMode"), CallFaultKind::Ignore);
    EXPECT_EQ(failure([&] { service->preview(kExternal, 203); }), kUnconfirmed);
    EXPECT_EQ(service->active(), std::nullopt);
    EXPECT_EQ(stateMode(kExternal), 207);
}

TEST_F(DisplayModeServiceTest, WhenTheSwitchBackFailsTooBothFailuresAreToldAndThePreviewStays) {
    // Not confirmed, then the display cannot be read.
    fault(QStringLiteral("displays.setMode"), CallFaultKind::Ignore);
    // The first two current-mode reads of the external display pass, letting the preview start and
    // see its ignored switch; the third, made while switching back, fails.
    fault(QStringLiteral("displays.currentMode"), CallFaultKind::Fail, 0, 0, 1, 2);
    // Both failures are joined into one message: the unconfirmed switch, then why the original
    // mode was not restored.
    EXPECT_EQ(failure([&] { service->preview(kExternal, 203); }), kUnconfirmed + QStringLiteral("；原模式也未能恢复：无法读取当前显示模式，恢复记录仍保留"));
    // The record is kept so the user can still restore; until then any new preview is refused as
    // busy.
    ASSERT_TRUE(service->active().has_value());
    const DisplayPreviewToken pending = *service->active();
    EXPECT_EQ(failure([&] { service->preview(kExternal, 206); }), kBusy);
    // The scripted faults are spent, so this restore succeeds and clears the record.
    service->restore(pending);
    EXPECT_EQ(service->active(), std::nullopt);

    // Not confirmed, then switching back is refused.
    fault(QStringLiteral("displays.setMode"), CallFaultKind::Lag, 0, 5);
    fault(QStringLiteral("displays.setMode"), CallFaultKind::Fail, display::kFailure);
    EXPECT_EQ(failure([&] { service->preview(kExternal, 203); }),
              kUnconfirmed + QStringLiteral("；原模式也未能恢复：恢复原分辨率失败，请在系统设置中恢复（1000）"));
    EXPECT_TRUE(service->active().has_value());
}

TEST_F(DisplayModeServiceTest, ARestoreKeepsLaterChangesAndNeverReachesAnotherDevice) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message;
        bool stillActive;
        std::int32_t modeAfter;
    };
    // A restore switches back only while the display still shows the previewed mode on the same
    // device. If the display is gone, was changed since, or is another device, the record is
    // dropped and the mode is left alone. Failures that could be retried keep the record active.
    const Case cases[] = {
        {"switched back", [] {}, QString(), false, 207},
        {"unplugged", [&] { setFlag(kExternal, QStringLiteral("online"), false); }, QString(), false, 203},
        {"another device under the same id",
         [&] { editDisplay(kExternal, [](QJsonObject &display) { display.insert(QStringLiteral("serial"), 999); }); },
         QStringLiteral("显示器设备已经变化，未将旧显示配置应用到新设备"), false, 203},
        {"changed by other means", [&] { host->displays().setMode(kExternal, platformMode(kExternal, 201)); }, QString(), false, 201},
        {"unreadable", [&] { fault(QStringLiteral("displays.currentMode"), CallFaultKind::Fail); },
         QStringLiteral("无法读取当前显示模式，恢复记录仍保留"), true, 203},
        {"switch back refused", [&] { fault(QStringLiteral("displays.setMode"), CallFaultKind::Fail, display::kFailure); },
         QStringLiteral("恢复原分辨率失败，请在系统设置中恢复（1000）"), true, 203},
        {"switch back not confirmed", [&] { fault(QStringLiteral("displays.setMode"), CallFaultKind::Ignore); },
         QStringLiteral("原分辨率恢复结果未能确认，请在系统设置中检查"), true, 203},
    };
    // Each case starts from its own fresh preview of 203 from 207.
    for (const Case &c : cases) {
        const DisplayPreviewToken token = freshPreview();
        c.arrange();
        EXPECT_EQ(failure([&] { service->restore(token); }), c.message) << c.name;
        EXPECT_EQ(service->active().has_value(), c.stillActive) << c.name;
        EXPECT_EQ(stateMode(kExternal), c.modeAfter) << c.name;
    }
}

TEST_F(DisplayModeServiceTest, ACommitSavesOnlyThePreviewTheDisplayStillShows) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message;
        bool stillActive;
        std::int32_t configured = 207;  // the saved mode afterwards: unchanged unless saved
    };
    // Cases where the preview is stale or the device changed end the preview without saving. Cases
    // where the save can be retried keep it active. Only "saved mode unreadable" has saved 203,
    // since its fault lets the first read pass and fails the one after the save.
    const Case cases[] = {
        {"asleep", [&] { setFlag(kExternal, QStringLiteral("asleep"), true); }, kAsleep, true},
        {"mirrored", [&] { setFlag(kExternal, QStringLiteral("mirrored"), true); }, kMirrored, true},
        {"another device under the same id",
         [&] { editDisplay(kExternal, [](QJsonObject &display) { display.insert(QStringLiteral("model"), 1); }); },
         QStringLiteral("显示器设备已经变化，未保存旧显示配置"), false},
        {"changed by other means", [&] { host->displays().setMode(kExternal, platformMode(kExternal, 201)); },
         QStringLiteral("当前分辨率已经变化，未保存过时的预览"), false},
        {"unreadable", [&] { fault(QStringLiteral("displays.currentMode"), CallFaultKind::Fail); },
         QStringLiteral("当前分辨率已经变化，未保存过时的预览"), false},
        {"configuration refused",
         [&] { host->scriptCallFault({QStringLiteral("displays.beginConfiguration"), QString(), CallFaultKind::Fail, display::kNoneAvailable, 0, 1}); },
         QStringLiteral("无法开始保存显示配置（1011）"), true},
        {"no configuration",
         [&] { host->scriptCallFault({QStringLiteral("displays.beginConfiguration"), QString(), CallFaultKind::Ignore, 0, 0, 1}); },
         QStringLiteral("无法创建显示配置"), true},
        {"mode not configured", [&] { fault(QStringLiteral("displays.configureMode"), CallFaultKind::Fail, display::kIllegalArgument); },
         QStringLiteral("无法配置这个显示模式（1001）"), true},
        {"not completed", [&] { fault(QStringLiteral("displays.completeConfiguration"), CallFaultKind::Fail, display::kCannotComplete); },
         QStringLiteral("无法保存分辨率；请恢复后重新尝试（1004）"), true},
        {"saved mode unreadable", [&] { fault(QStringLiteral("displays.currentMode"), CallFaultKind::Fail, 0, 0, 1, 1); },
         QStringLiteral("保存后的分辨率未能确认"), true, 203},
    };
    // The saved mode is read from the state, so each case shows whether the commit really reached
    // the save.
    for (const Case &c : cases) {
        const DisplayPreviewToken token = freshPreview();
        c.arrange();
        EXPECT_EQ(failure([&] { service->commit(token); }), c.message) << c.name;
        EXPECT_EQ(service->active().has_value(), c.stillActive) << c.name;
        EXPECT_EQ(stateMode(kExternal, QStringLiteral("configuredMode")), c.configured) << c.name;
    }
}

} // namespace
