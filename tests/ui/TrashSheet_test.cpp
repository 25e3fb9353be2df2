// The Trash sheet over the simulated Mac: what each state lets the user do, looking at the Trash,
// emptying it through the Finder's script (closing only its own sheet, then the toast), and the
// failures that keep the sheet open with the tick kept and the runner's sentence in the banner.

#include "services/CleanupService.h"
#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "support/TrashFailures.h"
#include "ui/components/CheckBox.h"
#include "ui/components/ProgressIndicator.h"
#include "ui/components/SheetActions.h"
#include "ui/sheets/TrashSheet.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using namespace vantermoor::platform::sim;

namespace {

// Adds a Trash folder holding one file to the shared sheet fixture, so emptying has something to
// remove and a failure can be seen to leave it.
class TrashSheetTest : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        // The folder path comes from the model's cleanup service. `mkpath` creates it because the
        // simulated home may not have it yet.
        trashFolder = model->cleanup().trashFolder();
        ASSERT_TRUE(QDir().mkpath(trashFolder));
        // The tests later expect exactly this one entry, under this name, to remain after a
        // failure.
        QFile file(trashFolder + QStringLiteral("/报告.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("pdf");
    }

    // Opens the trash route through the fixture and returns the sheet it shows.
    TrashSheet *openTrash() {
        open(SheetRoute::trash());
        return shown<TrashSheet>();
    }
    // Lists hidden entries too, but not "." and "..". An empty list therefore means the folder
    // really is empty.
    QStringList trash() const { return QDir(trashFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    // What can be used now: the button to look, the tick, cancel, the button to empty.
    static std::vector<bool> enabled(const TrashSheet *sheet) {
        // The order is: look at Trash, tick, cancel, empty. Every expected vector in the tests
        // follows this order.
        return {sheet->showTrashButton()->isEnabled(), sheet->confirmBox()->isEnabled(), sheet->actions()->cancelButton()->isEnabled(),
                sheet->emptyButton()->isEnabled()};
    }

    QString trashFolder;
};

TEST_F(TrashSheetTest, EmptyingWaitsForTheTickAndHoldsTheSheetUntilTheFinderIsDone) {
    TrashSheet *sheet = openTrash();
    // Before the tick, only the empty button is disabled.
    EXPECT_EQ(enabled(sheet), (std::vector<bool>{true, true, true, false})) << "reviewing";
    EXPECT_FALSE(sheet->spinner()->isVisible());
    sheet->confirmBox()->click();
    EXPECT_EQ(enabled(sheet), (std::vector<bool>{true, true, true, true})) << "confirmed";
    // Return never empties the Trash.
    press(Qt::Key_Return);
    // The Return press just before this must not have started the work.
    EXPECT_FALSE(sheet->isWorking());

    sheet->emptyButton()->click();
    // While emptying, only the button to look at the Trash stays usable.
    EXPECT_EQ(enabled(sheet), (std::vector<bool>{true, false, false, false})) << "emptying";
    EXPECT_TRUE(sheet->spinner()->isVisible());
    // The model refuses to close the sheet for as long as the work runs. The next two attempts
    // rely on that.
    EXPECT_TRUE(model->sheetClosingBlocked());
    press(Qt::Key_Escape);
    closeSheetWindow();
    EXPECT_TRUE(sheetShown()) << "neither Escape nor the close command closes it";
    // Looking at the Trash is still allowed mid-work and must not disturb the run.
    sheet->showTrashButton()->click();

    // Lets the simulated tool run finish before the outcome is checked.
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->sheet(), std::nullopt);
    EXPECT_FALSE(model->sheetClosingBlocked());
    EXPECT_EQ(model->toast(), QStringLiteral("废纸篓已清空"));
    EXPECT_EQ(model->banner(), QString());
    EXPECT_EQ(trash(), QStringList());
    // Exactly one run, asking the Finder through `osascript` to empty the Trash.
    const std::vector<ToolRun> runs = host->toolRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().tool, QStringLiteral("osascript"));
    EXPECT_EQ(runs.front().arguments, (QStringList{QStringLiteral("-e"), QStringLiteral("tell application \"Finder\" to empty trash")}));
}

TEST_F(TrashSheetTest, LookingAtTheTrashOpensItsFolderEvenWhenEmptyAndChangesNothing) {
    // Removes and recreates the folder so it exists but is empty.
    ASSERT_TRUE(QDir(trashFolder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(trashFolder));
    TrashSheet *sheet = openTrash();
    sheet->showTrashButton()->click();
    // The folder opens as a file URL of the simulated home's ".Trash". Nothing is run and the
    // sheet stays as it was.
    EXPECT_EQ(openedAddresses(), QStringList{QUrl::fromLocalFile(host->userFolders().home() + QStringLiteral("/.Trash")).toString()});
    EXPECT_EQ(enabled(sheet), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(sheetID(), QStringLiteral("trash"));
}

TEST_F(TrashSheetTest, AFailureKeepsTheSheetOpenWithTheTickAndTellsTheRunnersSentence) {
    // Runs each failure case in turn on the same fixture.
    for (const TrashFailure &c : trashFailures()) {
        SCOPED_TRACE(c.name);
        const double timeout = c.timeout;
        // Replaces the sheet factory so the sheet is built with this case's time-out.
        makeSheet = [timeout](AppModel &shown, const SheetRoute &route) { return RouteSheet::framing(shown, route, new TrashSheet(shown, route, timeout)); };
        // Clears any banner left by the previous case.
        model->setBanner(QString());
        ToolFault fault = c.fault;
        // The fault applies to one run only, so it cannot leak into the next case.
        fault.times = 1;
        host->scriptToolFault(fault);

        TrashSheet *sheet = openTrash();
        sheet->confirmBox()->click();
        sheet->emptyButton()->click();
        ASSERT_TRUE(settleAll());
        EXPECT_EQ(model->banner(), c.sentence);
        EXPECT_EQ(model->toast(), QString());
        EXPECT_EQ(sheetID(), QStringLiteral("trash"));
        EXPECT_TRUE(sheet->isConfirmed()) << "ready for another try";
        EXPECT_EQ(enabled(sheet), (std::vector<bool>{true, true, true, true}));
        EXPECT_FALSE(model->sheetClosingBlocked());
        // The file is still there, so a failed run deleted nothing.
        EXPECT_EQ(trash(), QStringList{QStringLiteral("报告.pdf")});
        // Closes the sheet and deletes its leftover widgets so the next case opens a fresh one.
        model->setSheet(std::nullopt);
        deleteLeftWidgets();
    }
}

// While the work runs, another sheet replaces this one. The later success still shows the toast
// but must not close the help sheet.
TEST_F(TrashSheetTest, ASuccessClosesOnlyItsOwnSheetAndIsToldAnyway) {
    TrashSheet *sheet = openTrash();
    sheet->confirmBox()->click();
    sheet->emptyButton()->click();
    // Something of the model's own shows another sheet meanwhile.
    model->setSheet(SheetRoute::help());
    deleteLeftWidgets();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(sheetID(), QStringLiteral("help"));
    EXPECT_EQ(model->toast(), QStringLiteral("废纸篓已清空"));
    EXPECT_EQ(trash(), QStringList());
}

TEST_F(TrashSheetTest, AFailureWhileItsWindowIsHiddenStillEndsTheBlock) {
    // The Finder never answers; the window goes away before the time-out.
    const TrashFailure hanging = trashFailures().back();
    // A 0.2 time-out lets the hanging run fail quickly.
    makeSheet = [](AppModel &shown, const SheetRoute &route) { return RouteSheet::framing(shown, route, new TrashSheet(shown, route, 0.2)); };
    ToolFault fault = hanging.fault;
    fault.times = 1;
    host->scriptToolFault(fault);
    TrashSheet *sheet = openTrash();
    sheet->confirmBox()->click();
    sheet->emptyButton()->click();
    ASSERT_TRUE(model->sheetClosingBlocked());
    // Hides the window while the work is still blocking closing.
    window->hide();

    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->banner(), hanging.sentence);
    EXPECT_FALSE(model->sheetClosingBlocked()) << "the block ended with the work";
    // Presenting another sheet must not beep. A beep would mean the block from the hidden sheet
    // was still held.
    const std::size_t beeps = host->beeps();
    model->present(SheetRoute::help());
    EXPECT_EQ(host->beeps(), beeps);
    EXPECT_EQ(sheetID(), QStringLiteral("help"));
}

} // namespace
