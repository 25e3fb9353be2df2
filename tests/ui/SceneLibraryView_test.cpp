// The scene library on a real model over a simulated Mac whose settings are kept in memory: the
// cards' summaries and counts, the empty state, starting and ending from a card, the buttons
// waiting while a start or a restore is held, double clicks, and deleting after the alert.

#include "app/model/AppModel.h"
#include "support/PrintTo.h"
#include "support/ViewFixture.h"
#include "ui/components/Alert.h"
#include "ui/components/LimitedText.h"
#include "ui/components/MoreMenuButton.h"
#include "ui/components/Surface.h"
#include "ui/components/SymbolBadge.h"
#include "ui/panel/SceneStatus.h"
#include "ui/settings/SceneLibraryCard.h"
#include "ui/settings/SceneLibraryView.h"
#include "ui/style/ButtonStyles.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// Builds a scene with the symbol "moon" and order 0, moving the changes and actions in. The detail
// defaults to empty, so a card made from this shows a detail only when one is passed, as for
// "five" below.
SceneDefinition scene(const QString &id, const QString &name, SettingChanges changes, QStringList actions = {}, QString detail = {}) {
    return SceneDefinition(id, name, QStringLiteral("moon"), std::move(detail), 0, std::move(changes), std::move(actions));
}
// Changes only SettingKey::dark, so its start and its restore appear in the memory log as
// "writeScene dark" entries, which later tests count.
SceneDefinition dusk() { return scene(QStringLiteral("dusk"), QStringLiteral("黄昏"), {{SettingKey::dark, SettingValue::toggle(true)}}); }
// Changes only awake and shares no key with dusk. It is the second scene that a start asks to
// replace while dusk runs.
SceneDefinition tidy() { return scene(QStringLiteral("tidy"), QStringLiteral("收尾"), {{SettingKey::awake, SettingValue::toggle(true)}}); }

class SceneLibraryViewTest : public ViewFixture {
protected:
    // The window goes first, so the page and its cards are destroyed while the fixture's model
    // still exists. Flushing deferred deletes then destroys anything handed to deleteLater before
    // the fixture's own teardown.
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ViewFixture::TearDown();
    }

    // The scenes are stored in the preferences, and readAll runs, before the page is made, so the
    // page's first build already has them. The 920-wide window holds the summary test's three
    // cards in one row, which that test asserts. The ASSERT only returns from this helper, so the
    // calling test still continues after a failed activation.
    void showPage(std::vector<SceneDefinition> scenes) {
        make();
        Preferences preferences = model->preferences();
        preferences.scenes = std::move(scenes);
        model->setPreferences(std::move(preferences));
        readAll();
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        page = new SceneLibraryView(*model);
        column->addWidget(page);
        window->resize(920, 1400);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Flushing deferred deletes after spin lets a QPointer to a closed alert read as null when it
    // is next checked.
    static void settle() {
        spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns the first card with that id, in the page's order, or nullptr. With two scenes of one
    // id, as in the delete test, this gives the first. The running-scene delete test relies on the
    // nullptr.
    SceneLibraryCard *card(const QString &id) const {
        for (SceneLibraryCard *each : page->cards()) {
            if (each->scene().id == id) return each;
        }
        return nullptr;
    }
    // card(id) is dereferenced unchecked, so call this only with an id that has a card.
    QPushButton *button(const QString &id) const { return card(id)->startStopButton(); }
    // Keeps the stored order and duplicates, so a delete that drops both "dup" entries shows as a
    // list without either of them.
    QStringList storedIDs() const {
        QStringList ids;
        for (const SceneDefinition &stored : model->preferences().scenes) ids << stored.id;
        return ids;
    }
    // Every card's start/stop button waits.
    bool allWaiting() const {
        for (SceneLibraryCard *each : page->cards()) {
            if (each->startStopButton()->isEnabled()) return false;
        }
        return true;
    }

    std::unique_ptr<QWidget> window;
    SceneLibraryView *page = nullptr;
};

// The count on a card is changes plus actions. For "five" that is 3 + 2 = 5. It shows three
// summary lines and puts the other 2 in the "另有" line. "three" has 2 + 1 = 3 and fits without that
// line.
TEST_F(SceneLibraryViewTest, CardsShowThreeSummaryLinesAndCountTheRest) {
    const SceneDefinition five = scene(QStringLiteral("five"), QStringLiteral("五项"),
                                       {{SettingKey::desktop, SettingValue::toggle(true)},
                                        {SettingKey::awake, SettingValue::toggle(true)},
                                        {SettingKey::dark, SettingValue::toggle(false)}},
                                       {QStringLiteral("windows"), QStringLiteral("lock")}, QStringLiteral("说明"));
    const SceneDefinition three = scene(QStringLiteral("three"), QStringLiteral("三项"),
                                        {{SettingKey::dock, SettingValue::toggle(true)}, {SettingKey::brightness, SettingValue::level(0.55)}},
                                        {QStringLiteral("headphones")});
    const SceneDefinition bright = scene(QStringLiteral("bright"), QStringLiteral("亮度"), {{SettingKey::brightness, SettingValue::level(0.55)}});
    showPage({five, three, bright});
    struct Case {
        QString id;
        QStringList lines;
        QString more;  // empty: no "另有" line
        QString count;
    };
    // The expected lines follow the card's order, not the order the changes were given: "five"
    // lists desktop, awake, dark but shows awake, dark, desktop. For "three" the brightness level
    // of 0.55 shows as 55%, and its one action comes after the changes.
    const Case cases[] = {
        {QStringLiteral("five"), {QStringLiteral("开启保持唤醒"), QStringLiteral("关闭深色模式"), QStringLiteral("开启隐藏桌面")}, QStringLiteral("另有 2 项"),
         QStringLiteral("5 项功能")},
        {QStringLiteral("three"), {QStringLiteral("亮度设为 55%"), QStringLiteral("开启自动隐藏 Dock"), QStringLiteral("操作 · 音频输出")}, QString(),
         QStringLiteral("3 项功能")},
        {QStringLiteral("bright"), {QStringLiteral("亮度设为 55%")}, QString(), QStringLiteral("1 项功能")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        SceneLibraryCard *shown = card(c.id);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->shownSummary(), c.lines);
        // isVisibleTo(shown) tests the label against its card, not whether the window is on
        // screen.
        EXPECT_EQ(shown->moreItems()->isVisibleTo(shown), !c.more.isEmpty());
        if (!c.more.isEmpty()) {
            EXPECT_EQ(shown->moreItems()->text(), c.more);
        }
        EXPECT_EQ(shown->itemCount()->text(), c.count);
        EXPECT_EQ(shown->startStopButton()->text(), QStringLiteral("开始"));
    }
    // Only "five" has a detail; it is capped at two lines. The more button's accessible name is
    // built from the scene's name.
    EXPECT_EQ(card(QStringLiteral("five"))->detail()->maxLines(), 2);
    EXPECT_EQ(card(QStringLiteral("five"))->moreButton()->accessibleName(), QStringLiteral("五项的更多操作"));
    EXPECT_FALSE(page->emptyState()->isVisibleTo(page));

    // One row of cards, the first with a detail above its summary and the others without: their
    // summaries start on one line.
    const auto summaryTop = [this](const QString &id) {
        SceneLibraryCard *shown = card(id);
        for (QLabel *label : shown->findChildren<QLabel *>()) {
            if (label->text() == shown->shownSummary().constFirst()) return label->mapTo(page, QPoint(0, 0)).y();
        }
        return -1;
    };
    // An ASSERT, so the alignment checks below are not made between cards in different rows.
    ASSERT_EQ(card(QStringLiteral("five"))->y(), card(QStringLiteral("bright"))->y()) << "one row";
    EXPECT_GT(summaryTop(QStringLiteral("five")), 0);
    EXPECT_EQ(summaryTop(QStringLiteral("three")), summaryTop(QStringLiteral("five")));
    EXPECT_EQ(summaryTop(QStringLiteral("bright")), summaryTop(QStringLiteral("five")));
}

TEST_F(SceneLibraryViewTest, TheEmptyStateShowsUntilThereIsASceneAndCardsFollowSavesInPlace) {
    showPage({});
    EXPECT_TRUE(page->emptyState()->isVisibleTo(page));
    EXPECT_TRUE(page->cards().isEmpty());
    // await resolves once the save lands; the page follows the model without any call from the
    // test.
    ASSERT_TRUE(await(model->saveScene(dusk())));
    EXPECT_FALSE(page->emptyState()->isVisibleTo(page));
    ASSERT_EQ(page->cards().size(), 1);
    // The QPointer shows whether the same card object survives the rename. A rebuilt card would
    // make it null or differ from the card found by id.
    QPointer<SceneLibraryCard> first = card(QStringLiteral("dusk"));
    SceneDefinition renamed = dusk();
    renamed.name = QStringLiteral("傍晚");
    ASSERT_TRUE(await(model->saveScene(renamed)));
    EXPECT_EQ(card(QStringLiteral("dusk")), first.data()) << "updated in place";
    EXPECT_EQ(first->name()->text(), QStringLiteral("傍晚"));

    // The new-scene button and a card's edit entry present different sheet routes: "scene-new" and
    // "scene-" plus the scene id. The sheet is cleared between them so each check sees a fresh
    // route.
    QTest::mouseClick(page->newSceneButton(), Qt::LeftButton);
    ASSERT_TRUE(model->sheet());
    EXPECT_EQ(model->sheet()->id(), QStringLiteral("scene-new"));
    model->setSheet(std::nullopt);
    first->editEntry()->trigger();
    EXPECT_EQ(model->sheet()->id(), QStringLiteral("scene-dusk"));
    model->setSheet(std::nullopt);
    // Deleting is the menu's destructive entry, drawn in red.
    EXPECT_TRUE(isDestructive(first->deleteEntry()));
    EXPECT_FALSE(isDestructive(first->editEntry()));
}

TEST_F(SceneLibraryViewTest, CardsStartAndEndTheirSceneAndAnotherStartAsksToReplaceIt) {
    showPage({dusk(), tidy()});
    // settleViews waits for the start to finish before the card's selection, badge and button text
    // are read.
    QTest::mouseClick(button(QStringLiteral("dusk")), Qt::LeftButton);
    ASSERT_TRUE(settleViews());
    EXPECT_EQ(model->banner(), QString());
    EXPECT_TRUE(card(QStringLiteral("dusk"))->isSelected());
    EXPECT_TRUE(card(QStringLiteral("dusk"))->badge()->isActive());
    EXPECT_EQ(button(QStringLiteral("dusk"))->text(), QStringLiteral("结束"));
    EXPECT_FALSE(card(QStringLiteral("tidy"))->isSelected());
    EXPECT_EQ(button(QStringLiteral("tidy"))->text(), QStringLiteral("开始"));

    // With dusk running, starting tidy does not start it. It presents a "replace-tidy" sheet, and
    // clearing that sheet leaves dusk running.
    QTest::mouseClick(button(QStringLiteral("tidy")), Qt::LeftButton);
    ASSERT_TRUE(model->sheet());
    EXPECT_EQ(model->sheet()->id(), QStringLiteral("replace-tidy"));
    model->setSheet(std::nullopt);

    // A click on the running scene's own button ends it and shows the restore toast.
    QTest::mouseClick(button(QStringLiteral("dusk")), Qt::LeftButton);
    ASSERT_TRUE(settleViews());
    EXPECT_EQ(model->toast(), QStringLiteral("已恢复场景设置，并保留手动调整"));
    EXPECT_FALSE(card(QStringLiteral("dusk"))->isSelected());
    EXPECT_EQ(button(QStringLiteral("dusk"))->text(), QStringLiteral("开始"));
}

TEST_F(SceneLibraryViewTest, EveryButtonWaitsWhileAStartOrARestoreIsHeldAndASecondClickBringsNoBanner) {
    showPage({dusk(), tidy()});
    // Holding the read of dark keeps the start from finishing, so every card's button is disabled
    // right after the first click. The second dusk click and the tidy click land on disabled
    // buttons.
    memory->suspend(MemoryGateway::Operation::read, SettingKey::dark);
    QTest::mouseClick(button(QStringLiteral("dusk")), Qt::LeftButton);
    EXPECT_TRUE(allWaiting()) << "the scene is starting from the click on";
    QTest::mouseClick(button(QStringLiteral("dusk")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("tidy")), Qt::LeftButton);
    // Waits until the held read is reached. Exactly one held operation means the extra clicks
    // queued nothing further.
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() == 1; }));
    EXPECT_TRUE(allWaiting()) << "the engine applies it";
    memory->release();
    ASSERT_TRUE(settleViews());
    EXPECT_EQ(model->banner(), QString());
    ASSERT_TRUE(model->isSceneRunning(dusk()));
    // No sheet means the tidy click did not ask to replace dusk.
    EXPECT_FALSE(model->sheet()) << "the second click asked nothing";
    EXPECT_FALSE(allWaiting());

    // The log is cleared so that only the restore's writes are counted. Holding the write of dark
    // keeps the restore pending across both clicks, and the log then shows a single "off" write.
    memory->clearLog();
    memory->suspend(MemoryGateway::Operation::writeScene, SettingKey::dark);
    QTest::mouseClick(button(QStringLiteral("dusk")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("dusk")), Qt::LeftButton);
    EXPECT_TRUE(allWaiting()) << "the engine restores";
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() == 1; }));
    EXPECT_TRUE(allWaiting());
    memory->release();
    ASSERT_TRUE(settleViews());
    EXPECT_EQ(memory->logOf(QStringLiteral("writeScene dark")), QStringList{QStringLiteral("writeScene dark off")}) << "restored once";
    EXPECT_EQ(model->banner(), QString());
    EXPECT_FALSE(model->isSceneRunning(dusk()));
}

// A double click as the window system delivers it: a click, then a press reported as the double
// click, and its release.
void doubleClick(QWidget *widget) {
    // The center of the widget's rect is used both as the local position and, mapped, as the
    // global position of each event.
    const QPointF at = QRectF(widget->rect()).center();
    // Press, release, double-click press, release. The buttons field is LeftButton only for the
    // two presses and NoButton for the releases. sendEvent delivers each event synchronously, in
    // order.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

TEST_F(SceneLibraryViewTest, ADoubleClickStartsOnceAndEndsOnce) {
    showPage({dusk()});
    // The first press and release start the scene. The double-click press and its release must
    // neither ask to replace it nor end it, which the missing sheet and the running check confirm.
    doubleClick(button(QStringLiteral("dusk")));
    ASSERT_TRUE(settleViews());
    EXPECT_EQ(model->banner(), QString());
    EXPECT_FALSE(model->sheet()) << "no replacing of the scene that just began";
    ASSERT_TRUE(model->isSceneRunning(dusk()));
    memory->clearLog();
    doubleClick(button(QStringLiteral("dusk")));
    ASSERT_TRUE(settleViews());
    EXPECT_EQ(model->banner(), QString());
    EXPECT_FALSE(model->isSceneRunning(dusk()));
    // After the second double click exactly one restore write of dark happened, so the scene ended
    // once.
    EXPECT_EQ(memory->logOf(QStringLiteral("writeScene dark")).size(), 1);
}

TEST_F(SceneLibraryViewTest, DeletingAsksFirstAndRemovesEveryStoredSceneWithThatId) {
    // The name holds markup and an ampersand, to show that the alert's message presents it
    // literally. twin shares the id "dup" under another name.
    const SceneDefinition named = scene(QStringLiteral("dup"), QStringLiteral("<b>R&D</b>"), {{SettingKey::dock, SettingValue::toggle(true)}});
    SceneDefinition twin = named;
    twin.name = QStringLiteral("副本");
    showPage({named, dusk(), twin});
    ASSERT_EQ(page->cards().size(), 3) << "two scenes of one id keep a card each";
    // The cases run in order against one page: cancelling and Escape leave all three scenes
    // stored, so "删除" must come last. Button 0 is delete and button 1 is cancel, as checked below.
    struct Case {
        const char *name;
        std::function<void(Alert &)> answer;
        QStringList stored;
    };
    const Case cases[] = {
        {"取消", [](Alert &alert) { QTest::mouseClick(alert.buttons().at(1), Qt::LeftButton); }, {QStringLiteral("dup"), QStringLiteral("dusk"), QStringLiteral("dup")}},
        {"Escape", [](Alert &alert) { QTest::keyClick(&alert, Qt::Key_Escape); }, {QStringLiteral("dup"), QStringLiteral("dusk"), QStringLiteral("dup")}},
        {"删除", [](Alert &alert) { QTest::mouseClick(alert.buttons().at(0), Qt::LeftButton); }, {QStringLiteral("dusk")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // card("dup") is the first "dup", so the name checked is the markup one, not "副本".
        card(QStringLiteral("dup"))->deleteEntry()->trigger();
        QPointer<Alert> alert = page->deleteAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(page->deleting());
        EXPECT_EQ(page->deleting()->name, QStringLiteral("<b>R&D</b>"));
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->titleLabel()->text(), QStringLiteral("删除场景？"));
        EXPECT_EQ(alert->messageLabel()->text(), QStringLiteral("“<b>R&D</b>”将从场景列表中移除。"));
        // Plain text keeps "<b>R&D</b>" literal rather than bold.
        EXPECT_EQ(alert->messageLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(alert->buttons().at(0)->text(), QStringLiteral("删除"));
        EXPECT_EQ(alert->buttons().at(1)->text(), QStringLiteral("取消"));
        c.answer(*alert);
        settle();
        EXPECT_TRUE(alert.isNull()) << "closed and gone";
        EXPECT_FALSE(page->deleting());
        EXPECT_EQ(storedIDs(), c.stored);
        EXPECT_EQ(page->cards().size(), c.stored.size());
    }
    // savesLanded waits for the pending saves before the preferences file is read. The file must
    // no longer hold "dup" anywhere.
    ASSERT_TRUE(savesLanded());
    EXPECT_FALSE(readFile(dataFile(QStringLiteral("Preferences.json"))).contains("\"dup\"")) << "saved";
}

TEST_F(SceneLibraryViewTest, DeletingTheRunningSceneLeavesItsRunToTheSceneStatus) {
    showPage({dusk(), tidy()});
    QTest::mouseClick(button(QStringLiteral("dusk")), Qt::LeftButton);
    ASSERT_TRUE(settleViews());
    // askToDelete is called directly with a fresh dusk() rather than through a card's menu.
    page->askToDelete(dusk());
    QTest::mouseClick(page->deleteAlert()->buttons().at(0), Qt::LeftButton);
    settle();
    EXPECT_EQ(storedIDs(), QStringList{QStringLiteral("tidy")});
    EXPECT_FALSE(card(QStringLiteral("dusk")));
    // Deleting the stored scene leaves the engine's run of dusk in place. Only the scene status's
    // end button, shown on the page, ends it.
    ASSERT_TRUE(model->engine().active());
    EXPECT_EQ(model->engine().active()->scene.id, QStringLiteral("dusk"));
    EXPECT_TRUE(page->sceneStatus()->isVisibleTo(page));
    QTest::mouseClick(page->sceneStatus()->endButton(), Qt::LeftButton);
    ASSERT_TRUE(settleViews());
    EXPECT_FALSE(model->engine().active());
}

TEST_F(SceneLibraryViewTest, APageThatGoesWhileItsAlertAsksClosesTheAlertAndDeletesNothing) {
    showPage({dusk(), tidy()});
    card(QStringLiteral("tidy"))->deleteEntry()->trigger();
    QPointer<Alert> alert = page->deleteAlert();
    ASSERT_TRUE(alert && alert->isVisible());
    card(QStringLiteral("dusk"))->deleteEntry()->trigger();
    // A second delete request while the alert is open keeps the first alert and its target.
    EXPECT_EQ(page->deleteAlert(), alert.data()) << "one question at a time";
    EXPECT_EQ(page->deleting()->id, QStringLiteral("tidy"));
    // The page is deleted while its alert is open. Deleting it removes it from the window's
    // children, so window.reset in TearDown does not delete it again. page is nulled so no later
    // use reaches the freed pointer.
    delete page;
    page = nullptr;
    settle();
    EXPECT_TRUE(alert.isNull());
    EXPECT_EQ(storedIDs(), (QStringList{QStringLiteral("dusk"), QStringLiteral("tidy")}));
}

} // namespace
