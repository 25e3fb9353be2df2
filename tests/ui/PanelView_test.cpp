// The panel on a real model over a simulated Mac whose settings are kept in memory: the actions it
// lists by tab, search and favourites, the count, the scenes strip and the empty state, the tile
// layouts kept in place, the footer, and the height it reports to the window.

#include "app/model/AppModel.h"
#include "support/PrintTo.h"
#include "support/ViewFixture.h"
#include "ui/components/ChoiceChip.h"
#include "ui/components/FeedbackBar.h"
#include "ui/components/IconButton.h"
#include "ui/components/LinkButton.h"
#include "ui/components/SearchInput.h"
#include "ui/components/SymbolLabelButton.h"
#include "ui/panel/EmptySearchView.h"
#include "ui/panel/PanelActions.h"
#include "ui/panel/PanelView.h"
#include "ui/panel/SceneStatus.h"
#include "ui/tiles/ActionControl.h"
#include "ui/tiles/ChoiceMenuButton.h"
#include "ui/tiles/QuickActionOperation.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

std::vector<ActionDefinition> builtIns(const QStringList &ids) {
    std::vector<ActionDefinition> actions;
    for (const QString &id : ids) actions.push_back(*ActionDefinition::find(id));
    return actions;
}

SceneDefinition scene(const QString &id, const QString &name) {
    return SceneDefinition(id, name, QStringLiteral("bolt"), QString(), 0, {{SettingKey::dark, SettingValue::toggle(true)}}, {});
}

class PanelViewTest : public ViewFixture {
protected:
    void TearDown() override {
        panel.reset();
        ViewFixture::TearDown();
    }

    void prefer(const std::function<void(Preferences &)> &change) {
        Preferences preferences = model->preferences();
        change(preferences);
        model->setPreferences(std::move(preferences));
    }

    // The panel as the shell shows it: a window as tall as the panel reports, within its limits.
    void showPanel() {
        panel = std::make_unique<PanelView>(*model, standInRouteSheet);
        model->resizePanel = [this](double height) {
            reports.push_back(height);
            panel->setFixedHeight(static_cast<int>(std::clamp(height, 280.0, 700.0)));
        };
        // The shell's panel window starts at this height until the first report.
        panel->resize(PanelView::panelWidth, 520);
        panel->show();
        settleReports();
    }
    // Lets the layouts settle and the panel report once.
    void settleReports() {
        for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        spin();
        for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        spin();
    }

    // The actions listed, and the tiles made for them so far in the same order.
    QStringList shownIDs() const {
        QStringList made;
        for (ActionControl *tile : panel->tiles()) made << tile->action().id;
        const QStringList listed = panel->listedIDs();
        EXPECT_EQ(made, listed.mid(0, made.size())) << "tiles are made from the top";
        return listed;
    }
    QStringList sceneNames() const {
        QStringList names;
        for (SymbolLabelButton *button : panel->sceneButtons()) names << button->title();
        return names;
    }
    bool shown(QWidget *widget) const { return widget->isVisibleTo(panel.get()); }

    std::unique_ptr<PanelView> panel;
    std::vector<double> reports;
};

TEST(PanelActions, ListByTabSearchAndFavourites) {
    QStringList offered;
    for (const ActionDefinition &action : ActionDefinition::builtIn()) {
        if (action.kind.kind() != ActionDefinition::Kind::Case::pending) offered << action.id;
    }
    std::vector<ActionDefinition> favourites = builtIns({QStringLiteral("xcode"), QStringLiteral("dark"), QStringLiteral("lock")});
    // A favourite is listed whatever its kind.
    favourites.push_back(ActionDefinition(QStringLiteral("later"), QStringLiteral("即将推出"), QStringLiteral("star"), QStringLiteral("快捷操作"),
                                          QString(), ActionDefinition::Kind::pending()));
    struct Case {
        const char *name;
        QString tab;
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        {"all actions", kAllTab, QString(), offered},
        {"any tab but the favourites lists all", QStringLiteral("其他"), QString(), offered},
        {"the favourites in their order", kFavoritesTab, QString(), {QStringLiteral("xcode"), QStringLiteral("dark"), QStringLiteral("lock"), QStringLiteral("later")}},
        {"spaces only filter nothing", kFavoritesTab, QStringLiteral("   "), {QStringLiteral("xcode"), QStringLiteral("dark"), QStringLiteral("lock"), QStringLiteral("later")}},
        {"case does not matter", kFavoritesTab, QStringLiteral("XCODE"), {QStringLiteral("xcode")}},
        {"no match", kFavoritesTab, QStringLiteral("蓝牙"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(panelActions(c.tab, c.query, favourites)), c.expected);
    }
    // Trimmed of white space and line breaks.
    const QStringList screen = idsOf(panelActions(kAllTab, QStringLiteral(" 屏幕 \n"), {}));
    EXPECT_TRUE(screen.contains(QStringLiteral("lock")) && screen.contains(QStringLiteral("clean"))) << screen.join(u',').toStdString();
    EXPECT_EQ(screen, idsOf(panelActions(kAllTab, QStringLiteral("屏幕"), {})));
    // The end of a name joined directly to the start of its detail.
    const ActionDefinition &lock = *ActionDefinition::find(QStringLiteral("lock"));
    EXPECT_EQ(idsOf(panelActions(kAllTab, lock.name.right(2) + lock.detail.left(2), {})), QStringList{QStringLiteral("lock")});
    EXPECT_EQ(itemCount(0), QStringLiteral("0 项"));
    EXPECT_EQ(itemCount(26), QStringLiteral("26 项"));
}

TEST_F(PanelViewTest, TheTabsSearchAndFavouritesDecideTheTilesTheCountTheStripAndTheEmptyState) {
    makeRead();
    showPanel();
    EXPECT_EQ(panel->sceneStrip()->y(), 14) << "the absent scene cards leave no gap";
    struct Case {
        const char *name;
        QString tab;
        QString query;
        bool noFavourites;
        bool tiles;
        bool strip;
        QString empty;  // the empty state's title; empty: no empty state
        bool clearButton;
    };
    const Case cases[] = {
        {"favourites", kFavoritesTab, QString(), false, true, true, QString(), false},
        {"all", kAllTab, QString(), false, true, false, QString(), false},
        {"a search", kFavoritesTab, QStringLiteral("深色"), false, true, false, QString(), false},
        {"a search without results", kAllTab, QStringLiteral("不存在的功能"), false, false, false, QStringLiteral("没有找到相关功能"), true},
        {"no favourites", kFavoritesTab, QString(), true, false, true, QStringLiteral("还没有常用按钮"), false},
        {"spaces without favourites", kFavoritesTab, QStringLiteral("  "), true, false, false, QStringLiteral("没有找到相关功能"), true},
    };
    const QStringList favourites = model->preferences().favorites;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefer([&](Preferences &preferences) { preferences.favorites = c.noFavourites ? QStringList() : favourites; });
        model->setPanelTab(c.tab);
        model->setPanelQuery(c.query);
        const std::vector<ActionDefinition> expected = panelActions(*model);
        EXPECT_EQ(shownIDs(), idsOf(expected));
        EXPECT_EQ(panel->count()->text(), itemCount(static_cast<qsizetype>(expected.size())));
        EXPECT_EQ(shown(panel->sceneStrip()), c.strip);
        EXPECT_EQ(panel->favoritesChip()->isSelected(), c.tab == kFavoritesTab);
        EXPECT_EQ(panel->allChip()->isSelected(), c.tab == kAllTab);
        EXPECT_EQ(shown(panel->emptyState()), !c.empty.isEmpty());
        if (!c.empty.isEmpty()) {
            EXPECT_EQ(panel->emptyState()->title()->text(), c.empty);
        }
        EXPECT_EQ(shown(panel->clearSearchButton()), c.clearButton);
        EXPECT_EQ(c.tiles, !expected.empty());
        EXPECT_EQ(panel->search()->text(), c.query);
    }

    // The clear button, the field and the tabs write the model.
    QTest::mouseClick(panel->clearSearchButton(), Qt::LeftButton);
    EXPECT_EQ(model->panelQuery(), QString());
    panel->search()->setText(QStringLiteral("锁定"));
    EXPECT_EQ(model->panelQuery(), QStringLiteral("锁定"));
    QTest::mouseClick(panel->allChip(), Qt::LeftButton);
    EXPECT_EQ(model->panelTab(), kAllTab);
}

TEST_F(PanelViewTest, TheStripShowsTheFirstThreeScenesAndTheirState) {
    make();
    prefer([](Preferences &preferences) {
        preferences.scenes = {scene(QStringLiteral("a"), QStringLiteral("一")), scene(QStringLiteral("b"), QStringLiteral("R&D")),
                              scene(QStringLiteral("c"), QStringLiteral("三")), scene(QStringLiteral("d"), QStringLiteral("四")),
                              scene(QStringLiteral("e"), QStringLiteral("五"))};
    });
    readAll();
    showPanel();
    EXPECT_EQ(sceneNames(), (QStringList{QStringLiteral("一"), QStringLiteral("R&D"), QStringLiteral("三")}));
    SymbolLabelButton *named = panel->sceneButtons().at(1);
    EXPECT_EQ(named->accessibleName(), QStringLiteral("R&D")) << "found by its name";
    EXPECT_EQ(named->text(), QStringLiteral("R&&D")) << "no mnemonic in a name";
    EXPECT_EQ(named->objectName(), QStringLiteral("b"));
    EXPECT_EQ(panel->manageScenesButton()->title(), QStringLiteral("管理…"));

    // A scene starting: every button waits; the running one is drawn selected.
    memory->suspend(MemoryGateway::Operation::read, SettingKey::dark);
    QTest::mouseClick(named, Qt::LeftButton);
    ASSERT_TRUE(model->sceneStarting()) << "taken at the click";
    for (SymbolLabelButton *button : panel->sceneButtons()) EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() > 0; }));
    ASSERT_TRUE(model->engine().busy());
    for (SymbolLabelButton *button : panel->sceneButtons()) EXPECT_FALSE(button->isEnabled());
    memory->release();
    ASSERT_TRUE(settleViews());
    for (SymbolLabelButton *button : panel->sceneButtons()) {
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->isSelected(), button == named);
    }
    EXPECT_TRUE(panel->sceneStatus()->isVisibleTo(panel.get()));

    // Also while the run waits for recovery after a relaunch.
    panel.reset();
    model.reset();
    makeRead();
    showPanel();
    ASSERT_TRUE(model->engine().active()->needsRecovery);
    EXPECT_TRUE(panel->sceneButtons().at(1)->isSelected());
    EXPECT_FALSE(panel->sceneButtons().at(0)->isSelected());
    model->keepCurrent();
    ASSERT_TRUE(settleViews());
    EXPECT_FALSE(panel->sceneButtons().at(1)->isSelected());

    QTest::mouseClick(panel->manageScenesButton(), Qt::LeftButton);
    EXPECT_EQ(model->page(), QStringLiteral("scenes"));
}

TEST_F(PanelViewTest, TheStripFollowsTheTabChosenByItsChip) {
    make();
    prefer([](Preferences &preferences) { preferences.scenes = {scene(QStringLiteral("a"), QStringLiteral("一"))}; });
    readAll();
    showPanel();
    ASSERT_TRUE(shown(panel->sceneStrip()));
    ASSERT_TRUE(model->panelQuery().isEmpty());

    // Only the tab changes: neither the query nor the preferences.
    QTest::mouseClick(panel->allChip(), Qt::LeftButton);
    ASSERT_EQ(model->panelTab(), kAllTab);
    EXPECT_FALSE(shown(panel->sceneStrip())) << "the strip belongs to the favourites tab";
    EXPECT_FALSE(panel->sceneButtons().first()->isVisibleTo(panel.get()));

    QTest::mouseClick(panel->favoritesChip(), Qt::LeftButton);
    EXPECT_TRUE(shown(panel->sceneStrip()));
}

TEST_F(PanelViewTest, TheLayoutPreferenceChoosesTheListOrTheGridAndTilesAreKept) {
    makeRead();
    showPanel();
    const auto form = [&] {
        const QList<ActionControl *> tiles = panel->tiles();
        const bool list = std::all_of(tiles.begin(), tiles.end(), [](ActionControl *tile) { return tile->isCompact(); });
        const bool grid = std::none_of(tiles.begin(), tiles.end(), [](ActionControl *tile) { return tile->isCompact(); });
        return list ? QStringLiteral("list") : grid ? QStringLiteral("grid") : QStringLiteral("mixed");
    };
    EXPECT_EQ(form(), QStringLiteral("grid"));
    ActionControl *first = panel->tiles().at(0);
    ActionControl *second = panel->tiles().at(1);
    EXPECT_EQ(first->y(), second->y()) << "two columns";
    EXPECT_EQ(first->width(), second->width());

    for (const auto &[layout, expected] : {std::pair{QStringLiteral("list"), QStringLiteral("list")}, std::pair{QStringLiteral("grid"), QStringLiteral("grid")},
                                           std::pair{QStringLiteral("List"), QStringLiteral("grid")}, std::pair{QStringLiteral("list"), QStringLiteral("list")}}) {
        prefer([&](Preferences &preferences) { preferences.layout = layout; });
        EXPECT_EQ(form(), expected) << layout.toStdString();
    }
    settleReports();
    EXPECT_GT(panel->tiles().at(1)->y(), panel->tiles().at(0)->y()) << "one under the other";

    // Refreshes and other changes keep the tiles, by id, with what is open in them.
    ActionControl *dark = panel->tile(QStringLiteral("dark"));
    memory->set(SettingKey::dark, SettingValue::toggle(true));
    readAll();
    prefer([](Preferences &preferences) { preferences.favorites.move(0, 3); });
    EXPECT_EQ(panel->tile(QStringLiteral("dark")), dark);
    EXPECT_TRUE(dark->isSelected());
    EXPECT_EQ(shownIDs(), idsOf(panelActions(*model)));
}

TEST_F(PanelViewTest, TheGridKeepsItsWidthWhenTheContentScrolls) {
    makeRead();
    model->setPanelTab(kAllTab);
    showPanel();
    ASSERT_EQ(panel->height(), 700) << "26 actions are taller than the tallest panel";
    EXPECT_GT(panel->scrollArea()->verticalScrollBar()->maximum(), 0);
    ActionControl *left = panel->tiles().at(0);
    ActionControl *right = panel->tiles().at(1);
    EXPECT_EQ(left->mapTo(panel.get(), QPoint(0, 0)).x(), 14);
    EXPECT_EQ(right->mapTo(panel.get(), QPoint(right->width(), 0)).x(), PanelView::panelWidth - 14);
}

TEST_F(PanelViewTest, TabVisitsTheScenesTheTilesInTheirOrderAndThenTheFooterHoweverLateEachWasMade) {
    makeRead();
    showPanel();
    QApplication::setActiveWindow(panel.get());
    // One round of Tab from the search field: the tiles in the order their controls are reached,
    // each stop checked against the panel's order (scene buttons, tiles, footer).
    const auto tabRound = [this] {
        panel->search()->setFocus(Qt::TabFocusReason);
        QWidget *start = QApplication::focusWidget();
        QStringList visited;
        bool footerReached = false;
        for (int presses = 0; presses < 400; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *stop = QApplication::focusWidget();
            if (stop == start) break;
            if (panel->footerButtons().contains(stop)) footerReached = true;
            if (panel->sceneButtons().contains(stop)) {
                EXPECT_TRUE(visited.isEmpty() && !footerReached) << "a scene button after the tiles";
            }
            QWidget *inside = stop;
            while (inside && !qobject_cast<ActionControl *>(inside)) inside = inside->parentWidget();
            if (!inside) continue;
            EXPECT_FALSE(footerReached) << "a tile's control after the footer";
            const QString id = static_cast<ActionControl *>(inside)->action().id;
            if (visited.isEmpty() || visited.last() != id) visited << id;
        }
        EXPECT_EQ(QApplication::focusWidget(), start) << "the round comes back";
        EXPECT_TRUE(footerReached);
        return visited;
    };

    // All actions, their tiles made out of order: the last ones first, those between on the way back.
    model->setPanelTab(kAllTab);
    settleReports();
    QScrollBar *bar = panel->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    bar->setValue(bar->maximum() / 2);
    bar->setValue(0);
    EXPECT_EQ(tabRound(), panel->listedIDs()) << "every tile, made as the round reaches it, in its order";

    // The favourites under scene buttons made again after their tiles.
    model->setPanelTab(kFavoritesTab);
    settleReports();
    prefer([](Preferences &preferences) { std::reverse(preferences.scenes.begin(), preferences.scenes.end()); });
    settleReports();
    ASSERT_TRUE(panel->sceneStrip()->isVisible());
    EXPECT_EQ(tabRound(), panel->listedIDs());
}

TEST_F(PanelViewTest, OnlyTheTilesWhosePlacesComeIntoViewAreMade) {
    makeRead();
    showPanel();
    model->setPanelTab(kAllTab);
    settleReports();
    ASSERT_EQ(panel->height(), 700);
    const QStringList listed = panel->listedIDs();
    ASSERT_EQ(listed, idsOf(panelActions(*model)));
    QWidget *viewport = panel->scrollArea()->viewport();
    // Made in view, or in the row under it: a place not made yet is reckoned at the least height.
    const auto madeInView = [&] {
        const QRect reach = viewport->rect().adjusted(0, 0, 0, ActionControl::cardMinimumHeight + 8);
        for (ActionControl *tile : panel->tiles()) {
            EXPECT_TRUE(QRect(tile->mapTo(viewport, QPoint()), tile->size()).intersects(reach)) << tile->action().id.toStdString();
        }
    };
    const QList<ActionControl *> first = panel->tiles();
    EXPECT_GE(first.size(), 8) << "the view is filled";
    EXPECT_LT(first.size(), listed.size());
    madeInView();
    EXPECT_EQ(panel->tile(listed.last()), nullptr);
    // Every place counts in the content's height: 13 rows of cards at least 80 high, 8 apart.
    EXPECT_GE(panel->measure().content, 13 * ActionControl::cardMinimumHeight + 12 * 8 + 2 * 14);

    // Scrolled to the end: the last tiles are made; those made before are kept.
    QScrollBar *bar = panel->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_NE(panel->tile(listed.last()), nullptr);
    EXPECT_TRUE(QRect(panel->tile(listed.last())->mapTo(viewport, QPoint()), panel->tile(listed.last())->size()).intersects(viewport->rect()));
    for (ActionControl *tile : first) EXPECT_EQ(panel->tile(tile->action().id), tile);

    // A list of rows is made as lazily, from the top.
    bar->setValue(0);
    prefer([](Preferences &preferences) { preferences.layout = QStringLiteral("list"); });
    settleReports();
    EXPECT_LT(panel->tiles().size(), listed.size());
    EXPECT_EQ(panel->tiles().first()->action().id, listed.first());
    EXPECT_TRUE(panel->tiles().first()->isCompact());
    madeInView();
}

TEST_F(PanelViewTest, TheFooterRunsItsActionsWhileTheyAreFree) {
    makeRead();
    showPanel();
    QStringList names;
    for (SymbolLabelButton *button : panel->footerButtons()) names << button->title();
    EXPECT_EQ(names, (QStringList{QStringLiteral("屏幕清洁"), QStringLiteral("锁定屏幕"), QStringLiteral("推出磁盘")}));
    EXPECT_EQ(panel->shortcutLabel()->text(), QStringLiteral("⌥ Space"));
    prefer([](Preferences &preferences) { preferences.hotkeys.erase(QStringLiteral("panel")); });
    EXPECT_EQ(panel->shortcutLabel()->text(), QStringLiteral("未设置快捷键"));

    // "推出磁盘" opens the disks sheet; help its own.
    QTest::mouseClick(panel->footerButtons().at(2), Qt::LeftButton);
    EXPECT_EQ(model->sheet(), SheetRoute::disks());
    model->setSheet(std::nullopt);
    QTest::mouseClick(panel->helpButton(), Qt::LeftButton);
    EXPECT_EQ(model->sheet(), SheetRoute::help());
    model->setSheet(std::nullopt);
    QTest::mouseClick(panel->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(model->page(), QStringLiteral("settings"));

    // Locking the screen runs as an operation of its own: its button waits for it; a scene
    // starting holds all three.
    QTest::mouseClick(panel->footerButtons().at(1), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return model->busy().contains(QStringLiteral("lock")) || model->pendingTasks() == 0; }));
    if (model->busy().contains(QStringLiteral("lock"))) {
        EXPECT_FALSE(panel->footerButtons().at(1)->isEnabled());
        EXPECT_TRUE(panel->footerButtons().at(0)->isEnabled());
    }
    ASSERT_TRUE(settleViews());
    EXPECT_TRUE(panel->footerButtons().at(1)->isEnabled());
    holdSceneStart(*memory, true);
    for (SymbolLabelButton *button : panel->footerButtons()) EXPECT_FALSE(button->isEnabled());
    releaseHeld();
    for (SymbolLabelButton *button : panel->footerButtons()) EXPECT_TRUE(button->isEnabled());
}

TEST_F(PanelViewTest, ItReportsItsMeasuredHeightOncePerChange) {
    makeRead();
    showPanel();
    ASSERT_EQ(reports.size(), 1u);
    PanelView::Heights heights = panel->measure();
    EXPECT_EQ(reports.back(), heights.header + heights.content + heights.feedback + heights.footer + 1.0);
    EXPECT_EQ(heights.feedback, 0);
    EXPECT_EQ(heights.content, panel->scrollContent()->height()) << "the content at its full height";

    // A banner pushes the panel taller, not the footer out: the bar is measured too.
    model->setBanner(QStringLiteral("无法切换音频输出"));
    settleReports();
    ASSERT_EQ(reports.size(), 2u);
    heights = panel->measure();
    EXPECT_GT(heights.feedback, 0);
    EXPECT_EQ(reports.back(), heights.header + heights.content + heights.feedback + heights.footer + 1.0);
    EXPECT_EQ(panel->feedbackBar()->height(), heights.feedback);

    // Several changes in one turn: one report (the tiles of the favourites are made already, so
    // no tile made later corrects the height). Nothing changed: none.
    model->notify(QStringLiteral("深色模式已开启"));
    model->setBanner(QString());
    prefer([](Preferences &preferences) { preferences.favorites.removeLast(); });
    settleReports();
    EXPECT_EQ(reports.size(), 3u);
    readAll();
    settleReports();
    EXPECT_EQ(reports.size(), 3u);

    // Without the callback nothing is reported, and nothing fails.
    model->resizePanel = nullptr;
    model->setBanner(QStringLiteral("无法切换音频输出"));
    settleReports();
    EXPECT_EQ(reports.size(), 3u);
}

} // namespace
