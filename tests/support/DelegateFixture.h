#pragma once

#include "shell/AppDelegate.h"
#include "support/AppModelFixture.h"

#include <QApplication>
#include <QJsonObject>
#include <QTest>
#include <QWindow>

namespace vantermoor::testing {

// The application delegate on a fresh simulated Mac, on Qt's offscreen platform, with the model's
// timers, clocks and pauses driven by the test and its settings kept in memory. Ending the
// process is recorded instead of done.
class DelegateFixture : public AppModelFixture {
protected:
    void SetUp() override {
        AppModelFixture::SetUp();
        memory = memoryMac();
        settings = memory;
        // The keyboard taps of the screen cleaner need the trust.
        host->setAccessibilityTrusted(true);
    }

    void TearDown() override {
        if (delegate) {
            EXPECT_TRUE(settle()) << "tasks of the delegate or its model were still running";
        }
        delegate.reset();
        AppModelFixture::TearDown();
    }

    AppDelegateOptions delegateOptions() {
        AppDelegateOptions options;
        options.model = this->options();
        options.terminate = [this] { ++terminations; };
        return options;
    }

    // Made, not launched.
    AppDelegate &make() {
        delegate = std::make_unique<AppDelegate>(*host, delegateOptions());
        return *delegate;
    }
    AppDelegate &launch() {
        make().applicationDidFinishLaunching();
        EXPECT_TRUE(settle());
        return *delegate;
    }

    AppModel &appModel() { return delegate->model(); }

    bool settle() {
        return spinUntil([this] { return delegate->pendingTasks() == 0 && delegate->model().pendingTasks() == 0; }, 60s);
    }

    // The bundle's information dictionary gets the key (a value of any kind).
    void setBundleValue(const QString &key, const QJsonValue &value) {
        host->store().update([&](QJsonObject &state) {
            platform::sim::setValueAt(state, {QStringLiteral("bundle"), QStringLiteral("info"), key}, value);
        });
    }

    bool panelShown() const { return delegate->panel()->isVisible(); }
    bool settingsShown() const { return delegate->settings()->isVisible(); }
    platform::ActivationPolicy policy() { return host->application().activationPolicy(); }

    // Shows the panel and waits until it is the key window.
    void openPanel() {
        delegate->showPanel();
        makeKey(delegate->panel());
    }
    // The offscreen platform activates a window shown again only when told.
    static void makeKey(QWidget *window) {
        if (!spinUntil([window] { return window->isActiveWindow(); }, 500ms)) QApplication::setActiveWindow(window);
        ASSERT_TRUE(spinUntil([window] { return window->isActiveWindow(); }));
    }

    static void pressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
        spin();
    }

    std::shared_ptr<MemoryGateway> memory;
    std::unique_ptr<AppDelegate> delegate;
    int terminations = 0;
};

} // namespace vantermoor::testing
