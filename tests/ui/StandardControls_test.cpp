// The standard controls: the switch that only asks, the checkbox that keeps its own tick, the
// spinner that turns only on screen, and the link button.

#include "support/Rendering.h"

#include "ui/components/CheckBox.h"
#include "ui/components/LinkButton.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/SettingRow.h"
#include "ui/components/Switch.h"
#include "ui/style/ButtonStyles.h"
#include "ui/style/QuickStyle.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vantermoor::ui;
using namespace vantermoor::test;

namespace {

// A shown, active window holding `control`, which has the keyboard focus.
struct ControlWindow {
    // The layout reparents `control` into `window`, so the control is destroyed with this struct;
    // the tests therefore pass it in as a bare `new` and never delete it themselves.
    explicit ControlWindow(QWidget *control) {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(control);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The focus is handed over only once the window is active, so key clicks sent to the
        // control reach a focused widget as a keyboard user's would.
        control->setFocus(Qt::TabFocusReason);
    }
    QWidget window;
};

// The switch never changes its own value: each click or Space emits toggleRequested with the
// opposite of isOn(), and only setOn changes what it shows.
TEST(StandardControlsTest, SwitchAsksForTheOppositeValueAndShowsOnlyWhatItsOwnerSets) {
    auto *control = new Switch(QStringLiteral("保持唤醒"));
    ControlWindow window(control);
    // Each recorded emission's first argument is the requested value, so `requests.last().first()`
    // is the value the latest request asked for.
    QSignalSpy requests(control, &Switch::toggleRequested);

    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.last().first().toBool()) << "off asks for on";
    EXPECT_FALSE(control->isOn()) << "the click alone never flips it";

    // Still off, so the second request again asks for true.
    QTest::keyClick(control, Qt::Key_Space);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests.last().first().toBool()) << "Space asks the same, and still nothing flipped";
    EXPECT_FALSE(control->isOn());

    // Once on, the next click asks for false, the negation of isOn(), while the switch itself
    // stays on.
    control->setOn(true);
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(requests.size(), 2) << "setting the value asks nothing";
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_FALSE(requests.last().first().toBool()) << "on asks for off";
    EXPECT_TRUE(control->isOn());

    // The count stays at three: two requests while off and one while on; a disabled switch adds
    // none.
    control->setEnabled(false);
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_EQ(requests.size(), 3) << "a disabled switch asks nothing";
}

TEST(StandardControlsTest, SwitchIsACheckableControlNamedForAssistiveTools) {
    Switch control(QStringLiteral("夜览"));
    QSignalSpy requests(&control, &Switch::toggleRequested);
    // The interface comes from Qt's accessibility cache and is not deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("夜览"));
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_FALSE(accessible->state().checked);
    control.setOn(true);
    EXPECT_TRUE(accessible->state().checked);

    // Toggling from an assistive tool asks, as a click does.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests.first().first().toBool());
    EXPECT_TRUE(control.isOn());
}

TEST(StandardControlsTest, SwitchIsSmallUnlessItsOwnerSetsAnotherSize) {
    Switch plain(QStringLiteral("勿扰模式"));
    // Regular is 32 by 18 and mini is 26 by 15; setControlSize also resizes the widget, so size()
    // matches the new hint.
    EXPECT_EQ(plain.sizeHint(), QSize(32, 18));
    Switch mini(QStringLiteral("勿扰模式"));
    setControlSize(&mini, ControlSize::mini);
    EXPECT_EQ(mini.sizeHint(), QSize(26, 15));
    EXPECT_EQ(mini.size(), QSize(26, 15));

    // A setting row hands its accessory the regular size, meant for its buttons.
    auto *inRow = new Switch(QStringLiteral("登录时启动"));
    // The row takes `inRow` as its accessory, and the switch's hint must stay at the regular 32 by
    // 18 it already had.
    SettingRow row(QStringLiteral("登录时启动"), QStringLiteral("登录 Mac 后在菜单栏中运行"), inRow);
    EXPECT_EQ(inRow->sizeHint(), QSize(32, 18)) << "the switch keeps the size it chose";
}

TEST(StandardControlsTest, SwitchDrawsTheValueWithAnAccentTrackWhenOn) {
    AppearanceScope appearance;
    const QPalette palette = QApplication::palette();
    Switch control(QStringLiteral("深色模式"));
    control.resize(control.sizeHint());
    // Just inside the track's trailing end, where the knob is not when on... and is when off.
    const auto trailing = [&] {
        const QImage image = renderWidget(&control);
        return pixelAt(image, image.width() - 6, image.height() / 2);
    };
    const auto leading = [&] {
        const QImage image = renderWidget(&control);
        return pixelAt(image, 6, image.height() / 2);
    };
    EXPECT_TRUE(near(leading(), Qt::white, 12)) << "off: the knob sits at the leading end";
    control.setOn(true);
    EXPECT_TRUE(near(trailing(), Qt::white, 12)) << "on: the knob sits at the trailing end";
    // With the knob moved to the trailing end, the leading probe sees the track, which must be the
    // accent within 3.
    EXPECT_TRUE(near(leading(), QuickStyle::accent(palette), 3)) << leading().name().toStdString();
}

TEST(StandardControlsTest, CheckBoxTogglesItselfAndCanBeSetSilently) {
    auto *box = new CheckBox(QStringLiteral("R&D 备份盘"), QStringLiteral("externaldrive"));
    ControlWindow window(box);
    QSignalSpy toggles(box, &QAbstractButton::toggled);

    // The click lands 4 pixels from the right edge, on the label rather than the box, and must
    // still tick it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    EXPECT_TRUE(box->isChecked()) << "the label takes clicks too";
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_TRUE(toggles.first().first().toBool());
    // Space unticks it again, giving a second toggled emission.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(toggles.size(), 2);

    // setCheckedSilently changes the tick without emitting toggled, so the count stays at two.
    box->setCheckedSilently(true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(toggles.size(), 2) << "a silent change emits nothing";

    // The name is shown verbatim: its "&" marks no mnemonic that a key could press.
    EXPECT_EQ(box->label(), QStringLiteral("R&D 备份盘"));
    // Were "&" a mnemonic, Alt+D would toggle the box; the state and the count staying put show it
    // is not one.
    QTest::keyClick(&window.window, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(toggles.size(), 2);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("R&D 备份盘"));
    EXPECT_TRUE(accessible->state().checked);
}

TEST(StandardControlsTest, CheckedBoxIsFilledWithTheAccentAndAWhiteCheck) {
    AppearanceScope appearance;
    const QPalette palette = QApplication::palette();
    CheckBox box(QStringLiteral("我已检查，确认永久清空"));
    box.resize(box.sizeHint());
    const QRectF square = box.boxRect();
    const auto render = [&] { return renderWidget(&box, 2.0, QuickStyle::canvas(palette)); };
    // At ratio 2 a point is two device pixels, so box coordinates are doubled; the probe sits 2 pt
    // in from the box's top-left corner.
    const auto corner = [&](const QImage &image) { return pixelAt(image, int((square.left() + 2) * 2), int((square.top() + 2) * 2)); };
    // Counts the device pixels inside the box that are within 10 of white, scanning rows and
    // columns up to, but excluding, the doubled bottom and right edges.
    const auto whitePixels = [&](const QImage &image) {
        int count = 0;
        for (int y = int(square.top() * 2); y < int(square.bottom() * 2); ++y) {
            for (int x = int(square.left() * 2); x < int(square.right() * 2); ++x) count += near(pixelAt(image, x, y), Qt::white, 10) ? 1 : 0;
        }
        return count;
    };

    const QImage off = render();
    EXPECT_TRUE(near(corner(off), Qt::white, 3)) << "off: a white box";
    box.setCheckedSilently(true);
    const QImage on = render();
    EXPECT_TRUE(near(corner(on), QuickStyle::accent(palette), 3)) << corner(on).name().toStdString();
    const int check = whitePixels(on);
    EXPECT_GT(check, 20) << "a white check";
    // The bound is half of the box's device pixels: a box 14 pt square has 14 × 14 × 4 = 784 of
    // them, so the check must whiten fewer than 392.
    EXPECT_LT(check, int(square.width() * square.height() * 4 / 2)) << "the check, not a white box";
}

// The spinner animates only while it and its window are visible and it is not held on a still
// frame.
TEST(StandardControlsTest, ProgressIndicatorTurnsOnlyWhileShownAndNotHeldStill) {
    auto *spinner = new ProgressIndicator();
    EXPECT_EQ(spinner->sizeHint(), QSize(16, 16)) << "small by default";
    EXPECT_FALSE(spinner->isAnimating()) << "nothing turns before it shows";
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // Reparented into `window`, the spinner is destroyed at the end of this block along with
        // it.
        column->addWidget(spinner);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(spinner->isAnimating());

        // Holding it still stops the animation and puts it back on step 0.
        spinner->setStillFrame(true);
        EXPECT_FALSE(spinner->isAnimating());
        EXPECT_EQ(spinner->step(), 0);
        spinner->setStillFrame(false);
        EXPECT_TRUE(spinner->isAnimating());

        window.hide();
        EXPECT_FALSE(spinner->isAnimating()) << "a hidden window's spinner stops";
        window.show();
        EXPECT_TRUE(spinner->isAnimating());
        // Hiding the spinner alone stops it even though its window is shown.
        spinner->hide();
        EXPECT_FALSE(spinner->isAnimating());

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(spinner);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
        EXPECT_TRUE(accessible->state().busy);
    }

    // Never shown, so only its size is checked: setControlSize with mini makes it 10 by 10.
    ProgressIndicator mini;
    setControlSize(&mini, ControlSize::mini);
    EXPECT_EQ(mini.size(), QSize(10, 10));
}

TEST(StandardControlsTest, LinkButtonShowsItsTitleInTheAccentWithoutAFill) {
    AppearanceScope appearance;
    const QPalette palette = QApplication::palette();
    auto *link = new LinkButton(QStringLiteral("R&D…"));
    ControlWindow window(link);
    QSignalSpy clicks(link, &QAbstractButton::clicked);
    QTest::mouseClick(link, Qt::LeftButton);
    // The click and the Space press each emit clicked once, giving two.
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 2);
    // The accessible name keeps the "&" as written.
    EXPECT_EQ(link->accessibleName(), QStringLiteral("R&D…"));

    // On the window's background: the title's strokes are the accent; around them, nothing.
    const QColor canvas = QuickStyle::canvas(palette);
    const QImage image = renderWidget(link, 2.0, canvas);
    // `accent` counts pixels within 10 of the accent colour; `edge` counts pixels in the outer
    // 2-pixel band (1 pt at ratio 2) that differ from the canvas by more than 1.
    int accent = 0, edge = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = pixelAt(image, x, y);
            accent += near(colour, QuickStyle::accent(palette), 10) ? 1 : 0;
            const bool onEdge = x < 2 || y < 2 || x >= image.width() - 2 || y >= image.height() - 2;
            edge += onEdge && !near(colour, canvas, 1) ? 1 : 0;
        }
    }
    EXPECT_GT(accent, 30) << "the title is drawn in the accent colour";
    // Any edge pixel off the canvas colour would mean a fill or a border reaches the button's
    // bounds.
    EXPECT_EQ(edge, 0) << "no fill, no border";
}

} // namespace
