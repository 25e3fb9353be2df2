// The resolution sheet over the simulated displays: the modes offered, a pick kept across polls
// while an untouched one follows the display, another display or one gone offline, the countdown on
// the model's clock and the automatic restore, keeping, a restore that fails, the sheet's end
// restoring a pending preview, screen changes, and a preview pressed while quitting.

#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/CheckBox.h"
#include "ui/components/InfoNote.h"
#include "ui/components/SelectionMenu.h"
#include "ui/components/SheetActions.h"
#include "ui/components/Surface.h"
#include "ui/sheets/ChoiceRow.h"
#include "ui/sheets/ResolutionSheet.h"

#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using namespace vantermoor::platform::sim;
using namespace std::chrono_literals;

namespace {

// Display IDs of the two simulated displays; changeDisplay takes a list index instead, and the
// tests pair index 0 with the built-in display and index 1 with the external one.
constexpr platform::DisplayID kBuiltIn = 1;
constexpr platform::DisplayID kExternal = 2;
// The key path of the display list inside the simulated store's state, read by arrayAt and written
// back by setValueAt.
const QStringList kDisplays{QStringLiteral("displays"), QStringLiteral("list")};
// The sheet's poll period as a duration, so that timers.tick can fire the poll timer and
// timers.running can count it by its period.
constexpr auto kPoll = std::chrono::milliseconds(ResolutionSheet::pollMilliseconds);

class ResolutionSheetTest : public SheetFixture {
protected:
    // Opens the route through the fixture and returns the ResolutionSheet that shown<> finds for
    // it.
    ResolutionSheet *openResolution() {
        open(SheetRoute::resolution());
        return shown<ResolutionSheet>();
    }
    // Changes the display at that place of the simulated Mac's list.
    void changeDisplay(qsizetype index, const std::function<void(QJsonObject &)> &change) {
        // The JSON types are Qt value types, so the entry is edited as a copy, put back into the
        // array, and the array written back into the state; editing the copy alone would leave the
        // store unchanged.
        host->store().update([&](QJsonObject &state) {
            QJsonArray list = arrayAt(state, kDisplays);
            QJsonObject display = list.at(index).toObject();
            change(display);
            list.replace(index, display);
            setValueAt(state, kDisplays, list);
        });
    }
    // Returns -1 when the display has no current mode, so a comparison with any real mode ID fails
    // instead of reading an empty optional.
    std::int32_t modeOf(platform::DisplayID display) {
        const auto mode = host->displays().currentMode(display);
        return mode ? mode->ioModeID : -1;
    }
    // The rows as "<id>": "*" marks the chosen one, "当前" the current mode.
    static QStringList rows(const ResolutionSheet *sheet) {
        // Each entry is the title, then a space and the caption only when a caption exists, then "
        // *" for the chosen row, as in "1512 × 982 当前 *".
        QStringList shown;
        for (const ChoiceRow *row : sheet->modeRows()) {
            shown << row->title() + (row->caption().isEmpty() ? QString() : QStringLiteral(" ") + row->caption()) +
                         (row->isChosen() ? QStringLiteral(" *") : QString());
        }
        return shown;
    }
    // Skips the chosen row, so clicking the result always changes the pick; returns nullptr when
    // no other row has that title.
    static ChoiceRow *row(const ResolutionSheet *sheet, const QString &title) {
        for (ChoiceRow *row : sheet->modeRows()) {
            if (row->title() == title && !row->isChosen()) return row;
        }
        return nullptr;
    }
    // Sets the fixture's clock first and then fires one second of timers, so the countdown reads
    // the new time when its timer runs. The expectations below match the seconds left rounded up:
    // 15 − 0.8 = 14.2 shows 15, 15 − 1.8 = 13.2 shows 14, 15 − 14.7 = 0.3 shows 1.
    void tickAt(Date time) {
        now = time;
        timers.tick(1000ms);
        ASSERT_TRUE(settleAll());
    }
    // A preview of 1920 × 1080 on the external display from its sheet; its time starts now.
    void previewExternal(ResolutionSheet *sheet) {
        // Mode 207 is the external display's mode before the preview; the later tests expect a
        // restore to return to it.
        sheet->chooseDisplay(kExternal);
        sheet->chooseMode(203);
        sheet->previewButton()->click();
        ASSERT_EQ(modeOf(kExternal), 203);
    }
};

TEST_F(ResolutionSheetTest, TheChosenDisplaysModesAreOfferedWithItsCurrentModeFirst) {
    // The external display has no scaled mode.
    changeDisplay(1, [](QJsonObject &display) {
        // Keeps only the modes whose width equals their pixel width, so the external display has
        // no scaled mode left.
        QJsonArray modes;
        for (const QJsonValue &mode : display.value(QStringLiteral("modes")).toArray()) {
            const QJsonObject entry = mode.toObject();
            if (entry.value(QStringLiteral("width")) == entry.value(QStringLiteral("pixelWidth"))) modes.append(entry);
        }
        display.insert(QStringLiteral("modes"), modes);
        // Makes 209 the current mode, so switching to the external display picks it: the 2560 ×
        // 1440 row below.
        display.insert(QStringLiteral("currentMode"), 209);
    });
    ResolutionSheet *sheet = openResolution();
    QStringList entries;
    // The menu's entries in their order, so the built-in display must come first.
    for (const QAction *action : sheet->displayMenu()->menu()->actions()) entries << action->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("内建视网膜显示器 · 主显示器"), QStringLiteral("LG UltraFine")}));
    EXPECT_EQ(sheet->displayMenu()->valueLabel(), QStringLiteral("内建视网膜显示器 · 主显示器"));
    const QStringList scaled = rows(sheet);
    EXPECT_EQ(scaled.first(), QStringLiteral("1512 × 982 当前 *"));
    EXPECT_EQ(scaled.size(), 11) << scaled.join(QLatin1Char('|')).toStdString();
    // Only the first row carries the current-mode caption.
    EXPECT_FALSE(scaled.mid(1).join(QString()).contains(QStringLiteral("当前")));
    EXPECT_FALSE(sheet->previewButton()->isEnabled()) << "the current mode is picked";
    // Showing every mode adds one row; the second click turns it off again before the display
    // changes, so the external display's list starts from the short view.
    sheet->showAllBox()->click();
    EXPECT_EQ(rows(sheet).size(), 12) << "with the mode of one pixel per point";
    sheet->showAllBox()->click();

    // Another display: its current mode is picked; only it until every mode shows.
    sheet->displayMenu()->menu()->actions().last()->trigger();
    EXPECT_EQ(sheet->displayID(), kExternal);
    EXPECT_EQ(sheet->modeID(), 209);
    EXPECT_EQ(rows(sheet), QStringList{QStringLiteral("2560 × 1440 当前 *")});
    EXPECT_FALSE(sheet->previewButton()->isEnabled());
    // The full list is needed here because the 1920 × 1080 row is not in the short view; with
    // these modes its ID is 205.
    sheet->showAllBox()->click();
    row(sheet, QStringLiteral("1920 × 1080"))->click();
    EXPECT_EQ(sheet->modeID(), 205);
    EXPECT_TRUE(sheet->previewButton()->isEnabled());
    // The first row's accessible name joins its title, its pixel size and its refresh rate.
    EXPECT_EQ(sheet->modeRows().first()->accessibleName(), QStringLiteral("分辨率 2560 × 1440，2560 × 1440 像素 · 60 Hz"));

    // Asleep or mirrored: said, and not previewed.
    changeDisplay(1, [](QJsonObject &display) { display.insert(QStringLiteral("mirrored"), true); });
    // The mirrored flag reaches the sheet only once it reads the displays again.
    sheet->reload(false);
    EXPECT_TRUE(sheet->unusableNote()->isVisible());
    EXPECT_FALSE(sheet->previewButton()->isEnabled());
}

TEST_F(ResolutionSheetTest, APickSurvivesPollsWhileAnUntouchedOneFollowsTheDisplay) {
    ResolutionSheet *sheet = openResolution();
    // Opening the sheet starts exactly one poll timer.
    EXPECT_EQ(timers.running(kPoll), 1u);
    // Changed in the system settings while the pick is the current mode: the screen change moves
    // the pick along.
    changeDisplay(0, [](QJsonObject &display) { display.insert(QStringLiteral("currentMode"), 105); });
    // No poll is ticked here, so the pick moves on the screen-change notification alone.
    ASSERT_TRUE(spinUntil([sheet] { return sheet->modeID() == 105; }));
    EXPECT_EQ(rows(sheet).first(), QStringLiteral("1352 × 878 当前 *"));

    // Picking another row makes the pick the user's: three polls and then a new current mode leave
    // it where it is, while the first row shows the new current mode without the mark.
    row(sheet, QStringLiteral("1147 × 745"))->click();
    const std::int32_t picked = sheet->modeID();
    for (int poll = 0; poll < 3; ++poll) timers.tick(kPoll);
    changeDisplay(0, [](QJsonObject &display) { display.insert(QStringLiteral("currentMode"), 107); });
    timers.tick(kPoll);
    EXPECT_EQ(sheet->modeID(), picked);
    EXPECT_EQ(rows(sheet).first(), QStringLiteral("1512 × 982 当前"));

    // The chosen display goes offline: the first one is chosen, with its current mode.
    sheet->chooseDisplay(kExternal);
    changeDisplay(1, [](QJsonObject &display) { display.insert(QStringLiteral("online"), false); });
    timers.tick(kPoll);
    EXPECT_EQ(sheet->displayID(), kBuiltIn);
    EXPECT_EQ(sheet->modeID(), 107);
    EXPECT_EQ(sheet->displays().size(), 1u);

    // Closing the sheet through the model stops the poll timer.
    model->setSheet(std::nullopt);
    EXPECT_EQ(timers.running(kPoll), 0u);
}

TEST_F(ResolutionSheetTest, ThePreviewCountsDownOnTheModelsClockAndComesBackRestored) {
    // The model is started and settled before the start time is taken, so the countdown begins
    // from this clock reading.
    model->start();
    ASSERT_TRUE(settleAll());
    const Date start = now;
    ResolutionSheet *sheet = openResolution();
    previewExternal(sheet);
    // While the preview is pending the keep card replaces the chooser, the cancel button is
    // disabled and the model blocks closing; Escape then leaves the sheet open.
    EXPECT_TRUE(sheet->keepCard()->isVisible());
    EXPECT_FALSE(sheet->chooser()->isVisible());
    EXPECT_FALSE(sheet->previewButton()->isVisible());
    EXPECT_FALSE(sheet->actions()->cancelButton()->isEnabled());
    EXPECT_TRUE(model->sheetClosingBlocked());
    EXPECT_EQ(sheet->keepTitle()->text(), QStringLiteral("是否保留此分辨率？"));
    EXPECT_EQ(sheet->keepLine()->text(), QStringLiteral("将在 15 秒后恢复原设置"));
    press(Qt::Key_Escape);
    EXPECT_EQ(sheetID(), QStringLiteral("resolution"));

    // Polls and screen changes wait while the preview is pending.
    changeDisplay(0, [](QJsonObject &display) { display.insert(QStringLiteral("currentMode"), 105); });
    timers.tick(kPoll);
    spin();
    // The built-in display still shows 107, because neither the poll nor the screen change was
    // read during the preview.
    EXPECT_EQ(sheet->displays().front().currentModeID, 107);

    tickAt(start + 0.8);
    EXPECT_EQ(sheet->keepLine()->text(), QStringLiteral("将在 15 秒后恢复原设置"));
    tickAt(start + 1.8);
    EXPECT_EQ(sheet->keepLine()->text(), QStringLiteral("将在 14 秒后恢复原设置"));
    tickAt(start + 14.7);
    EXPECT_EQ(sheet->keepLine()->text(), QStringLiteral("将在 1 秒后恢复原设置"));
    tickAt(start + 15);
    // At 15 seconds the external display is restored to its earlier mode without any click.
    EXPECT_EQ(modeOf(kExternal), 207);
    EXPECT_EQ(model->toast(), QStringLiteral("已结束分辨率预览，保留你之后的手动修改"));
    EXPECT_FALSE(sheet->keepCard()->isVisible());
    EXPECT_TRUE(sheet->chooser()->isVisible());
    EXPECT_TRUE(sheet->actions()->cancelButton()->isEnabled());
    EXPECT_EQ(sheet->displayID(), kExternal);
    EXPECT_EQ(sheet->modeID(), 207) << "the display's mode as it is now";
    // The built-in display's 105, set during the preview, is read only now.
    EXPECT_EQ(sheet->displays().front().currentModeID, 105) << "read again once the preview ended";
}

TEST_F(ResolutionSheetTest, KeepingSavesTheModeWhichTheListsThenShowAsCurrent) {
    ResolutionSheet *sheet = openResolution();
    previewExternal(sheet);
    // Keeping clears the model's resolution token and unblocks closing; the previewed mode stays
    // picked and is now listed as current.
    sheet->keepButton()->click();
    EXPECT_EQ(model->toast(), QStringLiteral("已保存分辨率"));
    EXPECT_FALSE(model->resolutionToken());
    EXPECT_TRUE(sheet->chooser()->isVisible());
    EXPECT_EQ(sheet->modeID(), 203);
    EXPECT_EQ(rows(sheet).first(), QStringLiteral("1920 × 1080 当前 *"));
    EXPECT_FALSE(model->sheetClosingBlocked());
}

TEST_F(ResolutionSheetTest, ARestoreThatFailsKeepsBothButtonsAndTheSheetHeld) {
    ResolutionSheet *sheet = openResolution();
    previewExternal(sheet);
    // Makes the restore's setMode call on the external display fail; the second restore click
    // below succeeds, so the fault does not hit that call.
    fault(QStringLiteral("displays.setMode"), QString::number(kExternal), CallFaultKind::Fail, 0, 1);
    sheet->restoreButton()->click();
    // After the failed restore both buttons stay enabled for a retry or a keep, the cancel button
    // stays disabled and closing stays blocked.
    EXPECT_EQ(sheet->keepTitle()->text(), QStringLiteral("恢复未完成，请重试"));
    EXPECT_EQ(sheet->keepLine()->text(), QStringLiteral("可重新恢复，或在系统设置中检查显示器。"));
    EXPECT_TRUE(sheet->restoreButton()->isEnabled());
    EXPECT_TRUE(sheet->keepButton()->isEnabled());
    EXPECT_FALSE(sheet->actions()->cancelButton()->isEnabled());
    EXPECT_TRUE(model->sheetClosingBlocked());
    EXPECT_TRUE(model->banner().startsWith(QStringLiteral("恢复原分辨率失败，请在系统设置中恢复")));

    sheet->restoreButton()->click();
    // The retry restores the earlier mode and brings the chooser and the cancel button back.
    EXPECT_EQ(modeOf(kExternal), 207);
    EXPECT_TRUE(sheet->chooser()->isVisible());
    EXPECT_TRUE(sheet->actions()->cancelButton()->isEnabled());
}

TEST_F(ResolutionSheetTest, TheSheetsEndRestoresAPendingPreviewButItsWindowHidingDoesNot) {
    ResolutionSheet *sheet = openResolution();
    previewExternal(sheet);
    // Hiding and showing the window leaves the preview pending: the mode stays 203 and the token
    // is held.
    window->hide();
    window->show();
    EXPECT_EQ(modeOf(kExternal), 203);
    EXPECT_TRUE(model->resolutionToken());

    // The model's own closing, which no block holds back.
    model->setSheet(std::nullopt);
    // The restore is checked only after the widgets left for deletion are gone.
    deleteLeftWidgets();
    EXPECT_EQ(modeOf(kExternal), 207);
    EXPECT_FALSE(model->resolutionToken());
    EXPECT_EQ(model->toast(), QStringLiteral("已结束分辨率预览，保留你之后的手动修改"));
}

TEST_F(ResolutionSheetTest, APreviewPressedWhileQuittingChangesNothing) {
    ResolutionSheet *sheet = openResolution();
    sheet->chooseDisplay(kExternal);
    sheet->chooseMode(203);
    // Shutdown begins before the click, so the preview press changes no mode and takes no token;
    // the shutdown must still finish.
    auto quitting = model->shutdown();
    sheet->previewButton()->click();
    EXPECT_EQ(modeOf(kExternal), 207);
    EXPECT_FALSE(model->resolutionToken());
    ASSERT_TRUE(await(std::move(quitting)));
}

TEST_F(ResolutionSheetTest, TheSecondsAreDrawnInDigitsOfEqualWidth) {
    ResolutionSheet *sheet = openResolution();
    const QFontMetricsF metrics(sheet->keepLine()->font());
    // Each digit from 1 to 9 must advance as far as '0' in the keep line's font, so the
    // countdown's width stays the same while its number changes.
    for (char digit = '1'; digit <= '9'; ++digit) {
        EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), metrics.horizontalAdvance(QLatin1Char('0'))) << digit;
    }
}

} // namespace
