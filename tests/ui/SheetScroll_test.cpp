// The lists of the sheets: a list cut by its limit shows its scroller when it appears, and draws
// no divider at its bottom edge after the last row in view.

#include "support/Rendering.h"

#include "ui/components/RowDivider.h"
#include "ui/sheets/SheetSupport.h"
#include "ui/style/ApplicationStyle.h"
#include "ui/style/OverlayScrollBars.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

constexpr qreal ratio = 2.0;
constexpr int rowHeight = 40;
// A row and the divider under it.
constexpr int pitch = rowHeight + 1;

class SheetScrollTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ApplicationStyle::install(); }

    void SetUp() override {
        // The scroller stays once shown, so that the test sees it.
        original = OverlayScrollBars::timing();
        OverlayScrollBars::setTiming({600000, 0});
    }
    void TearDown() override { OverlayScrollBars::setTiming(original); }

    AppearanceScope appearance;
    OverlayScrollBars::Timing original;
};

// Rows of `rowHeight` pt with a divider between neighbours.
QWidget *rows(int count) {
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int index = 0; index < count; ++index) {
        if (index > 0) column->addWidget(new RowDivider());
        auto *row = new QWidget();
        row->setFixedHeight(rowHeight);
        column->addWidget(row);
    }
    return content;
}

// A window showing a list of `count` rows, at most `limit` pt tall.
struct ListWindow {
    ListWindow(int count, int limit) {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        list = new SheetScroll(limit);
        list->setWidget(rows(count));
        column->addWidget(list);
        column->addStretch(1);
        window.resize(300, limit + 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QScrollBar *bar() const { return list->verticalScrollBar(); }
    bool scrollerShows() const { return bar()->isVisible() && OverlayScrollBars::opacity(bar()) > 0; }

    // Pixels of the list's line `line` pt from its bottom (short of the scroller) that differ from
    // the window.
    int inkAbove(int line) const {
        const QColor canvas = QuickStyle::canvas(window.palette());
        const QImage image = renderWidget(list, ratio, canvas);
        const int y = int((list->viewport()->height() - line - 0.5) * ratio);
        int count = 0;
        for (int x = 0; x < int((list->width() - ApplicationStyle::scrollBarExtent) * ratio); ++x) {
            count += near(pixelAt(image, x, y), canvas, 2) ? 0 : 1;
        }
        return count;
    }

    QWidget window;
    SheetScroll *list;
};

TEST_F(SheetScrollTest, AListCutByItsLimitShowsItsScrollerWhenItAppears) {
    ListWindow cut(5, 3 * pitch);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut.scrollerShows(); }, 1000)) << "the scroller says there is more";

    ListWindow whole(2, 3 * pitch);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(whole.scrollerShows()) << "a list that fits has nothing to say";

    // Content that grows past the limit while the list shows: the scroller shows then.
    whole.list->setWidget(rows(6));
    EXPECT_TRUE(QTest::qWaitFor([&] { return whole.scrollerShows(); }, 1000));

    // Hidden and shown again: it shows again.
    OverlayScrollBars::setTiming({0, 0});
    OverlayScrollBars::flash(cut.bar());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cut.scrollerShows(); }, 1000));
    OverlayScrollBars::setTiming({600000, 0});
    cut.list->hide();
    cut.list->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut.scrollerShows(); }, 1000));
}

TEST_F(SheetScrollTest, NoDividerIsDrawnAfterTheLastRowInView) {
    // Three rows and their dividers fill the list exactly: the third divider lies on its edge.
    ListWindow list(6, 3 * pitch);
    QApplication::processEvents();
    EXPECT_EQ(list.inkAbove(0), 0) << "no line on the list's bottom edge";
    EXPECT_GT(list.inkAbove(pitch), 0) << "the divider between two rows in view is drawn";

    // Scrolled by a few points, the divider has a sliver of the next row under it, no more than
    // its blank top: left out still. With enough of the row in view, drawn again.
    const int sliver = SheetScroll::nextRowShown - 2;
    list.bar()->setValue(sliver);
    QApplication::processEvents();
    EXPECT_EQ(list.inkAbove(sliver), 0);
    const int enough = SheetScroll::nextRowShown;
    list.bar()->setValue(enough);
    QApplication::processEvents();
    EXPECT_GT(list.inkAbove(enough), 0);

    // Scrolled by a row, the next divider comes to the edge: left out.
    list.bar()->setValue(pitch);
    QApplication::processEvents();
    EXPECT_EQ(list.inkAbove(0), 0);
}

} // namespace
