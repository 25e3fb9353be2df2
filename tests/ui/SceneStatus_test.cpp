// The scene cards on a real model whose settings are kept in memory: the status card of a running
// scene and of one awaiting recovery, its end button while the engine works, and the card that
// walks through the scene's interactive actions.

#include "app/model/AppModel.h"
#include "support/PrintTo.h"
#include "support/ViewFixture.h"
#include "ui/components/LimitedText.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/Surface.h"
#include "ui/components/SymbolImage.h"
#include "ui/panel/SceneActionProgress.h"
#include "ui/panel/SceneStatus.h"
#include "ui/tiles/ChoiceMenuButton.h"
#include "ui/tiles/QuickActionOperation.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// One change and no actions, so a run shows the status card but no progress card.
SceneDefinition darkScene() {
    return SceneDefinition(QStringLiteral("dusk"), QStringLiteral("黄昏"), QStringLiteral("moon"), QString(), 0,
                           {{SettingKey::dark, SettingValue::toggle(true)}}, {});
}

// Three actions and no setting changes. A start makes no engine run and only fills the action
// queue walked by the progress card.
SceneDefinition actionScene() {
    return SceneDefinition(QStringLiteral("tidy"), QStringLiteral("收尾"), QStringLiteral("sparkles"), QString(), 0, {},
                           {QStringLiteral("headphones"), QStringLiteral("lock"), QStringLiteral("trash")});
}

class SceneStatusTest : public ViewFixture {
protected:
    // In a column of a window, as the panel holds it.
    void show() {
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        status = new SceneStatus(*model);
        column->addWidget(status);
        window->resize(400, 300);
        window->show();
    }
    // The ASSERTs only return from this helper. An empty banner means the start was not refused.
    void begin(const SceneDefinition &scene) {
        ASSERT_TRUE(await(model->beginSceneNow(scene)));
        ASSERT_EQ(model->banner(), QString());
    }
    // isVisibleTo(status) reads each card's own visibility inside the status, whether or not the
    // status itself is shown.
    bool cardShown() const { return status->statusCard()->isVisibleTo(status); }
    bool progressShown() const { return status->progressCard()->isVisibleTo(status); }

    // The window, and with it the status widget, goes before the fixture tears down the model it
    // refers to.
    void TearDown() override {
        window.reset();
        ViewFixture::TearDown();
    }

    std::unique_ptr<QWidget> window;
    SceneStatus *status = nullptr;
};

TEST_F(SceneStatusTest, NothingShowsWithoutARunOrActions) {
    makeRead();
    show();
    // The status hides itself rather than showing an empty card.
    EXPECT_FALSE(status->isVisible()) << "no room is taken in the panel's column";
    EXPECT_FALSE(cardShown());
    EXPECT_FALSE(progressShown());
}

TEST_F(SceneStatusTest, ARunningSceneOffersToEndAndRestore) {
    makeRead();
    show();
    begin(darkScene());
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(cardShown());
    EXPECT_FALSE(progressShown()) << "no interactive actions";
    EXPECT_EQ(status->title()->text(), QStringLiteral("正在运行 · 黄昏"));
    EXPECT_EQ(status->image()->symbol(), QStringLiteral("moon"));
    EXPECT_EQ(status->explanation()->text(), QStringLiteral("结束时恢复原设置，保留你的手动调整。"));
    EXPECT_FALSE(status->keepButton()->isVisibleTo(status));
    EXPECT_EQ(status->endButton()->text(), QStringLiteral("结束并恢复"));
    EXPECT_FALSE(status->spinner()->isVisibleTo(status));
    // The status card of a running scene is drawn selected.
    EXPECT_TRUE(status->statusCard()->isSelected());

    QTest::mouseClick(status->endButton(), Qt::LeftButton);
    ASSERT_TRUE(settleViews());
    EXPECT_FALSE(status->isVisible());
    EXPECT_EQ(model->toast(), QStringLiteral("已恢复场景设置，并保留手动调整"));
}

TEST_F(SceneStatusTest, ARunLeftBehindOffersRecoveryOrKeepingTheSettings) {
    make();
    // The run is begun on the engine directly. model.reset then drops the model without ending it,
    // and makeRead builds a new model over the same memory, which finds the run flagged
    // needsRecovery.
    ASSERT_TRUE(await(model->engine().begin(darkScene(), now)));
    // The application ends without ending the scene; the next launch finds its journal.
    model.reset();
    makeRead();
    show();
    ASSERT_TRUE(model->engine().active() && model->engine().active()->needsRecovery);
    EXPECT_EQ(status->title()->text(), QStringLiteral("有待恢复的场景"));
    EXPECT_EQ(status->image()->symbol(), QStringLiteral("exclamationmark.arrow.triangle.2.circlepath"));
    EXPECT_EQ(status->explanation()->text(), QStringLiteral("上次场景有未恢复项目，恢复前会再次检查设置。"));
    EXPECT_TRUE(status->keepButton()->isVisibleTo(status));
    EXPECT_EQ(status->keepButton()->text(), QStringLiteral("保留当前"));
    EXPECT_EQ(status->endButton()->text(), QStringLiteral("尝试恢复"));

    // Keeping the current settings clears the pending run, hides the status and shows its own
    // toast.
    QTest::mouseClick(status->keepButton(), Qt::LeftButton);
    ASSERT_TRUE(settleViews());
    EXPECT_FALSE(status->isVisible());
    EXPECT_EQ(model->toast(), QStringLiteral("已保留当前设置"));
}

TEST_F(SceneStatusTest, WhileTheEngineRestoresTheEndWaitsAndTwoClicksRestoreOnce) {
    make();
    ASSERT_TRUE(await(model->engine().begin(darkScene(), now)));
    model.reset();
    makeRead();
    show();
    memory->clearLog();
    // The run left behind is restored by the end button. Holding dark's writeScene keeps that
    // restore pending across both clicks.
    memory->suspend(MemoryGateway::Operation::writeScene, SettingKey::dark);

    // Two clicks within one turn of the event loop.
    QTest::mouseClick(status->endButton(), Qt::LeftButton);
    QTest::mouseClick(status->endButton(), Qt::LeftButton);
    // Right after the clicks the engine is busy: the end button is disabled and the spinner shows,
    // while keep stays enabled.
    ASSERT_TRUE(model->engine().busy());
    EXPECT_TRUE(status->spinner()->isVisibleTo(status));
    EXPECT_FALSE(status->endButton()->isEnabled());
    EXPECT_TRUE(status->keepButton()->isEnabled()) << "keeping is never held back: the model answers it";

    // The restore's first journal save lands before it writes.
    ASSERT_TRUE(spinUntil([&] { return memory->suspendedCount() > 0; }));
    memory->release();
    ASSERT_TRUE(settleViews());
    // A single "off" write of dark proves the second click added no restore.
    EXPECT_EQ(memory->logOf(QStringLiteral("writeScene dark")), QStringList{QStringLiteral("writeScene dark off")});
    EXPECT_EQ(model->banner(), QString()) << "no refusal for the second click";
    EXPECT_FALSE(status->isVisible());
}

TEST_F(SceneStatusTest, TheProgressCardWalksThroughTheActions) {
    makeRead();
    show();
    begin(actionScene());
    EXPECT_FALSE(cardShown()) << "no engine run: only the queue";
    // An ASSERT, because the checks below read the progress card's parts.
    ASSERT_TRUE(progressShown());
    SceneActionProgress *progress = status->progressCard();
    EXPECT_EQ(progress->objectName(), QStringLiteral("scene-interactive-progress"));
    EXPECT_EQ(progress->title()->text(), QStringLiteral("场景操作 · 收尾"));
    EXPECT_EQ(progress->counter()->text(), QStringLiteral("1 / 3"));
    EXPECT_EQ(progress->actionName()->text(), QStringLiteral("音频输出"));
    EXPECT_EQ(progress->instruction()->text(), QStringLiteral("运行时选择输出设备，不自动恢复。可在操作后继续，也可直接跳过。"));
    EXPECT_EQ(progress->nextButton()->text(), QStringLiteral("下一项"));
    ASSERT_NE(progress->operation()->choiceMenu(), nullptr) << "the action's own control";
    // The first action, "headphones", brings its own choice menu control, 142 wide.
    EXPECT_EQ(progress->operation()->choiceMenu()->width(), 142);

    QTest::mouseClick(progress->nextButton(), Qt::LeftButton);
    // Each click on next moves the counter one step. The second action's control is a plain
    // button.
    EXPECT_EQ(progress->counter()->text(), QStringLiteral("2 / 3"));
    EXPECT_EQ(progress->operation()->button()->text(), QStringLiteral("锁定"));
    QTest::mouseClick(progress->nextButton(), Qt::LeftButton);
    EXPECT_EQ(progress->counter()->text(), QStringLiteral("3 / 3"));
    // On the last action the next button's text changes to finish the list.
    EXPECT_EQ(progress->nextButton()->text(), QStringLiteral("完成操作列表"));
    // The counter keeps its place as it counts: its digits are of equal advance.
    const QFontMetricsF counterMetrics(progress->counter()->font());
    // Compares the advance of every digit from '1' to '9' with that of '0' in the counter's font.
    for (char digit = '1'; digit <= '9'; ++digit) {
        EXPECT_EQ(counterMetrics.horizontalAdvance(QLatin1Char(digit)), counterMetrics.horizontalAdvance(QLatin1Char('0'))) << digit;
    }

    // Next on the last action ends the queue: it becomes nullopt, a toast shows, and with no run
    // the whole status hides.
    QTest::mouseClick(progress->nextButton(), Qt::LeftButton);
    EXPECT_EQ(model->sceneActionQueue(), std::nullopt);
    EXPECT_EQ(model->toast(), QStringLiteral("场景操作列表已结束"));
    EXPECT_FALSE(status->isVisible());
}

TEST_F(SceneStatusTest, TheProgressButtonsWaitForASheetABusyOperationAndScreenCleaning) {
    makeRead();
    show();
    begin(actionScene());
    SceneActionProgress *progress = status->progressCard();
    const auto buttonsEnabled = [&] { return progress->skipButton()->isEnabled() && progress->nextButton()->isEnabled(); };
    ASSERT_TRUE(buttonsEnabled());

    // Presenting any sheet, here help, disables skip and next until the sheet is cleared.
    model->present(SheetRoute::help());
    EXPECT_FALSE(buttonsEnabled());
    model->setSheet(std::nullopt);
    EXPECT_TRUE(buttonsEnabled());

    memory->suspend(MemoryGateway::Operation::write, SettingKey::dark);
    // The write of dark is held, so the model has a busy operation. That disables skip and next,
    // but not the action's own control.
    runModelTask(*model, model->set(SettingKey::dark, true));
    EXPECT_FALSE(buttonsEnabled());
    EXPECT_TRUE(progress->operation()->isEnabled()) << "the action's control waits only for its own operation";
    memory->release();
    ASSERT_TRUE(settleViews());
    EXPECT_TRUE(buttonsEnabled());

    // Screen cleaning disables the action's control as well. A click on skip then does nothing:
    // the queue stays.
    model->setCleanerActive(true);
    EXPECT_FALSE(buttonsEnabled());
    EXPECT_FALSE(progress->operation()->isEnabledTo(progress)) << "the action's control waits for screen cleaning";
    QTest::mouseClick(progress->skipButton(), Qt::LeftButton);
    EXPECT_TRUE(model->sceneActionQueue().has_value());
    model->setCleanerActive(false);
    EXPECT_TRUE(progress->operation()->isEnabledTo(progress));
}

TEST_F(SceneStatusTest, SkippingTheRestKeepsTheScene) {
    makeRead();
    show();
    // One change and one action, so both cards show. The single action is also the last, hence the
    // finishing label.
    const SceneDefinition both(QStringLiteral("both"), QStringLiteral("两者"), QStringLiteral("bolt"), QString(), 0,
                               {{SettingKey::dark, SettingValue::toggle(true)}}, {QStringLiteral("lock")});
    begin(both);
    ASSERT_TRUE(cardShown());
    ASSERT_TRUE(progressShown());
    EXPECT_EQ(status->progressCard()->nextButton()->text(), QStringLiteral("完成操作列表")) << "one action: the last";

    // Skipping ends only the action queue; the engine's run and its status card stay.
    QTest::mouseClick(status->progressCard()->skipButton(), Qt::LeftButton);
    EXPECT_EQ(model->sceneActionQueue(), std::nullopt);
    EXPECT_EQ(model->toast(), QStringLiteral("已取消后续操作"));
    EXPECT_TRUE(model->engine().active().has_value()) << "the scene still runs";
    EXPECT_TRUE(cardShown());
    EXPECT_FALSE(progressShown());
    // The scene is ended at the end so the test leaves no running scene behind.
    ASSERT_TRUE(await(model->endScene()));
}

} // namespace
