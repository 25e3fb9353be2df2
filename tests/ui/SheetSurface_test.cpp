// The surface of a sheet: the window background with rounded lower corners that the content is
// clipped to, edged by a hairline in the separator colour, shaping the window it fills.

#include "support/Rendering.h"

#include "ui/components/SheetSurface.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

constexpr qreal ratio = 2.0;

// Content that fills all of its rectangle, as a sheet's content does.
class Filled : public QWidget {
public:
    Filled() { setFixedSize(300, 160); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QuickStyle::canvas(palette()));
    }
};

TEST(SheetSurfaceTest, ASheetIsALayerWithRoundedLowerCornersAndAHairlineEdge) {
    for (const bool dark : {false, true}) {
        AppearanceScope appearance(dark);
        const QPalette palette = QApplication::palette();
        QDialog window(nullptr, Qt::Sheet | Qt::FramelessWindowHint);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSizeConstraint(QLayout::SetFixedSize);
        auto *surface = new SheetSurface(new Filled());
        column->addWidget(surface);
        window.show();
        ASSERT_EQ(surface->size(), QSize(300, 160));

        // The window is shaped: its upper corners are square, the lower ones rounded.
        const QRegion shape = window.mask();
        EXPECT_TRUE(shape.contains(QPoint(0, 0)));
        EXPECT_TRUE(shape.contains(QPoint(299, 0)));
        EXPECT_FALSE(shape.contains(QPoint(0, 159))) << "rounded at the bottom left";
        EXPECT_FALSE(shape.contains(QPoint(299, 159))) << "and at the bottom right";
        EXPECT_TRUE(shape.contains(QPoint(150, 159)));
        EXPECT_TRUE(shape.contains(QPoint(0, 150 - int(SheetSurface::cornerRadius))));

        // A hairline in the separator colour along the sides and the bottom, over the content;
        // none along the top, where the sheet comes out from under its window's edge.
        const QColor canvas = QuickStyle::canvas(palette);
        const QColor edge = blend(QuickStyle::separator(palette), canvas);
        const QImage image = renderWidget(surface, ratio, canvas);
        const auto at = [&](qreal x, qreal y) { return pixelAt(image, int(x * ratio), int(y * ratio)); };
        EXPECT_TRUE(near(at(0.25, 80), edge, 4)) << dark << " left: " << at(0.25, 80).name().toStdString();
        EXPECT_TRUE(near(at(299.75, 80), edge, 4)) << dark;
        EXPECT_TRUE(near(at(150, 159.75), edge, 4)) << dark;
        EXPECT_TRUE(near(at(150, 0.25), canvas, 1)) << dark;
        EXPECT_TRUE(near(at(150, 80), canvas, 1)) << dark;
    }
}

} // namespace
