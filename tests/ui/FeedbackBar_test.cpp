// The feedback bar on a real model: the banner and the toast, each shown only while set, the
// banner's limited height and its close button, the toast's two lines.

#include "app/model/AppModel.h"
#include "support/AppModelFixture.h"
#include "ui/components/FeedbackBar.h"
#include "ui/components/IconButton.h"
#include "ui/components/LimitedText.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

class FeedbackBarTest : public AppModelFixture {
protected:
    // The bar sits at the top of a vertical layout with a stretch below it, in a shown 400-wide
    // window, so its rows get real geometry.
    void SetUp() override {
        AppModelFixture::SetUp();
        make();
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        bar = new FeedbackBar(*model);
        column->addWidget(bar);
        column->addStretch(1);
        window->resize(400, 300);
        window->show();
    }
    void TearDown() override {
        // Deleting the window also deletes the bar, which the layout made its child, before the
        // fixture's own teardown runs.
        window.reset();
        AppModelFixture::TearDown();
    }

    // Lays every layout out again, from the innermost one outwards.
    static void layOut() {
        // Delivering a layout request can post new requests to enclosing layouts; repeating the
        // delivery lets those reach the outer layouts too.
        for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // isVisibleTo checks visibility relative to the bar itself, independent of whether the window
    // is on screen.
    bool bannerShown() const { return bar->bannerRow()->isVisibleTo(bar); }
    bool toastShown() const { return bar->toastRow()->isVisibleTo(bar); }
    // The height is measured at the window's width of 400.
    int height() const { return bar->heightForWidth(400); }

    std::unique_ptr<QWidget> window;
    FeedbackBar *bar = nullptr;
};

TEST_F(FeedbackBarTest, EachRowShowsWhileItsTextIsSet) {
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(toastShown());
    EXPECT_EQ(bar->sizeHint().height(), 0) << "nothing to show takes no height";

    model->setBanner(QStringLiteral("保存设置失败：磁盘已满"));
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(bar->bannerText()->text(), QStringLiteral("保存设置失败：磁盘已满"));
    EXPECT_TRUE(bar->bannerText()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) << "the user can copy it";
    const int bannerOnly = height();
    EXPECT_GT(bannerOnly, 0);

    model->notify(QStringLiteral("深色模式已开启"));
    EXPECT_TRUE(toastShown());
    EXPECT_EQ(bar->toastText()->text(), QStringLiteral("深色模式已开启"));
    EXPECT_GT(height(), bannerOnly) << "both at once, the banner above";
    // The banner's top must be at or above the toast's, so the banner comes first.
    EXPECT_LT(bar->bannerRow()->y(), bar->toastRow()->y() + 1);
}

TEST_F(FeedbackBarTest, ALongBannerScrollsInsideSeventyPoints) {
    model->setBanner(QStringLiteral("一行"));
    // At a width of 340, a single line stays below the cap.
    const int oneLine = bar->bannerScroll()->heightForWidth(340);
    EXPECT_LT(oneLine, FeedbackBar::bannerMaximumHeight);

    QStringList problems{QStringLiteral("部分项目未恢复，可重试或保留当前：")};
    // A heading plus eight problem lines, nine lines in all, is enough to pass the cap.
    for (int line = 0; line < 8; ++line) problems << QStringLiteral("深色模式：系统未能应用此设置，请稍后重试");
    model->setBanner(problems.join(QLatin1Char('\n')));
    // The height the scroll area asks for is capped at bannerMaximumHeight. After layout, the row
    // adds 10 of padding above and below, and the text itself stays taller, so the remainder
    // scrolls.
    EXPECT_EQ(bar->bannerScroll()->heightForWidth(340), FeedbackBar::bannerMaximumHeight);
    layOut();
    EXPECT_EQ(bar->bannerScroll()->height(), FeedbackBar::bannerMaximumHeight);
    EXPECT_EQ(bar->bannerRow()->height(), FeedbackBar::bannerMaximumHeight + 20) << "with its padding of 10";
    EXPECT_GT(bar->bannerText()->height(), FeedbackBar::bannerMaximumHeight) << "the rest scrolls";

    // What the 70 pt cut off is told in full on hover and to assistive tools.
    const QString whole = problems.join(QLatin1Char('\n'));
    // The tooltip and the accessible description carry the full text, and each setBanner replaces
    // them.
    EXPECT_EQ(bar->bannerText()->toolTip(), whole);
    EXPECT_EQ(bar->bannerText()->accessibleDescription(), whole);
    model->setBanner(QStringLiteral("一行"));
    EXPECT_EQ(bar->bannerText()->toolTip(), QStringLiteral("一行"));
    EXPECT_EQ(bar->bannerText()->accessibleDescription(), QStringLiteral("一行"));
}

TEST_F(FeedbackBarTest, ClosingTheBannerLeavesTheToast) {
    model->setBanner(QStringLiteral("无法切换音频输出"));
    model->notify(QStringLiteral("已保存分辨率"));
    EXPECT_EQ(bar->closeButton()->accessibleName(), QStringLiteral("关闭提示"));
    // The close button clears the model's banner, and the toast is left as it was.
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    EXPECT_EQ(model->banner(), QString());
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(toastShown());
    EXPECT_EQ(model->toast(), QStringLiteral("已保存分辨率"));

    // The toast going by itself leaves a banner in place.
    model->setBanner(QStringLiteral("无法切换音频输出"));
    // After 3000 ms the toast expires by itself, and the banner is not touched.
    timers.tick(std::chrono::milliseconds(3000));
    EXPECT_FALSE(toastShown());
    EXPECT_TRUE(bannerShown());
}

TEST_F(FeedbackBarTest, AToastIsCutAfterItsSecondLine) {
    model->notify(QStringLiteral("音频输出已切换到“MacBook Pro 扬声器”，蓝牙连接已建立，请在上方选择音频输出；下次打开面板时会自动读取新的设备列表，"
                                 "原有的输出设备会保留在列表中，可随时切换回去，也可以在设置中调整"));
    // Laying out first gives the label its real width, which decides where the lines break.
    layOut();
    const QStringList lines = bar->toastText()->shownLines();
    // The text is cut to exactly toastMaximumLines lines, and the last one ends in an ellipsis.
    ASSERT_EQ(lines.size(), FeedbackBar::toastMaximumLines);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
    model->notify(QStringLiteral("已保存分辨率"));
    // A short notice replaces the long one whole, as a single line without an ellipsis.
    EXPECT_EQ(bar->toastText()->shownLines(), QStringList{QStringLiteral("已保存分辨率")});
}

} // namespace
