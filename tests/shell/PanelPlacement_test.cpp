#include "shell/PanelPlacement.h"

#include <gtest/gtest.h>

namespace vantermoor {
namespace {

// A 1440 × 900 screen whose visible frame is, on the Mac, (0, 25, 1440, 875) from the bottom
// left: in Qt's coordinates it starts at the top of the screen and ends 25 points above its
// bottom. The status button's bottom edge at the Mac's y 875 lies at 900 − 875 = 25 here.
const QRect kVisible(0, 0, 1440, 875);
constexpr int kScreenHeight = 900;

// The Mac's y of a frame's bottom edge, for comparing with figures given in its coordinates.
int macY(const QRect &frame) { return kScreenHeight - frame.y() - frame.height(); }

QRect buttonAt(int midX) { return QRect(midX - 11, 0, 22, 25); }

TEST(PanelPlacement, CentresUnderTheButtonAndClampsToTheVisibleFrame) {
    struct Case {
        std::optional<QRect> button;
        int x;
        int macY;
    } cases[] = {
        {buttonAt(1000), 800, 349},
        {buttonAt(1300), 1032, 349},
        {buttonAt(1420), 1032, 349},
        {buttonAt(100), 8, 349},
        {std::nullopt, 1024, 372},
    };
    for (const Case &c : cases) {
        const QRect frame = PanelPlacement::frame(520, kVisible, c.button);
        EXPECT_EQ(frame.x(), c.x) << (c.button ? c.button->center().x() : -1);
        EXPECT_EQ(macY(frame), c.macY);
        EXPECT_EQ(frame.size(), QSize(400, 520));
    }
}

TEST(PanelPlacement, HeightStaysBetween280And700AndWithinTheScreen) {
    struct Case {
        double preferred;
        int visibleHeight;
        int height;
    } cases[] = {{100, 875, 280}, {900, 1000, 700}, {900, 600, 580}, {520, 875, 520}, {281.5, 875, 282}};
    for (const Case &c : cases) {
        EXPECT_EQ(PanelPlacement::height(c.preferred, QRect(0, 0, 1440, c.visibleHeight)), c.height) << c.preferred;
    }
}

TEST(PanelPlacement, BottomIsKeptAboveTheVisibleBottomAndNarrowScreensKeepTheRightBound) {
    // A button low on a short screen: the panel rises until its bottom is 8 points above.
    const QRect shortScreen(0, 0, 1440, 600);
    const QRect frame = PanelPlacement::frame(520, shortScreen, QRect(990, 200, 22, 25));
    EXPECT_EQ(frame.bottom() + 1, 600 - 8);
    // Narrower than 416 points: the right bound wins over the left margin.
    const QRect narrow(0, 0, 300, 875);
    EXPECT_EQ(PanelPlacement::frame(520, narrow, buttonAt(150)).x(), 300 - 408);
}

TEST(PanelPlacement, VisibleFrameIsTheButtonsScreensElseTheMainOneElseAStandIn) {
    const std::vector<QRect> frames{QRect(0, 0, 1512, 982), QRect(1512, 0, 2560, 1440)};
    const std::vector<QRect> visible{QRect(0, 24, 1512, 888), QRect(1512, 24, 2560, 1416)};
    EXPECT_EQ(PanelPlacement::visibleFrame(frames, visible, QRect(2000, 0, 22, 24)), visible[1]);
    EXPECT_EQ(PanelPlacement::visibleFrame(frames, visible, QRect(9000, 0, 22, 24)), visible[0]);
    EXPECT_EQ(PanelPlacement::visibleFrame(frames, visible, std::nullopt), visible[0]);
    EXPECT_EQ(PanelPlacement::visibleFrame({}, {}, std::nullopt), QRect(0, 0, 1200, 850));
}

} // namespace
} // namespace vantermoor
