// The keyboard focus ring: drawn around every control that takes the focus when Tab brings the
// focus to it, never when a click does, hidden while the window is inactive.

#include "support/Rendering.h"

#include "ui/components/CheckBox.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/IconButton.h"
#include "ui/components/LinkButton.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/Switch.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/FocusRing.h"
#include "ui/style/QuickStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

constexpr qreal ratio = 2.0;

// An active window with a text field (holding the focus) followed by `control`.
struct FocusWindow {
    explicit FocusWindow(QWidget *control) : control(control) {
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(20);
        field = new QLineEdit();
        row->addWidget(field);
        row->addWidget(control);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::MouseFocusReason);
    }

    void pressTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    // The colour 1.5 pt to the left of the control, at its middle: inside the band when it shows.
    QColor besideControl() {
        const QImage image = renderWidget(&window, ratio, QuickStyle::canvas(window.palette()));
        const QRect place = control->geometry();
        return pixelAt(image, int((place.left() - 1.5) * ratio), int(place.center().y() * ratio));
    }

    QWidget window;
    QLineEdit *field;
    QWidget *control;
};

QPushButton *roundedButton(bool prominent) {
    auto *button = new QPushButton(QStringLiteral("保存场景"));
    RoundedActionButtonStyle::apply(button, prominent);
    return button;
}

QPushButton *quietButton() {
    auto *button = new QPushButton(QStringLiteral("屏幕清洁"));
    QuietButtonStyle::apply(button);
    return button;
}

TEST(FocusRingTest, TabDrawsTheRingAroundEveryKindOfControl) {
    AppearanceScope appearance;
    const QPalette palette = QApplication::palette();
    const QColor canvas = QuickStyle::canvas(palette);
    const QColor ring = blend(FocusRing::color(palette), canvas);
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
    };
    const std::vector<Case> cases = {
        {"plain text button", [] { return roundedButton(false); }},
        {"prominent text button", [] { return roundedButton(true); }},
        {"quiet push button", [] { return quietButton(); }},
        {"icon button", [] { return new IconButton(QStringLiteral("gearshape"), QStringLiteral("打开设置")); }},
        {"chip", [] { return new ChoiceChip(QStringLiteral("列表"), QStringLiteral("list.bullet"), false); }},
        {"selection menu", [] { return new SelectionMenu(QStringLiteral("音乐应用"), QStringLiteral("Apple Music")); }},
        {"switch", [] { return new Switch(QStringLiteral("保持唤醒")); }},
        {"checkbox", [] { return new CheckBox(QStringLiteral("我已检查")); }},
        {"link button", [] { return new LinkButton(QStringLiteral("管理…")); }},
    };
    for (const Case &c : cases) {
        FocusWindow window(c.make());
        EXPECT_TRUE(near(window.besideControl(), canvas, 1)) << c.name << ": no ring before";
        window.pressTab();
        ASSERT_TRUE(window.control->hasFocus()) << c.name;
        EXPECT_TRUE(FocusRing::isShown(window.control)) << c.name;
        EXPECT_TRUE(near(window.besideControl(), ring, 3)) << c.name << ": " << window.besideControl().name().toStdString();

        // Backtab leaves: the ring goes with the focus.
        QTest::keyClick(window.control, Qt::Key_Backtab);
        EXPECT_TRUE(window.field->hasFocus()) << c.name;
        EXPECT_FALSE(FocusRing::isShown(window.control)) << c.name;
        EXPECT_TRUE(near(window.besideControl(), canvas, 1)) << c.name << ": the ring is gone";
    }
}

TEST(FocusRingTest, AClickNeverShowsTheRing) {
    auto *control = new Switch(QStringLiteral("保持唤醒"));
    // Controls leave the focus where it is when clicked; one that does take it on a click still
    // shows no ring.
    control->setFocusPolicy(Qt::StrongFocus);
    FocusWindow window(control);
    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_FALSE(FocusRing::isShown(control));

    // Tab to it, then the program moves the focus away and back: a ring only comes from the keys.
    QTest::mouseClick(window.field, Qt::LeftButton);
    window.pressTab();
    ASSERT_TRUE(FocusRing::isShown(control));
    window.field->setFocus(Qt::OtherFocusReason);
    control->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(FocusRing::isShown(control));
}

TEST(FocusRingTest, TheFocusPassedOnAfterAClickShowsNoRing) {
    // A click that takes away the control holding the focus (a chip switching what a sheet shows
    // hides the field; a button disables itself while its work runs): the toolkit passes the focus
    // on along the Tab chain, which is no move of the keyboard's.
    auto *buttons = new QWidget();
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(8, 8, 8, 8);
    auto *done = roundedButton(true);
    auto *clicked = new QPushButton(QStringLiteral("清理"));
    clicked->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(done);
    row->addWidget(clicked);
    FocusWindow window(buttons);
    QWidget::setTabOrder(window.field, done);
    QWidget::setTabOrder(done, clicked);
    QObject::connect(clicked, &QPushButton::clicked, clicked, [&] {
        window.field->hide();
        clicked->setEnabled(false);
    });
    QTest::mouseClick(window.field, Qt::LeftButton);
    QTest::mouseClick(clicked, Qt::LeftButton);
    ASSERT_TRUE(done->hasFocus()) << "the focus was passed on";
    EXPECT_FALSE(FocusRing::isShown(done));

    // From the keys, the focus passed on the same way does show its ring.
    window.field->show();
    clicked->setEnabled(true);
    window.field->setFocus(Qt::MouseFocusReason);
    window.pressTab();
    ASSERT_TRUE(done->hasFocus());
    EXPECT_TRUE(FocusRing::isShown(done));
    QTest::keyClick(done, Qt::Key_Tab);
    ASSERT_TRUE(clicked->hasFocus());
    QTest::keyClick(clicked, Qt::Key_Space);
    ASSERT_TRUE(done->hasFocus() || window.field->hasFocus());
    EXPECT_TRUE(FocusRing::isShown(QApplication::focusWidget()));
}

TEST(FocusRingTest, AnInactiveWindowHidesTheRingUntilItIsActiveAgain) {
    FocusWindow window(roundedButton(false));
    window.pressTab();
    ASSERT_TRUE(FocusRing::isShown(window.control));

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(FocusRing::isShown(window.control));

    window.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    ASSERT_TRUE(window.control->hasFocus());
    EXPECT_TRUE(FocusRing::isShown(window.control)) << "the focus came back as it came: from the keyboard";
}

TEST(FocusRingTest, TheRingFollowsTheControl) {
    AppearanceScope appearance;
    FocusWindow window(roundedButton(true));
    window.pressTab();
    const QColor ring = blend(FocusRing::color(window.window.palette()), QuickStyle::canvas(window.window.palette()));
    ASSERT_TRUE(near(window.besideControl(), ring, 3));

    // The layout moves the control: the ring goes along.
    window.field->setFixedWidth(window.field->width() + 40);
    QApplication::processEvents();
    EXPECT_TRUE(near(window.besideControl(), ring, 3)) << window.besideControl().name().toStdString();
    window.control->hide();
    EXPECT_TRUE(near(window.besideControl(), QuickStyle::canvas(window.window.palette()), 1)) << "a hidden control shows no ring";
}

TEST(FocusRingTest, AControlWrappedTightlyInAContainerShowsTheWholeRing) {
    AppearanceScope appearance;
    // A row of two chips without margins, as a setting row's accessory holds them: the band must
    // not be cut off by the row, also after the row moves.
    auto *row = new QWidget();
    auto *chips = new QHBoxLayout(row);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    auto *first = new ChoiceChip(QStringLiteral("卡片"), QStringLiteral("square.grid.2x2"), true);
    chips->addWidget(first);
    chips->addWidget(new ChoiceChip(QStringLiteral("列表"), QStringLiteral("list.bullet"), false));
    FocusWindow window(row);
    window.pressTab();
    ASSERT_TRUE(first->hasFocus());
    const QPalette palette = window.window.palette();
    const QColor ring = blend(FocusRing::color(palette), QuickStyle::canvas(palette));
    // 1.5 pt outside the chip to its left and above it: inside the band, outside the row.
    const auto outside = [&] {
        const QImage image = renderWidget(&window.window, ratio, QuickStyle::canvas(palette));
        const QRect place(first->mapTo(&window.window, QPoint()), first->size());
        return std::pair{pixelAt(image, int((place.left() - 1.5) * ratio), int(place.center().y() * ratio)),
                         pixelAt(image, int(place.center().x() * ratio), int((place.top() - 1.5) * ratio))};
    };
    EXPECT_TRUE(near(outside().first, ring, 3)) << outside().first.name().toStdString();
    EXPECT_TRUE(near(outside().second, ring, 3)) << outside().second.name().toStdString();

    window.field->setFixedWidth(window.field->width() + 40);
    QApplication::processEvents();
    EXPECT_TRUE(near(outside().first, ring, 3)) << "the ring follows the row";
    row->hide();
    EXPECT_TRUE(near(outside().first, QuickStyle::canvas(palette), 1)) << "a hidden row shows no ring";
}

TEST(FocusRingTest, AControlsOwnOutlineWinsOverItsStyles) {
    AppearanceScope appearance;
    // A card drawn with radius 12 in the quiet style: the style polishes it after the card gave
    // its outline, and must not replace it by its own radius 6.
    auto *card = new QPushButton(QStringLiteral("深色"));
    card->setFixedSize(120, 64);
    FocusRing::attach(card, 12);
    QuietButtonStyle::apply(card);
    FocusWindow window(card);
    window.pressTab();
    ASSERT_TRUE(FocusRing::isShown(card));
    const QImage image = renderWidget(&window.window, ratio, QuickStyle::canvas(window.window.palette()));
    // 1 pt left of the card and 3 pt below its top: inside the band of a radius 6 corner, outside
    // the band of a radius 12 one.
    const QPoint corner = card->geometry().topLeft();
    EXPECT_TRUE(near(pixelAt(image, int((corner.x() - 1) * ratio), int((corner.y() + 3) * ratio)), QuickStyle::canvas(window.window.palette()), 2));
    EXPECT_FALSE(near(window.besideControl(), QuickStyle::canvas(window.window.palette()), 2)) << "the ring is there along the straight edge";
}

} // namespace
