#pragma once

#include "app/model/AppModel.h"
#include "support/AppModelFixture.h"
#include "support/SheetHost.h"
#include "ui/components/ModelTask.h"
#include "ui/sheets/RouteSheet.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace vantermoor::testing {

// Sheets on a real model over the simulated Mac, presented in a window as the application does
// (`SheetHost`, the settings window's host). The tasks the sheets start end before the model goes.
class SheetFixture : public AppModelFixture {
protected:
    void TearDown() override {
        window.reset();
        EXPECT_TRUE(spinUntil([] { return ui::runningModelTasks() == 0; }, 60s)) << "tasks started by a sheet were still running";
        AppModelFixture::TearDown();
    }

    // The model (see AppModelFixture::make) and the window presenting its sheets.
    AppModel &makeWithWindow() {
        make();
        window = std::make_unique<SheetHost>(*model);
        return *model;
    }

    // Presents the route and waits until its sheet is on show in an active window.
    ui::RouteSheet *open(SheetRoute route) {
        model->present(std::move(route));
        if (!window->sheet()) return nullptr;
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window->sheet();
    }
    // The content of the sheet on show, as the sheet it is (null when it is another).
    template <typename Sheet>
    Sheet *shown() const {
        return window->sheet() ? qobject_cast<Sheet *>(window->sheet()->content()) : nullptr;
    }

    // The tasks the sheets and the model started have ended.
    bool settleAll() {
        return spinUntil([this] { return ui::runningModelTasks() == 0 && model->pendingTasks() == 0; }, 60s);
    }

    // Deletes what was left for deletion once its event was over (an event loop of the same level,
    // as a test's, never does).
    static void deleteLeftWidgets() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void press(Qt::Key key) { QTest::keyClick(window.get(), key); }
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

    std::unique_ptr<SheetHost> window;
};

} // namespace vantermoor::testing
