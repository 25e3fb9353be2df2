/*
 * Exercises the simulated Mac host that SimHostFixture sets up, covering screen geometry,
 * window-frame autosave, status items, the single-application lock and the system appearance. Most
 * checks drive the host the way another process would, through preferences and files in its
 * folder. They then spin the event loop until the change shows. Frames are saved in the Mac's
 * bottom-up form but read back in Qt's top-down coordinates. One test replaces the fixture's host,
 * and it creates a new one before it ends.
 */
#include "platform/sim/SimHost.h"
#include "platform/sim/SimStatusBar.h"
#include "support/Async.h"
#include "support/Rendering.h"
#include "support/SimHostFixture.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include <sys/stat.h>

namespace vantermoor::testing {
namespace {

using platform::Application;
using platform::MouseButton;
using platform::PreferenceValue;

// Empty subclass so that each TEST_F gets the fixture's host and dir.
class SimApplicationTest : public SimHostFixture {};

// The menu bar takes 24 pixels off the top of both screens, but the dock takes space only from the
// main one.
TEST_F(SimApplicationTest, VisibleFramesLeaveOutTheMenuBarAndTheDockOfTheMainScreen) {
    const std::vector<QRect> frames = host->screens().frames();
    ASSERT_EQ(frames.size(), 2u);
    struct Case {
        std::optional<PreferenceValue> autohide;
        std::optional<PreferenceValue> orientation;
        QMargins mainInset;
    } cases[] = {
        {std::nullopt, std::nullopt, QMargins(0, 24, 0, 70)},
        {PreferenceValue::boolean(true), std::nullopt, QMargins(0, 24, 0, 4)},
        {PreferenceValue::boolean(false), PreferenceValue::string(QStringLiteral("left")), QMargins(70, 24, 0, 0)},
        {std::nullopt, PreferenceValue::string(QStringLiteral("right")), QMargins(0, 24, 70, 0)},
    };
    for (const Case &c : cases) {
        host->setPreference(QStringLiteral("com.apple.dock"), QStringLiteral("autohide"), c.autohide);
        host->setPreference(QStringLiteral("com.apple.dock"), QStringLiteral("orientation"), c.orientation);
        const std::vector<QRect> visible = host->screens().visibleFrames();
        ASSERT_EQ(visible.size(), 2u);
        // Example: with autohide on, the main screen loses 24 pixels at the top and only 4 at the
        // bottom, where the hidden dock leaves a strip.
        EXPECT_EQ(visible[0], frames[0] - c.mainInset);
        EXPECT_EQ(visible[1], frames[1] - QMargins(0, 24, 0, 0));
    }
}

// The desktop is narrower than the main screen (asserted below), so the main frame is cut to it
// and the second screen drops out.
TEST_F(SimApplicationTest, ScreensSeenThroughASmallerDesktopAreCutToItAndThoseOutsideItLeftOut) {
    const std::vector<QRect> frames = host->screens().frames();
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_GT(frames[0].width(), 1000);
    const QRect desktop(0, 0, 1000, 700);
    host->seeScreensThrough(desktop);
    EXPECT_EQ(host->screens().frames(), std::vector<QRect>{desktop});
    const std::vector<QRect> visible = host->screens().visibleFrames();
    ASSERT_EQ(visible.size(), 1u);
    // The visible frame still starts below the 24-pixel menu bar.
    EXPECT_EQ(visible[0].top(), 24);
    EXPECT_TRUE(desktop.contains(visible[0]));
    // A desktop wider than both screens changes nothing.
    host->seeScreensThrough(QRect(0, 0, 10000, 5000));
    // A later, larger desktop replaces the earlier cut rather than adding to it.
    EXPECT_EQ(host->screens().frames(), frames);
}

// The stored string is x, y, width and height with y counted from the bottom of the main screen,
// then the main screen's frame. For a main height of 900, a frame at top 50 and 600 tall is stored
// with y = 900 - 650 = 250.
TEST_F(SimApplicationTest, AutosavedFramesAreKeptInTheMacsFormAndIgnoredOffScreen) {
    const int mainHeight = host->screens().frames().front().height();
    host->saveWindowFrame(QStringLiteral("Main"), QRect(100, 50, 800, 600));
    EXPECT_EQ(host->storedPreference(QStringLiteral("com.vantermoor.app"), QStringLiteral("NSWindow Frame Main"))->text(),
              QStringLiteral("100 %1 800 600 0 0 %2 %3").arg(mainHeight - 650).arg(host->screens().frames().front().width()).arg(mainHeight));
    EXPECT_EQ(host->savedWindowFrame(QStringLiteral("Main")), QRect(100, 50, 800, 600));

    QWidget window;
    // winId forces a native window, so windowHandle is not null below.
    window.winId();
    // Setting the autosave name returns the stored frame, which the caller can apply.
    EXPECT_EQ(host->windows().setFrameAutosaveName(*window.windowHandle(), QStringLiteral("Main")), QRect(100, 50, 800, 600));
    window.setGeometry(140, 70, 700, 500);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return host->savedWindowFrame(QStringLiteral("Main")) == QRect(140, 70, 700, 500); }));

    host->saveWindowFrame(QStringLiteral("Lost"), QRect(20000, 20000, 800, 600));
    QWidget other;
    other.winId();
    // A stored frame that lies on no screen is not returned.
    EXPECT_FALSE(host->windows().setFrameAutosaveName(*other.windowHandle(), QStringLiteral("Lost")));
}

TEST_F(SimApplicationTest, ADraggedWindowsFrameIsSavedOnceTheMoveEndsOrWhenItHides) {
    QWidget window;
    window.winId();
    host->windows().setFrameAutosaveName(*window.windowHandle(), QStringLiteral("Main"));
    window.setGeometry(100, 100, 700, 500);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return host->savedWindowFrame(QStringLiteral("Main")) == QRect(100, 100, 700, 500); }));
    // Every write replaces the state file.
    const auto stateFile = [this] {
        // The inode changes whenever the state file is replaced, so an unchanged inode means
        // nothing was written.
        struct stat info {};
        EXPECT_EQ(::stat(host->store().statePath().toLocal8Bit().constData(), &info), 0);
        return info.st_ino;
    };
    const auto before = stateFile();

    // A drag reports a move at each turn of the event loop: none of them is written.
    for (int step = 1; step <= 20; ++step) {
        window.setGeometry(100 + step, 100 + step, 700, 500);
        spin();
        ASSERT_EQ(stateFile(), before) << "written during the drag, at step " << step;
    }
    // Once the moves stop, the last position (100 + 20 = 120) is written.
    ASSERT_TRUE(spinUntil([&] { return host->savedWindowFrame(QStringLiteral("Main")) == QRect(120, 120, 700, 500); }));

    // A window that hides (closes) right after a move keeps where it was.
    window.setGeometry(300, 200, 700, 500);
    spin();
    // One turn of the loop after a move is not enough for it to be saved.
    ASSERT_EQ(host->savedWindowFrame(QStringLiteral("Main")), QRect(120, 120, 700, 500));
    window.hide();
    // Hiding writes the pending frame at once, with no spin in between.
    EXPECT_EQ(host->savedWindowFrame(QStringLiteral("Main")), QRect(300, 200, 700, 500));
}

TEST_F(SimApplicationTest, StatusItemsAreRecordedClickedAndPopTheirMenusOnce) {
    std::vector<MouseButton> clicks;
    {
        auto item = host->statusBar().addItem(platform::statusitem::kSquareLength);
        item->setTitle(QStringLiteral("验"));
        item->setToolTip(QStringLiteral("提示"));
        item->setAccessibilityIdentifier(QStringLiteral("status"));
        item->setAction([&](MouseButton button) { clicks.push_back(button); });
        // No frame exists until the host places the item on the bar.
        EXPECT_FALSE(item->buttonFrame());
        host->setStatusItemFrame(QRect(1000, 0, 24, 24));
        EXPECT_EQ(item->buttonFrame(), QRect(1000, 0, 24, 24));

        ASSERT_EQ(host->statusItems().size(), 1u);
        EXPECT_EQ(host->statusItems()[0].title, QStringLiteral("验"));
        EXPECT_EQ(host->statusItems()[0].identifier, QStringLiteral("status"));
        // The click returns true because an item exists to receive it.
        EXPECT_TRUE(host->clickStatusItem(MouseButton::Right));
        EXPECT_TRUE(host->clickStatusItem(MouseButton::Left));
        EXPECT_EQ(clicks, (std::vector{MouseButton::Right, MouseButton::Left}));

        // Without a handler and unmirrored a popped menu is only recorded; a handler chooses.
        QMenu menu;
        menu.addAction(QStringLiteral("一"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("二"))->setEnabled(false);
        // No handler is set yet, so this pop is only recorded.
        item->popUpMenu(menu);
        int chosen = 0;
        host->setStatusMenuHandler([&](QMenu &shown) {
            EXPECT_EQ(&shown, &menu);
            ++chosen;
        });
        item->popUpMenu(menu);
        EXPECT_EQ(chosen, 1);
        // Both pops are recorded, with the separator as "-" and the disabled action marked.
        EXPECT_EQ(host->statusItems()[0].poppedMenus,
                  (std::vector<QStringList>(2, QStringList{QStringLiteral("一"), QStringLiteral("-"), QStringLiteral("二 (disabled)")})));
    }
    // Removing the item takes it off the bar.
    EXPECT_TRUE(host->statusItems().empty());
    // With the item gone, a click has nothing to reach and returns false.
    EXPECT_FALSE(host->clickStatusItem(MouseButton::Left));
}

TEST_F(SimApplicationTest, AMirroredStatusButtonShowsTheMenuBarOfTheSystemAppearanceAsItChanges) {
    const auto setDark = [&](bool dark) {
        host->setPreference(platform::kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"),
                            dark ? std::optional(PreferenceValue::string(QStringLiteral("Dark"))) : std::nullopt);
    };
    setDark(true);
    auto item = host->statusBar().addItem(platform::statusitem::kSquareLength);
    item->setAccessibilityIdentifier(QStringLiteral("status"));
    // At a device pixel ratio of 2, this 36-pixel image is 18 points square.
    QImage square(36, 36, QImage::Format_ARGB32_Premultiplied);
    square.setDevicePixelRatio(2);
    square.fill(Qt::black);
    // The black image is drawn in the bar's ink, which is white on a dark bar.
    item->setImage(square, true);
    host->mirrorStatusItems();
    QWidget *button = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The floating button is found by the accessibility identifier, which becomes its object
        // name.
        if (qobject_cast<platform::sim::StatusMirror *>(window) && window->objectName() == QLatin1String("status")) button = window;
    }
    ASSERT_TRUE(button) << "no tray on the offscreen platform: the item shows as a floating button";
    // A dark bar has a dark fill (at the button's corner) and white ink (the template image, at its
    // centre); a light bar the other way round.
    const auto showsDark = [&](bool dark) {
        const QImage image = test::renderWidget(button);
        const int fill = test::pixelAt(image, 1, 1).lightness();
        const int ink = test::pixelAt(image, image.width() / 2, image.height() / 2).lightness();
        // Thresholds on 0–255 lightness: a dark bar needs fill below 60 and pure white ink, and a
        // light bar needs fill above 200 and ink below 40.
        return dark ? fill < 60 && ink == 255 : fill > 200 && ink < 40;
    };
    // Mirrored while the system is dark, then following it back to light and to dark again.
    EXPECT_TRUE(showsDark(true));
    // Switches to light, then back to dark, so the title check below runs on a dark bar.
    for (const bool nowDark : {false, true}) {
        setDark(nowDark);
        EXPECT_TRUE(spinUntil([&] { return showsDark(nowDark); })) << (nowDark ? "dark" : "light");
    }
    // A title is written in the bar's ink too.
    item->setImage(QImage(), false);
    item->setTitle(QStringLiteral("验"));
    const QImage titled = test::renderWidget(button);
    int white = 0;
    for (int y = 0; y < titled.height(); ++y) {
        // Counts pixels within 8 of white, which are the title's ink on the dark bar.
        for (int x = 0; x < titled.width(); ++x) white += test::near(test::pixelAt(titled, x, y), Qt::white, 8);
    }
    EXPECT_GT(white, 10);
}

TEST_F(SimApplicationTest, OneProcessIsTheApplicationAndASecondLaunchAsksItToReopen) {
    platform::sim::SimHost second(host->folder());
    EXPECT_TRUE(host->claimApplication());
    int reopened = 0;
    host->application().observeReopen([&] { ++reopened; });
    // The running host hears the reopen request only through its event loop, hence the spin.
    EXPECT_TRUE(second.requestReopenOfRunningApplication());
    ASSERT_TRUE(spinUntil([&] { return reopened == 1; }));

    // Another process cannot be the application while the lock is held.
    const pid_t child = ::fork();
    // The child exits with 0 when its claim fails, which is what the parent expects.
    if (child == 0) {
        platform::sim::SimHost other(host->folder());
        ::_exit(other.claimApplication() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The lock goes with the host that holds it.
    host.reset();
    platform::sim::SimHost third(dir.filePath(QStringLiteral("mac")));
    EXPECT_TRUE(third.claimApplication());
    // Gives the fixture a host again for what follows the test.
    host = std::make_unique<platform::sim::SimHost>(dir.filePath(QStringLiteral("mac")));
}

TEST_F(SimApplicationTest, TheSystemAppearanceFollowsTheInterfaceStyleWhoeverChangesIt) {
    auto &application = host->application();
    EXPECT_EQ(application.systemAppearance(), Application::Appearance::Light);
    std::vector<Application::Appearance> reported;
    application.observeSystemAppearance([&](Application::Appearance appearance) { reported.push_back(appearance); });
    // Another process (here another host on the same folder) switches dark mode on.
    platform::sim::SimHost other(host->folder());
    other.setPreference(platform::kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"), PreferenceValue::string(QStringLiteral("Dark")));
    // The other host's write reaches this host's observer through the shared folder.
    ASSERT_TRUE(spinUntil([&] { return reported.size() == 1; }));
    EXPECT_EQ(reported[0], Application::Appearance::Dark);
    EXPECT_EQ(application.systemAppearance(), Application::Appearance::Dark);
    // Unrelated changes report nothing.
    other.setPreference(QStringLiteral("com.apple.dock"), QStringLiteral("autohide"), PreferenceValue::boolean(true));
    spin();
    // Had the dock change been reported, reported[1] would not be Light.
    other.setPreference(platform::kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return reported.size() == 2; }));
    EXPECT_EQ(reported[1], Application::Appearance::Light);
}

TEST_F(SimApplicationTest, HidingAndShowingApplications) {
    QWidget window;
    window.show();
    auto &application = host->application();
    application.hideOtherApplications();
    for (const auto &running : host->workspace().runningApplications()) {
        // Only regular applications other than ours are expected to be hidden.
        if (running.pid != QCoreApplication::applicationPid() && running.activationPolicy == platform::ActivationPolicy::Regular) {
            EXPECT_TRUE(running.hidden);
        }
    }
    // With the others hidden, no application is frontmost.
    EXPECT_FALSE(host->workspace().frontmostApplication());
    application.hide();
    // Hiding our application hides its windows, and unhiding all shows them again.
    EXPECT_FALSE(window.isVisible());
    application.unhideAllApplications();
    EXPECT_TRUE(window.isVisible());
    for (const auto &running : host->workspace().runningApplications()) EXPECT_FALSE(running.hidden);
}

} // namespace
} // namespace vantermoor::testing
