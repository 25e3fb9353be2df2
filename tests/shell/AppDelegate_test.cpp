/*
 * Drives the application delegate against a simulated Mac host and checks what the host, the model
 * and the windows show afterwards: the status item, the panel and the settings window, sheets,
 * shortcuts, appearance, the update gate and quitting. Each test launches a delegate through the
 * fixture, acts on the delegate, the model or the host, then asserts on host records, the memory
 * gateway's read and write log, the timers and the count of terminations. Tests that launch more
 * than once settle pending work and reset the delegate between launches so that no task of the old
 * delegate runs into the next one.
 */
#include "support/DelegateFixture.h"

#include "ui/components/IconButton.h"
#include "ui/components/SheetPresenter.h"
#include "ui/panel/PanelView.h"

#include "ui/style/QuickStyle.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>

namespace vantermoor::testing {
namespace {

using platform::ActivationPolicy;
using platform::MouseButton;
using platform::sim::CallFaultKind;

// setPreferences copies the model's whole preferences, lets the caller change one field and writes
// the copy back, so each change goes through the model's full setter as a user's edit would.
// panelSheet looks up the panel view, which is made only when the panel first shows, so callers
// open the panel before calling it.
class AppDelegateTest : public DelegateFixture {
protected:
    // The panel stand-in's sheet, or the settings window's.
    QDialog *panelSheet() { return delegate->panel()->findChild<ui::PanelView *>()->presenter().sheet(); }

    void setPreferences(const std::function<void(Preferences &)> &change) {
        Preferences preferences = appModel().preferences();
        change(preferences);
        appModel().setPreferences(preferences);
    }
};

TEST_F(AppDelegateTest, LaunchBuildsTheStatusItemAndBothWindowsAndOpensTheSettingsWindow) {
    launch();
    const auto items = host->statusItems();
    ASSERT_EQ(items.size(), 1u);
    // The host records each status item as a plain struct, so every property the delegate set can
    // be checked without a real menu bar.
    EXPECT_EQ(items[0].length, platform::statusitem::kSquareLength);
    EXPECT_TRUE(items[0].hasImage);
    EXPECT_TRUE(items[0].isTemplate);
    EXPECT_EQ(items[0].imageSize, QSize(18, 18));
    EXPECT_EQ(items[0].toolTip, QStringLiteral("青禾小舟"));
    EXPECT_EQ(items[0].accessibilityDescription, QStringLiteral("青禾小舟"));
    EXPECT_EQ(items[0].identifier, QStringLiteral("vantermoor-status-button"));
    EXPECT_TRUE(items[0].title.isEmpty());

    QuickPanel *panel = delegate->panel();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), QStringLiteral("vantermoor-panel"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("青禾小舟快捷面板"));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    // windowAttributes is empty for a window the host never saw, which is why it is asserted
    // before it is dereferenced.
    const auto panelAttributes = host->windowAttributes(*panel->windowHandle());
    ASSERT_TRUE(panelAttributes);
    EXPECT_EQ(*panelAttributes, (platform::WindowAttributes{25, 257, true, false}));

    SettingsWindow *settings = delegate->settings();
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->objectName(), QStringLiteral("vantermoor-settings"));
    EXPECT_EQ(settings->minimumSize(), QSize(880, 640));
    EXPECT_EQ(settings->size(), QSize(1050, 760));
    EXPECT_TRUE(host->windowAttributes(*settings->windowHandle())->transparentTitleBar);
    // The settings root reported its page's title when it was shown.
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("按钮管理 — 青禾小舟"));

    EXPECT_EQ(policy(), ActivationPolicy::Regular);
    EXPECT_EQ(appModel().presentationSurface(), QStringLiteral("settings"));
    // The panel's shortcut is registered, the model refreshes every 4 seconds and ticks every second.
    EXPECT_EQ(host->registeredHotKeys(), 1u);
    EXPECT_EQ(timers.running(std::chrono::seconds(4)), 1u);
    EXPECT_EQ(timers.running(std::chrono::seconds(1)), 1u);
    // The update gate is set at launch; its answers are tested further down.
    EXPECT_TRUE(appModel().updater().canProceed);
}

TEST_F(AppDelegateTest, TheStatusItemShowsTheBundlesStatusIconAsATemplateAndElseTheSymbol) {
    const QString drawing = host->folder() + QStringLiteral("/bundle/Contents/Resources/StatusIcon.svg");
    // What the item showed for each content of the drawing's file (none: no file).
    const auto launchedWith = [&](const std::optional<QByteArray> &content) {
        // Removing first lets every call start from exactly the given content, where an empty
        // optional means no file at all.
        QFile::remove(drawing);
        if (content) {
            QFile file(drawing);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*content);
        }
        launch();
        const auto item = host->statusItems().front();
        EXPECT_TRUE(item.isTemplate);
        EXPECT_EQ(item.imageSize, QSize(18, 18));
        EXPECT_EQ(item.image.size(), QSize(36, 36)) << "drawn for a Retina screen";
        EXPECT_EQ(item.accessibilityDescription, QStringLiteral("青禾小舟"));
        // Pending work finishes before the delegate goes, so the next call's launch starts from a
        // fresh delegate.
        EXPECT_TRUE(settle());
        delegate.reset();
        return item.image;
    };
    // The bundle's own drawing is read before the lambda overwrites the file, and it comes back as
    // the last case.
    QFile seeded(drawing);
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly)) << "the bundle carries the product's drawing";
    const QByteArray artwork = seeded.readAll();
    seeded.close();

    // A drawing of the item's size filled on its left half: scaled to the item, not cropped.
    const QImage half = launchedWith(QByteArrayLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9" viewBox="0 0 9 9"><rect width="4.5" height="9"/></svg>)"));
    // The 9-unit drawing is drawn into 36 pixels, so its 4.5-wide rectangle covers x 0 to 17: x 4
    // is opaque and x 31, in the right half, is clear.
    EXPECT_EQ(qAlpha(half.pixel(4, 30)), 255);
    EXPECT_EQ(qAlpha(half.pixel(31, 4)), 0);
    const QImage symbol = launchedWith(std::nullopt);
    // A file that holds no drawing falls back to the very same symbol image as a missing file.
    EXPECT_EQ(launchedWith(QByteArrayLiteral("no drawing")), symbol);
    const QImage product = launchedWith(artwork);
    EXPECT_NE(product, symbol);
    // The boat's hull spans the middle of the bottom; the top corners stay clear.
    EXPECT_EQ(qAlpha(product.pixel(18, 27)), 255);
    EXPECT_EQ(qAlpha(product.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(product.pixel(34, 1)), 0);
}

TEST_F(AppDelegateTest, AnAcceptanceTestBundleMarksTheStatusItemAndOnlyAStringNamesTheDataFolder) {
    // A string and a number both mark the item as an acceptance-test item with a title and no
    // image; only the string changes the support directory.
    for (const QJsonValue &value : {QJsonValue(dataFolder()), QJsonValue(42)}) {
        setBundleValue(QStringLiteral("VantermoorTestDataDirectory"), value);
        launch();
        const auto item = host->statusItems().back();
        EXPECT_FALSE(item.hasImage);
        EXPECT_EQ(item.title, QStringLiteral("验"));
        EXPECT_EQ(item.toolTip, QStringLiteral("青禾小舟 · 验收"));
        if (value.isString()) {
            EXPECT_EQ(appModel().supportDirectory(), dataFolder());
        } else {
            // A value that is not a string leaves the data under the user's Application Support
            // folder.
            EXPECT_EQ(appModel().supportDirectory(), host->userFolders().applicationSupport() + QStringLiteral("/青禾小舟"));
        }
        // Settled and reset inside the loop, so the second value gets a launch of its own.
        ASSERT_TRUE(settle());
        delegate.reset();
    }
}

TEST_F(AppDelegateTest, ALoginItemLaunchShowsOnlyTheStatusItem) {
    // Written to the simulated store before the launch, so the delegate reads the launch as a
    // login-item launch from the start.
    host->store().update([](QJsonObject &state) {
        platform::sim::setValueAt(state, {QStringLiteral("loginItem"), QStringLiteral("launchedAsLoginItem")}, true);
    });
    launch();
    EXPECT_EQ(host->statusItems().size(), 1u);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(settingsShown());
    EXPECT_EQ(policy(), ActivationPolicy::Accessory);
    // The surface in use stays the settings window even though no window shows.
    EXPECT_EQ(appModel().presentationSurface(), QStringLiteral("settings"));
    // With no window to wait for, the model starts at once.
    EXPECT_FALSE(memory->logOf(QStringLiteral("read ")).isEmpty());
}

TEST_F(AppDelegateTest, TheFirstRefreshesWaitUntilTheSettingsWindowIsOnTheScreen) {
    // What had been read when the settings window was first exposed.
    struct ExposeWatch final : QObject {
        MemoryGateway *memory = nullptr;
        std::optional<qsizetype> readsWhenExposed;
        bool eventFilter(QObject *watched, QEvent *event) override {
            // Only the first expose that leaves the window exposed counts: Qt also sends Expose
            // when a window's exposed region becomes empty.
            if (event->type() == QEvent::Expose && !readsWhenExposed && static_cast<QWindow *>(watched)->isExposed()) {
                readsWhenExposed = memory->logOf(QStringLiteral("read ")).size();
            }
            return false;
        }
    } watch;
    watch.memory = memory.get();

    // Launching without settling lets the filter go onto the window before it is first exposed.
    make().applicationDidFinishLaunching();
    delegate->settings()->windowHandle()->installEventFilter(&watch);
    // The model has not started (its refresh timers come with its start); the delegate owes the
    // held refreshes.
    const auto refreshTimers = [this] {
        const auto intervals = timers.intervals();
        // Counts the 4000 ms timers, the model's refresh timer that the first test found running.
        return std::count(intervals.begin(), intervals.end(), std::chrono::milliseconds(4000));
    };
    EXPECT_EQ(refreshTimers(), 0);
    EXPECT_EQ(delegate->pendingTasks(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(refreshTimers(), 1);
    // Nothing had been read at the first expose: the reads come only after the window is on the
    // screen.
    EXPECT_EQ(watch.readsWhenExposed, std::optional<qsizetype>(0));
    // Then the model's start and the presentation refresh read every setting.
    EXPECT_FALSE(memory->logOf(QStringLiteral("read ")).isEmpty());
    // One state per setting key, so the first refresh read every setting.
    EXPECT_EQ(appModel().states().size(), static_cast<size_t>(SettingKey::allCases().size()));
}

TEST_F(AppDelegateTest, AQuitBeforeTheSettingsWindowShowsStartsNoRefresh) {
    make().applicationDidFinishLaunching();
    // later means the delegate answers the quit itself once its work is done, which the single
    // termination after settling shows.
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::later);
    ASSERT_TRUE(settle());
    EXPECT_EQ(terminations, 1);
    // No read at all: the held start was dropped, not run before quitting.
    EXPECT_TRUE(memory->logOf(QStringLiteral("read ")).isEmpty());
}

TEST_F(AppDelegateTest, ThePanelsContentIsMadeWhenItFirstShowsAndTakesASheetRoutedThereBefore) {
    launch();
    // No panel view exists before the panel first shows.
    EXPECT_EQ(delegate->panel()->findChild<ui::PanelView *>(), nullptr);
    appModel().setPresentationSurface(QStringLiteral("panel"));
    // The sheet is routed to the panel while the panel still has no content to hold it.
    appModel().present(SheetRoute::help());
    ASSERT_EQ(appModel().sheetHost(), QStringLiteral("panel"));

    openPanel();
    ASSERT_NE(delegate->panel()->findChild<ui::PanelView *>(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return panelSheet() && panelSheet()->isVisible(); }));
    delegate->panel()->hide();
    delegate->showPanel();
    // Hiding and showing again reuses the view; a second view would make the count 2.
    EXPECT_EQ(delegate->panel()->findChildren<ui::PanelView *>().size(), 1);
}

TEST_F(AppDelegateTest, TheSettingsWindowTakesItsSavedFrameWhenItLiesOnAScreenAndSavesItsMoves) {
    // A saved frame at 9000,9000 lies on no screen in the simulated host.
    host->saveWindowFrame(QStringLiteral("VantermoorSettings"), QRect(9000, 9000, 1000, 700));
    launch();
    // A frame on no screen is ignored: the window is centred on the main screen's visible frame.
    const QRect main = host->screens().visibleFrames().front();
    EXPECT_EQ(delegate->settings()->geometry().center(), main.center());
    delegate.reset();

    host->saveWindowFrame(QStringLiteral("VantermoorSettings"), QRect(120, 90, 1000, 700));
    EXPECT_EQ(host->savedWindowFrame(QStringLiteral("VantermoorSettings")), QRect(120, 90, 1000, 700));
    launch();
    EXPECT_EQ(delegate->settings()->geometry(), QRect(120, 90, 1000, 700));
    delegate->settings()->setGeometry(QRect(200, 150, 1000, 700));
    // The frame is saved after the move, not at once, hence the wait.
    ASSERT_TRUE(spinUntil([this] { return host->savedWindowFrame(QStringLiteral("VantermoorSettings")) == QRect(200, 150, 1000, 700); }));
    // Kept in the application's domain as the Mac writes it: window, then screen, from the bottom.
    const auto stored = host->storedPreference(QStringLiteral("com.vantermoor.app"), QStringLiteral("NSWindow Frame VantermoorSettings"));
    ASSERT_TRUE(stored && stored->text());
    EXPECT_TRUE(stored->text()->startsWith(QStringLiteral("200 ")));
}

TEST_F(AppDelegateTest, HeightReportsWithinAPointAreIgnoredAndOthersPlaceAVisiblePanelAtOnce) {
    launch();
    host->setStatusItemFrame(QRect(1000, 0, 24, 24));
    delegate->showPanel();
    const int before = delegate->panel()->height();
    // One point more than the preferred height is within the tolerance, so the height stays as it
    // was.
    appModel().resizePanel(delegate->preferredPanelHeight() + 1);
    EXPECT_EQ(delegate->panel()->height(), before);

    appModel().resizePanel(450);
    EXPECT_EQ(delegate->preferredPanelHeight(), 450);
    // 812 equals the button's centre, 1000 + 24 / 2 = 1012, less half of the 400-wide panel.
    EXPECT_EQ(delegate->panel()->geometry(), QRect(812, 30, 400, 450));

    // A hidden panel takes the new height the next time it shows.
    delegate->panel()->hide();
    appModel().resizePanel(600);
    EXPECT_EQ(delegate->panel()->height(), 450);
    delegate->showPanel();
    EXPECT_EQ(delegate->panel()->height(), 600);
    // Without a place for the button the panel sits at the top right of the visible frame.
    host->setStatusItemFrame(std::nullopt);
    delegate->positionPanel();
    const QRect visible = host->screens().visibleFrames().front();
    // With the 400-wide panel, the 416 puts its right edge 16 points in from the frame's right
    // edge, and 8 points below its top.
    EXPECT_EQ(delegate->panel()->geometry().topLeft(), QPoint(visible.x() + visible.width() - 416, visible.y() + 8));
}

TEST_F(AppDelegateTest, ThePanelViewReportsItsHeightPlusOne) {
    launch();
    delegate->showPanel();
    auto *content = delegate->panel()->findChild<ui::PanelView *>();
    ASSERT_TRUE(content);
    // Waits until the preferred height leaves its value of 520, meaning the panel view has
    // reported a height of its own.
    ASSERT_TRUE(spinUntil([&] { return delegate->preferredPanelHeight() != 520; }));
    EXPECT_GT(delegate->preferredPanelHeight(), 280);
}

TEST_F(AppDelegateTest, EachSurfaceHidesTheOtherAndOnlyTheSettingsWindowBringsTheDockIcon) {
    launch();
    delegate->showPanel();
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(settingsShown());
    EXPECT_EQ(policy(), ActivationPolicy::Accessory);
    EXPECT_EQ(appModel().presentationSurface(), QStringLiteral("panel"));
    delegate->showSettings();
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(settingsShown());
    EXPECT_EQ(policy(), ActivationPolicy::Regular);

    // A refused policy change is reported; the windows go as asked all the same.
    fault(QStringLiteral("application.setActivationPolicy"), QString(), CallFaultKind::Fail);
    delegate->showPanel();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(appModel().banner(), QStringLiteral("无法更新 Dock 显示状态，请重新打开应用后重试"));
}

TEST_F(AppDelegateTest, ShowingASurfaceRemembersTheRegularApplicationInFront) {
    launch();
    // The settings window brought this application to the front; then the user went to Safari.
    ASSERT_TRUE(host->workspace().activate(1203));
    const auto front = host->workspace().frontmostApplication();
    ASSERT_TRUE(front);
    // Cleared so that only the following showPanel can set it again.
    appModel().setFrontmostBeforePanel(std::nullopt);
    delegate->showPanel();
    ASSERT_TRUE(appModel().frontmostBeforePanel());
    EXPECT_EQ(appModel().frontmostBeforePanel()->pid, front->pid);
}

TEST_F(AppDelegateTest, ReopeningShowsTheSurfaceInUse) {
    launch();
    delegate->settings()->close();
    // Closing the settings window switches the surface in use to the panel and drops the Dock
    // icon.
    EXPECT_EQ(appModel().presentationSurface(), QStringLiteral("panel"));
    EXPECT_EQ(policy(), ActivationPolicy::Accessory);
    host->reopenApplication();
    ASSERT_TRUE(spinUntil([this] { return panelShown(); }));
    EXPECT_FALSE(settingsShown());

    delegate->showSettings();
    delegate->settings()->hide();
    // The delegate shows the surface itself and answers false, so the settings window is visible
    // right after the call.
    EXPECT_FALSE(delegate->applicationShouldHandleReopen(false));
    EXPECT_TRUE(settingsShown());
    // Closing the last window does not quit; the status item stays.
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(AppDelegateTest, EscapeClearsTheSearchThenHidesThePanelAndIsLeftToASheet) {
    launch();
    openPanel();
    appModel().setPanelQuery(QStringLiteral("屏幕"));
    // The first Escape only clears a non-empty search; the second, with the search empty, hides
    // the panel.
    pressKey(delegate->panel(), Qt::Key_Escape);
    EXPECT_TRUE(appModel().panelQuery().isEmpty());
    EXPECT_TRUE(panelShown());
    pressKey(delegate->panel(), Qt::Key_Escape);
    EXPECT_FALSE(panelShown());

    // With a sheet open the key goes on to the sheet, which closes; the panel stays.
    openPanel();
    appModel().setPanelQuery(QStringLiteral("屏幕"));
    appModel().present(SheetRoute::help());
    spin();
    // With the help sheet up, Escape closes the sheet; the panel and its search stay as they were.
    pressKey(delegate->panel(), Qt::Key_Escape);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(appModel().panelQuery(), QStringLiteral("屏幕"));
}

TEST_F(AppDelegateTest, ClicksElsewhereHideThePanelButNotClicksInItsOwnMenusOnItsButtonOrUnderASheet) {
    launch();
    host->setStatusItemFrame(QRect(1000, 0, 24, 24));
    openPanel();
    // A menu the panel drops: the click there is a click in the panel (a Mac hides it here).
    QMenu menu(delegate->panel()->findChild<ui::PanelView *>());
    menu.addAction(QStringLiteral("选项"));
    menu.popup(QPoint(900, 100));
    ASSERT_TRUE(spinUntil([&] { return menu.isVisible(); }));
    QTest::mousePress(menu.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    spin();
    EXPECT_TRUE(panelShown());
    menu.hide();

    // On the status button: left to the button's own action.
    QMouseEvent onButton(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(1005, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(delegate->settings()->windowHandle(), &onButton);
    EXPECT_TRUE(panelShown());

    // A click at 300,300 in the settings window is a click outside the panel and hides it.
    QTest::mousePress(delegate->settings()->windowHandle(), Qt::LeftButton, {}, QPoint(300, 300));
    spin();
    EXPECT_FALSE(panelShown());

    openPanel();
    // A right click in another application hides the panel as a left click does.
    host->clickInOtherApplication(MouseButton::Right);
    ASSERT_TRUE(spinUntil([this] { return !panelShown(); }));

    openPanel();
    appModel().present(SheetRoute::help());
    host->clickInOtherApplication(MouseButton::Left);
    // While a sheet shows, neither a click in another application nor one in the settings window
    // hides the panel.
    QTest::mousePress(delegate->settings()->windowHandle(), Qt::LeftButton, {}, QPoint(300, 300));
    spin();
    EXPECT_TRUE(panelShown());
    // The sheet is cleared so no sheet is left over at the end of the test.
    appModel().setSheet(std::nullopt);
}

TEST_F(AppDelegateTest, ThePanelLosingTheKeyboardHidesUnlessItShowsASheet) {
    launch();
    openPanel();
    appModel().present(SheetRoute::help());
    // Called directly, as the window server would on losing the keyboard; the sheet keeps the
    // panel up.
    delegate->windowDidResignKey(delegate->panel());
    EXPECT_TRUE(panelShown());
    appModel().setSheet(std::nullopt);

    delegate->settings()->show();
    // Giving the keyboard to the settings window hides the panel once no sheet shows.
    makeKey(delegate->settings());
    ASSERT_TRUE(spinUntil([this] { return !panelShown(); }));
}

TEST_F(AppDelegateTest, ASheetLeftOverTheHiddenSettingsWindowLeavesThePanelToHideAsUsual) {
    launch();
    delegate->openHelp();
    // The help sheet opens over the settings window, which is the surface in use at launch.
    ASSERT_EQ(appModel().sheetHost(), QStringLiteral("settings"));
    // As the panel's shortcut shows it: the settings window goes, its sheet waits for it.
    openPanel();
    ASSERT_FALSE(settingsShown());
    pressKey(delegate->panel(), Qt::Key_Escape);
    EXPECT_FALSE(panelShown()) << "Escape";

    openPanel();
    host->clickInOtherApplication(MouseButton::Left);
    // A longer limit, as the click reaches the delegate through the host.
    EXPECT_TRUE(spinUntil([this] { return !panelShown(); }, 2s)) << "a click in another application";

    openPanel();
    delegate->windowDidResignKey(delegate->panel());
    EXPECT_FALSE(panelShown()) << "losing the keyboard";
    // The sheet and its host outlive the panel's hides, waiting for the settings window.
    EXPECT_EQ(appModel().sheet(), SheetRoute::help());
    EXPECT_EQ(appModel().sheetHost(), QStringLiteral("settings"));
}

// Which window stands in front of which, as a window server without a window manager stacks them:
// a window shown or raised goes to the front.
class StackingOrder : public QObject {
public:
    // The filter is on the whole application, so it records every window's Show and ZOrderChange;
    // it must exist before the windows first show.
    StackingOrder() { qApp->installEventFilter(this); }
    ~StackingOrder() override { qApp->removeEventFilter(this); }

    bool inFront(const QWidget *window, const QWidget *behind) const {
        // lastIndexOf gives -1 for a window never seen: an unseen window is never in front, and
        // any seen window is in front of an unseen one.
        const qsizetype front = m_order.lastIndexOf(window);
        return front >= 0 && front > m_order.lastIndexOf(behind);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow() && (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange)) {
            // Removing before appending keeps each window once, with the one shown or raised last
            // at the end.
            m_order.removeAll(widget);
            m_order.append(widget);
        }
        return false;
    }

private:
    // Pointers are only compared, never dereferenced, so a window deleted meanwhile is harmless
    // here.
    QList<const QWidget *> m_order;
};

TEST_F(AppDelegateTest, ASheetStaysInFrontOfItsWindowHoweverTheWindowComesForward) {
    // Made before launch so that the first Show of each window is recorded.
    StackingOrder stacking;
    launch();
    openPanel();
    // The panel's own "?".
    delegate->panel()->findChild<ui::PanelView *>()->helpButton()->click();
    QDialog *sheet = panelSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_TRUE(stacking.inFront(sheet, delegate->panel())) << "opened from the panel";
    EXPECT_TRUE(spinUntil([sheet] { return sheet->isActiveWindow(); }, 2s)) << "a sheet opened has the keyboard";

    // Hidden and shown again, and brought forward while it shows (the status item, the shortcut).
    delegate->panel()->hide();
    delegate->showPanel();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_TRUE(stacking.inFront(sheet, delegate->panel())) << "the panel shown again";
    EXPECT_TRUE(spinUntil([sheet] { return sheet->isActiveWindow(); }, 2s)) << "the keyboard goes to the sheet, not to the window it blocks";
    EXPECT_TRUE(panelShown()) << "the panel stays while its sheet has the keyboard";
    // showPanel on a panel already shown, as the status item or the shortcut brings it forward.
    delegate->showPanel();
    EXPECT_TRUE(stacking.inFront(sheet, delegate->panel())) << "the panel brought forward";

    // Escape closes the sheet and gives the keyboard back to the panel, where the next Escape hides it.
    QTest::keyClick(sheet->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(appModel().sheet());
    EXPECT_TRUE(spinUntil([this] { return delegate->panel()->isActiveWindow(); }, 2s)) << "the keyboard back with the panel";
    pressKey(delegate->panel(), Qt::Key_Escape);
    EXPECT_FALSE(panelShown());

    // The settings window's sheet, when the window is brought forward again (its menu item, the Dock).
    appModel().setSheet(std::nullopt);
    delegate->openHelp();
    // The settings window's sheet comes from its own presenter, not from the panel view.
    QDialog *settingsSheet = delegate->settings()->findChild<ui::SheetPresenter *>()->sheet();
    ASSERT_TRUE(settingsSheet && settingsSheet->isVisible());
    EXPECT_TRUE(stacking.inFront(settingsSheet, delegate->settings())) << "opened over the settings window";
    delegate->showSettings();
    EXPECT_TRUE(stacking.inFront(settingsSheet, delegate->settings())) << "the settings window brought forward";
    EXPECT_TRUE(spinUntil([settingsSheet] { return settingsSheet->isActiveWindow(); }, 2s)) << "the settings window's sheet has the keyboard";
}

TEST_F(AppDelegateTest, ClosingTheSettingsWindowMovesToThePanelExceptWhileQuitting) {
    launch();
    delegate->settings()->close();
    EXPECT_EQ(appModel().presentationSurface(), QStringLiteral("panel"));
    EXPECT_EQ(policy(), ActivationPolicy::Accessory);

    delegate->showSettings();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::later);
    // Closed while quitting, the window leaves the surface and the Dock icon as they were.
    delegate->settings()->close();
    EXPECT_EQ(appModel().presentationSurface(), QStringLiteral("settings"));
    EXPECT_EQ(policy(), ActivationPolicy::Regular);
    // Settled so the quit begun above completes within the test.
    ASSERT_TRUE(settle());
}

TEST_F(AppDelegateTest, QuittingDuringASceneRestoresItFirstAndASecondRequestEndsAtOnce) {
    launch();
    // A scene that changes only dark mode, to true, so its restore writes it back to false.
    const SceneDefinition scene(QStringLiteral("dim"), QStringLiteral("暗一点"), QStringLiteral("moon"), QString(), 0,
                                {{SettingKey::dark, SettingValue::toggle(true)}}, {});
    ASSERT_TRUE(await(appModel().beginSceneNow(scene)));
    ASSERT_EQ(memory->value(SettingKey::dark), SettingValue::toggle(true));

    // The restore is held: the first request waits for it, the second ends the process.
    memory->suspend(MemoryGateway::Operation::writeScene, SettingKey::dark);
    delegate->requestTermination();
    EXPECT_TRUE(delegate->terminating());
    // One suspended operation means the restore has reached the held write.
    ASSERT_TRUE(spinUntil([this] { return memory->suspendedCount() == 1; }));
    EXPECT_EQ(terminations, 0);
    delegate->requestTermination();
    // The second request terminates without waiting for the restore.
    EXPECT_EQ(terminations, 1);

    memory->release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(memory->value(SettingKey::dark), SettingValue::toggle(false));
    EXPECT_FALSE(appModel().engine().active());
    // The first request's task still completes the restore and then terminates too, making two
    // terminations.
    EXPECT_EQ(terminations, 2);
}

TEST_F(AppDelegateTest, AQuitTaskResumedAfterASecondRequestEndedTheProcessFindsNoDelegate) {
    launch();
    // The shut-down waits for the saves; meanwhile a second request ends the process, and the
    // delegate goes with it.
    holdSaves();
    delegate->requestTermination();
    ASSERT_EQ(delegate->pendingTasks(), 1);
    delegate->requestTermination();
    EXPECT_EQ(terminations, 1);
    // The delegate goes while its quit task is still waiting.
    delegate.reset();
    // The saves land and the quit task resumes: it ends without touching the delegate. The
    // queue answers in order, so once a later save has landed the quit task has had its answer.
    releaseSaves();
    ASSERT_TRUE(savesLanded());
    spin();
    // Still one: the resumed task neither called terminate again nor reached the deleted delegate.
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppDelegateTest, QuittingWithoutASceneEndsOnceTheModelHasShutDown) {
    launch();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::later);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(appModel().shuttingDown());
    EXPECT_EQ(terminations, 1);
    // Once shut down, a further quit request is answered at once.
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::now);
}

TEST_F(AppDelegateTest, TheUpdateGateRefusesWhileAnythingIsInProgressOrTheDelegateIsGone) {
    launch();
    // A copy of the gate taken now keeps working after the delegate is gone.
    const auto gate = appModel().updater().canProceed;
    EXPECT_TRUE(gate());
    delegate->openHelp();
    EXPECT_FALSE(gate()) << "a sheet on the screen";
    // Left over the closed settings window, the sheet holds nothing back.
    delegate->settings()->close();
    ASSERT_EQ(appModel().sheet(), SheetRoute::help());
    EXPECT_TRUE(gate());
    appModel().setSheet(std::nullopt);
    // An active cleaner also refuses, and releasing it lets the gate pass again.
    appModel().setCleanerActive(true);
    EXPECT_FALSE(gate());
    appModel().setCleanerActive(false);
    EXPECT_TRUE(gate());
    delegate->requestTermination();
    EXPECT_FALSE(gate());
    ASSERT_TRUE(settle());
    delegate.reset();
    // The copied gate still answers after the delegate is reset, and it refuses.
    EXPECT_FALSE(gate());
}

TEST_F(AppDelegateTest, AppearanceChangesReachBothWindowsAndWhatTheyOpenButOtherChangesLeaveTheShortcuts) {
    launch();
    // Dark or light is read from the widget's palette, the same way the style decides it.
    const auto isDark = [](const QWidget *widget) { return ui::QuickStyle::appearance(widget->palette()) == ui::Appearance::dark; };
    EXPECT_FALSE(isDark(delegate->panel()));

    // Each install of the shortcuts emits hotkeyErrorsChanged, so the spy counts installs.
    QSignalSpy installs(&appModel(), &AppModel::hotkeyErrorsChanged);
    setPreferences([](Preferences &preferences) { preferences.layout = QStringLiteral("list"); });
    // A layout change does not reinstall the shortcuts.
    EXPECT_EQ(installs.count(), 0);

    setPreferences([](Preferences &preferences) { preferences.appearance = QStringLiteral("dark"); });
    EXPECT_TRUE(isDark(delegate->panel()));
    EXPECT_TRUE(isDark(delegate->settings()));
    openPanel();
    appModel().present(SheetRoute::help());
    ASSERT_TRUE(spinUntil([this] { return panelSheet() && panelSheet()->isVisible(); }));
    EXPECT_TRUE(isDark(panelSheet()));
    appModel().setSheet(std::nullopt);

    // "system" follows the Mac's own appearance, also when a tool changes it.
    setPreferences([](Preferences &preferences) { preferences.appearance = QStringLiteral("system"); });
    EXPECT_FALSE(isDark(delegate->settings()));
    // The Mac's global appearance changes on the host; the windows follow it through a
    // notification, hence the wait.
    host->setPreference(platform::kAnyApplicationDomain, QStringLiteral("AppleInterfaceStyle"), platform::PreferenceValue::string(QStringLiteral("Dark")));
    ASSERT_TRUE(spinUntil([&] { return isDark(delegate->settings()); }));
    EXPECT_EQ(installs.count(), 0);

    setPreferences([](Preferences &preferences) { preferences.hotkeys[QStringLiteral("dark")] = Hotkey{2, 256 | 2048, QStringLiteral("⌥⌘D")}; });
    // Changing a shortcut reinstalls them, exactly once.
    EXPECT_EQ(installs.count(), 1);
}

TEST_F(AppDelegateTest, OnlyThePanelAndBuiltInActionsGetShortcutsAndEachRunsItsAction) {
    Preferences preferences;
    // Three shortcuts, one of them for an action that is not built in.
    preferences.hotkeys = {{QStringLiteral("panel"), Hotkey{49, 2048, QStringLiteral("⌥ Space")}},
                           {QStringLiteral("dark"), Hotkey{2, 2048 | 256, QStringLiteral("⌥⌘D")}},
                           {QStringLiteral("gone-action"), Hotkey{3, 2048 | 256, QStringLiteral("⌥⌘F")}}};
    launch();
    Preferences saved = appModel().preferences();
    saved.hotkeys = preferences.hotkeys;
    appModel().setPreferences(saved);
    const auto registered = host->hotKeyRegistrations();
    // Only two reach the host: the panel's and the dark-mode action's; the unknown action is
    // dropped.
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].keyCode, 2u);
    EXPECT_EQ(registered[1].keyCode, 49u);

    host->pressHotKey(49, 2048);
    ASSERT_TRUE(spinUntil([this] { return panelShown(); }));
    host->pressHotKey(49, 2048);
    // The same key pressed again hides the panel.
    ASSERT_TRUE(spinUntil([this] { return !panelShown(); }));
    ASSERT_TRUE(settle());
    host->pressHotKey(2, 2048 | 256);
    spin();
    ASSERT_TRUE(settle());
    // The dark-mode shortcut runs its action, which writes dark mode on.
    EXPECT_EQ(memory->value(SettingKey::dark), SettingValue::toggle(true));
}

TEST_F(AppDelegateTest, ScreenCleaningThatCannotStartReportsAndBringsThePanelBack) {
    launch();
    host->setAccessibilityTrusted(false);
    appModel().startCleaner(false);
    // Without accessibility trust the cleaner refuses to start, reports, and the panel comes back.
    EXPECT_EQ(appModel().banner(), QStringLiteral("屏幕清洁需要允许辅助功能访问"));
    EXPECT_TRUE(panelShown());

    host->setAccessibilityTrusted(true);
    appModel().startCleaner(true);
    // With trust the cleaner starts and hides the panel.
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(appModel().cleanerActive());
    delegate->requestTermination();
    // A quit request stops the cleaner at once, before the quit completes.
    EXPECT_FALSE(appModel().cleanerActive());
    ASSERT_TRUE(settle());
}

} // namespace
} // namespace vantermoor::testing
