/*
 * Drives the application's menu bar, its key equivalents and the status-item menu through
 * DelegateFixture's delegate and simulated host; each case calls launch() first. DrawnTexts
 * records every text run a widget paints, with its position, so the status menu's key-equivalent
 * layout can be checked without pixels. MenusTest adds helpers: menuTable flattens the bar into
 * one list of text lines, press sends a key to a window, and menuOf finds the menu an action sits
 * in. Several cases leave the model's sheet, page or window state changed, so each one sets up
 * what it needs itself.
 */
#include "support/DelegateFixture.h"

#include "platform/sim/SimStatusBar.h"
#include "services/HotkeyManager.h"
#include "ui/controls/ShortcutRecorder.h"
#include "ui/settings/KeysView.h"
#include "ui/settings/SettingsPages.h"
#include "ui/style/KeyEquivalents.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QTextItem>
#include <QTimer>
#include <QScreen>
#include <QCursor>

namespace vantermoor::testing {
namespace {

using platform::ActivationPolicy;
using platform::MouseButton;

// A paint device that keeps the texts drawn on it, each with where its baseline starts.
class DrawnTexts final : public QPaintDevice {
public:
    // One text item: its string and the point, in device coordinates, where its baseline starts.
    struct Run {
        QString text;
        QPointF at;
    };

    // The engine keeps a reference to m_runs, so the runs stay valid only as long as this device
    // lives.
    explicit DrawnTexts(QSize size) : m_size(size), m_engine(m_runs) {}
    ~DrawnTexts() override = default;

    const std::vector<Run> &runs() const { return m_runs; }
    // Returns the earliest run whose text matches exactly, or nullptr when none does; later runs
    // with the same text are never returned.
    const Run *find(const QString &text) const {
        for (const Run &run : m_runs) {
            if (run.text == text) return &run;
        }
        return nullptr;
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    // Reports 72 dpi and a pixel ratio of 1, so logical and device units coincide and recorded
    // positions compare directly with widget geometry. Any metric not listed reports 0.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // This metric expects the ratio multiplied by devicePixelRatioFScale(); with a ratio
            // of 1, that is the scale itself.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Claiming AllFeatures stops QPainter from emulating anything, so text reaches drawTextItem as
    // text items; every other drawing call is ignored.
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(std::vector<Run> &runs) : QPaintEngine(AllFeatures), m_runs(runs) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        // The baseline point is mapped through the painter's device transform, so text drawn by a
        // translated child painter still lands at its position on the whole menu.
        void drawTextItem(const QPointF &at, const QTextItem &item) override { m_runs.push_back({item.text(), painter()->deviceTransform().map(at)}); }
        Type type() const override { return User; }

    private:
        std::vector<Run> &m_runs;
    };

    QSize m_size;
    std::vector<Run> m_runs;
    // Mutable, because paintEngine() is const but must return a non-const engine.
    mutable Engine m_engine;
};

class MenusTest : public DelegateFixture {
protected:
    // The menu bar belongs to the settings window, so menu checks go through that window.
    QMenuBar *bar() { return delegate->settings()->menuBar(); }

    // Each menu's title, then its entries as "title" or "title ⌘key", "-" for a separator.
    QStringList menuTable() {
        // Each top-level entry becomes "# " plus its title. An item with no shortcut shows only
        // its text, because macKeyEquivalentText then returns empty.
        QStringList table;
        for (QAction *top : bar()->actions()) {
            table << QStringLiteral("# ") + top->text();
            for (QAction *action : top->menu()->actions()) {
                if (action->isSeparator()) {
                    table << QStringLiteral("-");
                } else {
                    const QString key = ui::macKeyEquivalentText(action->shortcut());
                    table << (key.isEmpty() ? action->text() : action->text() + QLatin1Char(' ') + key);
                }
            }
        }
        return table;
    }

    void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers) { pressKey(window, key, modifiers); }

    // The menu an item is in.
    static QMenu *menuOf(QAction *item) {
        for (QObject *object : item->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(object)) return menu;
        }
        return nullptr;
    }
};

TEST_F(MenusTest, TheMainMenuHoldsItsSixMenusWithTheirKeyEquivalents) {
    launch();
    EXPECT_EQ(menuTable(), (QStringList{
                               QStringLiteral("# 青禾小舟"), QStringLiteral("关于青禾小舟"), QStringLiteral("检查更新…"),
                               QStringLiteral("偏好设置… ⌘,"), QStringLiteral("-"), QStringLiteral("隐藏青禾小舟 ⌘H"),
                               QStringLiteral("隐藏其他 ⌥⌘H"), QStringLiteral("全部显示"), QStringLiteral("-"),
                               QStringLiteral("退出青禾小舟 ⌘Q"),
                               QStringLiteral("# 文件"), QStringLiteral("关闭窗口 ⌘W"),
                               QStringLiteral("# 编辑"), QStringLiteral("撤销 ⌘Z"), QStringLiteral("重做 ⇧⌘Z"),
                               QStringLiteral("剪切 ⌘X"), QStringLiteral("复制 ⌘C"), QStringLiteral("粘贴 ⌘V"),
                               QStringLiteral("全选 ⌘A"),
                               QStringLiteral("# 显示"), QStringLiteral("按钮管理 ⌘1"), QStringLiteral("青禾场景 ⌘2"),
                               QStringLiteral("快捷键 ⌘3"), QStringLiteral("通用与外观 ⌘4"), QStringLiteral("权限与兼容 ⌘5"),
                               QStringLiteral("版本与反馈 ⌘6"),
                               QStringLiteral("# 窗口"), QStringLiteral("最小化 ⌘M"), QStringLiteral("缩放"),
                               QStringLiteral("进入全屏幕 ⌃⌘F"), QStringLiteral("-"), QStringLiteral("前置全部窗口"),
                               QStringLiteral("# 帮助"), QStringLiteral("青禾小舟帮助"),
                           }));
    // The page action for each tag from 0 to 5 carries that same tag as its data.
    for (int tag = 0; tag < 6; ++tag) EXPECT_EQ(delegate->menuAction(QStringLiteral("openPage:"), tag)->data().toInt(), tag);
}

// Qt maps the Mac Command key to ControlModifier, so Ctrl+digit here is Command-digit. Each round
// first opens the panel with a query and a category set. Opening a page must clear the query,
// reset the category, show the settings window and switch to the Regular policy.
TEST_F(MenusTest, CommandDigitsOpenTheirPagesInTheSettingsWindowFromAnyWindow) {
    launch();
    const QStringList pages{QStringLiteral("buttons"), QStringLiteral("scenes"), QStringLiteral("keys"),
                            QStringLiteral("settings"), QStringLiteral("permissions"), QStringLiteral("about")};
    for (int tag = 0; tag < 6; ++tag) {
        openPanel();
        appModel().setQuery(QStringLiteral("锁"));
        appModel().setCategory(QStringLiteral("系统"));
        press(delegate->panel(), static_cast<Qt::Key>(Qt::Key_1 + tag), Qt::ControlModifier);
        EXPECT_EQ(appModel().page(), pages[tag]);
        EXPECT_TRUE(appModel().query().isEmpty());
        EXPECT_EQ(appModel().category(), QStringLiteral("全部"));
        EXPECT_TRUE(settingsShown());
        EXPECT_EQ(policy(), ActivationPolicy::Regular);
    }
    // The loop ends on the last page, "about", so the window title names that page.
    EXPECT_EQ(delegate->settings()->windowTitle(), QStringLiteral("版本与反馈 — 青禾小舟"));
    // A tag outside the six pages does nothing.
    delegate->openPage(6);
    EXPECT_EQ(appModel().page(), QStringLiteral("about"));
}

TEST_F(MenusTest, CommandWClosesTheSheetThenTheWindowHidesThePanelAndBeepsWhenItCannot) {
    launch();
    // Help is presented while the settings window is up, so that window hosts the sheet.
    delegate->openHelp();
    ASSERT_EQ(appModel().sheet(), SheetRoute::help());
    EXPECT_EQ(appModel().sheetHost(), QStringLiteral("settings"));
    // The sheet has the keyboard.
    auto *sheet = QApplication::activeModalWidget();
    ASSERT_TRUE(sheet);
    makeKey(sheet);
    // Command-W closes the sheet first; the settings window stays. A second Command-W closes the
    // window and returns to the panel with the Accessory policy.
    press(sheet, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(appModel().sheet());
    EXPECT_TRUE(settingsShown());
    makeKey(delegate->settings());
    press(delegate->settings(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(settingsShown());
    EXPECT_EQ(appModel().presentationSurface(), QStringLiteral("panel"));
    EXPECT_EQ(policy(), ActivationPolicy::Accessory);

    openPanel();
    press(delegate->panel(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(panelShown());

    // With nothing to close, or a sheet whose operation is in flight, the command only beeps.
    const std::size_t beeps = host->beeps();
    // With no sheet and no visible window, closeWindow only beeps once.
    delegate->closeWindow();
    EXPECT_EQ(host->beeps(), beeps + 1);
    appModel().setSheet(SheetRoute::trash());
    // A sheet whose closing is blocked is not closed: the command beeps and the sheet stays.
    appModel().setSheetClosingBlocked(appModel().sheetInstance(), true);
    delegate->closeWindow();
    EXPECT_EQ(host->beeps(), beeps + 2);
    EXPECT_TRUE(appModel().sheet());
    // Clears the sheet that was left blocked above.
    appModel().setSheet(std::nullopt);
}

TEST_F(MenusTest, MenuKeysTypedWhileAShortcutRecordsAreRefusedByTheRecorderAndRunNoCommand) {
    launch();
    appModel().navigate(QStringLiteral("keys"));
    makeKey(delegate->settings());
    auto *page = delegate->settings()->findChild<ui::KeysView *>();
    ASSERT_TRUE(page);
    // QPointer turns null if the recorder's button is destroyed, which a page switch would do.
    const QPointer<RecorderButton> button = page->recorder(QStringLiteral("panel"))->button();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->recording().recording());
    ASSERT_TRUE(button->hasFocus());

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {Qt::Key_W, Qt::ControlModifier},                      // closes the window
        {Qt::Key_1, Qt::ControlModifier},                      // switches the page
        {Qt::Key_Q, Qt::ControlModifier},                      // quits
        {Qt::Key_F, Qt::MetaModifier | Qt::ControlModifier},   // full screen
        {Qt::Key_Comma, Qt::ControlModifier},                  // the settings window
    };
    // Each menu key equivalent typed while recording is refused. The button shows
    // kAvoidMenuShortcut, the host beeps once, recording goes on, and no menu command runs.
    for (const auto &typed : keys) {
        const std::size_t beeps = host->beeps();
        pressKey(delegate->settings(), typed.key, typed.modifiers);
        // Switching the page would have destroyed the recorder.
        ASSERT_TRUE(button);
        // The key text only labels the failure messages.
        const QString pressed = ui::macKeyEquivalentText(QKeySequence(typed.modifiers | typed.key));
        EXPECT_EQ(button->text(), ShortcutRecording::kAvoidMenuShortcut) << pressed.toStdString();
        EXPECT_EQ(host->beeps(), beeps + 1) << pressed.toStdString();
        EXPECT_TRUE(button->recording().recording()) << pressed.toStdString();
    }
    EXPECT_TRUE(settingsShown());
    EXPECT_FALSE(delegate->settings()->isFullScreen());
    EXPECT_EQ(appModel().page(), QStringLiteral("keys"));
    EXPECT_FALSE(delegate->terminating());

    // A combination that is free is recorded, and the menus' keys work again.
    pressKey(delegate->settings(), Qt::Key_J, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_FALSE(button->recording().recording());
    ASSERT_TRUE(appModel().preferences().hotkeys.contains(QStringLiteral("panel")));
    EXPECT_EQ(appModel().preferences().hotkeys.at(QStringLiteral("panel")).label, QStringLiteral("⌥ ⌘ J"));
    pressKey(delegate->settings(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(appModel().page(), QStringLiteral("buttons"));
}

// Each menu shortcut is converted to a key stroke from its first key combination, and
// HotkeyManager must treat that stroke as reserved.
TEST_F(MenusTest, EveryMenuKeyEquivalentIsReservedFromShortcuts) {
    launch();
    int keys = 0;
    for (QAction *top : bar()->actions()) {
        for (QAction *action : top->menu()->actions()) {
            if (action->shortcut().isEmpty()) continue;
            ++keys;
            const QKeyCombination key = action->shortcut()[0];
            const auto stroke = platform::keyStroke(key.key(), key.keyboardModifiers(), false);
            ASSERT_TRUE(stroke) << action->text().toStdString();
            EXPECT_TRUE(HotkeyManager::reserved(Hotkey{stroke->keyCode, stroke->modifiers, QString()})) << action->text().toStdString();
        }
    }
    // Counted from the table above: four in the application menu, one under File, six under Edit,
    // six page digits and two under Window, which makes 19.
    EXPECT_EQ(keys, 19);
    // Each page of the settings window has its key in the table.
    for (int tag = 0; tag < int(ui::workspacePages().size() + ui::preferencePages().size()); ++tag) {
        EXPECT_FALSE(delegate->menuAction(QStringLiteral("openPage:"), tag)->shortcut().isEmpty()) << tag;
    }
}

// The help sheet belongs to the panel. When Command-W closes the settings window, the sheet must
// stay with the panel, even though the panel is hidden.
TEST_F(MenusTest, CommandWInTheSettingsWindowClosesItAndLeavesTheHiddenPanelsSheet) {
    launch();
    openPanel();
    appModel().present(SheetRoute::help());
    ASSERT_EQ(appModel().sheetHost(), QStringLiteral("panel"));
    delegate->openSettingsMenu();
    makeKey(delegate->settings());
    ASSERT_FALSE(panelShown());
    EXPECT_TRUE(delegate->validateMenuItem(*delegate->menuAction(QStringLiteral("closeWindow:"))));
    press(delegate->settings(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(settingsShown()) << "the window under the key closes";
    EXPECT_EQ(appModel().sheet(), SheetRoute::help()) << "the panel's sheet waits for the panel";
    EXPECT_EQ(appModel().sheetHost(), QStringLiteral("panel"));
}

// aboutToShow disables each item that fails validation, and aboutToHide enables them all again, so
// shortcuts keep working while the menu is closed.
TEST_F(MenusTest, ItemsAreValidatedWhileTheirMenuShowsAndEnabledAgainAfter) {
    launch();
    QAction *close = delegate->menuAction(QStringLiteral("closeWindow:"));
    QAction *updates = delegate->menuAction(QStringLiteral("checkForUpdates"));
    EXPECT_TRUE(delegate->validateMenuItem(*close));
    // Whether "check for updates" is valid follows the updater's own canCheckForUpdates.
    EXPECT_EQ(delegate->validateMenuItem(*updates), appModel().updater().canCheckForUpdates());

    appModel().setSheet(SheetRoute::trash());
    appModel().setSheetClosingBlocked(appModel().sheetInstance(), true);
    emit menuOf(close)->aboutToShow();
    EXPECT_FALSE(close->isEnabled());
    emit menuOf(close)->aboutToHide();
    EXPECT_TRUE(close->isEnabled());
    appModel().setSheet(std::nullopt);

    // No sheet and neither window visible: nothing to close.
    delegate->settings()->hide();
    EXPECT_FALSE(delegate->validateMenuItem(*close));
    delegate->showPanel();
    EXPECT_TRUE(delegate->validateMenuItem(*close));
    EXPECT_TRUE(delegate->validateMenuItem(*delegate->menuAction(QStringLiteral("openAbout"))));
}

TEST_F(MenusTest, CheckingForUpdatesShowsTheVersionPageFirst) {
    launch();
    appModel().setPage(QStringLiteral("buttons"));
    delegate->menuAction(QStringLiteral("checkForUpdates"))->trigger();
    EXPECT_EQ(appModel().page(), QStringLiteral("about"));
    EXPECT_TRUE(settingsShown());
    EXPECT_FALSE(appModel().updater().statusText().isEmpty());
}

// Minimise and full screen act on the settings window even while the panel is open; Select All
// goes to whichever widget has focus.
TEST_F(MenusTest, WindowCommandsGoToTheSettingsWindowAndEditCommandsToTheFocus) {
    launch();
    openPanel();
    delegate->menuAction(QStringLiteral("performMiniaturize:"))->trigger();
    EXPECT_TRUE(delegate->settings()->isMinimized());
    delegate->showSettings();
    EXPECT_FALSE(delegate->settings()->isMinimized());
    delegate->menuAction(QStringLiteral("toggleFullScreen:"))->trigger();
    EXPECT_TRUE(delegate->settings()->isFullScreen());
    delegate->menuAction(QStringLiteral("toggleFullScreen:"))->trigger();
    EXPECT_FALSE(delegate->settings()->isFullScreen());

    auto *field = new QLineEdit(QStringLiteral("青禾小舟"), delegate->settings()->centralWidget());
    field->show();
    makeKey(delegate->settings());
    field->setFocus();
    // Focus changes arrive through events, so the test spins until the field actually holds focus.
    ASSERT_TRUE(spinUntil([field] { return field->hasFocus(); }));
    delegate->menuAction(QStringLiteral("selectAll:"))->trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("青禾小舟"));
    delete field;
}

TEST_F(MenusTest, HidingAndShowingApplicationsGoesThroughTheHost) {
    launch();
    // Every other Regular application in the host's workspace must end up hidden; this process is
    // skipped.
    delegate->menuAction(QStringLiteral("hideOtherApplications:"))->trigger();
    for (const auto &application : host->workspace().runningApplications()) {
        if (application.pid != QCoreApplication::applicationPid() && application.activationPolicy == ActivationPolicy::Regular) {
            EXPECT_TRUE(application.hidden) << application.localizedName.value_or(QString()).toStdString();
        }
    }
    // Hide removes the settings window; Unhide All brings it back and leaves no application
    // hidden.
    delegate->menuAction(QStringLiteral("hide:"))->trigger();
    EXPECT_FALSE(settingsShown());
    delegate->menuAction(QStringLiteral("unhideAllApplications:"))->trigger();
    EXPECT_TRUE(settingsShown());
    for (const auto &application : host->workspace().runningApplications()) EXPECT_FALSE(application.hidden);
}

TEST_F(MenusTest, ARightClickPopsTheStatusMenuUpAndLeavesTheLeftClickToThePanel) {
    launch();
    delegate->showPanel();
    std::vector<QStringList> shown;
    // Each time a right click pops the menu up, the handler receives it and records its entries.
    host->setStatusMenuHandler([&](QMenu &menu) { shown.push_back(platform::sim::menuEntries(menu)); });
    host->clickStatusItem(MouseButton::Right);
    ASSERT_EQ(shown.size(), 1u);
    // When the updater cannot check, the entry appears with " (disabled)".
    const QString updates = appModel().updater().canCheckForUpdates() ? QStringLiteral("检查更新…") : QStringLiteral("检查更新… (disabled)");
    EXPECT_EQ(shown[0], (QStringList{QStringLiteral("打开快捷面板"), QStringLiteral("偏好设置…"), updates, QStringLiteral("-"),
                                     QStringLiteral("退出青禾小舟")}));
    // The right click leaves the panel as it was; each left click toggles it.
    EXPECT_TRUE(panelShown());
    host->clickStatusItem(MouseButton::Left);
    EXPECT_FALSE(panelShown());
    host->clickStatusItem(MouseButton::Left);
    EXPECT_TRUE(panelShown());

    // Its key equivalents are drawn as a Mac writes them: the keys in a left-aligned column, the
    // modifier symbols right-aligned against it.
    std::unique_ptr<DrawnTexts> drawn;
    // The menu is laid out at its size hint and rendered into DrawnTexts, so every text it paints
    // is recorded.
    host->setStatusMenuHandler([&](QMenu &menu) {
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        drawn = std::make_unique<DrawnTexts>(menu.size());
        menu.render(drawn.get());
    });
    host->clickStatusItem(MouseButton::Right);
    ASSERT_TRUE(drawn);
    const auto *comma = drawn->find(QStringLiteral(","));
    const auto *q = drawn->find(QStringLiteral("Q"));
    ASSERT_TRUE(comma && q);
    // The "," of Preferences and the "Q" of Quit start at the same x, which makes them a
    // left-aligned column.
    EXPECT_EQ(comma->at.x(), q->at.x());
    int commands = 0;
    for (const auto &run : drawn->runs()) {
        // No run may spell out "Ctrl", and exactly two "⌘" symbols are drawn, one each for
        // Preferences and Quit.
        EXPECT_FALSE(run.text.contains(QLatin1String("Ctrl"))) << run.text.toStdString();
        commands += run.text == QStringLiteral("⌘") ? 1 : 0;
    }
    EXPECT_EQ(commands, 2);

    // Choosing an entry runs its command; the menu is never left attached.
    host->setStatusMenuHandler([](QMenu &menu) { menu.actions().at(1)->trigger(); });
    host->clickStatusItem(MouseButton::Right);
    EXPECT_TRUE(settingsShown());
    host->setStatusMenuHandler([](QMenu &menu) { menu.actions().at(4)->trigger(); });
    host->clickStatusItem(MouseButton::Right);
    EXPECT_TRUE(delegate->terminating());
    // Termination finishes only once pending events settle, and it must happen exactly once.
    ASSERT_TRUE(settle());
    EXPECT_EQ(terminations, 1);
}

TEST_F(MenusTest, TheStatusMenuDropsFromTheBottomOfTheMenuBarAtTheItemsLeftEdgeOrAgainstTheScreensRight) {
    launch();
    host->mirrorStatusItems();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Where the menu's panel (the menu less its shadow's room) shows, once it is up.
    const auto popUp = [this] {
        QRect panel;
        QTimer::singleShot(0, [&panel] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) return;
            panel = menu->geometry().marginsRemoved(menu->contentsMargins());
            menu->close();
        });
        host->clickStatusItem(MouseButton::Right);
        return panel;
    };

    // The pointer rests on the item, as it does after the click.
    const QRect left(200, 0, 30, 24);
    host->setStatusItemFrame(left);
    // The menu's placement may depend on the pointer, so the pointer is put on the item as a real
    // click would leave it.
    QCursor::setPos(left.center());
    QRect panel = popUp();
    ASSERT_FALSE(panel.isEmpty()) << "the menu did not show";
    // An item at x = 200 with height 24 drops the panel to (200, 24): at the item's left edge,
    // just below the 24-pixel bar.
    EXPECT_EQ(panel.topLeft(), QPoint(200, 24));

    // An item at the right end: the menu's right edge meets the screen's.
    const QRect right(screen.right() - 37, 0, 30, 24);
    host->setStatusItemFrame(right);
    QCursor::setPos(right.center());
    panel = popUp();
    ASSERT_FALSE(panel.isEmpty()) << "the menu did not show";
    EXPECT_EQ(panel.top(), 24);
    EXPECT_EQ(panel.right(), screen.right());
    EXPECT_LT(panel.left(), right.left());
}

} // namespace
} // namespace vantermoor::testing
