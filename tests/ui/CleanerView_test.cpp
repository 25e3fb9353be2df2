// The screen cleaner's view as a person sees it on the black screen: its way out must read as a
// button at a glance, whatever the application's appearance.

#include "ui/cleaner/CleanerView.h"

#include "support/SimHostFixture.h"
#include "ui/cleaner/CleanerWindows.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

int brightness(const QColor &colour) { return std::min({colour.red(), colour.green(), colour.blue()}); }

class CleanerViewTest : public SimHostFixture, public ::testing::WithParamInterface<Appearance> {
protected:
    void SetUp() override {
        SimHostFixture::SetUp();
        QApplication::setPalette(QuickStyle::systemPalette(GetParam()));
        windows = std::make_unique<CleanerWindows>(host->windows());
        cleaner = std::make_unique<ScreenCleaner>(host->accessibility(), host->eventTaps(), host->screens(), *windows,
                                                  CleanerTiming{[] { return 0.0; }, std::chrono::milliseconds(1)});
    }
    void TearDown() override {
        cleaner.reset();
        QApplication::setPalette(QPalette());
        SimHostFixture::TearDown();
    }

    std::unique_ptr<CleanerWindows> windows;
    std::unique_ptr<ScreenCleaner> cleaner;
};

TEST_P(CleanerViewTest, TheExitButtonIsALighterFillWithAWhiteLabelOnTheBlackScreen) {
    CleanerView view(*cleaner);
    view.resize(720, 450);
    view.layout()->activate();
    const QImage picture = view.grab().toImage();
    const QRect button = view.exitButton()->geometry();
    ASSERT_FALSE(button.isEmpty());

    // The fill, between the rounded edge and the label: clearly lighter than the black around it,
    // and still a grey behind a white label.
    const QColor fill = picture.pixelColor(button.left() + 6, button.center().y());
    EXPECT_EQ(picture.pixelColor(button.left() - 6, button.center().y()), QColor(Qt::black));
    EXPECT_GE(brightness(fill), 48);
    EXPECT_LE(brightness(fill), 96);

    // The label: its brightest pixels are white, far from the fill.
    int label = 0;
    for (int y = button.top() + 4; y < button.bottom() - 4; ++y) {
        for (int x = button.left() + 14; x < button.right() - 14; ++x) label = std::max(label, brightness(picture.pixelColor(x, y)));
    }
    EXPECT_GE(label, 200);
}

INSTANTIATE_TEST_SUITE_P(Appearances, CleanerViewTest, ::testing::Values(Appearance::light, Appearance::dark),
                         [](const ::testing::TestParamInfo<Appearance> &info) {
                             return std::string(info.param == Appearance::light ? "light" : "dark");
                         });

} // namespace
