// Setting writes and action dispatch through the model on the simulated Mac: what a click
// means, the read-back with its pauses, the busy id on every path, the Do Not Disturb set-up,
// the keep-awake end time, the sheets, the screen cleaner, hiding other applications, the
// immediate actions and the privacy panes.

#include "app/model/AppModel.h"

#include "support/AppModelFixture.h"
#include "support/PrintTo.h"

#include <QJsonArray>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::platform;
using namespace vantermoor::platform::sim;
using namespace vantermoor::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Process id of an application in the simulated workspace, used as the application that was
// frontmost before the panel opened.
constexpr std::int32_t kSafari = 1203;
// Banner shown when a written value never shows up in the read-back.
const QString kNotApplied = QStringLiteral("系统未能应用此设置，请稍后重试");
// The Finder domain and key that the desktop setting writes through the defaults tool.
const QString kFinder = QStringLiteral("com.apple.finder");
const QString kCreateDesktop = QStringLiteral("CreateDesktop");

// Dereferences the lookup, so it is only used with ids that the catalogue holds.
ActionDefinition action(const QString &id) { return *AppModel::definition(id); }

class AppModelWritesTest : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        make();
        // The callback holds its own copy of the shared pointer, so the vector stays valid for as
        // long as the observer keeps the callback.
        host->workspace().observeActivation([activated = activated](const RunningApplication &application) { activated->push_back(application.pid); });
    }

    // Counts runs of a tool whose arguments begin with the given prefix; an empty prefix counts
    // every run of that tool.
    int runsOf(const QString &tool, const QStringList &arguments = {}) {
        int count = 0;
        for (const ToolRun &run : host->toolRuns()) {
            if (run.tool == tool && run.arguments.mid(0, arguments.size()) == arguments) ++count;
        }
        return count;
    }
    std::optional<QString> sheetID() const { return model->sheet() ? std::optional<QString>(model->sheet()->id()) : std::nullopt; }
    std::vector<std::int32_t> activations() {
        // Activation callbacks may still be queued; spinning delivers them before the list is
        // read.
        spin();
        return *activated;
    }

    std::shared_ptr<std::vector<std::int32_t>> activated = std::make_shared<std::vector<std::int32_t>>();
};

TEST_F(AppModelWritesTest, AToggleReadAsOnOrOffWritesTheOppositeValue) {
    // The refresh reads the value first, so the toggle knows it is off and writes on.
    ASSERT_TRUE(await(model->refresh(false)));
    ASSERT_EQ(state(SettingKey::awake), ReadState::value(SettingValue::toggle(false)));

    model->toggle(action(QStringLiteral("awake")));
    EXPECT_TRUE(model->busy().isEmpty()) << "the write starts in a task of its own";
    ASSERT_TRUE(settle());
    // A non-zero assertion means the keep-awake hold is in place.
    EXPECT_NE(model->gateway().assertion(), 0u);
    EXPECT_EQ(state(SettingKey::awake), ReadState::value(SettingValue::toggle(true)));
    EXPECT_EQ(model->toast(), QStringLiteral("保持唤醒已开启"));

    model->toggle(action(QStringLiteral("awake")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->gateway().assertion(), 0u);
    EXPECT_EQ(model->toast(), QStringLiteral("保持唤醒已关闭"));
    // No pauses were taken, because each write was confirmed by its first read-back.
    EXPECT_TRUE(pauses->seconds.empty()) << "confirmed by the first read";
}

TEST_F(AppModelWritesTest, AToggleNotReadAsOnOrOffOpensItsDetailExceptDoNotDisturb) {
    // Never read.
    model->toggle(action(QStringLiteral("dark")));
    // A toggle that has never been read opens the detail sheet, named "detail-" plus the action
    // id.
    EXPECT_EQ(sheetID(), QStringLiteral("detail-dark"));

    // Unreadable.
    fault(QStringLiteral("colour.status"), QStringLiteral("CBBlueLightClient"), CallFaultKind::Fail);
    ASSERT_TRUE(await(model->refresh(false)));
    ASSERT_EQ(state(SettingKey::night)->kind(), ReadState::Case::unavailable);
    model->toggle(action(QStringLiteral("night")));
    EXPECT_EQ(sheetID(), QStringLiteral("detail-night"));
    ASSERT_TRUE(settle());
    // Opening the detail started no write, so no key is busy.
    EXPECT_TRUE(model->busy().isEmpty());

    // Do Not Disturb is switched on instead; its shortcut is not installed on the default Mac,
    // which opens its set-up without a banner.
    model->setSheet(std::nullopt);
    // A banner set beforehand shows that the set-up path leaves the banner unchanged.
    model->setBanner(QStringLiteral("之前的提示"));
    model->toggle(action(QStringLiteral("dnd")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(sheetID(), QStringLiteral("focusInstall"));
    // The set-up sheet opens with the installation recorded as missing.
    EXPECT_EQ(model->focusInstallation(), DNDInstallation::missing());
    EXPECT_EQ(model->banner(), QStringLiteral("之前的提示"));
    EXPECT_TRUE(model->busy().isEmpty());
}

TEST_F(AppModelWritesTest, AWriteIsConfirmedByReadingItBackUpToFourTimes) {
    const QString target = kFinder + QLatin1Char('/') + kCreateDesktop;
    // The Finder's value shows only on the third read.
    fault(QStringLiteral("preferences.write"), target, CallFaultKind::Lag, 2, 1);
    ASSERT_TRUE(await(model->set(SettingKey::desktop, true)));
    EXPECT_EQ(pauses->seconds, (std::vector<double>{0.25, 0.25}));
    EXPECT_EQ(state(SettingKey::desktop), ReadState::value(SettingValue::toggle(true)));
    EXPECT_EQ(model->toast(), QStringLiteral("隐藏桌面已开启"));
    EXPECT_EQ(model->banner(), QString());
    ASSERT_TRUE(settle());

    // Never shows.
    pauses->seconds.clear();
    fault(QStringLiteral("preferences.write"), target, CallFaultKind::Ignore, 0, 1);
    ASSERT_TRUE(await(model->set(SettingKey::desktop, false)));
    // Under Ignore the value never shows: four reads with three pauses between them, and then the
    // write counts as failed.
    EXPECT_EQ(pauses->seconds, (std::vector<double>{0.25, 0.25, 0.25}));
    EXPECT_EQ(model->banner(), kNotApplied);
    // The state keeps what was actually read, which is still on.
    EXPECT_EQ(state(SettingKey::desktop), ReadState::value(SettingValue::toggle(true))) << "the value read";
    EXPECT_EQ(model->toast(), QStringLiteral("隐藏桌面已开启")) << "no toast for a failure";
    EXPECT_TRUE(model->busy().isEmpty());
}

TEST_F(AppModelWritesTest, AWriteHoldsItsKeyBusyAndRefusesASecondOne) {
    // The first write is kept unawaited, so its key stays busy for the next call.
    auto first = model->set(SettingKey::desktop, true);
    EXPECT_EQ(model->busy(), QSet<QString>{QStringLiteral("desktop")});
    // A second write to a busy key completes at once without running anything.
    ASSERT_TRUE(await(model->set(SettingKey::desktop, false))) << "refused at once";
    ASSERT_TRUE(await(std::move(first)));

    EXPECT_EQ(runsOf(QStringLiteral("defaults"), {QStringLiteral("write"), kFinder, kCreateDesktop}), 1);
    // The first write set CreateDesktop to false, which hides the desktop.
    EXPECT_EQ(host->storedPreference(kFinder, kCreateDesktop), PreferenceValue::boolean(false)) << "hidden by the first write";
    EXPECT_TRUE(model->busy().isEmpty());

    // The busy id goes on a failing path too.
    failTool(QStringLiteral("defaults"), {QStringLiteral("write")});
    ASSERT_TRUE(await(model->set(SettingKey::desktop, false)));
    EXPECT_FALSE(model->banner().isEmpty());
    EXPECT_TRUE(model->busy().isEmpty());
}

TEST_F(AppModelWritesTest, SwitchingKeepAwakeOffClearsItsEndTime) {
    Preferences preferences = model->preferences();
    // An end time 600 seconds ahead, set before keep-awake is switched on.
    preferences.awakeUntil = now + 600;
    model->setPreferences(preferences);

    ASSERT_TRUE(await(model->set(SettingKey::awake, true)));
    EXPECT_EQ(model->preferences().awakeUntil, now + 600) << "switching on leaves it";

    int saved = 0;
    // Counts preference changes from here on. Switching off must clear the end time through
    // exactly one change.
    model->preferencesChanged = [&](const Preferences &, const Preferences &) { ++saved; };
    ASSERT_TRUE(await(model->set(SettingKey::awake, false)));
    EXPECT_FALSE(model->preferences().awakeUntil);
    EXPECT_EQ(saved, 1);
    ASSERT_TRUE(savesLanded());
    EXPECT_FALSE(JSONFile<Preferences>(dataFile(QStringLiteral("Preferences.json"))).load()->awakeUntil);
}

TEST_F(AppModelWritesTest, ActionsWithASheetOpenIt) {
    // Each action id is paired with the sheet id that run and detail both open.
    const std::vector<std::pair<QString, QString>> routes{
        {QStringLiteral("headphones"), QStringLiteral("devices")}, {QStringLiteral("eject"), QStringLiteral("disks")},
        {QStringLiteral("clipboard"), QStringLiteral("confirmClipboard")}, {QStringLiteral("trash"), QStringLiteral("trash")},
        {QStringLiteral("xcode"), QStringLiteral("caches")},       {QStringLiteral("energy"), QStringLiteral("energy")},
        {QStringLiteral("resolution"), QStringLiteral("resolution")},
    };
    for (const auto &[id, route] : routes) {
        SCOPED_TRACE(id.toStdString());
        model->setSheet(std::nullopt);
        // These actions open their sheet synchronously and start no background task, so busy stays
        // empty.
        model->run(id);
        EXPECT_EQ(sheetID(), route);
        EXPECT_TRUE(model->busy().isEmpty());

        // Their details are the same sheet.
        model->setSheet(std::nullopt);
        model->detail(action(id));
        EXPECT_EQ(sheetID(), route);
    }
    // Other actions show their own detail.
    model->detail(action(QStringLiteral("lock")));
    EXPECT_EQ(sheetID(), QStringLiteral("detail-lock"));
    model->detail(action(QStringLiteral("dnd")));
    // Do Not Disturb shows its plain detail, because no toggle has yet found out its installation.
    EXPECT_EQ(sheetID(), QStringLiteral("detail-dnd")) << "the installation is not known yet";
}

TEST_F(AppModelWritesTest, ScreenCleaningNeedsTheAccessibilityTrust) {
    std::vector<bool> started;
    // Records the keyboardOnly flag of each cleaner start, in order.
    model->startCleaner = [&](bool keyboardOnly) { started.push_back(keyboardOnly); };

    host->setAccessibilityTrusted(false);
    // Without the accessibility trust, the permission sheet opens and the cleaner does not start.
    model->run(QStringLiteral("clean"));
    EXPECT_EQ(sheetID(), QStringLiteral("cleanPermission"));
    EXPECT_THAT(started, IsEmpty());

    host->setAccessibilityTrusted(true);
    // The keyboard action starts the cleaner in keyboard-only mode; the clean action then starts
    // it in full mode.
    model->run(QStringLiteral("keyboard"));
    EXPECT_TRUE(model->cleanerKeyboardOnly());
    model->run(QStringLiteral("clean"));
    EXPECT_FALSE(model->cleanerKeyboardOnly());
    EXPECT_THAT(started, ElementsAre(true, false));

    model->startCleaner = nullptr;
    model->run(QStringLiteral("clean"));
    EXPECT_EQ(started.size(), 2u) << "an unset callback is skipped";
}

TEST_F(AppModelWritesTest, ImmediateActionsRunInTheBackgroundAndReportTheirOutcome) {
    model->run(QStringLiteral("sleep"));
    // Immediate actions mark their id busy at once, while their tool runs in the background.
    EXPECT_TRUE(model->busy().contains(QStringLiteral("sleep")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(runsOf(QStringLiteral("pmset"), {QStringLiteral("displaysleepnow")}), 1);
    EXPECT_EQ(model->toast(), QStringLiteral("显示器休眠已执行"));
    EXPECT_TRUE(model->busy().isEmpty());

    model->run(QStringLiteral("lock"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->toast(), QStringLiteral("锁定屏幕已执行"));

    // An unknown id goes through the same busy path and ends with a not-found banner.
    model->run(QStringLiteral("teleport"));
    EXPECT_TRUE(model->busy().contains(QStringLiteral("teleport")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->banner(), QStringLiteral("功能未找到"));
    EXPECT_TRUE(model->busy().isEmpty());

    // A tool that fails reaches the banner.
    failTool(QStringLiteral("pmset"), {QStringLiteral("displaysleepnow")});
    model->setBanner(QString());
    model->run(QStringLiteral("sleep"));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(model->banner().isEmpty());
    EXPECT_TRUE(model->busy().isEmpty());
}

TEST_F(AppModelWritesTest, HidingOtherApplicationsBringsTheKeptOneBackOnlyFromThePanel) {
    // Records the application to bring back when the action runs from the panel.
    model->setFrontmostBeforePanel(*host->workspace().application(kSafari));

    model->run(QStringLiteral("windows"));
    EXPECT_TRUE(model->busy().contains(QStringLiteral("windows")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(model->toast(), QStringLiteral("已隐藏其他应用窗口"));
    // Run from the settings window, the action reactivates no application.
    EXPECT_THAT(activations(), IsEmpty()) << "from the settings window";
    EXPECT_TRUE(model->busy().isEmpty());

    // From the panel surface, the kept application is activated again after the others are hidden.
    model->setPresentationSurface(QStringLiteral("panel"));
    model->run(QStringLiteral("windows"));
    ASSERT_TRUE(settle());
    EXPECT_THAT(activations(), ElementsAre(kSafari));
}

TEST_F(AppModelWritesTest, NothingIsWrittenOrRunOnceShutDownBegan) {
    // Shut-down is awaited first. Every later write, action, sheet and toggle is then expected to
    // do nothing.
    ASSERT_TRUE(await(model->shutdown()));
    // The run count at shut-down is the baseline; it must not grow.
    const auto runs = host->toolRuns().size();

    ASSERT_TRUE(await(model->set(SettingKey::desktop, true)));
    model->run(QStringLiteral("sleep"));
    model->run(QStringLiteral("energy"));
    model->toggle(action(QStringLiteral("dnd")));
    ASSERT_TRUE(settle());

    EXPECT_EQ(host->toolRuns().size(), runs);
    EXPECT_FALSE(model->sheet());
    EXPECT_TRUE(model->busy().isEmpty());
    EXPECT_EQ(model->toast(), QString());
}

TEST_F(AppModelWritesTest, DefinitionsComeFromTheBuiltInCatalogue) {
    EXPECT_EQ(AppModel::definition(QStringLiteral("lock"))->name, QStringLiteral("锁定屏幕"));
    // Lookups are exact and case-sensitive, and "brightness" is not in the catalogue.
    EXPECT_FALSE(AppModel::definition(QStringLiteral("brightness")));
    EXPECT_FALSE(AppModel::definition(QStringLiteral("LOCK")));
}

TEST_F(AppModelWritesTest, APrivacyPaneOpensByItsAnchor) {
    model->privacy(QStringLiteral("Privacy_Accessibility"));
    // The simulated store records each address opened through the workspace.
    const QJsonArray opened = valueAt(host->store().read(), {QStringLiteral("workspace"), QStringLiteral("opened")}).toArray();
    // The anchor is appended after "?" to the security pane's address.
    EXPECT_EQ(opened, QJsonArray{QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")});
}

} // namespace
