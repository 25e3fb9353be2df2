// The application's icon as the platform reports it, drawn at its size; the product's mark where
// the platform has none or one that cannot be read; never an element for assistive tools.

#include "support/Rendering.h"
#include "ui/components/ApplicationIcon.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

QByteArray png(const QColor &colour) {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ApplicationIcon, DrawsThePlatformsIconOrElseTheMark) {
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
    struct Case {
        const char *name;
        QByteArray icon;
        bool platform;
        QColor centre;  // invalid: the mark's boat, white
    };
    const Case cases[] = {
        {"a drawing", svg, true, QColor(255, 0, 0)},
        {"a picture", png(QColor(0, 0, 255)), true, QColor(0, 0, 255)},
        {"none", QByteArray(), false, QColor()},
        {"unreadable", QByteArrayLiteral("not an image"), false, QColor()},
        {"a broken drawing", QByteArrayLiteral("<svg"), false, QColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationIcon icon(c.icon, 32);
        EXPECT_EQ(icon.size(), QSize(32, 32));
        EXPECT_EQ(icon.showsPlatformIcon(), c.platform);
        const QImage picture = renderWidget(&icon);
        if (c.centre.isValid()) {
            EXPECT_TRUE(near(pixelAt(picture, 32, 32), c.centre)) << pixelAt(picture, 32, 32).name().toStdString();
        } else {
            // The mark: a green tile under the white boat.
            EXPECT_GT(pixelAt(picture, 6, 6).green(), pixelAt(picture, 6, 6).red());
            EXPECT_TRUE(near(pixelAt(picture, 32, 46), Qt::white, 20)) << pixelAt(picture, 32, 46).name().toStdString();
        }
    }
}

TEST(ApplicationIcon, IsHiddenFromAssistiveTools) {
    QWidget window;
    auto *icon = new ApplicationIcon(png(QColor(0, 0, 255)), 22, &window);
    window.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(icon);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible) << "shown, yet no element for assistive tools";
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
    EXPECT_FALSE(accessible->state().focusable);
}

} // namespace
