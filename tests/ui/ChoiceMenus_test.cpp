// The entries of the five choice menus, the modes the resolution menu recommends and the rate in
// their titles, and what choosing an entry does, on a model over a simulated Mac.

#include "app/model/AppModel.h"
#include "support/PrintTo.h"
#include "support/ViewFixture.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/tiles/ChoiceMenus.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// An entry as text: "# heading" (an inert message), "## section" (a section's heading), "---", "✓ title" /
// "  title" for a choice, "title" for another button; "(off)" after a disabled button.
QStringList describe(const std::vector<MenuEntry> &entries) {
    QStringList lines;
    for (const MenuEntry &entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::heading:
            lines << QStringLiteral("# ") + entry.title;
            break;
        case MenuEntry::Kind::section:
            lines << QStringLiteral("## ") + entry.title;
            break;
        case MenuEntry::Kind::divider:
            lines << QStringLiteral("---");
            break;
        case MenuEntry::Kind::button: {
            // A button whose checked is unset is a plain button and shows its title alone. When
            // checked holds a value, the title gets a prefix: "✓ " for true and two spaces for
            // false. The two-space prefix keeps unchecked choices apart from plain buttons in the
            // expected lists.
            QString line = entry.checked ? (*entry.checked ? QStringLiteral("✓ ") : QStringLiteral("  ")) + entry.title : entry.title;
            // The marker goes after the prefix and title. A disabled current choice therefore
            // reads "✓ title (off)", as the resolution test expects.
            if (!entry.enabled) line += QStringLiteral(" (off)");
            lines << line;
            break;
        }
        }
    }
    return lines;
}

// The arguments fill DisplayModeInfo in its member order: id, point size, pixel size, then refresh
// rate.
DisplayModeInfo mode(std::int32_t id, std::int64_t width, std::int64_t height, std::int64_t pixelWidth, std::int64_t pixelHeight, double rate) {
    return DisplayModeInfo{id, width, height, pixelWidth, pixelHeight, rate};
}
// A scaled (HiDPI) mode: twice the pixels.
DisplayModeInfo scaled(std::int32_t id, std::int64_t width, std::int64_t height, double rate = 60) {
    // The pixel size is double the point size. For example, scaled(3, 1440, 900) gives 2880 × 1800
    // pixels at 60 Hz. An unscaled mode has equal point and pixel sizes.
    return mode(id, width, height, width * 2, height * 2, rate);
}

// The ids keep the order recommendedModes returned, so each expected list checks the sort as well
// as the selection.
QList<std::int32_t> ids(const std::vector<DisplayModeInfo> &modes) {
    QList<std::int32_t> list;
    for (const DisplayModeInfo &each : modes) list << each.id;
    return list;
}

// Every display made here has id 7 and the name "Studio Display" unless the test sets another
// name. The resolution test's "## Studio Display" section comes from this default.
DisplayInfo display(std::vector<DisplayModeInfo> modes, std::int32_t current) {
    DisplayInfo info;
    info.id = 7;
    info.name = QStringLiteral("Studio Display");
    info.currentModeID = current;
    info.modes = std::move(modes);
    return info;
}

// The snapshot holds one profile, for the adapter, and the adapter is also the source in use, so
// energyEntries finds a matching profile. Moving currentSource to the battery leaves no profile
// for the source in use.
PowerSnapshot snapshot(bool low, bool high, std::map<QString, std::int64_t> values = {}) {
    PowerProfile profile;
    profile.source = PowerSource::adapter;
    profile.supportsLow = low;
    profile.supportsHigh = high;
    profile.values = std::move(values);
    PowerSnapshot result;
    result.profiles = {profile};
    result.currentSource = PowerSource::adapter;
    return result;
}

class ChoiceMenusTest : public ViewFixture {};

TEST(RecommendedModes, KeepsScaledModesOfAtLeast1280AndTheCurrentOneOnePerSize) {
    struct Case {
        const char *name;
        std::vector<DisplayModeInfo> modes;
        std::int32_t current;
        QList<std::int32_t> expected;
    };
    std::vector<DisplayModeInfo> many;
    // Ten scaled modes with ids 100 to 109 grow in 64-point widths and 40-point heights. They run
    // from 1280 × 800 at step 0 to 1856 × 1160 at step 9, giving ten distinct sizes that all pass
    // the 1280 limit.
    for (int step = 0; step < 10; ++step) many.push_back(scaled(100 + step, 1280 + 64 * step, 800 + 40 * step));
    // The current mode is the largest of ten sizes.
    const QList<std::int32_t> largestFirst{109, 100, 101, 102, 103, 104, 105, 106, 107};
    // Each case is traced by its name. A current id of 0 matches no mode here, since the ids start
    // at 1. For size 1440 × 900, with the current mode at 120 Hz, id 2 (120 Hz) is kept over id 1
    // (60 Hz). With no current mode, 50 Hz and 70 Hz are both 10 Hz from 60, so the tie keeps the
    // earlier id 1. In the last case, ids 100 to 107 are kept, and the current mode 109 goes in
    // front of them, giving nine.
    const Case cases[] = {
        {"smaller or unscaled modes are left out", {scaled(1, 1024, 640), mode(2, 1920, 1080, 1920, 1080, 60), scaled(3, 1440, 900)}, 3, {3}},
        {"the current mode is kept when unscaled and narrow", {mode(1, 1024, 768, 1024, 768, 60), scaled(2, 1440, 900)}, 1, {1, 2}},
        {"sorted by width, then height", {scaled(1, 1680, 1050), scaled(2, 1440, 900), scaled(3, 1440, 810)}, 0, {3, 2, 1}},
        {"one per size: the rate nearest the current mode's",
         {scaled(1, 1440, 900, 60), scaled(2, 1440, 900, 120), scaled(3, 1680, 1050, 120)},
         3,
         {2, 3}},
        {"without a current mode, the rate nearest 60", {scaled(1, 1440, 900, 120), scaled(2, 1440, 900, 60)}, 0, {2}},
        {"on a tie the earlier mode stays", {scaled(1, 1440, 900, 50), scaled(2, 1440, 900, 70)}, 0, {1}},
        {"the current mode wins its size", {scaled(1, 1440, 900, 60), scaled(2, 1440, 900, 30)}, 2, {2}},
        {"at most eight, the current one in front when left out", many, 109, largestFirst},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE attaches the case's name to any failure raised inside this loop pass.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(recommendedModes(display(c.modes, c.current))), c.expected);
    }
}

TEST(Rate, IsTheRoundedRateOrNothing) {
    // The rate is rounded to the nearest whole hertz. For example, 59.94 gives 60, 119.88 gives
    // 120, and 47.5 gives 48. Zero, a negative rate and NaN each give an empty string, so the
    // title then has no rate part.
    const std::pair<double, QString> cases[] = {
        {60, QStringLiteral(" · 60 Hz")},     {59.94, QStringLiteral(" · 60 Hz")}, {119.88, QStringLiteral(" · 120 Hz")},
        {47.5, QStringLiteral(" · 48 Hz")},   {0, QString()},                     {-1, QString()},
        {std::numeric_limits<double>::quiet_NaN(), QString()},
    };
    for (const auto &[hertz, expected] : cases) {
        EXPECT_EQ(rate(mode(1, 1440, 900, 2880, 1800, hertz)), expected) << hertz;
    }
    // The title uses the point size, not the pixel size: 1512 × 982 rather than 3024 × 1964.
    // Passing true appends the current-mode marker after the rate.
    EXPECT_EQ(modeTitle(mode(1, 1512, 982, 3024, 1964, 120), true), QStringLiteral("1512 × 982 · 120 Hz（当前）"));
}

TEST_F(ChoiceMenusTest, AudioListsTheOutputsWithTheDefaultChecked) {
    make();
    const std::vector<AudioDeviceInfo> devices{{41, QStringLiteral("MacBook Pro 扬声器")}, {42, QStringLiteral("R&D 耳机")}};
    // With no outputs and no default, the menu shows an inert message where the choices would be.
    // The divider and the sheet's button stay.
    EXPECT_EQ(describe(audioEntries(*model, {}, std::nullopt)),
              (QStringList{QStringLiteral("# 没有可用的音频输出"), QStringLiteral("---"), QStringLiteral("蓝牙设备…")}));
    // Both devices are choices, so both carry a checked value, and only the default, 42, is true.
    // The "&" in a name is kept as it is at this stage.
    EXPECT_EQ(describe(audioEntries(*model, devices, 42)),
              (QStringList{QStringLiteral("  MacBook Pro 扬声器"), QStringLiteral("✓ R&D 耳机"), QStringLiteral("---"), QStringLiteral("蓝牙设备…")}));
    // These are a missing default and a default id, 99, that matches no listed device. In neither
    // case may any entry be checked.
    for (const std::optional<std::uint32_t> output : {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(99)}) {
        for (const MenuEntry &entry : audioEntries(*model, devices, output)) EXPECT_NE(entry.checked, std::optional(true));
    }
    // The last entry opens the full sheet of the choice.
    audioEntries(*model, devices, 42).back().chosen();
    EXPECT_EQ(model->sheet(), SheetRoute::devices());
}

TEST_F(ChoiceMenusTest, EnergyOffersTheModesOfThePowerSourceInUse) {
    make();
    const QString sheet = QStringLiteral("分别设置电池与电源…");
    // A profile that supports neither low nor high power offers only the automatic mode. That mode
    // is checked even though the profile has no values.
    EXPECT_EQ(describe(energyEntries(*model, snapshot(false, false), QString())),
              (QStringList{QStringLiteral("# 当前供电：连接电源"), QStringLiteral("✓ 自动"), QStringLiteral("---"), sheet}));
    // With lowpowermode 1 and highpowermode 0, the low-power choice is the checked one, and all
    // three modes are offered.
    EXPECT_EQ(describe(energyEntries(*model, snapshot(true, true, {{QStringLiteral("lowpowermode"), 1}, {QStringLiteral("highpowermode"), 0}}), QString())),
              (QStringList{QStringLiteral("# 当前供电：连接电源"), QStringLiteral("  自动"), QStringLiteral("✓ 低电量"), QStringLiteral("  高能耗"),
                           QStringLiteral("---"), sheet}));
    // Settings that fit no mode: nothing is checked.
    EXPECT_EQ(describe(energyEntries(*model, snapshot(true, true), QString())).mid(1, 3),
              (QStringList{QStringLiteral("  自动"), QStringLiteral("  低电量"), QStringLiteral("  高能耗")}));
    // Without a profile for the source in use: the read's failure, or that it is still reading.
    PowerSnapshot elsewhere = snapshot(true, true);
    // The snapshot still holds only an adapter profile, so nothing matches the battery. The
    // heading then shows the error text passed in.
    elsewhere.currentSource = PowerSource::battery;
    EXPECT_EQ(describe(energyEntries(*model, elsewhere, QStringLiteral("读取失败"))).first(), QStringLiteral("# 读取失败"));
    // With no snapshot and no error text, the heading says the settings are still being read.
    EXPECT_EQ(describe(energyEntries(*model, std::nullopt, QString())).first(), QStringLiteral("# 正在读取能耗设置…"));
}

TEST_F(ChoiceMenusTest, ResolutionOffersEachDisplaysModesAndDisablesWhatCannotBeChosen) {
    make();
    // The main display's current mode, 2, is checked and shown disabled. The main display's
    // section heading gets a suffix for being the main display.
    DisplayInfo main = display({scaled(1, 1440, 900, 120), scaled(2, 1512, 982, 120)}, 2);
    main.name = QStringLiteral("内建视网膜显示器");
    main.isMain = true;
    DisplayInfo mirrored = display({scaled(3, 1920, 1080)}, 0);
    mirrored.isMirrored = true;
    DisplayInfo asleep = display({scaled(4, 2560, 1440)}, 0);
    asleep.name = QStringLiteral("LG");
    asleep.isAsleep = true;
    // The mirrored and the asleep displays list their modes, but every one of them is disabled. A
    // divider follows each display, including the last one, before the button for all resolutions.
    EXPECT_EQ(describe(resolutionEntries(*model, {main, mirrored, asleep}, QString(), false)),
              (QStringList{QStringLiteral("## 内建视网膜显示器 · 主显示器"), QStringLiteral("  1440 × 900 · 120 Hz"),
                           QStringLiteral("✓ 1512 × 982 · 120 Hz（当前） (off)"), QStringLiteral("---"), QStringLiteral("## Studio Display"),
                           QStringLiteral("  1920 × 1080 · 60 Hz (off)"), QStringLiteral("---"), QStringLiteral("## LG"),
                           QStringLiteral("  2560 × 1440 · 60 Hz (off)"), QStringLiteral("---"), QStringLiteral("所有分辨率…")}))
        << "each display is a section under its heading, the displays parted by a separator";
    // A preview pending: nothing to choose.
    for (const MenuEntry &entry : resolutionEntries(*model, {main}, QString(), true)) {
        // Only choices carry a checked value, so dividers and the sheet button are skipped here.
        // Every choice must be disabled while a preview is pending.
        if (entry.checked) {
            EXPECT_FALSE(entry.enabled) << entry.title.toStdString();
        }
    }
    // An empty display list with no message reads as still loading. When a message is given, it
    // replaces the loading text, as shown next.
    EXPECT_EQ(describe(resolutionEntries(*model, {}, QString(), false)).first(), QStringLiteral("# 正在读取显示器…"));
    EXPECT_EQ(describe(resolutionEntries(*model, {}, QStringLiteral("当前没有可用的在线显示器"), false)).first(),
              QStringLiteral("# 当前没有可用的在线显示器"));
}

TEST_F(ChoiceMenusTest, DisksEjectOneVolumePerEntry) {
    // makeRead leaves the model holding the simulated Mac's volumes, which the assertion below
    // needs.
    makeRead();
    ASSERT_EQ(model->volumes().size(), 1u) << "the simulated Mac has one removable volume";
    const VolumeInfo real = model->volumes().front();
    // This volume points at a path under the temporary directory that does not exist. Its entry is
    // listed all the same.
    const VolumeInfo gone{QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/不存在的磁盘")), QStringLiteral("备份")};
    // With no volumes, the menu shows an inert message, then the divider and the button for
    // choosing several disks.
    EXPECT_EQ(describe(diskEntries(*model, {})), (QStringList{QStringLiteral("# 未连接可推出的外接磁盘"), QStringLiteral("---"), QStringLiteral("选择多个磁盘…")}));
    // Each volume gets its own entry, titled with the eject word before the volume's name, in the
    // order given.
    std::vector<MenuEntry> entries = diskEntries(*model, {real, gone});
    EXPECT_EQ(describe(entries), (QStringList{QStringLiteral("推出 ") + real.name, QStringLiteral("推出 备份"), QStringLiteral("---"),
                                              QStringLiteral("选择多个磁盘…")}));

    // Only the chosen volume goes: the one no longer there is not asked for, so nothing fails.
    entries.front().chosen();
    // Runs the event loop until the eject, whose results are read below, has finished.
    ASSERT_TRUE(settleViews());
    // An empty banner shows no failure was reported. The absent volume would have failed had it
    // been ejected as well.
    EXPECT_EQ(model->banner(), QString());
    EXPECT_EQ(model->toast(), QStringLiteral("所选磁盘已推出"));
    EXPECT_TRUE(model->volumes().empty());
}

TEST_F(ChoiceMenusTest, MusicOffersBothApplicationsAndStoresTheChoice) {
    make();
    // Only Apple Music counts as installed. Spotify is the stored choice, so it stays checked but
    // is disabled, with a not-installed mark.
    const auto onlyAppleMusic = [](const QString &bundleID) { return bundleID == kAppleMusic; };
    EXPECT_EQ(describe(musicEntries(*model, kSpotify, onlyAppleMusic)),
              (QStringList{QStringLiteral("  Apple Music"), QStringLiteral("✓ Spotify（未安装） (off)")}));
    std::vector<MenuEntry> entries = musicEntries(*model, kAppleMusic, [](const QString &) { return true; });
    EXPECT_EQ(describe(entries), (QStringList{QStringLiteral("✓ Apple Music"), QStringLiteral("  Spotify")}));
    // Choosing the last entry stores Spotify as the music app in the model's preferences.
    entries.back().chosen();
    EXPECT_EQ(model->preferences().musicApp, kSpotify);
}

TEST_F(ChoiceMenusTest, TheMenuIsMadeFromTheModelEachTimeAndShowsNamesWhole) {
    makeRead();
    QMenu menu;
    // The entries come from the model and from what the simulated Mac reports as installed.
    // Neither test predicate is used here.
    fillChoiceMenu(menu, *model, ActionChoice::music);
    // Asked of the simulated Mac: Apple Music is installed, Spotify is not.
    QStringList titles;
    for (QAction *action : menu.actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Apple Music"), QStringLiteral("Spotify（未安装）")}));
    // The first action carries the check of the current choice through to the QAction.
    EXPECT_TRUE(menu.actions().front()->isChecked());

    fillChoiceMenu(menu, *model, ActionChoice::audio);
    // The audio menu holds one action per device plus a divider and the sheet button. An exact
    // count shows the music actions were removed first.
    ASSERT_EQ(static_cast<std::size_t>(menu.actions().size()), model->devices().size() + 2) << "refilled, not added to";

    // A name holding "&" is escaped for the menu, which then shows it whole; headings too.
    QMenu escaped;
    // QAction text treats a single "&" as a mnemonic marker. fillMenu doubles it, so the menu
    // shows the name whole.
    fillMenu(escaped, audioEntries(*model, {{5, QStringLiteral("R&D 耳机")}}, 5));
    // A message passed to resolutionEntries becomes a heading entry, which is escaped the same
    // way.
    std::vector<MenuEntry> headings = resolutionEntries(*model, {}, QStringLiteral("A&B"), false);
    QMenu withHeading;
    fillMenu(withHeading, std::move(headings));
    EXPECT_EQ(escaped.actions().front()->text(), QStringLiteral("R&&D 耳机"));
    EXPECT_TRUE(escaped.actions().front()->isChecked());
    EXPECT_EQ(withHeading.actions().front()->text(), QStringLiteral("A&&B"));
    // A heading is inert, so its action is disabled.
    EXPECT_FALSE(withHeading.actions().front()->isEnabled());
    // The divider after the single output becomes a separator action at index 1.
    EXPECT_TRUE(escaped.actions().at(1)->isSeparator());

    // A display's heading is the menu's section: an entry that cannot be chosen, its name whole.
    QMenu withSection;
    DisplayInfo named = display({scaled(1, 1440, 900)}, 1);
    named.name = QStringLiteral("R&D");
    fillMenu(withSection, resolutionEntries(*model, {named}, QString(), false));
    QAction *section = withSection.actions().front();
    // isMenuSection tells a display's section action apart from the disabled action made from a
    // message heading.
    EXPECT_TRUE(isMenuSection(section));
    EXPECT_FALSE(isMenuSection(withHeading.actions().front())) << "a message is no section";
    EXPECT_EQ(section->text(), QStringLiteral("R&&D"));
    EXPECT_FALSE(section->isEnabled());
}

} // namespace
