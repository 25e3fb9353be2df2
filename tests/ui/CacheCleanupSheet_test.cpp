// The Xcode cache sheet over real folders in the simulated user's home: the scan when shown, ticks
// and the confirmation they ask for again, the total, rescans keeping the ticks of caches still
// found, Xcode running (on every update, on activation, at the press), moving exactly the scanned
// candidates, a folder replaced after the scan, and scans and moves that end after the sheet.

#include "app/ByteCount.h"
#include "platform/sim/WorkspaceState.h"
#include "support/PrintTo.h"
#include "support/SheetFixture.h"
#include "ui/components/CheckBox.h"
#include "ui/components/InfoNote.h"
#include "ui/components/InlineError.h"
#include "ui/components/SheetActions.h"
#include "ui/sheets/CacheCleanupSheet.h"
#include "ui/sheets/SheetSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;
using namespace vantermoor::platform::sim;

namespace {

class CacheCleanupSheetTest : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        home = host->userFolders().home();
        derivedData = home + QStringLiteral("/Library/Developer/Xcode/DerivedData");
    }

    static void write(const QString &path, qsizetype bytes = 8192) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    // The caches of two projects, one named with an ampersand, and the module cache.
    void writeCaches() {
        write(derivedData + QStringLiteral("/Alpha-abc/Build/Products/app.o"));
        write(derivedData + QStringLiteral("/Alpha-abc/Index.noindex/DataStore/v5"));
        write(derivedData + QStringLiteral("/Tom & Jerry-xyz/Build/a.o"), 16384);
        write(derivedData + QStringLiteral("/ModuleCache.noindex/Foundation.pcm"));
    }

    CacheCleanupSheet *openCaches() {
        open(SheetRoute::caches());
        auto *sheet = shown<CacheCleanupSheet>();
        EXPECT_TRUE(spinUntil([sheet] { return !sheet->isScanning(); }));
        return sheet;
    }
    static QStringList names(const CacheCleanupSheet *sheet) {
        QStringList shown;
        for (const CacheRow *row : sheet->rows()) shown << row->checkBox()->label() + (row->checkBox()->isChecked() ? QStringLiteral(" ✓") : QString());
        return shown;
    }
    static CacheRow *row(const CacheCleanupSheet *sheet, const QString &name) {
        for (CacheRow *row : sheet->rows()) {
            if (row->checkBox()->label() == name) return row;
        }
        return nullptr;
    }
    static void tick(const CacheCleanupSheet *sheet, const QString &name) { row(sheet, name)->checkBox()->click(); }
    QStringList trash() const { return QDir(home + QStringLiteral("/.Trash")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    void startXcode() { ASSERT_TRUE(await(host->workspace().openApplication(QStringLiteral("/Applications/Xcode.app")))); }
    void quitXcode() {
        host->store().update([](QJsonObject &state) { terminateApplications(state, QStringLiteral("Xcode")); });
    }

    QString home;
    QString derivedData;
};

TEST_F(CacheCleanupSheetTest, AScanStartsWhenShownAndEndsInTheListOrSaysNothingWasFound) {
    model->present(SheetRoute::caches());
    auto *sheet = shown<CacheCleanupSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isScanning());
    EXPECT_TRUE(sheet->scanningLine()->isVisible());
    EXPECT_FALSE(sheet->rescanButton()->isEnabled());
    EXPECT_FALSE(sheet->moveButton()->isEnabled());
    EXPECT_TRUE(sheet->actions()->cancelButton()->isEnabled());
    ASSERT_TRUE(spinUntil([sheet] { return !sheet->isScanning(); }));
    EXPECT_TRUE(sheet->emptyState()->isVisible());
    EXPECT_FALSE(sheet->list()->isVisible());
    EXPECT_TRUE(sheet->rescanButton()->isEnabled());

    // A scan that cannot list the caches before any result: the reason, no list, no empty text.
    write(derivedData, 10);
    model->setSheet(std::nullopt);
    deleteLeftWidgets();
    sheet = openCaches();
    EXPECT_TRUE(sheet->error().startsWith(QStringLiteral("读取文件夹"))) << sheet->error().toStdString();
    EXPECT_TRUE(sheet->inlineError()->isVisible());
    EXPECT_FALSE(sheet->emptyState()->isVisible());
    EXPECT_FALSE(sheet->list()->isVisible());
    EXPECT_TRUE(sheet->rescanButton()->isEnabled());
}

TEST_F(CacheCleanupSheetTest, TicksAskForTheConfirmationAgainAndRescansKeepTheTicksOfCachesStillFound) {
    writeCaches();
    CacheCleanupSheet *sheet = openCaches();
    EXPECT_EQ(names(sheet), (QStringList{QStringLiteral("Alpha-abc / Build"), QStringLiteral("Alpha-abc / Index.noindex"),
                                         QStringLiteral("ModuleCache.noindex"), QStringLiteral("Tom & Jerry-xyz / Build")}))
        << "nothing ticked; names verbatim";
    EXPECT_EQ(row(sheet, QStringLiteral("Alpha-abc / Build"))->pathLabel()->text(), QStringLiteral("~/Library/Developer/Xcode/DerivedData/Alpha-abc/Build"));
    EXPECT_EQ(row(sheet, QStringLiteral("Tom & Jerry-xyz / Build"))->sizeLabel()->text(), formatByteCount(16384));
    EXPECT_FALSE(sheet->selectionCount()->isVisible());
    EXPECT_FALSE(sheet->confirmCard()->isVisible());

    tick(sheet, QStringLiteral("Tom & Jerry-xyz / Build"));
    tick(sheet, QStringLiteral("Alpha-abc / Build"));
    EXPECT_EQ(sheet->selectionCount()->text(), QStringLiteral("已选择 2 项"));
    EXPECT_EQ(sheet->selectionTotal()->text(), formatByteCount(sheet->selectedBytes()));
    EXPECT_EQ(sheet->selectedBytes(), sheet->items()[0].bytes + sheet->items()[3].bytes);
    EXPECT_TRUE(sheet->confirmCard()->isVisible());
    EXPECT_FALSE(sheet->moveButton()->isEnabled());
    sheet->confirmBox()->click();
    EXPECT_TRUE(sheet->moveButton()->isEnabled());

    // Any change of the ticks asks again.
    tick(sheet, QStringLiteral("ModuleCache.noindex"));
    EXPECT_FALSE(sheet->isConfirmed());
    EXPECT_FALSE(sheet->moveButton()->isEnabled());

    // A rescan keeps the ticks of the caches it finds again, drops the others, and asks again.
    sheet->confirmBox()->click();
    ASSERT_TRUE(QDir(derivedData + QStringLiteral("/ModuleCache.noindex")).removeRecursively());
    sheet->rescanButton()->click();
    EXPECT_TRUE(sheet->isScanning());
    EXPECT_FALSE(sheet->isConfirmed());
    EXPECT_TRUE(sheet->list()->isVisible()) << "the previous list stays";
    EXPECT_FALSE(sheet->moveButton()->isEnabled());
    ASSERT_TRUE(spinUntil([sheet] { return !sheet->isScanning(); }));
    EXPECT_EQ(names(sheet), (QStringList{QStringLiteral("Alpha-abc / Build ✓"), QStringLiteral("Alpha-abc / Index.noindex"),
                                         QStringLiteral("Tom & Jerry-xyz / Build ✓")}));
    EXPECT_EQ(sheet->selected().size(), 2);
}

TEST_F(CacheCleanupSheetTest, WhileXcodeRunsNothingMovesAndTheSheetSaysWhy) {
    writeCaches();
    CacheCleanupSheet *sheet = openCaches();
    tick(sheet, QStringLiteral("Alpha-abc / Build"));
    sheet->confirmBox()->click();
    ASSERT_TRUE(sheet->moveButton()->isEnabled());

    // Xcode starts while the sheet shows: the press finds it and does nothing.
    startXcode();
    sheet->moveButton()->click();
    EXPECT_FALSE(sheet->isMoving());
    EXPECT_TRUE(sheet->xcodeNote()->isVisible());
    EXPECT_FALSE(sheet->moveButton()->isEnabled());
    EXPECT_EQ(trash(), QStringList());

    // Xcode quits while the user is elsewhere; coming back to the window looks again.
    quitXcode();
    QEvent activation(QEvent::ActivationChange);
    sheetWindow()->activateWindow();
    QCoreApplication::sendEvent(sheet, &activation);
    EXPECT_FALSE(sheet->xcodeNote()->isVisible());
    EXPECT_TRUE(sheet->moveButton()->isEnabled());

    // Any update of the sheet looks as well.
    startXcode();
    tick(sheet, QStringLiteral("Alpha-abc / Index.noindex"));
    EXPECT_TRUE(sheet->xcodeNote()->isVisible());
}

TEST_F(CacheCleanupSheetTest, MovingTakesTheScannedCandidatesHoldsTheSheetAndScansAgain) {
    writeCaches();
    CacheCleanupSheet *sheet = openCaches();
    tick(sheet, QStringLiteral("Alpha-abc / Index.noindex"));
    tick(sheet, QStringLiteral("Tom & Jerry-xyz / Build"));
    tick(sheet, QStringLiteral("ModuleCache.noindex"));
    sheet->confirmBox()->click();
    sheet->moveButton()->click();
    EXPECT_TRUE(sheet->isMoving());
    EXPECT_TRUE(model->sheetClosingBlocked());
    for (const CacheRow *row : sheet->rows()) EXPECT_FALSE(row->checkBox()->isEnabled());
    EXPECT_FALSE(sheet->confirmBox()->isEnabled());
    EXPECT_FALSE(sheet->rescanButton()->isEnabled());
    EXPECT_FALSE(sheet->actions()->cancelButton()->isEnabled());
    press(Qt::Key_Escape);
    EXPECT_EQ(sheetID(), QStringLiteral("caches"));

    ASSERT_TRUE(spinUntil([sheet] { return !sheet->isMoving() && !sheet->isScanning(); }));
    EXPECT_EQ(model->toast(), QStringLiteral("已将 3 项缓存移到废纸篓"));
    EXPECT_EQ(names(sheet), QStringList{QStringLiteral("Alpha-abc / Build")}) << "the moved caches are gone after the rescan";
    EXPECT_TRUE(sheet->selected().isEmpty());
    EXPECT_FALSE(model->sheetClosingBlocked());
    EXPECT_EQ(trash().size(), 3);
}

TEST_F(CacheCleanupSheetTest, AFolderReplacedAfterTheScanStopsTheMoveWhereItIs) {
    writeCaches();
    CacheCleanupSheet *sheet = openCaches();
    tick(sheet, QStringLiteral("Alpha-abc / Build"));
    tick(sheet, QStringLiteral("Alpha-abc / Index.noindex"));
    tick(sheet, QStringLiteral("ModuleCache.noindex"));
    sheet->confirmBox()->click();
    // The second one is replaced by a folder of the same path (the old one kept aside, so the new
    // one cannot reuse its file number): its path alone would pass.
    const QString index = derivedData + QStringLiteral("/Alpha-abc/Index.noindex");
    ASSERT_TRUE(QDir().rename(index, index + QStringLiteral(".old")));
    ASSERT_TRUE(QDir().mkpath(index));

    const std::vector<CacheCandidate> listed = sheet->items();
    sheet->moveButton()->click();
    ASSERT_TRUE(spinUntil([sheet] { return !sheet->isMoving(); }));
    EXPECT_EQ(sheet->error(), QStringLiteral("已移入废纸篓 1 项；“Alpha-abc / Index.noindex”未完成：缓存目录在扫描后已被替换，请重新扫描"));
    EXPECT_FALSE(sheet->isConfirmed());
    EXPECT_FALSE(sheet->isScanning()) << "no rescan";
    EXPECT_EQ(sheet->items(), listed);
    EXPECT_EQ(sheet->selected().size(), 3);
    EXPECT_EQ(trash(), QStringList{QStringLiteral("Build")});
    EXPECT_TRUE(QFileInfo(derivedData + QStringLiteral("/ModuleCache.noindex")).isDir()) << "the rest is not touched";
    EXPECT_EQ(model->banner(), QString());
    EXPECT_EQ(model->toast(), QString());
}

TEST_F(CacheCleanupSheetTest, AScanOrAMoveThatEndsAfterTheSheetReportsOnlyThroughTheModel) {
    writeCaches();
    // Closed while its first scan runs: the scan ends with no one to tell.
    model->present(SheetRoute::caches());
    ASSERT_TRUE(shown<CacheCleanupSheet>()->isScanning());
    model->setSheet(std::nullopt);
    deleteLeftWidgets();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->banner(), QString());

    // Gone while it moves: the count still reaches the toast.
    CacheCleanupSheet *sheet = openCaches();
    tick(sheet, QStringLiteral("ModuleCache.noindex"));
    sheet->confirmBox()->click();
    sheet->moveButton()->click();
    model->setSheet(std::nullopt);
    deleteLeftWidgets();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->toast(), QStringLiteral("已将 1 项缓存移到废纸篓"));

    // Or the failure the sheet would have shown reaches the banner.
    sheet = openCaches();
    tick(sheet, QStringLiteral("Alpha-abc / Build"));
    sheet->confirmBox()->click();
    ASSERT_TRUE(QDir(derivedData + QStringLiteral("/Alpha-abc/Build")).removeRecursively());
    sheet->moveButton()->click();
    model->setSheet(std::nullopt);
    deleteLeftWidgets();
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(model->banner(), QStringLiteral("已移入废纸篓 0 项；“Alpha-abc / Build”未完成：缓存路径已变化或超出允许范围，请重新扫描"));
}

} // namespace
