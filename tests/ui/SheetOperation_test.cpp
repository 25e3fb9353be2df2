// The one helper of a sheet's long-running operation, on a real model with a real action bar: what
// it holds from the call to the end of the work (the busy id, the bar's block, on the screen or
// not), where a failure goes while the sheet is there and once it has gone, and that nothing is
// reached once the model itself has gone.

#include "app/model/AppModel.h"
#include "core/Error.h"
#include "support/AppModelFixture.h"
#include "support/PrintTo.h"
#include "ui/components/ModelTask.h"
#include "ui/components/SheetActions.h"
#include "ui/sheets/SheetOperation.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace vantermoor;
using namespace vantermoor::testing;
using namespace vantermoor::ui;

namespace {

// Work the test ends: a value, or a failure with a sentence for the user.
class HeldWork {
public:
    HeldWork() { m_promise.start(); }
    QCoro::Task<int> task() { return wait(m_promise.future()); }
    void succeed(int value) {
        m_promise.addResult(value);
        m_promise.finish();
    }
    void fail(const QString &sentence) {
        m_promise.setException(std::make_exception_ptr(VantermoorError(sentence)));
        m_promise.finish();
    }

private:
    static QCoro::Task<int> wait(QFuture<int> future) {
        const int value = co_await future;
        co_return value;
    }
    QPromise<int> m_promise;
};

// A sheet: a window with its action bar, made while its route shows, and what it was told.
struct Sheet {
    explicit Sheet(AppModel &model) : window(std::make_unique<QWidget>()) {
        auto *column = new QVBoxLayout(window.get());
        bar = new SheetActions(model, QStringLiteral("取消"));
        column->addWidget(bar);
        window->show();
    }
    SheetOutcome<int> outcome() {
        SheetOutcome<int> outcome;
        outcome.shown = [this](int value) { shown = value; };
        outcome.failed = [this](const QString &failure) { line = failure; };
        outcome.ended = [this] { ++ended; };
        return outcome;
    }

    std::unique_ptr<QWidget> window;
    SheetActions *bar;
    std::optional<int> shown;
    QString line;
    int ended = 0;
};

class SheetOperationTest : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        make();
        model->present(SheetRoute::trash());
    }
    bool settled() { return spinUntil([] { return runningModelTasks() == 0; }); }

    // Starts the emptying of the Trash in `sheet` (the busy id "trash", the bar blocked), its
    // success told in `told`.
    void emptyTrash(Sheet &sheet, HeldWork &work) {
        SheetOutcome<int> outcome = sheet.outcome();
        outcome.succeeded = [this](AppModel &, const int &value) { told = value; };
        runSheetOperation(*model, *sheet.window, sheet.bar, SheetWork{QStringLiteral("trash"), true}, work.task(), std::move(outcome));
    }
    std::optional<int> told;
};

TEST_F(SheetOperationTest, TheBusyIdAndTheBlockLastFromTheCallToTheEndOfTheWorkOnTheScreenOrNot) {
    Sheet sheet(*model);
    HeldWork work;
    emptyTrash(sheet, work);
    EXPECT_TRUE(model->busy().contains(QStringLiteral("trash"))) << "taken within the call";
    EXPECT_TRUE(sheet.bar->isBlocked());
    EXPECT_TRUE(model->sheetClosingBlocked());

    // The window goes off the screen while the work runs; its end frees the sheet all the same.
    sheet.window->hide();
    work.succeed(3);
    ASSERT_TRUE(settled());
    EXPECT_EQ(told, 3);
    EXPECT_EQ(sheet.shown, 3);
    EXPECT_EQ(sheet.ended, 1);
    EXPECT_FALSE(model->busy().contains(QStringLiteral("trash")));
    EXPECT_FALSE(sheet.bar->isBlocked());
    EXPECT_FALSE(model->sheetClosingBlocked());
}

TEST_F(SheetOperationTest, AFailureGoesToTheSheetsLineWhileItIsThereAndOnceItHasGoneToTheBannerUnlessDropped) {
    // A closed sheet is deleted later: until then it lingers, and still counts as gone.
    enum class Goes { stays, closed, deleted };
    struct Case {
        const char *name;
        Goes goes;
        bool ownLine;          // the sheet has a line of its own
        bool reportsWhenGone;
        QString line;
        QString banner;
    };
    const QString sentence = QStringLiteral("操作未完成");
    for (const Case &c : {Case{"in the sheet's line", Goes::stays, true, true, sentence, QString()},
                          Case{"a sheet without a line of its own", Goes::stays, false, true, QString(), sentence},
                          Case{"the sheet gone", Goes::deleted, true, true, QString(), sentence},
                          Case{"the sheet closed, not yet deleted", Goes::closed, true, true, QString(), sentence},
                          Case{"the sheet gone, a read nobody waits for", Goes::deleted, true, false, QString(), QString()}}) {
        SCOPED_TRACE(c.name);
        model->setBanner(QString());
        if (!model->sheet()) model->present(SheetRoute::trash());
        auto sheet = std::make_unique<Sheet>(*model);
        HeldWork work;
        SheetOutcome<int> outcome = sheet->outcome();
        if (!c.ownLine) outcome.failed = nullptr;
        bool succeeded = false;
        outcome.succeeded = [&succeeded](AppModel &, const int &) { succeeded = true; };
        runSheetOperation(*model, *sheet->window, sheet->bar, SheetWork{QString(), true, c.reportsWhenGone}, work.task(), std::move(outcome));
        if (c.goes == Goes::deleted) sheet.reset();
        if (c.goes == Goes::closed) model->closeSheet(sheet->bar->instance());
        work.fail(sentence);
        ASSERT_TRUE(settled());
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(model->banner(), c.banner);
        EXPECT_FALSE(model->sheetClosingBlocked());
        if (sheet) {
            EXPECT_EQ(sheet->line, c.line);
            EXPECT_EQ(sheet->ended, c.goes == Goes::stays ? 1 : 0);
            EXPECT_FALSE(sheet->bar->isBlocked());
        }
    }
}

TEST_F(SheetOperationTest, ASuccessAfterItsSheetClosedTellsTheModelButNotTheLingeringSheet) {
    Sheet sheet(*model);
    HeldWork work;
    emptyTrash(sheet, work);
    model->closeSheet(sheet.bar->instance());
    model->present(SheetRoute::help());
    work.succeed(2);
    ASSERT_TRUE(settled());
    EXPECT_EQ(told, 2);
    EXPECT_FALSE(sheet.shown);
    EXPECT_EQ(sheet.ended, 0);
    EXPECT_FALSE(model->busy().contains(QStringLiteral("trash")));
    EXPECT_EQ(model->sheet(), SheetRoute::help()) << "the newer sheet untouched";
}

TEST_F(SheetOperationTest, WorkEndingAfterTheModelHasGoneReachesNeitherTheModelNorTheSheet) {
    Sheet sheet(*model);
    HeldWork work;
    runSheetOperation(*model, *sheet.window, sheet.bar, SheetWork{QStringLiteral("trash"), true}, work.task(), sheet.outcome());
    model.reset();
    work.fail(QStringLiteral("操作未完成"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(sheet.ended, 0);
    EXPECT_TRUE(sheet.line.isEmpty());
}

} // namespace
