// The route sheet in a window presenting the model's sheets, over a model on the simulated Mac: the
// frame of each route, the four panels it draws itself and what their buttons do, the keys and
// the close command on every sheet, a busy sheet that another route cannot replace, and how the
// window follows the sheet.

#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/CheckBox.h"
#include "ui/components/FeedbackBar.h"
#include "ui/components/InfoNote.h"
#include "ui/components/SettingRow.h"
#include "ui/components/SettingsGroup.h"
#include "ui/components/SheetActions.h"
#include "ui/components/SheetHeading.h"
#include "ui/components/SymbolBadge.h"
#include "ui/sheets/AwakeDetailSheet.h"
#include "ui/sheets/DNDSetupSheet.h"
#include "ui/sheets/DevicesSheet.h"
#include "ui/sheets/DisksSheet.h"
#include "ui/sheets/RoutePanels.h"
#include "ui/style/ButtonStyles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// The titles of the buttons of the sheet's action bar that show, from left to right.
QStringList barTitles(const QWidget *sheet) {
    // Returns an empty list for a sheet with no action bar.
    const auto *bar = sheet->findChild<SheetActions *>();
    if (!bar) return {};
    QList<QPushButton *> buttons;
    for (QPushButton *button : bar->findChildren<QPushButton *>()) {
        if (button->isVisible()) buttons << button;
    }
    // findChildren gives no left-to-right order, so the visible buttons are sorted by x to match
    // the bar's layout.
    std::sort(buttons.begin(), buttons.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    QStringList titles;
    for (const QPushButton *button : buttons) titles << button->text();
    return titles;
}

class RouteSheetTest : public SheetFixture {
protected:
    // The reading scene runs, applied through the memory gateway.
    void runReadingScene() {
        // The third scene in the preferences must be the reading scene, as the next checks
        // require; at() throws when there are fewer scenes.
        ASSERT_TRUE(await(model->beginSceneNow(model->preferences().scenes.at(2))));
        ASSERT_TRUE(model->engine().active());
        ASSERT_EQ(model->engine().active()->scene.id, QStringLiteral("reading"));
        // Cleared so that the banner checks later in a test start from an empty banner.
        model->setBanner(QString());
    }
    // A scene of the microphone alone, added to the preferences.
    void addQuietScene() {
        // The preferences are taken as a copy, extended and set back, so the model sees the new
        // scene only through setPreferences.
        Preferences preferences = model->preferences();
        // The scene changes one setting, turning the microphone on; each call appends another
        // scene with the id "quiet".
        preferences.scenes.emplace_back(QStringLiteral("quiet"), QStringLiteral("安静"), QStringLiteral("moon"), QString(), 0,
                                        SettingChanges{{SettingKey::mic, SettingValue::toggle(true)}}, QStringList());
        model->setPreferences(preferences);
    }
    std::optional<QString> runningScene() const {
        // The running scene's id, or nullopt when the engine has no active scene.
        return model->engine().active() ? std::optional(model->engine().active()->scene.id) : std::nullopt;
    }
};

TEST_F(RouteSheetTest, EachRouteIsFramedAtItsWidthWithItsContent) {
    struct Case {
        SheetRoute route;
        int width;
        bool content;  // the route shows content above the feedback bar
    };
    // Scene routes, including an unknown scene id, are 620 wide; all others are 520. The detail
    // route for "custom-1" shows no content.
    const Case cases[] = {
        {SheetRoute::scene(std::nullopt), 620, true},
        {SheetRoute::scene(QStringLiteral("no-such-scene")), 620, true},
        {SheetRoute::detail(QStringLiteral("dark")), 520, true},
        {SheetRoute::detail(QStringLiteral("awake")), 520, true},
        {SheetRoute::detail(QStringLiteral("custom-1")), 520, false},
        {SheetRoute::replaceScene(QStringLiteral("focus")), 520, true},
        {SheetRoute::devices(), 520, true},
        {SheetRoute::disks(), 520, true},
        {SheetRoute::confirmClipboard(), 520, true},
        {SheetRoute::cleanPermission(), 520, true},
        {SheetRoute::trash(), 520, true},
        {SheetRoute::caches(), 520, true},
        {SheetRoute::energy(), 520, true},
        {SheetRoute::resolution(), 520, true},
        {SheetRoute::help(), 520, true},
        {SheetRoute::focusInstall(), 520, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route.id().toStdString());
        RouteSheet *sheet = open(c.route);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->width(), c.width);
        EXPECT_EQ(sheetWindow()->width(), c.width);
        // Content counts only when it exists and is visible.
        const bool content = sheet->content() && sheet->content()->isVisible();
        EXPECT_EQ(content, c.content);
        if (content) {
            // The content sits one padding in from the top-left corner and is two paddings
            // narrower than the sheet, e.g. 520 − 2 × padding.
            EXPECT_EQ(sheet->content()->geometry().topLeft(), QPoint(RouteSheet::padding, RouteSheet::padding));
            EXPECT_EQ(sheet->content()->width(), c.width - 2 * RouteSheet::padding);
            // QRect::bottom() is top + height − 1, so adding 1 gives the content's lower edge, and
            // one padding below it must be the sheet's height.
            EXPECT_EQ(sheet->content()->geometry().bottom() + 1 + RouteSheet::padding, sheet->height()) << "as tall as the content";
        } else {
            EXPECT_EQ(sheet->height(), 2 * RouteSheet::padding) << "nothing but the (empty) feedback bar";
        }
        // Each case closes its sheet, so the next open starts from no sheet.
        model->setSheet(std::nullopt);
    }
}

TEST_F(RouteSheetTest, ThePanelsShowTheirTextsAndButtons) {
    struct Case {
        SheetRoute route;
        std::function<void()> arrange;
        QString title;
        QString symbol;
        QStringList buttons;  // the action bar, left to right
        bool returnAnswers;   // the last button is the default button
    };
    const Case cases[] = {
        {SheetRoute::replaceScene(QStringLiteral("focus")), [] {}, QStringLiteral("切换场景？"), QStringLiteral("arrow.triangle.2.circlepath"),
         {QStringLiteral("继续当前场景"), QStringLiteral("切换场景")}, true},
        {SheetRoute::confirmClipboard(), [] {}, QStringLiteral("清空剪贴板？"), QStringLiteral("clipboard"), {QStringLiteral("取消"), QStringLiteral("清空")}, false},
        {SheetRoute::cleanPermission(), [&] { model->run(QStringLiteral("clean")); }, QStringLiteral("允许屏幕清洁"), QStringLiteral("hand.raised"),
         {QStringLiteral("取消"), QStringLiteral("打开系统设置…")}, false},
        {SheetRoute::cleanPermission(), [&] { model->run(QStringLiteral("keyboard")); }, QStringLiteral("允许锁定键盘"), QStringLiteral("hand.raised"),
         {QStringLiteral("取消"), QStringLiteral("打开系统设置…")}, false},
        {SheetRoute::help(), [] {}, QStringLiteral("使用帮助"), QStringLiteral("questionmark.circle"), {QStringLiteral("完成")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        c.arrange();
        // Running "clean" or "keyboard" already presents the permission sheet, so that sheet is
        // reused when the model's route equals the case's; otherwise the route is opened.
        RouteSheet *shownSheet = model->sheet() == c.route ? sheet() : open(c.route);
        ASSERT_NE(shownSheet, nullptr);
        sheetWindow()->activateWindow();
        const auto *heading = shownSheet->findChild<SheetHeading *>();
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->titleLabel()->text(), c.title);
        EXPECT_EQ(heading->badge()->symbol(), c.symbol);
        EXPECT_FALSE(heading->detailLabel()->text().isEmpty());
        EXPECT_EQ(barTitles(shownSheet), c.buttons);
        const auto *bar = shownSheet->findChild<SheetActions *>();
        // A default button exists exactly for the routes whose Return answers.
        EXPECT_EQ(bar->defaultButton() != nullptr, c.returnAnswers);
        EXPECT_FALSE(bar->isBlocked());
        // Every button, not only the visible ones, must be enabled and the bar must not be
        // blocked.
        for (const QPushButton *button : bar->findChildren<QPushButton *>()) EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        model->setSheet(std::nullopt);
    }

    // The permission panel's note and the help panel's four rows.
    open(SheetRoute::cleanPermission());
    const auto *note = sheet()->findChild<InfoNote *>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->textLabel()->text(), QStringLiteral("锁定时仅拦截键盘，不记录按键。长按 Esc 三秒或点击退出可解除，三分钟后也会自动结束。"));
    EXPECT_FALSE(note->isWarning());
    open(SheetRoute::help());
    QStringList rows;
    // Each row of the help group is taken as a SettingRow to read its title.
    for (QWidget *row : sheet()->findChild<SettingsGroup *>()->rows()) rows << static_cast<SettingRow *>(row)->titleLabel()->text();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("开关与即时操作"), QStringLiteral("管理常用按钮"), QStringLiteral("运行场景"), QStringLiteral("搜索与键盘")}));
}

TEST_F(RouteSheetTest, ButtonsNobodyStyledArePlainAndTheBarKeepsItsOwn) {
    open(SheetRoute::confirmClipboard());
    const auto *panel = shown<ClipboardPanel>();
    ASSERT_NE(panel, nullptr);
    // Styles are compared as pointers, so each button must use the single shared style instance;
    // the clear button is plain yet marked destructive.
    EXPECT_EQ(panel->clearButton()->style(), RoundedActionButtonStyle::shared(false)) << "plain, red text";
    EXPECT_TRUE(isDestructive(panel->clearButton()));
    EXPECT_EQ(panel->actions()->cancelButton()->style(), RoundedActionButtonStyle::shared(false));

    open(SheetRoute::replaceScene(QStringLiteral("focus")));
    EXPECT_EQ(shown<ReplaceScenePanel>()->replaceButton()->style(), RoundedActionButtonStyle::shared(true)) << "a primary button stays prominent";

    open(SheetRoute::devices());
    EXPECT_EQ(shown<DevicesSheet>()->showBluetoothButton()->style(), RoundedActionButtonStyle::shared(false));
}

TEST_F(RouteSheetTest, ReplacingTheSceneClosesFirstAndStartsTheNewSceneOnlyOnceTheOldOneHasEnded) {
    // The quiet scene must exist before the first case opens a replace sheet for it.
    addQuietScene();
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::optional<QString> running;  // the scene running afterwards
        QString banner;
    };
    const Case cases[] = {
        {"plainly", [] {}, QStringLiteral("quiet"), QString()},
        {"with the screen cleaner on", [&] { model->setCleanerActive(true); }, QStringLiteral("reading"),
         QStringLiteral("请先退出屏幕清洁或解锁键盘，再结束场景")},
        {"its scene deleted meanwhile",
         [&] {
             Preferences preferences = model->preferences();
             std::erase_if(preferences.scenes, [](const SceneDefinition &scene) { return scene.id == QLatin1String("quiet"); });
             model->setPreferences(preferences);
         },
         std::nullopt, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the reading scene running: a scene left by the previous case is
        // ended first, then reading begins.
        if (runningScene() != QStringLiteral("reading")) {
            if (runningScene()) {
                ASSERT_TRUE(await(model->endScene()));
            }
            runReadingScene();
        }
        const SheetRoute route = SheetRoute::replaceScene(QStringLiteral("quiet"));
        open(route);
        // Held by QPointer so the test can see when the panel is deleted.
        QPointer<ReplaceScenePanel> panel = shown<ReplaceScenePanel>();
        ASSERT_TRUE(panel);
        // The arrangement runs while the sheet is shown, so it changes the state between opening
        // the sheet and the click.
        c.arrange();

        panel->replaceButton()->click();
        EXPECT_EQ(model->sheet(), std::nullopt) << "closed at the click, before anything is restored";
        EXPECT_FALSE(sheetShown());
        // The replace task finishes only here; the running scene and banner are read after it and
        // after the widgets are deleted.
        ASSERT_TRUE(settleAll());
        deleteLeftWidgets();
        EXPECT_TRUE(panel.isNull()) << "the task outlived the panel";
        EXPECT_EQ(runningScene(), c.running);
        EXPECT_EQ(model->banner(), c.banner);
        // Resets the cleaner and banner so the next case starts from the plain state.
        model->setCleanerActive(false);
        model->setBanner(QString());
        addQuietScene();
    }
}

TEST_F(RouteSheetTest, ClearingTheClipboardClosesAndSaysSoAlsoWhenItWasEmpty) {
    // Both a text and an empty clipboard end with an empty clipboard, a closed sheet and the same
    // toast.
    for (const QString &content : {QStringLiteral("机密"), QString()}) {
        SCOPED_TRACE(content.toStdString());
        QGuiApplication::clipboard()->setText(content);
        open(SheetRoute::confirmClipboard());
        shown<ClipboardPanel>()->clearButton()->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
        EXPECT_EQ(model->sheet(), std::nullopt);
        EXPECT_EQ(model->toast(), QStringLiteral("剪贴板已清空"));
    }
}

TEST_F(RouteSheetTest, OpeningTheSettingsPromptsOpensThePaneClosesAndStartsNothing) {
    int cleanerStarts = 0;
    // Counts cleaner starts instead of starting one, so the test can show the permission button
    // never starts it.
    model->startCleaner = [&](bool) { ++cleanerStarts; };
    model->run(QStringLiteral("keyboard"));
    ASSERT_EQ(sheetID(), QStringLiteral("cleanPermission"));
    sheetWindow()->activateWindow();
    // The prompt count in the simulated store's accessibility state; the click must raise it by
    // exactly one.
    const int promptsBefore = host->store().read().value(QStringLiteral("accessibility")).toObject().value(QStringLiteral("prompts")).toInt();

    shown<PermissionPanel>()->openButton()->click();
    EXPECT_EQ(host->store().read().value(QStringLiteral("accessibility")).toObject().value(QStringLiteral("prompts")).toInt(), promptsBefore + 1);
    // The click opens the accessibility privacy pane's address and nothing else.
    EXPECT_EQ(openedAddresses(), QStringList{QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")});
    EXPECT_EQ(model->sheet(), std::nullopt);
    EXPECT_EQ(cleanerStarts, 0);
}

TEST_F(RouteSheetTest, EscapeAndTheCloseCommandCloseEverySheetAndReturnAnswersOnlyItsDefaultButton) {
    struct Case {
        SheetRoute route;
        // What Return did, read once it is pressed; empty when it must do nothing.
        QString returnClicks;
    };
    const Case cases[] = {
        {SheetRoute::replaceScene(QStringLiteral("reading")), QStringLiteral("切换场景")},
        {SheetRoute::confirmClipboard(), QString()},
        {SheetRoute::cleanPermission(), QString()},
        {SheetRoute::help(), QString()},
        {SheetRoute::detail(QStringLiteral("dark")), QString()},
        {SheetRoute::detail(QStringLiteral("lock")), QString()},
        {SheetRoute::detail(QStringLiteral("awake")), QStringLiteral("开启保持唤醒")},
        {SheetRoute::focusInstall(), QString()},
        {SheetRoute::devices(), QString()},
        {SheetRoute::disks(), QString()},
        {SheetRoute::trash(), QString()},
        {SheetRoute::caches(), QString()},
        {SheetRoute::energy(), QString()},
        {SheetRoute::resolution(), QString()},
        {SheetRoute::scene(QStringLiteral("reading")), QStringLiteral("保存场景")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route.id().toStdString());
        ASSERT_TRUE(settleAll());
        // Each route is closed both ways, opened anew before each.
        for (const char *way : {"Escape", "close"}) {
            open(c.route);
            ASSERT_EQ(sheetID(), c.route.id());
            if (QString::fromLatin1(way) == QLatin1String("Escape")) {
                press(Qt::Key_Escape);
            } else {
                closeSheetWindow();
            }
            EXPECT_EQ(model->sheet(), std::nullopt) << way;
            EXPECT_FALSE(sheetShown()) << way;
        }

        // A text is put on the clipboard so that a Return reaching the clear button would show as
        // an empty clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("留着"));
        open(c.route);
        // The state is read, so that a default button is enabled.
        ASSERT_TRUE(settleAll());
        QStringList clicked;
        QList<QPointer<QPushButton>> buttons;
        for (QPushButton *button : sheet()->findChildren<QPushButton *>()) {
            // The connection's context is the button, so it goes with the button; the title is
            // captured at connect time.
            QObject::connect(button, &QPushButton::clicked, button, [&clicked, title = button->text()] { clicked << title; });
            if (button->isVisible()) buttons << button;
        }
        // Wherever the focus is.
        for (const QPointer<QPushButton> &button : buttons) {
            // Stops once a Return has closed the sheet or deleted the button, since the remaining
            // buttons are no longer live.
            if (!button || !model->sheet()) break;
            button->setFocus(Qt::TabFocusReason);
            // Both the main Return key and the keypad Enter key are tried.
            press(Qt::Key_Return);
            press(Qt::Key_Enter);
        }
        // With no default button nothing may be clicked and the sheet stays open; otherwise the
        // first recorded click must be the default button's.
        if (c.returnClicks.isEmpty()) {
            EXPECT_EQ(clicked, QStringList());
            EXPECT_EQ(sheetID(), c.route.id());
        } else {
            ASSERT_FALSE(clicked.isEmpty());
            EXPECT_EQ(clicked.first(), c.returnClicks);
        }
        // The clipboard text survives on every route, the clipboard sheet included.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("留着"));
        model->setSheet(std::nullopt);
    }
}

TEST_F(RouteSheetTest, ABusySheetIsNeitherReplacedNorClosedAndItsWindowFollowsOnlyTheModel) {
    open(SheetRoute::disks());
    QPointer<RouteSheet> disks = sheet();
    auto *content = shown<DisksSheet>();
    ASSERT_FALSE(content->volumeRows().isEmpty());
    // A volume is selected first so the eject button has something to eject.
    content->volumeRows().first()->click();
    // The eject runs once the click's event is over; until then the sheet is blocked.
    content->ejectButton()->click();
    ASSERT_TRUE(model->sheetClosingBlocked());
    // The beep count before the attempts, to count the beeps each one makes.
    const std::size_t beeps = host->beeps();

    model->present(SheetRoute::help());
    closeSheetWindow();
    press(Qt::Key_Escape);
    EXPECT_EQ(host->beeps(), beeps + 2) << "another route and the close command beep; Escape does nothing";
    EXPECT_EQ(sheetID(), QStringLiteral("disks"));
    EXPECT_EQ(sheet(), disks.data());
    EXPECT_TRUE(sheetShown());

    // Settling lets the eject finish, which lifts the block.
    ASSERT_TRUE(settleAll());
    EXPECT_FALSE(model->sheetClosingBlocked()) << "the eject has ended";
    model->present(SheetRoute::help());
    EXPECT_EQ(sheetID(), QStringLiteral("help"));
    // The replaced sheet is hidden but still alive until the widgets left for deletion are
    // removed.
    EXPECT_FALSE(disks.isNull());
    EXPECT_FALSE(disks->isVisible());
    deleteLeftWidgets();
    EXPECT_TRUE(disks.isNull()) << "the old sheet is deleted once the event is over";
    // Two sheets were made in all: disks and help.
    EXPECT_EQ(sheetsMade, 2);

    // The same route again keeps its sheet; another host's sheet is not this window's.
    RouteSheet *help = sheet();
    model->present(SheetRoute::help());
    EXPECT_EQ(sheet(), help);
    // With another presentation surface set, the devices route is not shown in this window, so it
    // has no sheet and nothing shows.
    model->setPresentationSurface(QStringLiteral("panel"));
    model->present(SheetRoute::devices());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_FALSE(sheetShown());
}

TEST_F(RouteSheetTest, TheSheetsWindowFollowsItsHeight) {
    open(SheetRoute::focusInstall());
    auto *setup = shown<DNDSetupSheet>();
    ASSERT_TRUE(setup->note()->isVisible());
    const int withNote = sheetWindow()->height();
    // The window's height is taken from the sheet's.
    EXPECT_EQ(withNote, sheet()->height());

    // Installing changes the sheet in place: the note goes and the window shrinks with it.
    setup->installButton()->click();
    // A refresh reads the new installation state, which then removes the note.
    ASSERT_TRUE(await(model->refresh(true)));
    ASSERT_EQ(model->focusInstallation(), DNDInstallation::installed());
    ASSERT_TRUE(spinUntil([&] { return sheetWindow()->height() < withNote; }));
    EXPECT_FALSE(setup->note()->isVisible());
    EXPECT_EQ(sheetWindow()->height(), sheet()->height());
    // The sheet's height equals its layout's height for the 520 width.
    EXPECT_EQ(sheet()->height(), sheet()->layout()->totalHeightForWidth(520));

    // A banner shows in the sheet's feedback bar, 20 pt under the content, and goes again.
    const int installed = sheetWindow()->height();
    model->setBanner(QStringLiteral("无法打开配套快捷指令，请重新安装青禾小舟后重试"));
    ASSERT_TRUE(spinUntil([&] { return sheetWindow()->height() > installed; }));
    EXPECT_TRUE(sheet()->feedbackBar()->isVisible());
    // The feedback bar starts one spacing below the content's lower edge.
    EXPECT_EQ(sheet()->feedbackBar()->y(), sheet()->content()->geometry().bottom() + 1 + RouteSheet::spacing);
    model->setBanner(QString());
    EXPECT_TRUE(spinUntil([&] { return sheetWindow()->height() == installed; }));
}

} // namespace
