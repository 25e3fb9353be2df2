// The adaptive grid of the settings pages: how many columns fit, and where the cells go.

#include "ui/components/AdaptiveGridLayout.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vantermoor::ui;

namespace {

// Columns fit while n cells of 240 plus n − 1 gaps stay within the width, and there is at least
// one: 490 = 2·240 + 10 gives 2 but 489 gives 1; with a gap of 12, 996 = 4·240 + 3·12 gives 4 and
// 995 gives 3; widths 0 and 239 still give one.
TEST(AdaptiveGridLayout, FitsAsManyColumnsAsCellsOfTheMinimumWidthWithTheirGaps) {
    struct Case {
        int width;
        int gap;
        int columns;
    };
    const Case cases[] = {
        {0, 10, 1}, {239, 10, 1}, {489, 10, 1}, {490, 10, 2}, {740, 10, 3}, {872, 10, 3}, {872, 12, 3}, {995, 12, 3}, {996, 12, 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AdaptiveGridLayout::columns(c.width, 240, c.gap), c.columns) << c.width << " wide, " << c.gap << " apart";
    }
}

TEST(AdaptiveGridLayout, CellsShareTheRowAndEachRowIsAsTallAsItsTallestCell) {
    QWidget grid;
    // As the expected positions show, the cells are at least 240 wide, columns are 10 apart and
    // rows 12 apart.
    auto *layout = new AdaptiveGridLayout(240, 10, 12, &grid);
    QList<QWidget *> cells;
    for (const int height : {40, 70, 30, 50}) {
        auto *cell = new QWidget();
        cell->setFixedHeight(height);
        cell->setMinimumWidth(10);
        cells << cell;
    }
    auto *hidden = new QWidget();
    hidden->hide();
    layout->setWidgets({cells[0], cells[1], hidden, cells[2], cells[3]});
    ASSERT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->heightForWidth(500), 70 + 12 + 50) << "two columns; a hidden widget takes no cell";
    EXPECT_EQ(layout->heightForWidth(740), 70 + 12 + 50) << "three columns";
    EXPECT_EQ(layout->heightForWidth(1000), 70) << "four columns";
    grid.resize(501, layout->heightForWidth(501));
    layout->activate();
    layout->setGeometry(grid.rect());
    // At 501 wide, two columns share 491, with the odd pixel going to the first (246 and 245); the
    // 40-tall cell sits (70 − 40) / 2 = 15 down its row, and row two starts at 70 + 12 = 82.
    EXPECT_EQ(cells[0]->geometry(), QRect(0, 15, 246, 40)) << "a cell of a fixed height, centred in its row";
    EXPECT_EQ(cells[1]->geometry(), QRect(256, 0, 245, 70)) << "the last cell ends at the trailing edge";
    EXPECT_EQ(cells[2]->geometry(), QRect(0, 92, 246, 30));
    EXPECT_EQ(cells[3]->geometry(), QRect(256, 82, 245, 50));

    // Set again in another order: the same widgets, moved.
    layout->setWidgets({cells[3], cells[0]});
    EXPECT_EQ(layout->widgets(), (QList<QWidget *>{cells[3], cells[0]}));
    EXPECT_EQ(cells[1]->parentWidget(), &grid) << "left to its owner";
}

} // namespace
