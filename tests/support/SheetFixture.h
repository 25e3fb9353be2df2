#pragma once

#include "app/model/AppModel.h"
#include "support/AppModelFixture.h"
#include "ui/components/ModelTask.h"
#include "ui/components/SheetPresenter.h"
#include "ui/sheets/RouteSheet.h"

#include <QDialog>
#include <QJsonArray>
#include <QTest>

#include <functional>
#include <memory>

namespace vantermoor::testing {

// Sheets on a real model over the simulated Mac, its settings in memory, presented as the
// application presents them: the settings window's sheet presenter, over a plain window standing
// for that window, making each sheet with `RouteSheet::make`. The tasks the sheets start end before
// the model goes.
class SheetFixture : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        memory = memoryMac();
        settings = memory;
        makeWithWindow();
    }
    void TearDown() override {
        window.reset();
        deleteLeftWidgets();
        EXPECT_TRUE(spinUntil([] { return ui::runningModelTasks() == 0; }, 60s)) << "tasks started by a sheet were still running";
        AppModelFixture::TearDown();
    }

    // The model (see AppModelFixture::make), its window and the window's presenter.
    void makeWithWindow() {
        make();
        window = std::make_unique<QWidget>();
        window->resize(720, 560);
        presenter = new ui::SheetPresenter(*model, *window, QStringLiteral("settings"), [this](AppModel &shown, const SheetRoute &route) {
            ++sheetsMade;
            return makeSheet ? makeSheet(shown, route) : ui::RouteSheet::make(shown, route);
        });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The sheet's own window on show; null while none shows.
    QDialog *sheetWindow() const { return presenter->sheet(); }
    // The route sheet in it.
    ui::RouteSheet *sheet() const { return sheetWindow() ? sheetWindow()->findChild<ui::RouteSheet *>() : nullptr; }
    bool sheetShown() const { return sheetWindow() && sheetWindow()->isVisible(); }

    // Presents the route and waits until its sheet is on show in the active window.
    ui::RouteSheet *open(SheetRoute route) {
        model->present(std::move(route));
        if (!sheetWindow()) return nullptr;
        sheetWindow()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheetWindow()));
        // Rows the sheet listed as it showed are shown a turn of the event loop later.
        spin();
        return sheet();
    }
    // The content of the sheet on show, as the sheet it is (null when it is another).
    template <typename Sheet>
    Sheet *shown() const {
        return sheet() ? qobject_cast<Sheet *>(sheet()->content()) : nullptr;
    }

    // The tasks the sheets and the model started have ended.
    bool settleAll() {
        return spinUntil([this] { return ui::runningModelTasks() == 0 && model->pendingTasks() == 0; }, 60s);
    }

    // Deletes what was left for deletion once its event was over (an event loop of the same level,
    // as a test's, never does).
    static void deleteLeftWidgets() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A key pressed in the sheet's window.
    void press(Qt::Key key) { QTest::keyClick(sheetWindow(), key); }
    // The window manager's close of the sheet's window.
    void closeSheetWindow() { sheetWindow()->close(); }
    // The id of the sheet the model shows; empty for none.
    QString sheetID() const { return model->sheet() ? model->sheet()->id() : QString(); }

    // The addresses the simulated Mac was asked to open, in order.
    QStringList openedAddresses() {
        QStringList addresses;
        for (const QJsonValue &value : platform::sim::arrayAt(host->store().read(), {QStringLiteral("workspace"), QStringLiteral("opened")})) {
            addresses << value.toString();
        }
        return addresses;
    }

    // Makes the sheets in place of `RouteSheet::make` when set (a sheet given other time-outs).
    std::function<QWidget *(AppModel &, const SheetRoute &)> makeSheet;
    // The model's settings.
    std::shared_ptr<MemoryGateway> memory;
    std::unique_ptr<QWidget> window;
    ui::SheetPresenter *presenter = nullptr;
    int sheetsMade = 0;
};

} // namespace vantermoor::testing
