#include "support/Rendering.h"

#include "ui/components/Surface.h"
#include "ui/components/SymbolBadge.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

constexpr qreal ratio = 2.0;

// How far in from the left edge the shape's fill begins on the device row `row`: the first pixel
// whose coverage reaches half of the fill's.
int insetOnRow(const QImage &image, int row) {
    const int full = qAlpha(image.pixel(image.width() / 2, image.height() / 2));
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, row)) * 2 >= full) return x;
    }
    return image.width();
}

TEST(SurfacesAndBadgesTest, BadgeKeepsRadiusEightAtEverySize) {
    AppearanceScope appearance;
    std::vector<int> insets;
    for (const bool active : {false, true}) {
        for (const qreal size : {30.0, 32.0, 36.0, 40.0, 64.0}) {
            SymbolBadge badge(QString(), active, size);
            EXPECT_EQ(badge.size(), QSize(int(size), int(size)));
            const QImage image = renderWidget(&badge, ratio);
            // 1 pt and 3 pt below the top: inside the corner of a radius of 8 at every size.
            insets.push_back(insetOnRow(image, int(1 * ratio)));
            insets.push_back(insetOnRow(image, int(3 * ratio)));
        }
    }
    for (size_t index = 2; index < insets.size(); ++index) EXPECT_EQ(insets[index], insets[index % 2]) << "case " << index / 2;
    // A corner of radius 8 begins a few points in at 1 pt down (a circular one 4.1 pt); a radius
    // scaled with the badge would move with the size.
    EXPECT_GE(insets[0], int(2 * ratio));
    EXPECT_LE(insets[0], int(8 * ratio));
}

TEST(SurfacesAndBadgesTest, SelectedSurfaceChangesOnlyItsColours) {
    AppearanceScope appearance;
    const QPalette palette = QApplication::palette();
    Surface plain(nullptr, false);
    Surface selected(nullptr, true);
    plain.resize(120, 60);
    selected.resize(120, 60);

    // In both forms a 0.5 pt line (one device pixel) runs along the inside edge, in the form's
    // colours, and the corners are rounded the same.
    const QColor canvas = QuickStyle::canvas(palette);
    std::vector<int> insets;
    for (Surface *surface : {&plain, &selected}) {
        const bool isSelected = surface->isSelected();
        const QImage image = renderWidget(surface, ratio, canvas);
        const QColor fill = blend(Surface::fill(palette, isSelected), canvas);
        const int middle = image.height() / 2;
        EXPECT_TRUE(near(pixelAt(image, image.width() / 2, middle), fill, 1)) << isSelected;
        EXPECT_TRUE(near(pixelAt(image, 0, middle), blend(Surface::stroke(palette, isSelected), fill), 1)) << isSelected;
        EXPECT_TRUE(near(pixelAt(image, 1, middle), fill, 1)) << isSelected;
        EXPECT_TRUE(near(pixelAt(image, image.width() / 2, 0), blend(Surface::stroke(palette, isSelected), fill), 1)) << isSelected;
        EXPECT_TRUE(near(pixelAt(image, image.width() / 2, 1), fill, 1)) << isSelected;
        insets.push_back(insetOnRow(renderWidget(surface, ratio), int(2 * ratio)));
    }
    EXPECT_EQ(insets[0], insets[1]);
    SymbolBadge badge(QString(), false, 60);
    EXPECT_GT(insets[0], insetOnRow(renderWidget(&badge, ratio), int(2 * ratio)))
        << "a radius of 12 reaches further than the badge's 8";
}

} // namespace
