/*
 * Renders rounded action, quiet and icon buttons offscreen and checks their pixels and size hints
 * against palette colours from QuickStyle. The pixel helpers sample two fixed spots, the fill and
 * the left edge, or count matching pixels anywhere for labels. Size tests compare size hints
 * across control sizes and multi-line labels. Style-propagation tests compare each button's style
 * with RoundedActionButtonStyle::shared, which returns one shared style per prominence. The
 * fixture reads the palette only after the appearance scope is in place.
 */
#include "support/Rendering.h"

#include "ui/components/IconButton.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

// Device pixels per point assumed by fillOf, which converts its 4 pt offset into device pixels
// (8).
constexpr qreal ratio = 2.0;

// The size is fixed last, after the style and destructive flag are set, so the size hint reflects
// the style's metrics and the render has the button's natural size.
std::unique_ptr<QPushButton> roundedButton(const QString &title, bool prominent, bool destructive = false) {
    auto button = std::make_unique<QPushButton>(title);
    RoundedActionButtonStyle::apply(button.get(), prominent);
    setDestructive(button.get(), destructive);
    button->resize(button->sizeHint());
    return button;
}

// A point of the fill away from the label and the corners: 4 pt in from the left, mid-height.
QColor fillOf(const QImage &image) { return pixelAt(image, int(4 * ratio), image.height() / 2); }
// The outermost device pixel of the left edge, mid-height.
QColor edgeOf(const QImage &image) { return pixelAt(image, 0, image.height() / 2); }

// Counts every pixel for which matches is true, so a label's colour can be checked without knowing
// where the text is drawn.
int countPixels(const QImage &image, const std::function<bool(const QColor &)> &matches) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += matches(pixelAt(image, x, y)) ? 1 : 0;
    }
    return count;
}

// appearance is declared before palette, so the palette is read after the scope exists.
class ButtonStylesTest : public ::testing::Test {
protected:
    AppearanceScope appearance;
    QPalette palette = QApplication::palette();
};

// The prominent form is checked for a red fill with white text. The plain form is checked for the
// ordinary face, red text and a hairline that is blended over the face at the outermost pixel.
TEST_F(ButtonStylesTest, DestructiveButtonsAreRedInBothForms) {
    const QColor red = QuickStyle::red(palette);

    auto prominent = roundedButton(QStringLiteral("清空废纸篓"), true, true);
    const QImage filled = renderWidget(prominent.get());
    EXPECT_TRUE(near(fillOf(filled), red)) << fillOf(filled).name().toStdString();
    // More than 20 near-white pixels means the label was actually drawn, not just a few
    // anti-aliased specks.
    EXPECT_GT(countPixels(filled, [](const QColor &c) { return near(c, Qt::white, 8); }), 20) << "the label is white";

    auto plain = roundedButton(QStringLiteral("删除场景"), false, true);
    const QImage outlined = renderWidget(plain.get());
    const QColor face = RoundedActionButtonStyle::face(palette);
    EXPECT_TRUE(near(fillOf(outlined), face));
    EXPECT_GT(countPixels(outlined, [&](const QColor &c) { return near(c, red, 8); }), 20) << "the label is red";
    // The edge pixel is expected to be the hairline colour composited over the face, within a
    // tolerance of 2.
    EXPECT_TRUE(near(edgeOf(outlined), blend(RoundedActionButtonStyle::edge(palette), face), 2)) << "the hairline runs along the inside edge";
}

TEST_F(ButtonStylesTest, PlainButtonsStandOutOfTheWindowAndOfACardInBothAppearances) {
    // Each appearance is checked over both the canvas and the surface colour, giving four renders
    // per button.
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark);
        const QPalette colours = QApplication::palette();
        auto plain = roundedButton(QStringLiteral("重新扫描"), false);
        for (const QColor &under : {QuickStyle::canvas(colours), QuickStyle::surface(colours)}) {
            const QImage image = renderWidget(plain.get(), ratio, under);
            const QColor fill = fillOf(image);
            const QColor edge = edgeOf(image);
            // A face as light as what it stands on, or lighter: never sunken into it.
            EXPECT_GE(fill.lightness(), under.lightness()) << dark << " fill " << fill.name().toStdString() << " on " << under.name().toStdString();
            // In dark appearance the face must be at least 14 lightness steps above its
            // background. For example, a background of lightness 30 needs a fill of at least 44.
            if (dark) EXPECT_GE(fill.lightness() - under.lightness(), 14) << "a dark button is lit";
            // An outline that shows against a face as light as the card.
            EXPECT_GE(std::abs(edge.lightness() - fill.lightness()), 12) << dark << " edge " << edge.name().toStdString();
        }
    }
}

TEST_F(ButtonStylesTest, ProminentButtonHasNoBorderButShowsTheWash) {
    const QColor accent = QuickStyle::accent(palette);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("保存场景"));
    RoundedActionButtonStyle::apply(button, true);
    layout->addWidget(button);
    // The window must be shown and exposed before QTest::mouseMove can make underMouse true and
    // trigger the hover state.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QImage image = renderWidget(button);
    EXPECT_TRUE(near(edgeOf(image), accent)) << "no hairline: the edge is the fill";
    EXPECT_TRUE(near(fillOf(image), accent));

    QTest::mouseMove(button, button->rect().center());
    ASSERT_TRUE(button->underMouse());
    image = renderWidget(button);
    // The hover fill is a 4.5% wash of the primary colour over the accent. The edge sample must
    // match it too, since the prominent button has no border.
    const QColor hovered = blend(QuickStyle::withOpacity(QuickStyle::primary(palette), 0.045), accent);
    EXPECT_TRUE(near(fillOf(image), hovered, 2)) << fillOf(image).name().toStdString();
    EXPECT_TRUE(near(edgeOf(image), hovered, 2));

    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    image = renderWidget(button);
    // While pressed, the wash rises to 10% opacity.
    EXPECT_TRUE(near(fillOf(image), blend(QuickStyle::withOpacity(QuickStyle::primary(palette), 0.1), accent), 2));
    // The release leaves the button up again before the window is destroyed.
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
}

TEST_F(ButtonStylesTest, HeightFollowsTheControlSizeAndATallerLabel) {
    const std::vector<std::pair<ControlSize, int>> heights = {
        {ControlSize::mini, 26}, {ControlSize::small, 30}, {ControlSize::regular, 34}, {ControlSize::large, 34}};
    for (const auto &[size, height] : heights) {
        for (const bool prominent : {false, true}) {
            // The size is set on the container, as a sheet's button row does.
            QWidget container;
            setControlSize(&container, size);
            auto *button = new QPushButton(QStringLiteral("下一项"), &container);
            RoundedActionButtonStyle::apply(button, prominent);
            EXPECT_EQ(button->sizeHint().height(), height) << "control size " << int(size);
            // The width must hold the label plus at least 14 on each side.
            EXPECT_GE(button->sizeHint().width(), 2 * 14 + button->fontMetrics().horizontalAdvance(QStringLiteral("下一项")));
        }
    }
    QPushButton button;
    setControlSize(&button, ControlSize::small);
    RoundedActionButtonStyle::apply(&button, false);
    EXPECT_EQ(button.sizeHint().height(), 30);
    // Changing the size on an already styled button must still change its hint, so the hint is
    // read from the current control size.
    setControlSize(&button, ControlSize::mini);
    EXPECT_EQ(button.sizeHint().height(), 26) << "a control size set on the button itself wins over the default";

    auto tall = roundedButton(QStringLiteral("第一行\n第二行\n第三行"), false);
    // The height of the three-line label is rounded up. The assertion that it exceeds 34 makes the
    // next check meaningful: the hint must equal the text height with nothing added.
    const int textHeight = qCeil(QFontMetricsF(tall->font()).size(0, tall->text()).height());
    EXPECT_GT(textHeight, 34);
    EXPECT_EQ(tall->sizeHint().height(), textHeight) << "a taller label grows the button and is never clipped";
}

// The premultiplied channels of every pixel that `full` covers well (fill, border and label; the
// faint anti-aliased rim aside) are `opacity` times those of `faded`.
::testing::AssertionResult fadedAsAWhole(const QImage &full, const QImage &faded, qreal opacity) {
    if (full.size() != faded.size()) return ::testing::AssertionFailure() << "sizes differ";
    int visible = 0;
    for (int y = 0; y < full.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(full.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(faded.constScanLine(y));
        for (int x = 0; x < full.width(); ++x) {
            // Pixels with alpha below 200 are skipped, so the anti-aliased rim, where rounding
            // differs, cannot fail the comparison.
            if (qAlpha(a[x]) < 200) continue;
            ++visible;
            // The four shifts read the blue, green, red and alpha bytes of each QRgb.
            for (const int shift : {0, 8, 16, 24}) {
                const int full = (a[x] >> shift) & 0xff, faded = (b[x] >> shift) & 0xff;
                const int expected = qRound(full * opacity);
                // Each channel may differ by up to 4. For example, with a full channel of 200 and
                // an opacity of 0.5, the expected value is 100, so 103 passes and 105 fails.
                if (std::abs(faded - expected) > 4) {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << faded << " for " << expected;
                }
            }
        }
    }
    // A blank render would otherwise pass trivially, with no pixels compared.
    if (visible == 0) return ::testing::AssertionFailure() << "nothing was drawn";
    return ::testing::AssertionSuccess();
}

TEST_F(ButtonStylesTest, DisabledButtonsFadeAsAWhole) {
    // Each case builds its own button, so the quiet and icon variants can be set down in their own
    // way before rendering.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<QAbstractButton>()> make;
    };
    const std::vector<Case> cases = {
        {"plain", [] { return roundedButton(QStringLiteral("取消"), false); }},
        {"prominent", [] { return roundedButton(QStringLiteral("保存"), true); }},
        {"destructive plain", [] { return roundedButton(QStringLiteral("删除"), false, true); }},
        {"quiet icon button", [] { return std::make_unique<IconButton>(QStringLiteral("gearshape"), QStringLiteral("打开设置")); }},
        {"quiet push button",
         [] {
             auto button = std::make_unique<QPushButton>(QStringLiteral("锁定屏幕"));
             QuietButtonStyle::apply(button.get());
             // Held down, so the wash is drawn too.
             button->setDown(true);
             button->resize(button->sizeHint());
             return button;
         }},
    };
    for (const Case &c : cases) {
        auto button = c.make();
        // The icon button comes from make_unique without being pressed, so it is set down here.
        // This way its wash is part of the faded comparison, like the quiet push button's.
        if (qobject_cast<IconButton *>(button.get())) button->setDown(true);
        const QImage enabled = renderWidget(button.get());
        button->setEnabled(false);
        const QImage disabled = renderWidget(button.get());
        // The enabled render is taken first, then the same button is disabled and rendered again,
        // so both images share size and content.
        EXPECT_TRUE(fadedAsAWhole(enabled, disabled, disabledButtonOpacity)) << c.name;
    }
}

TEST_F(ButtonStylesTest, ContainersStyleTheirButtonsUnlessAButtonChoseItsOwnStyle) {
    QWidget container;
    auto *plain = new QPushButton(QStringLiteral("恢复默认"), &container);
    auto *own = new QPushButton(QStringLiteral("新建场景…"), &container);
    RoundedActionButtonStyle::apply(own, true);
    // applyToButtons runs after own chose the prominent style, to show that an explicit choice is
    // not overridden.
    RoundedActionButtonStyle::applyToButtons(&container, false);
    // The container's style reaches plain when it is polished, so it is polished before its style
    // and font are read.
    plain->ensurePolished();
    EXPECT_EQ(plain->style(), RoundedActionButtonStyle::shared(false));
    EXPECT_EQ(own->style(), RoundedActionButtonStyle::shared(true));
    EXPECT_EQ(plain->font().pixelSize(), 12);
    EXPECT_EQ(plain->font().weight(), QFont::Medium);
}

TEST_F(ButtonStylesTest, AContainerKeepsOfferingItsStyleToButtonsThatComeLater) {
    QWidget container;
    auto *row = new QWidget(&container);
    auto *first = new QPushButton(QStringLiteral("现在"), row);
    auto *inner = new QWidget(&container);
    // A container further in chose the prominent style for its own buttons.
    auto *chosen = new QPushButton(QStringLiteral("好"), inner);
    // inner's own choice is made before the outer container starts offering, so it must survive
    // the outer offer.
    RoundedActionButtonStyle::applyToButtons(inner, true);
    RoundedActionButtonStyle::keepOfferingToButtons(&container, false);
    EXPECT_EQ(first->style(), RoundedActionButtonStyle::shared(false));
    EXPECT_EQ(chosen->style(), RoundedActionButtonStyle::shared(true));

    // Made later, deep inside, before it is shown; a button's own choice stays.
    auto *later = new QWidget(row);
    auto *rebuilt = new QPushButton(QStringLiteral("之后"), later);
    auto *own = new QPushButton(QStringLiteral("自己的"), later);
    RoundedActionButtonStyle::apply(own, true);
    // Made elsewhere and shown there first, then moved in.
    auto moved = std::make_unique<QPushButton>(QStringLiteral("搬来"));
    // Polishing moved outside the container first shows that reparenting alone still gives it the
    // container's style.
    moved->ensurePolished();
    container.show();
    EXPECT_EQ(rebuilt->style(), RoundedActionButtonStyle::shared(false));
    EXPECT_EQ(own->style(), RoundedActionButtonStyle::shared(true));
    moved->setParent(row);
    // After setParent, row owns the button, so release() hands over the pointer and avoids a
    // second delete.
    EXPECT_EQ(moved.release()->style(), RoundedActionButtonStyle::shared(false));
    auto *late = new QPushButton(QStringLiteral("显示后"), row);
    // late is created after the container is shown, so only its own show can polish it.
    late->show();
    EXPECT_EQ(late->style(), RoundedActionButtonStyle::shared(false)) << "polished as it shows";
    EXPECT_EQ(rebuilt->font().pixelSize(), 12);
}

} // namespace
