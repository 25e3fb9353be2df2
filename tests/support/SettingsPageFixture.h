#pragma once

#include "support/AppModelFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

namespace vantermoor::testing {

// A settings page on the offscreen platform: the model on a fresh simulated Mac, and the page in
// an active window of the settings window's page width, as the settings root shows it.
class SettingsPageFixture : public AppModelFixture {
protected:
    void TearDown() override {
        window.reset();
        AppModelFixture::TearDown();
    }

    // Builds the page over the model (made first when the test has not made it) and shows it.
    template <typename Page, typename... Arguments>
    Page *showPage(Arguments &&...arguments) {
        if (!model) make();
        window = std::make_unique<QWidget>();
        auto *page = new Page(*model, std::forward<Arguments>(arguments)...);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(page);
        window->resize(788, 900);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return page;
    }

    // Runs what is pending, widgets deleted later included (a page or row that went), as the
    // event loop would once the current event is done.
    static void spinDeletions() {
        spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spin();
    }

    std::unique_ptr<QWidget> window;
};

} // namespace vantermoor::testing
