/*
 * Checks WindowHidingPolicy::targets, which takes a snapshot of running applications, the pid to
 * keep and our own pid, and returns the pids to hide. The first test fixes the result: only
 * regular visible entries, never the kept pid or ours, each pid once, sorted ascending. The second
 * fixes the refusal: unless the kept pid is listed as a regular visible entry and is not our own,
 * targets throws a VantermoorError carrying kCannotConfirm.
 */
#include "core/WindowHidingPolicy.h"
#include "core/Error.h"
#include "support/PrintTo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantermoor;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Compared as the whole message, so a throw for any other reason fails the refusal cases.
const QString kCannotConfirm = QStringLiteral("无法确认要保留的应用，请先切到要保留的应用，再从菜单栏启动场景");

ApplicationVisibility visible(std::int32_t pid) { return {pid, true, false}; }
ApplicationVisibility hidden(std::int32_t pid) { return {pid, true, true}; }
ApplicationVisibility accessory(std::int32_t pid) { return {pid, false, false}; }

// Returns the error's message when targets throws VantermoorError and an empty string when it
// returns, so a case that wrongly succeeds shows up as a mismatch.
QString refusal(const std::vector<ApplicationVisibility> &apps, std::optional<std::int32_t> preserving, std::int32_t ownPID) {
    try {
        WindowHidingPolicy::targets(apps, preserving, ownPID);
    } catch (const VantermoorError &error) {
        return error.message();
    }
    return {};
}

TEST(WindowHidingPolicy, HidesEveryOtherVisibleRegularApplicationOnceInOrder) {
    const std::vector<ApplicationVisibility> apps{visible(30), visible(12), visible(30), hidden(7), accessory(9)};
    // Trace: 12 is kept, 7 is hidden, 9 is not regular, and 30 appears twice, so a single 30
    // remains.
    EXPECT_THAT(WindowHidingPolicy::targets(apps, 12, 99), ElementsAre(30));

    auto withFive = apps;
    withFive.push_back(visible(5));
    // 5 is appended after 30 yet comes first, so the result is ordered by pid, not by snapshot
    // position.
    EXPECT_THAT(WindowHidingPolicy::targets(withFive, 12, 99), ElementsAre(5, 30));

    // Ourselves never; negative ids sort as signed numbers.
    EXPECT_THAT(WindowHidingPolicy::targets({visible(99), visible(12), visible(-4), visible(8)}, 12, 99), ElementsAre(-4, 8));
    // Only the kept application and ourselves visible: nothing to hide, no refusal.
    EXPECT_THAT(WindowHidingPolicy::targets({visible(12), visible(99), hidden(3)}, 12, 99), IsEmpty());
    // Listed twice, hidden once and visible once: the visible entry is enough.
    EXPECT_THAT(WindowHidingPolicy::targets({hidden(12), visible(12), visible(4)}, 12, 99), ElementsAre(4));
}

TEST(WindowHidingPolicy, RefusesWhenTheApplicationToKeepCannotBeConfirmed) {
    const struct {
        const char *what;
        std::vector<ApplicationVisibility> apps;
        std::optional<std::int32_t> preserving;
    } cases[] = {
        {"nothing to keep", {visible(12), visible(4)}, std::nullopt},
        {"an empty list", {}, 12},
        {"ourselves, even visible and regular", {visible(99), visible(4)}, 99},
        {"hidden", {hidden(12), visible(4)}, 12},
        {"an accessory application", {accessory(12), visible(4)}, 12},
        {"missing from the snapshot", {visible(4)}, 12},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(refusal(c.apps, c.preserving, 99), kCannotConfirm) << c.what;
    }
}

} // namespace
